// Two partners end to end: the test pairing server and two pomelet programs with their own
// profiles and homes, each on its own screen of one Xvfb with a compositor per screen. A
// creates a room from its menu window, B joins with the code, and each live feature is seen on
// the other side in what that program draws (its overlay window's pixels) and in the server's
// records of what each side sent. Screenshots of both screens at each step go to
// build/e2e-shots/.
#include "XWindowList.h"
#include "core/net/APIClient.h"
#include "core/net/SessionStore.h"
#include "core/records/ProfilePaths.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <set>

using namespace pomelet;

#ifdef POMELET_BINARY_PATH

namespace {

constexpr QSize screenSize{1280, 800};
constexpr int menuWidth = 340;
// The note field's row in the paired menu window.
constexpr int noteFieldTop = 310;
constexpr QPoint patButton{62, 67};
constexpr QPoint focus25Button{200, 360};
constexpr QPoint leaveRoomButton{66, 547};
constexpr QPoint confirmLeaveButton{51, 118};

// What one program drew: the columns of its overlay holding opaque pixels, split where a gap
// of transparent columns lies between them.
struct Blob
{
    int left = 0;
    int right = 0; // inclusive
    int top = 0;
    int bottom = 0; // inclusive
    int pixels = 0;

    QPoint centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

std::vector<Blob> blobs(const QImage &overlay, int fromRow = 0)
{
    std::vector<Blob> found;
    if (overlay.isNull())
        return found;
    std::optional<Blob> open;
    int gap = 0;
    for (int x = 0; x < overlay.width(); ++x) {
        int top = -1;
        int bottom = -1;
        int count = 0;
        for (int y = fromRow; y < overlay.height(); ++y) {
            if (qAlpha(overlay.pixel(x, y)) > 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                ++count;
            }
        }
        if (count == 0) {
            if (open && ++gap > 6) {
                found.push_back(*open);
                open.reset();
            }
            continue;
        }
        gap = 0;
        if (!open)
            open = Blob{x, x, top, bottom, 0};
        open->right = x;
        open->top = std::min(open->top, top);
        open->bottom = std::max(open->bottom, bottom);
        open->pixels += count;
    }
    if (open)
        found.push_back(*open);
    // Specks (a fading emote's last pixels) are no pets.
    std::erase_if(found, [](const Blob &b) { return b.pixels < 200; });
    return found;
}

// One run of the program with its standard error collected while the event loop spins.
class ProgramRun
{
public:
    ProgramRun(const QProcessEnvironment &environment, const QStringList &arguments)
    {
        process.setProcessEnvironment(environment);
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { log += process.readAllStandardError(); });
        process.start(QStringLiteral(POMELET_BINARY_PATH), arguments);
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool waitForLine(const QByteArray &text, int timeoutMs = 20000)
    {
        return test::waitUntil([&] { return log.contains(text); }, timeoutMs);
    }
    std::uint32_t pid() const { return std::uint32_t(process.processId()); }

    QProcess process;
    QByteArray log;
};

// One partner: a home, a profile, a screen.
struct Partner
{
    QString name;
    QString profile;
    int screen = 0;
    QTemporaryDir home;
    std::unique_ptr<test::XDisplay> display;
    std::unique_ptr<ProgramRun> run;

    QString data() const { return home.filePath(QStringLiteral("data")); }
    ProfilePaths paths() const
    {
        return ProfilePaths(profile.toStdString(), data() + QStringLiteral("/Pomelet"));
    }

    std::optional<test::XWindow> window(const std::function<bool(const test::XWindow &)> &is) const
    {
        for (const test::XWindow &w : display->windows()) {
            if (w.viewable && run && w.pid == run->pid() && is(w))
                return w;
        }
        return std::nullopt;
    }
    std::optional<test::XWindow> overlay() const
    {
        return window([](const test::XWindow &w) {
            // As wide as the screen and standing on its bottom, as tall as the pets need.
            return w.name == QStringLiteral("Pomelet") && w.frame.width() == screenSize.width() &&
                   w.frame.bottom() == screenSize.height() - 1 && w.frame.height() > 100;
        });
    }
    std::optional<test::XWindow> menu() const
    {
        return window([](const test::XWindow &w) {
            return w.name == QStringLiteral("Pomelet") && w.frame.width() == menuWidth;
        });
    }
    // The overlay's pixels placed where they show, on a transparent screen-sized image.
    QImage overlayImage() const
    {
        const std::optional<test::XWindow> w = overlay();
        if (!w)
            return {};
        const QImage own = display->grabWindow(w->id);
        if (own.isNull())
            return {};
        QImage screen(screenSize, QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::transparent);
        QPainter painter(&screen);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(w->frame.topLeft(), own);
        return screen;
    }
    // The pets in the bottom band of the overlay, left to right; two pets side by side in one
    // blob (cuddling) are cut in its middle once one pet's width is known.
    std::vector<Blob> pets() const
    {
        std::vector<Blob> found;
        for (const Blob &blob : blobs(overlayImage(), screenSize.height() / 2)) {
            const int width = blob.right - blob.left + 1;
            if (petWidth > 0 && width >= petWidth * 8 / 5) {
                Blob left = blob;
                Blob right = blob;
                left.right = blob.left + width / 2 - 1;
                right.left = blob.left + width / 2;
                found.push_back(left);
                found.push_back(right);
            } else {
                found.push_back(blob);
            }
        }
        return found;
    }
    int petWidth = 0;
};

class TwoPartnersXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(xvfb.isRunning()) << xvfb.error().toStdString();
        ASSERT_TRUE(server.listen());
        shots = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../../e2e-shots"));
        ASSERT_TRUE(shots.mkpath(QStringLiteral(".")));
        for (Partner *p : {&a, &b}) {
            p->display = std::make_unique<test::XDisplay>(xvfb.display(p->screen));
            ASSERT_TRUE(p->display->isOpen());
        }
    }

    void launch(Partner &p, const QString &joinCode = QString(), const QString &devOpen = QString())
    {
        QProcessEnvironment env = xvfb.environment(p.screen);
        env.insert(QStringLiteral("HOME"), p.home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), p.data());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), p.home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), p.home.path());
        env.insert(QStringLiteral("POMELET_SERVER"), QString::fromStdString(server.baseURL()));
        for (const char *name : {"POMELET_PROFILE", "POMELET_DEV_JOIN_CODE", "POMELET_DEV_OPEN",
                                 "POMELET_RESOURCES", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("POMELET_DEV_NAME"), p.name);
        if (!joinCode.isEmpty())
            env.insert(QStringLiteral("POMELET_DEV_JOIN_CODE"), joinCode);
        if (!devOpen.isEmpty())
            env.insert(QStringLiteral("POMELET_DEV_OPEN"), devOpen);
        p.run =
            std::make_unique<ProgramRun>(env, QStringList{QStringLiteral("--profile"), p.profile});
        ASSERT_TRUE(p.run->waitForLine("[pomelet] starting: profile " + p.profile.toUtf8()))
            << p.run->log.toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return p.overlay().has_value(); }, 10000))
            << "no overlay window of " << p.name.toStdString();
    }

    // Moves the pointer there, lets the overlay's pointer tracking take the click over a pet,
    // then clicks.
    void click(const Partner &p, QPoint at)
    {
        ASSERT_NO_FATAL_FAILURE(xdotool(p, {QStringLiteral("mousemove"), QStringLiteral("--screen"),
                                            QString::number(p.screen), QString::number(at.x()),
                                            QString::number(at.y())}));
        test::waitUntil([] { return false; }, 200);
        ASSERT_NO_FATAL_FAILURE(xdotool(p, {QStringLiteral("click"), QStringLiteral("1")}));
    }

    void xdotool(const Partner &p, const QStringList &arguments)
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(xvfb.environment(p.screen));
        xdotool.start(QStringLiteral("xdotool"), arguments);
        ASSERT_TRUE(xdotool.waitForFinished(5000));
        ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    }

    // Both screens side by side, A's on the left.
    void shoot(const QString &name)
    {
        const QImage left = a.display->grab();
        const QImage right = b.display->grab();
        QImage both(screenSize.width() * 2 + 8, screenSize.height(), QImage::Format_RGB32);
        both.fill(Qt::darkRed);
        QPainter painter(&both);
        painter.drawImage(0, 0, left);
        painter.drawImage(screenSize.width() + 8, 0, right);
        painter.end();
        EXPECT_TRUE(both.save(shots.filePath(name + QStringLiteral(".png"))));
    }

    // The pixels of an overlay in the emote's colour of that poke kind: the yellow of ✨ (boop),
    // the red of ❗️ (poke), the pink of 💕 (pat).
    static int emotePixels(const QImage &overlay, const std::string &kind)
    {
        int count = 0;
        for (int y = 0; y < overlay.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(overlay.constScanLine(y));
            for (int x = 0; x < overlay.width(); ++x) {
                const QRgb c = line[x];
                if (qAlpha(c) < 200)
                    continue;
                const int r = qRed(c), g = qGreen(c), bl = qBlue(c);
                if (kind == "boop"   ? r > 220 && g > 180 && bl < 110
                    : kind == "poke" ? r > 190 && g < 90 && bl < 100
                                     : r > 220 && g < 150 && bl > 140)
                    ++count;
            }
        }
        return count;
    }

    // The most such pixels the overlay showed over a while before anything was sent.
    int emoteBaseline(const Partner &p, const std::string &kind, int forMs = 600)
    {
        int most = 0;
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < forMs) {
            most = std::max(most, emotePixels(p.overlayImage(), kind));
            test::waitUntil([] { return false; }, 30);
        }
        return most;
    }

    // The opaque near-white pixels of an overlay: a speech bubble.
    static int bubblePixels(const QImage &overlay)
    {
        int count = 0;
        for (int y = 0; y < overlay.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(overlay.constScanLine(y));
            for (int x = 0; x < overlay.width(); ++x)
                count += qAlpha(line[x]) > 200 && qRed(line[x]) > 240 && qGreen(line[x]) > 240 &&
                         qBlue(line[x]) > 240;
        }
        return count;
    }

    // Waits until the overlay shows that kind's emote; the image that showed it.
    std::optional<QImage> waitForEmote(const Partner &p, const std::string &kind, int baseline,
                                       int timeoutMs = 5000)
    {
        std::optional<QImage> seen;
        test::waitUntil(
            [&] {
                const QImage image = p.overlayImage();
                if (emotePixels(image, kind) >= baseline + 25)
                    seen = image;
                return seen.has_value();
            },
            timeoutMs);
        return seen;
    }

    std::vector<Json> framesOfKind(const std::string &memberID, const std::string &kind) const
    {
        std::vector<Json> found;
        for (const test::RecordedFrame &f : server.framesFrom(memberID)) {
            if (f.direction != test::RecordedFrame::Direction::FromClient)
                continue;
            const Json j = f.json();
            if (j.is_object() && j.value("t", "") == kind)
                found.push_back(j);
        }
        return found;
    }

    test::XvfbServer xvfb{true, screenSize, 2};
    test::TestPairingServer server;
    QDir shots;
    Partner a{QStringLiteral("Ann"), QStringLiteral("ann"), 0};
    Partner b{QStringLiteral("Bo"), QStringLiteral("bo"), 1};
    QNetworkAccessManager network;
};

} // namespace

// Off until its clicks stop missing pets that are walking: on a fresh CI machine B's click on
// A's pet sometimes sent nothing. Run it with --gtest_also_run_disabled_tests.
TEST_F(TwoPartnersXvfbTest, DISABLED_pairThroughTheMenuAndSeeEachFeatureOnTheOtherSide)
{
    // A alone: its own pet, the menu window with "Create a room".
    ASSERT_NO_FATAL_FAILURE(launch(a));
    ASSERT_TRUE(test::waitUntil([&] { return a.pets().size() == 1 && a.menu(); }, 15000))
        << "A shows " << a.pets().size() << " pets\n"
        << a.run->log.toStdString();
    QThread::msleep(300);
    shoot(QStringLiteral("01-a-alone"));
    a.petWidth = b.petWidth = a.pets().front().right - a.pets().front().left + 1;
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
    ASSERT_NO_FATAL_FAILURE(click(a, button.center()));

    // The room exists and A's pairing is stored; its code comes from the server.
    ASSERT_TRUE(test::waitUntil([&] { return !server.requestsTo("/api/rooms").empty(); }, 10000))
        << a.run->log.toStdString();
    ASSERT_TRUE(a.run->waitForLine("[pomelet] paired: room ")) << a.run->log.toStdString();
    const std::optional<Session> sessionA = SessionStore(a.paths()).loadSession();
    ASSERT_TRUE(sessionA);
    const APIClient clientA(server.baseURL(), sessionA->token, &network);
    std::optional<APIResult<MeResponse>> me;
    clientA.me(nullptr, [&](APIResult<MeResponse> r) { me = r; });
    ASSERT_TRUE(test::waitUntil([&] { return me.has_value(); }));
    ASSERT_TRUE(me->ok());
    ASSERT_TRUE(me->value().code.has_value());
    const QString code = QString::fromStdString(*me->value().code);
    ASSERT_TRUE(test::waitUntil([&] { return server.isOnline(sessionA->memberID); }, 10000));
    QThread::msleep(300);
    shoot(QStringLiteral("02-a-waiting"));

    // B joins with the code: both online, each program shows two pets.
    ASSERT_NO_FATAL_FAILURE(launch(b, code, QStringLiteral("settings")));
    ASSERT_TRUE(
        b.run->waitForLine("[pomelet] paired: room " + QByteArray::fromStdString(sessionA->roomID)))
        << b.run->log.toStdString();
    const std::optional<Session> sessionB = SessionStore(b.paths()).loadSession();
    ASSERT_TRUE(sessionB);
    const std::string idA = sessionA->memberID;
    const std::string idB = sessionB->memberID;
    ASSERT_TRUE(test::waitUntil([&] { return server.isOnline(idB); }, 10000));
    ASSERT_TRUE(
        test::waitUntil([&] { return a.pets().size() == 2 && b.pets().size() == 2; }, 15000))
        << "A shows " << a.pets().size() << " pets, B " << b.pets().size();
    QThread::msleep(300);
    shoot(QStringLiteral("03-paired"));
    EXPECT_TRUE(a.display->grab()
                    .copy(a.menu()->frame)
                    .save(shots.filePath(QStringLiteral("03-a-menu.png"))));
    // The menu window to the top of the screen, out of the band where the pets walk and take
    // clicks.
    ASSERT_NO_FATAL_FAILURE(xdotool(a, {QStringLiteral("windowmove"), QString::number(a.menu()->id),
                                        QStringLiteral("470"), QStringLiteral("0")}));
    ASSERT_TRUE(test::waitUntil([&] { return a.menu() && a.menu()->frame.top() == 0; }, 5000))
        << "the menu window stayed at " << a.menu()->frame.top();

    // Presence: each side told the server it is active.
    ASSERT_TRUE(test::waitUntil([&] { return !framesOfKind(idA, "presence").empty(); }, 5000));
    ASSERT_TRUE(test::waitUntil([&] { return !framesOfKind(idB, "presence").empty(); }, 5000));

    // A clicks each pet on its screen: its own is a boop, the partner's a poke. Each shows on
    // B's screen above the pets.
    std::set<std::string> kinds;
    for (int round = 0; round < 4 && kinds.size() < 2; ++round) {
        std::vector<Blob> pets;
        ASSERT_TRUE(test::waitUntil([&] { return (pets = a.pets()).size() == 2; }, 5000));
        const Blob &target = pets[std::size_t(round % 2)];
        const size_t before = framesOfKind(idA, "poke").size();
        const int boops = emoteBaseline(b, "boop");
        const int pokes = emoteBaseline(b, "poke");
        ASSERT_NO_FATAL_FAILURE(click(
            a, QPoint(target.centre().x(), target.bottom - (target.bottom - target.top) / 3)));
        ASSERT_TRUE(
            test::waitUntil([&] { return framesOfKind(idA, "poke").size() > before; }, 5000))
            << "the click on A's pet " << round << " sent nothing";
        const std::string kind = framesOfKind(idA, "poke").back().value("kind", "");
        kinds.insert(kind);
        const std::optional<QImage> shown = waitForEmote(b, kind, kind == "boop" ? boops : pokes);
        EXPECT_TRUE(shown) << "B showed no emote for A's " << kind;
        if (shown)
            shown->save(shots.filePath(QStringLiteral("04-b-sees-%1.png").arg(kind.c_str())));
        test::waitUntil([] { return false; }, 1200); // the emote fades
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"boop", "poke"}))
        << "A's own pet is a boop, the partner's a poke";

    // And B pokes back: a click on each pet of B's screen until the partner's sends a poke.
    {
        const int baseline = emoteBaseline(a, "poke");
        std::vector<Blob> pets;
        std::optional<QImage> shown;
        for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
            ASSERT_TRUE(test::waitUntil([&] { return (pets = b.pets()).size() == 2; }, 5000));
            const Blob &target = pets[std::size_t(attempt)];
            const size_t before = framesOfKind(idB, "poke").size();
            ASSERT_NO_FATAL_FAILURE(click(
                b, QPoint(target.centre().x(), target.bottom - (target.bottom - target.top) / 3)));
            ASSERT_TRUE(
                test::waitUntil([&] { return framesOfKind(idB, "poke").size() > before; }, 5000));
            if (framesOfKind(idB, "poke").back().value("kind", "") == "poke") {
                shown = waitForEmote(a, "poke", baseline);
                EXPECT_TRUE(shown) << "A showed no emote for B's poke";
            }
            test::waitUntil([] { return false; }, 1200);
        }
        ASSERT_TRUE(shown);
        shown->save(shots.filePath(QStringLiteral("05-a-sees-poke.png")));
    }
    shoot(QStringLiteral("06-after-pokes"));

    // A types a note into its menu's note field and sends it with Return: a bubble on B.
    {
        int most = 0;
        for (int i = 0; i < 10; ++i) {
            most = std::max(most, bubblePixels(b.overlayImage()));
            test::waitUntil([] { return false; }, 30);
        }
        const QRect menu = a.menu()->frame;
        ASSERT_NO_FATAL_FAILURE(click(a, menu.topLeft() + QPoint(150, noteFieldTop)));
        ASSERT_NO_FATAL_FAILURE(
            xdotool(a, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                        QStringLiteral("see you at lunch")}));
        ASSERT_NO_FATAL_FAILURE(xdotool(a, {QStringLiteral("key"), QStringLiteral("Return")}));
        ASSERT_TRUE(test::waitUntil([&] { return !framesOfKind(idA, "note").empty(); }, 5000))
            << "A sent no note";
        EXPECT_EQ(framesOfKind(idA, "note").front().value("text", ""), "see you at lunch");
        std::optional<QImage> shown;
        test::waitUntil(
            [&] {
                const QImage image = b.overlayImage();
                if (bubblePixels(image) >= most + 400)
                    shown = image;
                return shown.has_value();
            },
            5000);
        ASSERT_TRUE(shown) << "B showed no bubble for A's note";
        shown->save(shots.filePath(QStringLiteral("07-b-sees-note.png")));
        shoot(QStringLiteral("07-note"));
    }

    // A's "Pat" button in the menu: the pink of 💕 on B.
    {
        const int baseline = emoteBaseline(b, "pat");
        ASSERT_NO_FATAL_FAILURE(click(a, a.menu()->frame.topLeft() + patButton));
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const std::vector<Json> pokes = framesOfKind(idA, "poke");
                return !pokes.empty() && pokes.back().value("kind", "") == "pat";
            },
            5000))
            << "the Pat button sent no pat";
        const std::optional<QImage> shown = waitForEmote(b, "pat", baseline);
        ASSERT_TRUE(shown) << "B showed no emote for A's pat";
        shown->save(shots.filePath(QStringLiteral("08-b-sees-pat.png")));
    }

    // A starts a 25-minute focus session from its menu: the timer reaches B and both sides
    // report focusing.
    {
        ASSERT_NO_FATAL_FAILURE(click(a, a.menu()->frame.topLeft() + focus25Button));
        ASSERT_TRUE(test::waitUntil([&] { return !framesOfKind(idA, "timer").empty(); }, 5000))
            << "the 25 min button sent no timer";
        const Json timer = framesOfKind(idA, "timer").front();
        EXPECT_EQ(timer.value("action", ""), "start") << timer;
        EXPECT_EQ(timer.value("duration", 0), 1500) << timer;
        const auto focusing = [&](const std::string &id) {
            for (const Json &presence : framesOfKind(id, "presence")) {
                if (presence.dump().find("focusing") != std::string::npos)
                    return true;
            }
            return false;
        };
        // The presence monitor looks every 10 s.
        ASSERT_TRUE(test::waitUntil([&] { return focusing(idA) && focusing(idB); }, 25000))
            << "not both focusing";
        shoot(QStringLiteral("09-focus"));
    }

    // B leaves from its settings window ("Leave room…", then "Leave" in the confirmation): the
    // server ends B's membership, A is told and shows its own pet alone again.
    {
        std::optional<test::XWindow> settings;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return (settings = b.window([](const test::XWindow &w) {
                           return w.name == QStringLiteral("Pomelet dev: settings");
                       }))
                    .has_value();
            },
            5000));
        EXPECT_TRUE(b.display->grab()
                        .copy(settings->frame)
                        .save(shots.filePath(QStringLiteral("10-b-settings.png"))));
        const QPoint leave = settings->frame.topLeft() + leaveRoomButton;
        // Not through a pet walking over the button.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                for (const Blob &pet : b.pets()) {
                    if (pet.left - 40 < leave.x() && leave.x() < pet.right + 40)
                        return false;
                }
                return true;
            },
            15000));
        ASSERT_NO_FATAL_FAILURE(click(b, leave));
        std::optional<test::XWindow> confirm;
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return (confirm = b.window([](const test::XWindow &w) {
                           return w.name == QStringLiteral("Leave this room?");
                       }))
                    .has_value();
            },
            5000));
        test::waitUntil([] { return false; }, 300);
        EXPECT_TRUE(b.display->grab()
                        .copy(confirm->frame)
                        .save(shots.filePath(QStringLiteral("11-b-confirm.png"))));
        ASSERT_NO_FATAL_FAILURE(click(b, confirm->frame.topLeft() + confirmLeaveButton));

        ASSERT_TRUE(test::waitUntil([&] { return !server.requestsTo("/api/leave").empty(); }, 5000))
            << "B never asked to leave\n"
            << b.run->log.toStdString();
        const auto toldA = [&] {
            for (const test::RecordedFrame &f : server.framesTo(idA)) {
                if (f.direction == test::RecordedFrame::Direction::ToClient &&
                    f.json().value("t", "") == "partner_left")
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(test::waitUntil(toldA, 5000)) << "A was not told";
        ASSERT_TRUE(test::waitUntil([&] { return a.pets().size() == 1; }, 10000))
            << "A still shows " << a.pets().size() << " pets";
        ASSERT_TRUE(test::waitUntil([&] { return b.pets().size() == 1; }, 10000))
            << "B still shows " << b.pets().size() << " pets";
        test::waitUntil([] { return false; }, 300);
        shoot(QStringLiteral("12-left"));
    }
}

#else

TEST(TwoPartnersXvfbTest, runsThePomeletProgram)
{
    GTEST_SKIP() << "the pomelet program is not built";
}

#endif
