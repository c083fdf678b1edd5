/*
 * Decides whether updates can run, owns the engine if so, and turns its callbacks into the pending
 * value and log lines. User actions go down to the engine, or to the stored install action once
 * there is one; offers come back through the Delegate methods, which end in show and setPending.
 * Without an engine, the check methods do nothing. Once m_installNow holds an action, nothing here
 * clears it, and the end of a session no longer withdraws the offer.
 */
#include "app/controller/Updater.h"

#include "app/controller/UpdateFeed.h"
#include "app/controller/UpdateLogText.h"
#include "support/AppEnvironment.h"
#include "support/BuildInfo.h"
#include "support/Log.h"

#include <QThread>
#include <QUrl>

#include <filesystem>
#include <unistd.h>

namespace pomelet {
namespace {

// Asks about the path as it is now; an empty path counts as not writable.
bool writableByUser(const std::string &path)
{
    return !path.empty() && ::access(path.c_str(), W_OK) == 0;
}

} // namespace

Updater::Conditions Updater::Conditions::ofThisProgram()
{
    Conditions conditions;
    // A program that is not bundled counts as a development build, which turns updates off
    // whatever the other settings say.
    conditions.build = AppEnvironment::isBundled() ? Build::Installed : Build::Development;
    conditions.settings.feedURL = BuildInfo::updateFeedURL;
    conditions.settings.publicKey = BuildInfo::updatePublicKey;
    conditions.settings.executablePath = AppEnvironment::executablePath();
    conditions.isWritable = writableByUser;
    return conditions;
}

bool Updater::allowsUpdates(const Conditions &conditions)
{
    const UpdateSettings &settings = conditions.settings;
    if (conditions.build != Conditions::Build::Installed || settings.feedURL.empty() ||
        settings.publicKey.empty())
        return false;
    // A feed we would refuse to fetch, or a key that is not one, is no feed or key at all.
    if (!UpdateFeed::isAllowedURL(QUrl(QString::fromStdString(settings.feedURL))) ||
        !UpdateSignature::publicKeyFromBase64(settings.publicKey))
        return false;
    // The folder must be writable as well as the file, because replacing a program by rename
    // creates and renames entries in its folder. The test for an empty isWritable comes before its
    // calls, since calling an empty std::function throws.
    const std::filesystem::path executable(settings.executablePath);
    return executable.is_absolute() && conditions.isWritable &&
           conditions.isWritable(executable.string()) &&
           conditions.isWritable(executable.parent_path().string());
}

Updater::Updater(const Conditions &conditions, const UpdateEngineFactory &factory, QObject *parent)
    : QObject(parent)
{
    // The factory is not called unless updates are allowed. It may also return null, which ends in
    // the same disabled state.
    if (allowsUpdates(conditions) && factory)
        m_engine = factory(conditions.settings);
    if (!m_engine) {
        Log::info("updates: disabled (needs the installed Pomelet and a build with an update "
                  "feed URL and signing key)");
        return;
    }
    Log::info("updates: enabled, feed " +
              updateLogText(QUrl(QString::fromStdString(conditions.settings.feedURL))));
    m_engine->start(this);
}

Updater::~Updater() = default;

void Updater::install()
{
    // A stored install action wins over a check. With neither an action nor an engine, the click
    // does nothing.
    if (m_installNow) {
        const QString version = m_pending ? m_pending->version : QStringLiteral("?");
        Log::info("updates: installing " + updateLogText(version) + " and relaunching");
        // The action may fail and leave the banner; keep it callable again.
        const std::function<void()> installNow = m_installNow;
        installNow();
    } else if (m_engine) {
        m_engine->checkByUser();
    }
}

void Updater::checkNow()
{
    if (m_engine)
        m_engine->checkByUser();
}

void Updater::checkInBackground()
{
    if (m_engine)
        m_engine->checkInBackground();
}

bool Updater::supportsGentleScheduledUpdateReminders()
{
    return true;
}

bool Updater::shouldHandleShowingScheduledUpdate(const UpdateOffer &, UpdateEngine::Focus focus)
{
    // Answers true for immediate focus and false for any other.
    return focus == UpdateEngine::Focus::Immediate;
}

void Updater::willShowUpdate(UpdateEngine::Showing showing, const UpdateOffer &offer)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // The offer is published only when the engine leaves the showing to the application; other
    // kinds of showing leave pending as it was.
    if (showing == UpdateEngine::Showing::ByApplication)
        show(Pending{offer.version, false});
}

void Updater::updateSessionWillFinish()
{
    Q_ASSERT(QThread::currentThread() == thread());
    // A downloaded update outlives the session that fetched it, so its banner stays; an offer
    // without an install action is withdrawn.
    if (!m_installNow)
        setPending(std::nullopt);
}

bool Updater::willInstallUpdateOnQuit(const UpdateOffer &offer, std::function<void()> installNow)
{
    Q_ASSERT(QThread::currentThread() == thread());
    // Stored before show, whose signals may reach a listener that calls install at once.
    m_installNow = std::move(installNow);
    show(Pending{offer.version, true});
    return true;
}

void Updater::show(const Pending &offered)
{
    setPending(offered);
    Log::info("updates: " + updateLogText(offered.version) + " " +
              (offered.readyToInstall ? "downloaded, waiting for a restart" : "available"));
    // The same version often arrives twice, first as available and then as downloaded. Both update
    // pending and the log, but only the first asks for a reminder.
    if (m_remindedVersion == offered.version)
        return;
    m_remindedVersion = offered.version;
    Q_EMIT reminderDue(offered.version);
}

void Updater::setPending(std::optional<Pending> pending)
{
    m_pending = std::move(pending);
    Q_EMIT pendingChanged();
}

} // namespace pomelet
