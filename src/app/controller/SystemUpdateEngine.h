// Our own update engine. A check fetches the feed and its signature, verifies the signature
// against the build's key before reading any field, and offers the feed's release only when
// its version is newer than the running one. An offered release is downloaded into a private
// file in the profile's folder and checked by size and SHA-256; only then is it reported to
// the delegate, once per release, as an update that installs when the program quits
// (willInstallUpdateOnQuit, with an install-now action that installs it and starts the new
// program with the same arguments). Every check ends with updateSessionWillFinish. The engine has
// no windows: it never shows an update itself, so the other callbacks are never needed.
//
// Checks run at start (after `firstCheckDelay`) and then every `checkInterval`, and on
// request; a request while a check runs joins it. Main thread only; all network work goes
// through the one given QNetworkAccessManager. Failures are logged as "updates: " lines.
#pragma once

#include "app/controller/Scheduler.h"
#include "app/controller/UpdateEngine.h"
#include "app/controller/UpdateFeed.h"
#include "app/controller/UpdateInstall.h"
#include "core/records/SemVer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace pomelet {

class SystemUpdateEngine : public QObject, public UpdateEngine
{
public:
    struct Config
    {
        UpdateSettings settings;
        QString downloadDirectory; // the profile's folder; must exist
        SemVer currentVersion = SemVer::current();
        std::chrono::milliseconds firstCheckDelay{std::chrono::seconds(10)};
        std::chrono::milliseconds checkInterval{std::chrono::hours(24)};
        // The arguments the new program is started with (the program's own, without argv[0]).
        QStringList arguments;
        // Starts the new program once this process ended; quits this one.
        std::function<bool(const QString &program, const QStringList &arguments)> relaunch;
        std::function<void()> quit;
        UpdateInstall::RenameFunction rename = ::rename;
    };

    // Installs a ready update when the application quits (QCoreApplication::aboutToQuit).
    SystemUpdateEngine(Config config, QNetworkAccessManager *network, Scheduler &scheduler);
    ~SystemUpdateEngine() override;

    void start(Delegate *delegate) override;
    void checkInBackground() override;
    void checkByUser() override;

    // The quit step: installs a ready update, if any. Run once by aboutToQuit.
    void installOnQuit();

    // A check (with its download) is under way.
    bool isChecking() const { return m_checking; }

    // Transfers are children of the engine: destroying it aborts them.
    // The engine for the running program: its arguments, relaunch and quit. The network
    // manager and the scheduler must outlive every engine it makes.
    static UpdateEngineFactory factory(QNetworkAccessManager *network, Scheduler &scheduler,
                                       QString downloadDirectory);

private:
    struct Ready
    {
        UpdateFeed feed;
        QString file;
    };

    void check();
    void feedArrived(const QByteArray &feed);
    void verify(const QByteArray &feed, const QByteArray &signature);
    void offer(const UpdateFeed &feed);
    void downloaded(const UpdateFeed &feed, const QString &file);
    void report();
    void endSession();
    void fail(const std::string &message);
    void installAndRelaunch();
    bool installReady();
    void removeLeftovers() const;

    const Config m_config;
    const QByteArray m_publicKey;
    QNetworkAccessManager *const m_network;
    Scheduler &m_scheduler;
    Delegate *m_delegate = nullptr;
    bool m_checking = false;
    std::optional<Ready> m_ready;
    Scheduler::Handle m_firstCheck = Scheduler::noHandle;
    Scheduler::Handle m_repeatingCheck = Scheduler::noHandle;
};

} // namespace pomelet
