/*
 * A check is a chain of callbacks: the feed arrives, then its signature, then the verified release
 * is downloaded and kept in m_ready, and the delegate is told. Every branch of the chain ends in
 * endSession(), directly or through fail(); a new branch that missed it would leave m_checking set
 * and block all later checks. m_ready outlasts the check and is used up by whichever comes first,
 * the delegate's install-now action or the application's quit.
 */
#include "app/controller/SystemUpdateEngine.h"

#include "app/controller/UpdateLogText.h"
#include "app/controller/UpdateTransfer.h"
#include "support/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace pomelet {

// m_publicKey is computed from m_config, not from the moved-from parameter, so m_config must stay
// declared before it.
SystemUpdateEngine::SystemUpdateEngine(Config config, QNetworkAccessManager *network,
                                       Scheduler &scheduler)
    : m_config(std::move(config)),
      m_publicKey(
          UpdateSignature::publicKeyFromBase64(m_config.settings.publicKey).value_or(QByteArray())),
      m_network(network), m_scheduler(scheduler)
{
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { installOnQuit(); });
}

SystemUpdateEngine::~SystemUpdateEngine()
{
    // The scheduled callbacks capture this engine, so they must not fire once it is gone.
    m_scheduler.cancel(m_firstCheck);
    m_scheduler.cancel(m_repeatingCheck);
    if (m_ready)
        QFile::remove(m_ready->file);
}

void SystemUpdateEngine::start(Delegate *delegate)
{
    m_delegate = delegate;
    // Runs before any check is scheduled, so it cannot delete a download made by this engine's own
    // checks.
    removeLeftovers();
    m_firstCheck = m_scheduler.scheduleOnce(m_config.firstCheckDelay, [this] {
        // The handle is spent once the callback runs; forgetting it keeps the destructor from
        // cancelling it later.
        m_firstCheck = Scheduler::noHandle;
        check();
    });
    m_repeatingCheck = m_scheduler.scheduleRepeating(m_config.checkInterval, [this] { check(); });
}

void SystemUpdateEngine::checkInBackground()
{
    check();
}

void SystemUpdateEngine::checkByUser()
{
    Log::info("updates: checking " +
              updateLogText(QUrl(QString::fromStdString(m_config.settings.feedURL))));
    check();
}

void SystemUpdateEngine::check()
{
    // m_delegate is null until start(), and endSession() uses it unchecked, so no check may begin
    // before then.
    if (m_checking || !m_delegate)
        return;
    m_checking = true;
    const QUrl url(QString::fromStdString(m_config.settings.feedURL));
    UpdateTransfer::fetchDocument(m_network, url, this, [this](auto result) {
        if (auto *error = std::get_if<UpdateError>(&result))
            return fail("couldn't read the feed: " + error->message);
        feedArrived(std::get<QByteArray>(result));
    });
}

void SystemUpdateEngine::feedArrived(const QByteArray &feed)
{
    const QUrl url(QString::fromStdString(m_config.settings.feedURL + ".sig"));
    // The feed is captured by value because the caller's bytes are gone when the signature
    // arrives, and verify() needs exactly the bytes that were signed.
    UpdateTransfer::fetchDocument(m_network, url, this, [this, feed](auto result) {
        if (auto *error = std::get_if<UpdateError>(&result))
            return fail("couldn't read the feed's signature: " + error->message);
        verify(feed, std::get<QByteArray>(result));
    });
}

void SystemUpdateEngine::verify(const QByteArray &feed, const QByteArray &signature)
{
    if (!UpdateSignature::verify(m_publicKey, feed, signature))
        return fail("the feed's signature does not match the build's key; ignored");
    const std::optional<UpdateFeed> parsed = UpdateFeed::fromVerifiedBytes(feed);
    if (!parsed)
        return fail("the signed feed is not a valid update feed; ignored");
    const std::optional<SemVer> version = SemVer::parse(parsed->version);
    // Strictly newer only: with 1.4.0 running, a signed feed for 1.4.0 or 1.3.9 ends the check
    // here, and 1.4.1 goes on to the download.
    if (!(*version > m_config.currentVersion)) {
        Log::info("updates: up to date (" + m_config.currentVersion.description() + ")");
        return endSession();
    }
    offer(*parsed);
}

void SystemUpdateEngine::offer(const UpdateFeed &feed)
{
    // Already downloaded and reported: it stays ready.
    if (m_ready && m_ready->feed == feed)
        return endSession();
    Log::info("updates: downloading " + updateLogText(feed.version));
    UpdateTransfer::fetchRelease(
        m_network, feed, m_config.downloadDirectory, this, [this, feed](auto result) {
            if (auto *error = std::get_if<UpdateError>(&result))
                return fail("couldn't download " + updateLogText(feed.version) + ": " +
                            error->message);
            downloaded(feed, std::get<QString>(result));
        });
}

void SystemUpdateEngine::downloaded(const UpdateFeed &feed, const QString &file)
{
    // Until this point an earlier ready release stays installable, so a failed download of a newer
    // one costs nothing. Now the new file takes its place and the old one is deleted.
    if (m_ready)
        QFile::remove(m_ready->file);
    m_ready = Ready{feed, file};
    report();
}

void SystemUpdateEngine::report()
{
    const UpdateOffer offer{QString::fromStdString(m_ready->feed.version)};
    // The action may be called at once or much later. It installs whatever m_ready holds at that
    // moment and does nothing when that is empty.
    m_delegate->willInstallUpdateOnQuit(offer, [this] { installAndRelaunch(); });
    endSession();
}

void SystemUpdateEngine::endSession()
{
    // Cleared before the delegate is told, so the delegate can ask for a new check from within the
    // callback.
    m_checking = false;
    m_delegate->updateSessionWillFinish();
}

void SystemUpdateEngine::fail(const std::string &message)
{
    Log::error("updates: " + updateLogText(message));
    endSession();
}

void SystemUpdateEngine::installAndRelaunch()
{
    if (!installReady())
        return;
    const QString program = QString::fromStdString(m_config.settings.executablePath);
    // The executable is already replaced here, so a missing or failing relaunch only leaves this
    // process running the old version. Relaunch has to come before quit, since nothing could start
    // the new program afterwards.
    if (!m_config.relaunch || !m_config.relaunch(program, m_config.arguments)) {
        Log::error("updates: couldn't start the new version; it runs from the next start");
        return;
    }
    // Quitting raises aboutToQuit and so installOnQuit(), which finds m_ready empty and does not
    // install twice.
    if (m_config.quit)
        m_config.quit();
}

bool SystemUpdateEngine::installReady()
{
    if (!m_ready)
        return false;
    const std::optional<UpdateError> failure =
        UpdateInstall::replaceFile(m_ready->file, m_config.settings.executablePath,
                                   m_ready->feed.size, m_ready->feed.sha256, m_config.rename);
    // m_ready is kept on failure, so a failed install-now is tried again when the program quits.
    if (failure) {
        Log::error("updates: couldn't install " + updateLogText(m_ready->feed.version) + ": " +
                   updateLogText(failure->message));
        return false;
    }
    Log::info("updates: installed " + updateLogText(m_ready->feed.version));
    QFile::remove(m_ready->file);
    m_ready.reset();
    return true;
}

void SystemUpdateEngine::installOnQuit()
{
    installReady();
}

void SystemUpdateEngine::removeLeftovers() const
{
    // Downloads of an earlier run that never got installed.
    const QDir folder(m_config.downloadDirectory);
    // Without QDir::Hidden, names that begin with a dot would be left out. The folder is the
    // profile's own, so only names recognised as release downloads are deleted.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        if (UpdateTransfer::isReleaseFileName(name))
            QFile::remove(folder.filePath(name));
}

UpdateEngineFactory SystemUpdateEngine::factory(QNetworkAccessManager *network,
                                                Scheduler &scheduler, QString downloadDirectory)
{
    return [network, &scheduler, downloadDirectory](const UpdateSettings &settings) {
        Config config;
        config.settings = settings;
        config.downloadDirectory = downloadDirectory;
        // The first argument is the program itself: "pomelet --quiet" passes on just "--quiet".
        config.arguments = QCoreApplication::arguments().mid(1);
        config.relaunch = [](const QString &program, const QStringList &arguments) {
            return UpdateInstall::startAfterExit(program, arguments, ::getpid());
        };
        config.quit = [] { QCoreApplication::quit(); };
        return std::unique_ptr<UpdateEngine>(
            std::make_unique<SystemUpdateEngine>(std::move(config), network, scheduler));
    };
}

} // namespace pomelet
