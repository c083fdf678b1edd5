// Builds an AppModel that runs headless: a manual clock and scheduler, settings in memory,
// made-up screens and window system, a temporary profiles folder, and real REST and live
// clients (point POMELET_SERVER or a session at a TestPairingServer on loopback). Change the
// public fields before make(); the harness must outlive the controllers it makes.
#pragma once

#include "app/controller/AppModel.h"
#include "app/pets/PetRenderer.h"
#include "core/records/SeededRandom.h"
#include "support/FakeClipboard.h"
#include "support/FakeFileChooser.h"
#include "support/FakeLoginItem.h"
#include "support/FakeNotificationSink.h"
#include "support/FakeOverlayPlatform.h"
#include "support/FakePresenceSource.h"
#include "support/FakeScreens.h"
#include "support/FakeSettingsStore.h"
#include "support/FakeUpdateEngine.h"
#include "support/ManualScheduler.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <memory>

namespace pomelet::test {

class AppModelHarness
{
public:
    // One laptop screen.
    AppModelHarness()
    {
        screens.entries = {monitor(QStringLiteral("eDP-1"), QRect(0, 0, 1512, 982),
                                   QRect(0, 25, 1512, 957), true)};
    }
    AppModelHarness(const AppModelHarness &) = delete;
    AppModelHarness &operator=(const AppModelHarness &) = delete;

    AppModel::Environment environment()
    {
        return AppModel::Environment{
            .clock = &clock,
            .scheduler = scheduler,
            .overlay = {&screens, windows.platform(), &clock, AnyRandom(SeededRandom(7)),
                        [](const Recipe &recipe) { return PetRenderer::shared().compose(recipe); },
                        AnimsFile::builtIn()},
            .settings = settings,
            .presence = presence,
            .notifications = notifications,
            .loginItem = loginItem,
            .fileChooser = fileChooser,
            .clipboard = clipboard,
            .rest = AppModel::Environment::restOver(network),
            .live = AppModel::Environment::liveClients(AnyRandom(SeededRandom(11))),
            .updateConditions = updateConditions,
            .updateEngines =
                [this](const QString &folder) {
                    updateFolder = folder;
                    return FakeUpdateEngine::factory(updates);
                },
            .arguments = arguments,
            .variables = variables,
            .fullName = fullName,
            .profilesDirectory = profiles.path(),
            .installation = installation};
    }

    std::unique_ptr<AppModel> make() { return std::make_unique<AppModel>(environment()); }

    // The profile folder of a profile under the temporary profiles folder.
    QString profileFolder(const QString &profile) const
    {
        return profiles.path() + QLatin1Char('/') + profile + QLatin1Char('/');
    }

    ManualClock clock;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>(clock);
    std::shared_ptr<FakeSettingsStore> settings = std::make_shared<FakeSettingsStore>();
    std::shared_ptr<FakePresenceSource> presence = std::make_shared<FakePresenceSource>();
    std::shared_ptr<FakeNotificationSink> notifications = std::make_shared<FakeNotificationSink>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    FakeScreens screens;
    FakeOverlayPlatform windows;
    std::shared_ptr<FakeFileChooser> fileChooser = std::make_shared<FakeFileChooser>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    // Updates are off (a development build) unless a test turns them on here.
    Updater::Conditions updateConditions;
    // The installed build with a feed, a signing key and a program it may replace.
    void enableUpdates()
    {
        updateConditions.build = Updater::Conditions::Build::Installed;
        updateConditions.settings = {
            "https://updates.example.net/feed.json",
            "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=", "/opt/pomelet/bin/pomelet"};
        updateConditions.isWritable = [](const std::string &) { return true; };
    }
    std::shared_ptr<FakeUpdateEngine::Record> updates =
        std::make_shared<FakeUpdateEngine::Record>();
    QString updateFolder; // where the engine was told to download
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    QTemporaryDir profiles;
    std::vector<std::string> arguments{"pomelet"};
    std::map<std::string, std::string> variables;
    std::optional<std::string> fullName = std::string("Ann Example");
    AppEnvironment::Installation installation = AppEnvironment::Installation::NotInstalled;
};

} // namespace pomelet::test
