#include "app/controller/Updater.h"
#include "support/FakeUpdateEngine.h"
#include "support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pomelet;
using test::FakeUpdateEngine;

namespace {

const std::string validKey = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
const std::string disabledLine = "[pomelet] updates: disabled (needs the installed Pomelet and a "
                                 "build with an update feed URL and signing key)\n";

Updater::Conditions enabledConditions()
{
    Updater::Conditions conditions;
    conditions.build = Updater::Conditions::Build::Installed;
    conditions.settings = {"https://updates.example.net/feed.json", validKey,
                           "/opt/pomelet/bin/pomelet"};
    conditions.isWritable = [](const std::string &) { return true; };
    return conditions;
}

struct Harness
{
    std::shared_ptr<FakeUpdateEngine::Record> record = std::make_shared<FakeUpdateEngine::Record>();
    Updater updater;
    int changes = 0;
    std::vector<QString> remindedVersions;

    explicit Harness(const Updater::Conditions &conditions = enabledConditions())
        : updater(conditions, FakeUpdateEngine::factory(record))
    {
        QObject::connect(&updater, &Updater::pendingChanged, [this] { ++changes; });
        QObject::connect(&updater, &Updater::reminderDue,
                         [this](const QString &version) { remindedVersions.push_back(version); });
    }
};

} // namespace

TEST(Updater, staysOffWithItsLogLineUnlessEveryConditionHolds)
{
    struct Case
    {
        const char *proves;
        std::function<void(Updater::Conditions &)> change;
    };
    const std::vector<Case> cases = {
        {"a development build", [](auto &c) { c.build = Updater::Conditions::Build::Development; }},
        {"no feed URL", [](auto &c) { c.settings.feedURL.clear(); }},
        {"no signing key", [](auto &c) { c.settings.publicKey.clear(); }},
        {"a key that is not an Ed25519 key", [](auto &c) { c.settings.publicKey = "c2hvcnQ="; }},
        {"a plain http feed on the network",
         [](auto &c) { c.settings.feedURL = "http://updates.example.net/feed.json"; }},
        {"an executable this user may not replace",
         [](auto &c) {
             c.isWritable = [](const std::string &path) {
                 return path != "/opt/pomelet/bin/pomelet";
             };
         }},
        {"a folder this user may not write to",
         [](auto &c) {
             c.isWritable = [](const std::string &path) { return path != "/opt/pomelet/bin"; };
         }},
        {"no known executable", [](auto &c) { c.settings.executablePath.clear(); }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.proves);
        Updater::Conditions conditions = enabledConditions();
        row.change(conditions);
        test::StandardErrorCapture capture;
        Harness harness(conditions);
        EXPECT_EQ(capture.logLines().toStdString(), disabledLine);
        EXPECT_FALSE(harness.updater.isEnabled());
        EXPECT_FALSE(harness.record->createdWith);

        harness.updater.install();
        harness.updater.checkNow();
        harness.updater.checkInBackground();
        EXPECT_FALSE(harness.updater.pending());
        EXPECT_EQ(harness.changes, 0);
    }
}

TEST(Updater, startsTheEngineOnceEnabledAndPassesChecksOn)
{
    test::StandardErrorCapture capture;
    Harness harness;
    EXPECT_EQ(capture.logLines().toStdString(),
              "[pomelet] updates: enabled, feed https://updates.example.net/feed.json\n");
    ASSERT_TRUE(harness.updater.isEnabled());
    EXPECT_EQ(harness.record->createdWith, enabledConditions().settings);
    EXPECT_EQ(harness.record->starts, 1);

    harness.updater.checkInBackground();
    harness.updater.checkNow();
    harness.updater.install(); // nothing downloaded: a check the user asked for
    EXPECT_EQ(harness.record->backgroundChecks, 1);
    EXPECT_EQ(harness.record->userChecks, 2);
    EXPECT_EQ(harness.record->installNowRuns, 0);

    auto *delegate = harness.record->delegate;
    EXPECT_TRUE(delegate->supportsGentleScheduledUpdateReminders());
    EXPECT_TRUE(delegate->shouldHandleShowingScheduledUpdate(UpdateOffer{"1.0.0"},
                                                             UpdateEngine::Focus::Immediate));
    EXPECT_FALSE(delegate->shouldHandleShowingScheduledUpdate(UpdateOffer{"1.0.0"},
                                                              UpdateEngine::Focus::Background));
}

TEST(Updater, anUpdateLeftToTheApplicationShowsTheBannerUntilTheSessionEnds)
{
    Harness harness;
    test::StandardErrorCapture capture;
    harness.record->offerAvailable("0.2.0");
    EXPECT_EQ(harness.updater.pending(), (Updater::Pending{"0.2.0", false}));
    harness.record->finishSession();
    EXPECT_FALSE(harness.updater.pending());

    // The same version again: the banner comes back, no second reminder.
    harness.record->offerAvailable("0.2.0");
    EXPECT_EQ(harness.updater.pending(), (Updater::Pending{"0.2.0", false}));
    // One the engine shows itself changes nothing here.
    harness.record->delegate->willShowUpdate(UpdateEngine::Showing::ByEngine, UpdateOffer{"0.3.0"});
    EXPECT_EQ(harness.updater.pending(), (Updater::Pending{"0.2.0", false}));

    EXPECT_EQ(harness.remindedVersions, std::vector<QString>{"0.2.0"});
    EXPECT_EQ(harness.changes, 3);
    EXPECT_EQ(capture.logLines().toStdString(),
              "[pomelet] updates: 0.2.0 available\n[pomelet] updates: 0.2.0 available\n");
}

TEST(Updater, aDownloadedUpdateStaysReadyAndInstallRunsTheEnginesAction)
{
    Harness harness;
    test::StandardErrorCapture capture;
    harness.record->offerAvailable("0.2.0");
    EXPECT_TRUE(harness.record->offerDownloaded("0.2.0"));
    harness.record->finishSession();
    EXPECT_EQ(harness.updater.pending(), (Updater::Pending{"0.2.0", true}));

    harness.updater.install();
    EXPECT_EQ(harness.record->installNowRuns, 1);
    EXPECT_EQ(harness.record->userChecks, 0);
    // An install that failed leaves the banner and its action.
    harness.updater.install();
    EXPECT_EQ(harness.record->installNowRuns, 2);
    EXPECT_EQ(harness.updater.pending(), (Updater::Pending{"0.2.0", true}));

    // A newer version reminds again.
    EXPECT_TRUE(harness.record->offerDownloaded("0.3.0"));
    EXPECT_EQ(harness.remindedVersions, (std::vector<QString>{"0.2.0", "0.3.0"}));
    EXPECT_EQ(capture.logLines().toStdString(),
              "[pomelet] updates: 0.2.0 available\n"
              "[pomelet] updates: 0.2.0 downloaded, waiting for a restart\n"
              "[pomelet] updates: installing 0.2.0 and relaunching\n"
              "[pomelet] updates: installing 0.2.0 and relaunching\n"
              "[pomelet] updates: 0.3.0 downloaded, waiting for a restart\n");
}

TEST(Updater, versionsFromTheFeedReachTheLogWithoutControlCharacters)
{
    Harness harness;
    test::StandardErrorCapture capture;
    harness.record->offerAvailable(QStringLiteral("9.9.9\n[pomelet] forged"));
    EXPECT_EQ(capture.logLines().toStdString(),
              "[pomelet] updates: 9.9.9\\x0a[pomelet] forged available\n");
}
