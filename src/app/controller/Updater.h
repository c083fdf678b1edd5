// The software-update wrapper: it starts the update engine when updates can work (the
// installed Pomelet, a build with a feed URL and a signing key, an executable this user may
// replace), turns the engine's callbacks into the one published value `pending` (the update
// on offer, shown by the menu's update banner), keeps the engine's install-now action for the
// banner's button, and asks once per offered version for a reminder (`reminderDue`).
//
// Main thread only. `pendingChanged` is emitted on every assignment, also of an equal value.
#pragma once

#include "app/controller/UpdateEngine.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pomelet {

class Updater : public QObject, private UpdateEngine::Delegate
{
    Q_OBJECT

public:
    // The update on offer.
    struct Pending
    {
        QString version;
        bool readyToInstall = false; // downloaded and waiting for a restart

        bool operator==(const Pending &) const = default;
    };

    // What decides whether updates are on.
    struct Conditions
    {
        enum class Build { Development, Installed };
        Build build = Build::Development;
        UpdateSettings settings;
        // Whether this user may replace the file at a path (the executable, its folder).
        std::function<bool(const std::string &path)> isWritable;

        // The running program: AppEnvironment, BuildInfo, the executable's path and access(2).
        static Conditions ofThisProgram();
    };

    // Creates the engine through `factory` and starts it when the conditions allow updates.
    Updater(const Conditions &conditions, const UpdateEngineFactory &factory,
            QObject *parent = nullptr);
    ~Updater() override;

    const std::optional<Pending> &pending() const { return m_pending; }
    // An engine exists: "Check for Updates…" is offered.
    bool isEnabled() const { return m_engine != nullptr; }

    // The banner's button: installs a downloaded update and restarts into it, else starts a
    // check the user asked for, else nothing.
    void install();
    // "Check for Updates…": a check the user asked for; nothing while disabled.
    void checkNow();
    // The "update_available" message: a quiet check; nothing while disabled.
    void checkInBackground();

    // Whether the conditions turn updates on.
    static bool allowsUpdates(const Conditions &conditions);

Q_SIGNALS:
    void pendingChanged();
    // The first time a version is offered; the owner posts the reminder.
    void reminderDue(const QString &version);

private:
    bool supportsGentleScheduledUpdateReminders() override;
    bool shouldHandleShowingScheduledUpdate(const UpdateOffer &offer,
                                            UpdateEngine::Focus focus) override;
    void willShowUpdate(UpdateEngine::Showing showing, const UpdateOffer &offer) override;
    void updateSessionWillFinish() override;
    bool willInstallUpdateOnQuit(const UpdateOffer &offer,
                                 std::function<void()> installNow) override;

    void show(const Pending &offered);
    void setPending(std::optional<Pending> pending);

    std::optional<Pending> m_pending;
    std::function<void()> m_installNow;
    std::optional<QString> m_remindedVersion;
    // Declared last: the engine calls back into this object until it is gone.
    std::unique_ptr<UpdateEngine> m_engine;
};

} // namespace pomelet
