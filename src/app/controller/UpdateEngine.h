// The software-update engine behind the Updater: it looks for, downloads and installs new
// versions of the program, and tells its delegate (the Updater) what happens through five
// callbacks, all on the main thread. Nothing runs before start(); an engine is created only
// when updates are enabled, and it is destroyed before its delegate.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace pomelet {

// What an engine is built from: the build's feed and key, and the file it replaces.
struct UpdateSettings
{
    std::string feedURL;
    std::string publicKey;      // Ed25519, base64 of the 32 raw bytes
    std::string executablePath; // the installed executable or AppImage

    bool operator==(const UpdateSettings &) const = default;
};

// An update on offer, as the engine describes it to its delegate.
struct UpdateOffer
{
    QString version; // the display version, as the feed gives it

    bool operator==(const UpdateOffer &) const = default;
};

class UpdateEngine
{
public:
    // Whether a scheduled update arrives while the user is looking at the program.
    enum class Focus { Background, Immediate };
    // Who shows an update to the user: the engine's own windows, or the application.
    enum class Showing { ByEngine, ByApplication };

    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        // Asked before gentle reminders of scheduled updates are used.
        virtual bool supportsGentleScheduledUpdateReminders() = 0;
        // Asked for a scheduled update: true lets the engine show it itself.
        virtual bool shouldHandleShowingScheduledUpdate(const UpdateOffer &offer, Focus focus) = 0;
        // An update is about to be shown, by the engine or left to the application.
        virtual void willShowUpdate(Showing showing, const UpdateOffer &offer) = 0;
        // One check (and its download, if any) has ended, whatever its outcome.
        virtual void updateSessionWillFinish() = 0;
        // A downloaded, verified update waits to be installed when the program quits;
        // `installNow` installs it at once and restarts into it. True accepts the wait.
        virtual bool willInstallUpdateOnQuit(const UpdateOffer &offer,
                                             std::function<void()> installNow) = 0;
    };

    virtual ~UpdateEngine() = default;

    // Starts the engine's schedule; the delegate must outlive the engine.
    virtual void start(Delegate *delegate) = 0;
    // A quiet check, as the schedule makes one.
    virtual void checkInBackground() = 0;
    // A check the user asked for.
    virtual void checkByUser() = 0;
};

using UpdateEngineFactory = std::function<std::unique_ptr<UpdateEngine>(const UpdateSettings &)>;

} // namespace pomelet
