// The controller applying every received kind of live message to its state, the real overlay's
// scene (offscreen) and the notifications.
#include "app/controller/AppModel.h"

#include "app/scene/LabelNode.h"
#include "app/scene/SpriteNode.h"
#include "core/records/PomeletJSON.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/FakeNotificationSink.h"
#include "support/StandardErrorCapture.h"
#include "support/StickerFixtures.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>

using namespace pomelet;
using pomelet::test::AppModelHarness;
using pomelet::test::StandardErrorCapture;

namespace {

// An online, focusing partner. Its ID is the sender that the cases below name in their messages,
// and its presence differs from the idle one that a case sends, so the change can be seen.
Partner partnerBo()
{
    Partner p;
    p.memberID = "m-bo";
    p.name = "Bo";
    p.online = true;
    p.presence = Presence{PresenceState::Focusing, 5};
    return p;
}

// The frame size goes into the manifest and the sheet size into the PNG. Keeping them apart lets a
// pack declare a frame that does not match its picture.
struct SheetSpec
{
    std::string id;
    int frameWidth;
    int frameHeight;
    int sheetWidth;
    int sheetHeight;
};

// A downloaded pack on disk with real PNG sheets, read by the store when the controller is made.
void writePack(const QString &profileFolder, const std::string &id,
               const std::vector<SheetSpec> &stickers,
               const std::optional<std::string> &minAppVersion = std::nullopt)
{
    // The 1 in the path is the pack's version and agrees with the version written to the manifest
    // below.
    const QString folder = profileFolder + QStringLiteral("stickers/%1/1/").arg(id.c_str());
    // The folder must exist first, as saving an image does not create it.
    QDir().mkpath(folder);
    Json list = Json::array();
    for (const SheetSpec &s : stickers) {
        QImage sheet(s.sheetWidth, s.sheetHeight, QImage::Format_RGBA8888);
        sheet.fill(Qt::red);
        ASSERT_TRUE(sheet.save(folder + QString::fromStdString(s.id) + QStringLiteral(".png")));
        // Each sticker has a single frame and asks for the "focus" reaction, which the sticker
        // cases later look for on the partner's pet.
        list.push_back({{"id", s.id},
                        {"sheet", s.id + ".png"},
                        {"frame", {s.frameWidth, s.frameHeight}},
                        {"frames", 1},
                        {"fps", 8},
                        {"effect", "pop"},
                        {"pet_reaction", "focus"}});
    }
    Json manifest{{"id", id}, {"name", id}, {"version", 1}, {"stickers", list}};
    // The key is left out unless a version is given. A version far above the app's own makes the
    // pack incompatible although it is on disk.
    if (minAppVersion)
        manifest["min_app_version"] = *minAppVersion;
    test::writeFile(folder + QStringLiteral("pack.json"),
                    QByteArray::fromStdString(manifest.dump()));
}

// Walks the tree depth first and appends to the caller's lists, so labels and sprites are found at
// any depth and several subtrees can be gathered into one result.
void collect(const SceneNode::Ptr &node, QStringList &labels, std::vector<QSizeF> &sprites)
{
    if (auto label = std::dynamic_pointer_cast<LabelNode>(node))
        labels.append(label->text());
    if (auto sprite = std::dynamic_pointer_cast<SpriteNode>(node))
        sprites.push_back(sprite->size());
    for (const SceneNode::Ptr &child : node->children())
        collect(child, labels, sprites);
}

// What the effects put on the scene beside the two pets.
struct Effects
{
    QStringList labels;          // emotes, bubble and caption texts
    std::vector<QSizeF> sprites; // sticker sprites

    static Effects of(PetScene &scene)
    {
        Effects effects;
        // The two pets' root nodes are skipped by identity, so labels and sprites belonging to the
        // pets themselves are not taken for effects. Every other child of the scene's root is
        // searched.
        for (const SceneNode::Ptr &child : scene.root().children())
            if (child != scene.mine().root && child != scene.theirs().root)
                collect(child, effects.labels, effects.sprites);
        return effects;
    }
    // Looks for the text inside each label, so a bubble matches even when it holds more than the
    // text asked for.
    bool shows(const QString &text) const
    {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const QString &label) { return label.contains(text); });
    }
};

// Runs without a connection: the session and the connected state are set by hand, and each message
// goes straight into the controller's handler through the probe.
class AppModelMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writePack(harness.profileFolder(QStringLiteral("default")), "shapes",
                  {{"square", 64, 64, 64, 64},
                   {"wide", 256, 128, 256, 128},
                   {"dot", 1, 1, 1, 1},
                   {"unsized", 0, -3, 40, 20}});
        writePack(harness.profileFolder(QStringLiteral("default")), "future", {{"x", 8, 8, 8, 8}},
                  "99.0.0");
        // The packs are on disk before this point, because the sticker store reads them when the
        // controller is made.
        model = harness.make();
        model->start();
        AppModelProbe probe(*model);
        // No server listens here: a catalog refresh fails at once and only logs.
        probe.setSession(Session{"r-1", "m-me", "t", "http://127.0.0.1:1"});
        probe.setConnection(ConnectionState::Connected{});
    }
    // Sets the partner directly. A PartnerJoined message would post a notification of its own and
    // spoil the comparison of the posts.
    void withPartner()
    {
        AppModelProbe(*model).setPartner(partnerBo());
        AppModelProbe(*model).applyPetDisplay();
    }
    PetScene &scene() { return model->overlay().scene(); }
    // Takes the animation from the brain's update at the time of the call, so a check sees the
    // pet's reaction as it stands right after the message.
    PetAnimation animation(PetSide side) { return scene().node(side).brain.update().animation; }

    AppModelHarness harness;
    std::unique_ptr<AppModel> model;
};

// ----------------------------------------------------------------------------------------------

TEST_F(AppModelMessagesTest, everyKindReachesStateScenePetsAndNotifications)
{
    struct Case
    {
        const char *proves;
        bool partner;
        bool showPet;
        WireMessage message;
        // The sender's member ID, which tells the partner's timer start from one's own. Messages
        // from the server itself have none.
        std::optional<std::string> from;
        // Receives the effects gathered after the message was handled. What concerns the pets'
        // brains is read from the model instead.
        std::function<void(AppModel &, const Effects &)> check;
        QStringList logLines; // substrings of what is logged, in order; empty: nothing
        // A case that leaves this out expects no notification at all.
        std::vector<test::FakeNotificationSink::Post> posts = {};
    };
    const Partner bo = partnerBo();
    // Named differently and offline, so the joining case shows that the partner is taken over
    // unchanged and not marked online on arrival.
    Partner joined = bo;
    joined.name = "Cy";
    joined.online = false;
    // The entries are filled in by position, so a new field in Case must keep its place in line
    // with every entry, or come last with a default as the posts do.
    const std::vector<Case> cases = {
        {"a presence updates the partner and marks it online",
         true,
         true,
         WireMessage::Presence{Presence{PresenceState::Idle, 99}},
         "m-bo",
         [](AppModel &m, const Effects &) {
             ASSERT_TRUE(m.partner());
             EXPECT_EQ(m.partner()->presence, (Presence{PresenceState::Idle, 99}));
             // The presence has to reach the pet's brain in the scene as well as the partner's
             // record.
             EXPECT_EQ(m.overlay().scene().theirs().brain.presence(), PresenceState::Idle);
         },
         {}},
        {"a presence without a partner changes nothing",
         false,
         true,
         WireMessage::Presence{Presence{PresenceState::Idle, 1}},
         "m-bo",
         [](AppModel &m, const Effects &) { EXPECT_FALSE(m.partner()); },
         {}},
        {"a recipe becomes the partner's look",
         true,
         true,
         WireMessage::Recipe{Recipe::defaultRecipe()},
         "m-bo",
         [](AppModel &m, const Effects &) {
             EXPECT_EQ(m.partner()->recipe, Recipe::defaultRecipe());
         },
         {}},
        {"a boop: one's own pet is poked under a sparkle, the partner's waves",
         true,
         true,
         WireMessage::Poke{PokeKind::Boop},
         "m-bo",
         [this](AppModel &, const Effects &e) {
             EXPECT_TRUE(e.shows(QStringLiteral("✨")));
             // One message moves both pets: the receiver's is poked and the sender's waves.
             EXPECT_EQ(animation(PetSide::Mine), PetAnimation::Poked);
             EXPECT_EQ(animation(PetSide::Theirs), PetAnimation::Wave);
         },
         {}},
        {"a pat while hidden: the pet is happy, no emote",
         true,
         false,
         WireMessage::Poke{PokeKind::Pat},
         "m-bo",
         [this](AppModel &, const Effects &e) {
             // Hiding the pets suppresses the emote but not the reaction, which still runs in the
             // brain.
             EXPECT_FALSE(e.shows(QStringLiteral("💕")));
             EXPECT_EQ(animation(PetSide::Mine), PetAnimation::Happy);
         },
         {}},
        {"a 64 × 64 sticker plays at 128 × 128 with its reaction",
         true,
         true,
         WireMessage::Sticker{"shapes", "square", "hi there"},
         "m-bo",
         [this](AppModel &, const Effects &e) {
             // The four sizes tested fit one rule: scale by 128 over the longer side, but at most
             // by 2. Here 128 / 64 is exactly 2, so 64 becomes 128.
             EXPECT_EQ(e.sprites, std::vector<QSizeF>{QSizeF(128, 128)});
             EXPECT_TRUE(e.shows(QStringLiteral("hi there")));
             // The reaction comes from the sticker's entry in the manifest and is played by the
             // sender's pet.
             EXPECT_EQ(animation(PetSide::Theirs), PetAnimation::Focus);
         },
         {}},
        {"a 256 × 128 sticker plays at 128 × 64",
         true,
         true,
         WireMessage::Sticker{"shapes", "wide", std::nullopt},
         "m-bo",
         [](AppModel &, const Effects &e) {
             // 128 / 256 is 0.5, so the wide frame is halved to 128 × 64 and keeps its
             // proportions.
             EXPECT_EQ(e.sprites, std::vector<QSizeF>{QSizeF(128, 64)});
         },
         {}},
        {"a 1 × 1 sticker is only doubled",
         true,
         true,
         WireMessage::Sticker{"shapes", "dot", std::nullopt},
         "m-bo",
         [](AppModel &, const Effects &e) {
             // 128 / 1 would allow a scale of 128, but the limit of 2 holds and the dot becomes 2
             // × 2.
             EXPECT_EQ(e.sprites, std::vector<QSizeF>{QSizeF(2, 2)});
         },
         {}},
        {"a frame size of 0 or less takes the decoded frame's (the whole 40 × 20 sheet)",
         true,
         true,
         WireMessage::Sticker{"shapes", "unsized", std::nullopt},
         "m-bo",
         [](AppModel &, const Effects &e) {
             // The manifest's 0 × -3 cannot be scaled, so the picture's own 40 × 20 counts. 128 /
             // 40 is 3.2, limited to 2, which gives 80 × 40.
             EXPECT_EQ(e.sprites, std::vector<QSizeF>{QSizeF(80, 40)});
         },
         {}},
        {"an incompatible pack: the fallback bubble, the pet happy, no refresh",
         true,
         true,
         WireMessage::Sticker{"future", "x", "yo"},
         "m-bo",
         [this](AppModel &, const Effects &e) {
             // The pack is known but needs a newer app, so fetching the catalog again would not
             // help. The empty list of log lines makes sure that no refresh was tried, since here
             // one would fail and log an error.
             EXPECT_TRUE(e.sprites.empty());
             // The caption follows the envelope in the fallback bubble. Without a caption, as in
             // the next case, the envelope still appears.
             EXPECT_TRUE(e.shows(QStringLiteral("💌 yo")));
             EXPECT_EQ(animation(PetSide::Theirs), PetAnimation::Happy);
         },
         {}},
        {"an unknown pack: the fallback bubble and a catalog refresh",
         true,
         true,
         WireMessage::Sticker{"nope", "x", std::nullopt},
         "m-bo",
         [](AppModel &, const Effects &e) { EXPECT_TRUE(e.shows(QStringLiteral("💌"))); },
         {QStringLiteral("error: catalog: ")}},
        {"a note while shown: a bubble over the partner's pet, no notification",
         true,
         true,
         WireMessage::Note{"see you <b>soon</b>"},
         "m-bo",
         [this](AppModel &, const Effects &e) {
             // The tags are part of the label's text: a note is shown as it was typed, not read as
             // markup.
             EXPECT_TRUE(e.shows(QStringLiteral("see you <b>soon</b>")));
             EXPECT_EQ(animation(PetSide::Theirs), PetAnimation::Wave);
         },
         {}},
        {"a note while hidden: a notification titled with the partner's name",
         true,
         false,
         WireMessage::Note{"see you"},
         "m-bo",
         [](AppModel &, const Effects &e) { EXPECT_TRUE(e.labels.isEmpty()); },
         {},
         {{QStringLiteral("Bo"), QStringLiteral("see you")}}},
        {"a note while hidden without a partner is titled Pomelet",
         false,
         false,
         WireMessage::Note{"hello"},
         std::nullopt,
         [](AppModel &, const Effects &) {},
         {},
         {{QStringLiteral("Pomelet"), QStringLiteral("hello")}}},
        {"the partner's 1530-second start names 25 minutes",
         true,
         true,
         WireMessage::Timer{TimerAction::Start, 2000000000, 1530},
         "m-bo",
         [](AppModel &m, const Effects &) {
             ASSERT_TRUE(m.timer().state);
             // The end is taken as the absolute time received. The duration of 1530 seconds is
             // 25.5 minutes, and the notification names 25, so the half minute is cut off, not
             // rounded up.
             EXPECT_EQ(m.timer().state->endsAt, 2000000000);
             // The starter is the message's sender. When that is the member itself, as in the echo
             // case below, the timer is still set but nothing is posted.
             EXPECT_EQ(m.timer().state->startedBy, "m-bo");
             EXPECT_TRUE(m.overlay().scene().pair().heartsActive()); // the partner focuses
         },
         {},
         {{QStringLiteral("Focus time"), QStringLiteral("Bo started a 25-minute focus session.")}}},
        {"a start without a duration names 0 minutes",
         false,
         true,
         WireMessage::Timer{TimerAction::Start, 2000000000, std::nullopt},
         std::nullopt,
         [](AppModel &, const Effects &) {},
         {},
         {{QStringLiteral("Focus time"),
           QStringLiteral("Your partner started a 0-minute focus session.")}}},
        {"one's own start echoed back posts nothing",
         true,
         true,
         WireMessage::Timer{TimerAction::Start, 2000000000, 1500},
         "m-me",
         [](AppModel &m, const Effects &) { EXPECT_TRUE(m.timer().state); },
         {}},
        {"a stop ends the timer and posts nothing",
         true,
         true,
         WireMessage::Timer{TimerAction::Stop, std::nullopt, std::nullopt},
         "m-bo",
         [](AppModel &m, const Effects &) {
             EXPECT_FALSE(m.timer().state);
             // Bo's starting presence is focusing here too, yet with the timer stopped the hearts
             // must be off.
             EXPECT_FALSE(m.overlay().scene().pair().heartsActive());
         },
         {}},
        {"a pair position makes the pair walk there",
         true,
         true,
         WireMessage::PairPos{PairPosition{0.75, 0.5}},
         "m-bo",
         [](AppModel &m, const Effects &) {
             // The pair does not jump to the new place. Right after the message it is still on its
             // way, so the check is for movement, not for the position.
             EXPECT_TRUE(m.overlay().scene().pair().update().isMoving);
         },
         {}},
        {"a partner joining is taken as received and announced",
         false,
         true,
         WireMessage::PartnerJoined{joined},
         std::nullopt,
         [joined](AppModel &m, const Effects &) {
             EXPECT_EQ(m.partner(), joined);
             // With a partner in the room there is no pairing code left to show.
             EXPECT_FALSE(m.pairingCode());
         },
         {},
         {{QStringLiteral("Pomelet"), QStringLiteral("Cy joined your room!")}}},
        {"partner offline",
         true,
         true,
         WireMessage::PartnerOffline{},
         std::nullopt,
         [](AppModel &m, const Effects &) {
             // The partner stays known with its online flag cleared, and the pair in the scene has
             // to learn of it as well.
             EXPECT_FALSE(m.partner()->online);
             EXPECT_FALSE(m.overlay().scene().pair().partnerOnline());
         },
         {}},
        {"catalog updated refreshes the stickers",
         true,
         true,
         WireMessage::CatalogUpdated{},
         std::nullopt,
         [](AppModel &, const Effects &) {},
         {QStringLiteral("catalog_updated received; refreshing stickers"),
          QStringLiteral("error: catalog: ")}},
        {"an update offer is logged escaped",
         true,
         true,
         WireMessage::UpdateAvailable{"9.9.9\n[pomelet] forged"},
         std::nullopt,
         [](AppModel &, const Effects &) {},
         {QStringLiteral("[pomelet] update available: 9.9.9\\n[pomelet] forged")}},
        {"a server error is only logged, escaped",
         true,
         true,
         WireMessage::Error{"bad\rthing"},
         std::nullopt,
         [](AppModel &m, const Effects &) { EXPECT_FALSE(m.errorMessage()); },
         {QStringLiteral("[pomelet] error: server: bad\\rthing")}},
        {"prefs are ignored",
         true,
         true,
         WireMessage::Prefs{SyncedPreferences{}, 5},
         std::nullopt,
         [](AppModel &m, const Effects &) { EXPECT_EQ(m.myName(), "Ann"); },
         {}},
        {"ping, pong and unknown kinds are ignored",
         true,
         true,
         WireMessage::Unknown{"dance"},
         std::nullopt,
         [](AppModel &, const Effects &) {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        // The old controller is destroyed before SetUp writes the packs again and makes a new one
        // over the same profile folder.
        model.reset();
        // The notification sink belongs to the harness and outlives the controller, so posts from
        // the case before would still be in it.
        harness.notifications->posts.clear();
        // GoogleTest calls SetUp once per test, not once per case. Calling it again here gives
        // each case a fresh controller and scene.
        SetUp();
        if (c.partner)
            withPartner();
        // Set in each case, shown or hidden, because the harness is shared and a setting from an
        // earlier case could carry over.
        model->setShowPet(c.showPet);
        const Effects before = Effects::of(scene());
        // Starting without labels means that any label found later was put there by the message.
        ASSERT_TRUE(before.labels.isEmpty());
        // Begins after the set-up, so what is logged while the controller starts does not count
        // against the case.
        StandardErrorCapture capture;
        AppModelProbe(*model).handle(c.message, c.from);
        // The effects are gathered before the event loop runs again, so what a message does to the
        // scene has to happen within handle().
        c.check(*model, Effects::of(scene()));
        EXPECT_EQ(harness.notifications->posts, c.posts);
        // A refresh's failure comes back from the event loop.
        if (!c.logLines.isEmpty() &&
            c.logLines.back().startsWith(QStringLiteral("error: catalog"))) {
            // peek() reads what has been logged so far while the capture goes on, so the wait can
            // ask repeatedly and the full text is still there for logLines().
            EXPECT_TRUE(test::waitUntil(
                [&] { return capture.peek().contains(QStringLiteral("error: catalog: ")); }));
        }
        const QString logged = capture.logLines();
        qsizetype at = 0;
        for (const QString &line : c.logLines) {
            // Each search begins at the match before it, so the expected lines must appear in the
            // given order. The escaped cases look for a written-out \n or \r: a received line
            // break must not start a log line that looks like the app's own.
            at = logged.indexOf(line, at);
            EXPECT_NE(at, -1) << line.toStdString() << " in " << logged.toStdString();
        }
        if (c.logLines.isEmpty()) {
            // An empty list demands silence. For ignored messages this is the main proof that
            // nothing was done with them.
            EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
        }
    }
}

TEST(AppModelUpdateOffer, asksTheEnabledUpdaterForAQuietCheck)
{
    AppModelHarness harness;
    // Must come before make(), so that the controller is created with an updater that is enabled.
    harness.enableUpdates();
    const auto model = harness.make();
    // With the updater disabled the offer would lead to no check, and the counts below would fail
    // without showing why.
    ASSERT_TRUE(model->updater().isEnabled());
    AppModelProbe(*model).handle(WireMessage::UpdateAvailable{"2.0.0"});
    // An offer from the server leads to one check in the background. It must not run as a check
    // that the user asked for.
    EXPECT_EQ(harness.updates->backgroundChecks, 1);
    EXPECT_EQ(harness.updates->userChecks, 0);
}

} // namespace
