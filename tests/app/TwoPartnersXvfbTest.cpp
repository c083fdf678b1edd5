// Two partners end to end: the test pairing server and two pomelet programs with their own
// profiles and homes, each on its own screen of one Xvfb with a compositor per screen. A
// creates a room from its menu window, B joins with the code, and each live feature is seen on
// the other side in what that program draws (its overlay window's pixels) and in the server's
// records of what each side sent. Screenshots of both screens at each step go to
// build/e2e-shots/.
#include "core/net/APIClient.h"
#include "core/net/SessionStore.h"
#include "support/TwoPartnersDesktop.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <set>

using namespace pomelet;
using namespace pomelet::test;

#ifdef POMELET_BINARY_PATH

namespace {

// The note field's row in the paired menu window.
constexpr int noteFieldTop = 310;
constexpr QPoint patButton{62, 67};
constexpr QPoint focus25Button{200, 360};
constexpr QPoint leaveRoomButton{66, 547};
constexpr QPoint confirmLeaveButton{51, 118};

class TwoPartnersXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(desktop.setUpError(), QString()); }

    // The most pixels of that ink the overlay showed over a while before anything was sent.
    static int inkBaseline(const Partner &p, Ink ink, int forMs = 600)
    {
        int most = 0;
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < forMs) {
            most = std::max(most, inkPixels(p.overlayImage(), ink));
            spin(30);
        }
        return most;
    }

    // Waits until the overlay shows clearly more of that ink; the image that showed it.
    static std::optional<QImage> waitForInk(const Partner &p, Ink ink, int baseline,
                                            int timeoutMs = 5000)
    {
        std::optional<QImage> seen;
        waitUntil(
            [&] {
                const QImage image = p.overlayImage();
                if (inkPixels(image, ink) >= baseline + 25)
                    seen = image;
                return seen.has_value();
            },
            timeoutMs);
        return seen;
    }

    static Ink inkOf(const std::string &pokeKind)
    {
        return pokeKind == "boop" ? Ink::Sparkle : pokeKind == "poke" ? Ink::Alarm : Ink::Pink;
    }

    // Clicks one of the two pets `from` shows, standing and not under a window, until the click
    // sends a poke; the kind it sent ("boop" on one's own pet, "poke" on the partner's). A pet
    // that starts walking between the look and the click may take no click, so it is tried
    // again.
    std::optional<std::string> clickPet(Partner &from, const std::string &memberID,
                                        std::size_t which)
    {
        QElapsedTimer trying;
        trying.start();
        int clicks = 0;
        while (clicks < 4 && trying.elapsed() < 30000) {
            const std::optional<std::vector<Blob>> pets = desktop.standingPets(from, 2);
            if (!pets)
                return std::nullopt;
            const QPoint at = (*pets)[which].body();
            if (from.isCovered(at)) {
                spin(300); // until the pets wander out from under it
                continue;
            }
            const std::size_t before = desktop.framesFrom(memberID, "poke").size();
            if (!desktop.click(from, at))
                return std::nullopt;
            ++clicks;
            if (waitUntil([&] { return desktop.framesFrom(memberID, "poke").size() > before; },
                          1500))
                return desktop.framesFrom(memberID, "poke").back().value("kind", "");
        }
        desktop.error = QStringLiteral("%1 clicks on %2's pet %3 sent nothing")
                            .arg(clicks)
                            .arg(from.name)
                            .arg(which);
        return std::nullopt;
    }

    TwoPartnersDesktop desktop{QStringLiteral(POMELET_BINARY_PATH),
                               QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/../../e2e-shots")};
    Partner &a = desktop.a;
    Partner &b = desktop.b;
};

} // namespace

TEST_F(TwoPartnersXvfbTest, pairThroughTheMenuAndSeeEachFeatureOnTheOtherSide)
{
    // A alone: its own pet, the menu window with "Create a room".
    ASSERT_TRUE(desktop.launch(a)) << desktop.error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return a.pets().size() == 1 && a.menu(); }, 15000))
        << "A shows " << a.pets().size() << " pets\n"
        << a.run->log.toStdString();
    spin(300);
    desktop.shoot(QStringLiteral("01-a-alone"));
    a.petWidth = b.petWidth = a.pets().front().width();
    ASSERT_GT(a.petWidth, 20);

    // The prominent blue button in the menu window.
    const QRect menu = a.menu()->frame;
    const QImage screen = a.display->grab();
    QRect button;
    for (int y = menu.top(); y <= menu.bottom(); ++y) {
        for (int x = menu.left(); x <= menu.right(); ++x) {
            const QRgb c = screen.pixel(x, y);
            if (qBlue(c) > 180 && qRed(c) < 140 && qBlue(c) - qRed(c) > 80)
                button |= QRect(x, y, 1, 1);
        }
    }
    ASSERT_GT(button.width(), 100) << "no \"Create a room\" button in the menu window";
    ASSERT_TRUE(desktop.click(a, button.center())) << desktop.error.toStdString();

    // The room exists and A's pairing is stored; its code comes from the server.
    ASSERT_TRUE(waitUntil([&] { return !desktop.server.requestsTo("/api/rooms").empty(); }, 10000))
        << a.run->log.toStdString();
    ASSERT_TRUE(a.run->waitForLine("[pomelet] paired: room ")) << a.run->log.toStdString();
    const std::optional<Session> sessionA = SessionStore(a.paths()).loadSession();
    ASSERT_TRUE(sessionA);
    const APIClient clientA(desktop.server.baseURL(), sessionA->token, &desktop.network);
    std::optional<APIResult<MeResponse>> me;
    clientA.me(nullptr, [&](APIResult<MeResponse> r) { me = r; });
    ASSERT_TRUE(waitUntil([&] { return me.has_value(); }));
    ASSERT_TRUE(me->ok());
    ASSERT_TRUE(me->value().code.has_value());
    const QString code = QString::fromStdString(*me->value().code);
    const std::string idA = sessionA->memberID;
    ASSERT_TRUE(waitUntil([&] { return desktop.server.isOnline(idA); }, 10000));
    spin(300);
    desktop.shoot(QStringLiteral("02-a-waiting"));

    // B joins with the code: both online, each program shows two pets.
    ASSERT_TRUE(desktop.launch(b, {code, QStringLiteral("settings")}))
        << desktop.error.toStdString();
    ASSERT_TRUE(
        b.run->waitForLine("[pomelet] paired: room " + QByteArray::fromStdString(sessionA->roomID)))
        << b.run->log.toStdString();
    const std::optional<Session> sessionB = SessionStore(b.paths()).loadSession();
    ASSERT_TRUE(sessionB);
    const std::string idB = sessionB->memberID;
    ASSERT_TRUE(waitUntil([&] { return desktop.server.isOnline(idB); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return a.pets().size() == 2 && b.pets().size() == 2; }, 15000))
        << "A shows " << a.pets().size() << " pets, B " << b.pets().size();
    spin(300);
    desktop.shoot(QStringLiteral("03-paired"));
    desktop.save(a.display->grab().copy(a.menu()->frame), QStringLiteral("03-a-menu"));
    // The menu window to the top of the screen, out of the band where the pets walk and take
    // clicks.
    ASSERT_TRUE(desktop.xdotool(a, {QStringLiteral("windowmove"), QString::number(a.menu()->id),
                                    QStringLiteral("470"), QStringLiteral("0")}))
        << desktop.error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return a.menu() && a.menu()->frame.top() == 0; }, 5000))
        << "the menu window stayed at " << a.menu()->frame.top();

    // Presence: each side told the server it is active.
    ASSERT_TRUE(waitUntil([&] { return !desktop.framesFrom(idA, "presence").empty(); }, 5000));
    ASSERT_TRUE(waitUntil([&] { return !desktop.framesFrom(idB, "presence").empty(); }, 5000));

    // A clicks each pet on its screen: its own is a boop, the partner's a poke. Each shows on
    // B's screen above the pets.
    std::set<std::string> kinds;
    for (std::size_t which : {0, 1}) {
        const int sparkles = inkBaseline(b, Ink::Sparkle);
        const int alarms = inkBaseline(b, Ink::Alarm);
        const std::optional<std::string> kind = clickPet(a, idA, which);
        ASSERT_TRUE(kind) << desktop.error.toStdString();
        kinds.insert(*kind);
        const std::optional<QImage> shown =
            waitForInk(b, inkOf(*kind), *kind == "boop" ? sparkles : alarms);
        EXPECT_TRUE(shown) << "B showed no emote for A's " << *kind;
        if (shown)
            desktop.save(*shown, QStringLiteral("04-b-sees-%1").arg(kind->c_str()));
        spin(1200); // the emote fades
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"boop", "poke"}))
        << "A's own pet is a boop, the partner's a poke";

    // And B pokes back: a click on each pet of B's screen until the partner's sends a poke.
    {
        const int baseline = inkBaseline(a, Ink::Alarm);
        std::optional<QImage> shown;
        for (std::size_t which : {0, 1}) {
            const std::optional<std::string> kind = clickPet(b, idB, which);
            ASSERT_TRUE(kind) << desktop.error.toStdString();
            if (*kind == "poke") {
                shown = waitForInk(a, Ink::Alarm, baseline);
                break;
            }
            spin(1200);
        }
        ASSERT_TRUE(shown) << "A showed no emote for B's poke";
        desktop.save(*shown, QStringLiteral("05-a-sees-poke"));
    }
    desktop.shoot(QStringLiteral("06-after-pokes"));

    // A types a note into its menu's note field and sends it with Return: a bubble on B.
    {
        int most = 0;
        for (int i = 0; i < 10; ++i) {
            most = std::max(most, bubblePixels(b.overlayImage()));
            spin(30);
        }
        const QRect menu = a.menu()->frame;
        ASSERT_TRUE(desktop.click(a, menu.topLeft() + QPoint(150, noteFieldTop)));
        // The program takes the keyboard focus once it has handled the click; keys typed
        // before that would go elsewhere.
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<XWindow> shown = a.menu();
                return shown && a.display->inputFocus() == shown->id;
            },
            5000))
            << "A's menu did not take the keyboard focus";
        ASSERT_TRUE(desktop.xdotool(a, {QStringLiteral("type"), QStringLiteral("--delay"),
                                        QStringLiteral("20"), QStringLiteral("see you at lunch")}));
        ASSERT_TRUE(desktop.xdotool(a, {QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(waitUntil([&] { return !desktop.framesFrom(idA, "note").empty(); }, 5000))
            << "A sent no note";
        EXPECT_EQ(desktop.framesFrom(idA, "note").front().value("text", ""), "see you at lunch");
        std::optional<QImage> shown;
        waitUntil(
            [&] {
                const QImage image = b.overlayImage();
                if (bubblePixels(image) >= most + 400)
                    shown = image;
                return shown.has_value();
            },
            5000);
        ASSERT_TRUE(shown) << "B showed no bubble for A's note";
        desktop.save(*shown, QStringLiteral("07-b-sees-note"));
        desktop.shoot(QStringLiteral("07-note"));
    }

    // A's "Pat" button in the menu: the pink of 💕 on B.
    {
        const int baseline = inkBaseline(b, Ink::Pink);
        ASSERT_TRUE(desktop.click(a, a.menu()->frame.topLeft() + patButton));
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::vector<Json> pokes = desktop.framesFrom(idA, "poke");
                return !pokes.empty() && pokes.back().value("kind", "") == "pat";
            },
            5000))
            << "the Pat button sent no pat";
        const std::optional<QImage> shown = waitForInk(b, Ink::Pink, baseline);
        ASSERT_TRUE(shown) << "B showed no emote for A's pat";
        desktop.save(*shown, QStringLiteral("08-b-sees-pat"));
    }

    // A starts a 25-minute focus session from its menu: the timer reaches B, both sides report
    // focusing, and hearts rise between the pets on both screens.
    {
        ASSERT_TRUE(desktop.click(a, a.menu()->frame.topLeft() + focus25Button));
        ASSERT_TRUE(waitUntil([&] { return !desktop.framesFrom(idA, "timer").empty(); }, 5000))
            << "the 25 min button sent no timer";
        const Json timer = desktop.framesFrom(idA, "timer").front();
        EXPECT_EQ(timer.value("action", ""), "start") << timer;
        EXPECT_EQ(timer.value("duration", 0), 1500) << timer;
        const auto focusing = [&](const std::string &id) {
            for (const Json &presence : desktop.framesFrom(id, "presence")) {
                if (presence.dump().find("focusing") != std::string::npos)
                    return true;
            }
            return false;
        };
        // The presence monitor looks every 10 s.
        ASSERT_TRUE(waitUntil([&] { return focusing(idA) && focusing(idB); }, 25000))
            << "not both focusing";
        desktop.shoot(QStringLiteral("09-focus"));
        // A heart comes every 8 to 15 s while both focus and rises for 3 s; the one seen is the
        // first to come after a moment without any.
        for (Partner *p : {&a, &b}) {
            ASSERT_TRUE(waitUntil([&] { return inkPixels(p->overlayImage(), Ink::Pink) < 10; }))
                << p->name.toStdString() << " shows pink that stays";
            const std::optional<QImage> heart = waitForInk(*p, Ink::Pink, 0, 20000);
            EXPECT_TRUE(heart) << p->name.toStdString() << " showed no heart";
            spin(600); // faded in and risen a little
            desktop.save(p->overlayImage(), QStringLiteral("09-%1-heart").arg(p->profile));
        }
    }

    // B leaves from its settings window ("Leave room…", then "Leave" in the confirmation): the
    // server ends B's membership, A is told and shows its own pet alone again.
    {
        std::optional<XWindow> settings;
        ASSERT_TRUE(waitUntil(
            [&] {
                return (settings = b.window([](const XWindow &w) {
                           return w.name == QStringLiteral("Pomelet dev: settings");
                       }))
                    .has_value();
            },
            5000));
        desktop.save(b.display->grab().copy(settings->frame), QStringLiteral("10-b-settings"));
        // To the top of the screen, and to a side where no pet is (they sit still while they
        // focus, and may sit high in the band): its button must not lie under a pet or a heart.
        int left = 100;
        for (const Blob &pet : b.pets()) {
            if (pet.left - 80 < left + leaveRoomButton.x() &&
                left + leaveRoomButton.x() < pet.right + 80)
                left = 900;
        }
        ASSERT_TRUE(desktop.xdotool(b, {QStringLiteral("windowmove"), QString::number(settings->id),
                                        QString::number(left), QStringLiteral("0")}))
            << desktop.error.toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                settings = b.window([](const XWindow &w) {
                    return w.name == QStringLiteral("Pomelet dev: settings");
                });
                return settings && settings->frame.top() == 0;
            },
            5000));
        const QPoint leave = settings->frame.topLeft() + leaveRoomButton;
        ASSERT_TRUE(desktop.click(b, leave));
        std::optional<XWindow> confirm;
        ASSERT_TRUE(waitUntil(
            [&] {
                return (confirm = b.window([](const XWindow &w) {
                           return w.name == QStringLiteral("Leave this room?");
                       }))
                    .has_value();
            },
            10000))
            << "no confirmation after a click at " << leave.x() << "," << leave.y()
            << " (see 11-b-no-confirm.png)"
            << (desktop.shoot(QStringLiteral("11-b-no-confirm")) ? "" : "");
        spin(300);
        desktop.save(b.display->grab().copy(confirm->frame), QStringLiteral("11-b-confirm"));
        ASSERT_TRUE(desktop.click(b, confirm->frame.topLeft() + confirmLeaveButton));

        ASSERT_TRUE(
            waitUntil([&] { return !desktop.server.requestsTo("/api/leave").empty(); }, 5000))
            << "B never asked to leave\n"
            << b.run->log.toStdString();
        ASSERT_TRUE(waitUntil([&] { return !desktop.framesTo(idA, "partner_left").empty(); }, 5000))
            << "A was not told";
        ASSERT_TRUE(waitUntil([&] { return a.pets().size() == 1; }, 10000))
            << "A still shows " << a.pets().size() << " pets";
        ASSERT_TRUE(waitUntil([&] { return b.pets().size() == 1; }, 10000))
            << "B still shows " << b.pets().size() << " pets";
        spin(300);
        desktop.shoot(QStringLiteral("12-left"));
    }
}

#else

TEST(TwoPartnersXvfbTest, runsThePomeletProgram)
{
    GTEST_SKIP() << "the pomelet program is not built";
}

#endif
