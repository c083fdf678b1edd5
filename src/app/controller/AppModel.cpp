/*
 * Sets up the pet application's controller and keeps its state, the stored settings, the overlay
 * and the live connection in step. Construction only fills members from the environment, the
 * settings and the profile's files; start() then applies them to the overlay, subscribes to the
 * overlay, presence and update signals, starts the ticker and resumes the pairing. From there,
 * control comes in through bound setters, overlay clicks, presence changes and the one-second
 * tick. Changes are published as signals, shown on the pets and, where the partner is concerned,
 * passed to send(). The clock and scheduler come from the environment, which has to outlive the
 * objects built on it.
 */
#include "app/controller/AppModel.h"

#include "app/controller/StatusTexts.h"
#include "app/controller/SystemUpdateEngine.h"
#include "app/controller/UserFullName.h"
#include "app/pets/DisplayText.h"
#include "app/pets/PetAssets.h"
#include "core/net/Backoff.h"
#include "core/net/ServerConfig.h"
#include "core/records/PomeletJSON.h"
#include "core/records/Profile.h"
#include "core/records/SemVer.h"
#include "core/records/WholeSeconds.h"
#include "support/AppEnvironment.h"
#include "support/Log.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <exception>
#include <limits>

namespace pomelet {

namespace {

// The first word of a full name, split at spaces with empty pieces dropped.
std::optional<QString> firstWord(const std::optional<std::string> &fullName)
{
    // No name and a name made only of spaces both give none, which lets readSettings fall back to
    // "Me". Leading and doubled spaces do no harm: "  Ada  Byron" gives "Ada".
    if (!fullName)
        return std::nullopt;
    const QStringList words =
        QString::fromStdString(*fullName).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    return words.constFirst();
}

// The recents as stored: the JSON text of an array of {"pack", "id"} objects; anything else
// reads as no recents at all.
std::vector<StickerRef> decodeRecents(const std::optional<QString> &stored)
{
    if (!stored)
        return {};
    // One element that throws discards the whole list, including the entries already read, because
    // refs is local to the try block.
    try {
        const Json document = PomeletJSON::parse(stored->toStdString());
        if (!document.is_array())
            return {};
        std::vector<StickerRef> refs;
        for (const Json &element : document)
            refs.push_back(StickerRef::fromJson(JsonValue(element)));
        return refs;
    } catch (const std::exception &) {
        return {};
    }
}

QString rawText(std::string_view raw)
{
    // The length is passed along because a string_view need not end in a null byte.
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

std::vector<std::string> toStdStrings(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &item : list)
        out.push_back(item.toStdString());
    return out;
}

} // namespace

// MARK: - Environment

AppModel::Environment AppModel::Environment::system(std::vector<std::string> arguments,
                                                    std::map<std::string, std::string> variables)
{
    std::shared_ptr<Scheduler> scheduler = Scheduler::system();
    OverlayController::Environment overlay = OverlayController::Environment::system();
    // The overlay gets a bare pointer while the environment's shared_ptr owns the scheduler.
    // Moving that shared_ptr below hands over the ownership but leaves the object where it is, so
    // this pointer stays valid.
    overlay.scheduler = scheduler.get();
    // The REST clients and the update engines share this one manager; the lambdas' captured copies
    // own it once this function has returned.
    const auto network = std::make_shared<QNetworkAccessManager>();
    // The engines hold the network manager and the scheduler; the factory keeps both alive.
    UpdateEngines updateEngines = [network, scheduler](const QString &profileFolder) {
        // The returned factory captures both again because it may be used after the outer function
        // object is gone, and inner was made from a bare pointer and a reference.
        return [network, scheduler,
                inner = SystemUpdateEngine::factory(network.get(), *scheduler, profileFolder)](
                   const UpdateSettings &settings) { return inner(settings); };
    };
    return Environment{.clock = &SystemClock::shared(),
                       .scheduler = std::move(scheduler),
                       .overlay = std::move(overlay),
                       .settings = SettingsStore::system(),
                       .presence = PresenceSource::system(),
                       .notifications = NotificationSink::system(),
                       .loginItem = LoginItem::system(),
                       .fileChooser = FileChooser::system(),
                       .clipboard = Clipboard::system(),
                       .rest = restOver(network),
                       .live = liveClients(AnyRandom::system()),
                       .updateConditions = Updater::Conditions::ofThisProgram(),
                       .updateEngines = std::move(updateEngines),
                       .arguments = std::move(arguments),
                       .variables = std::move(variables),
                       .fullName = UserFullName::current(),
                       .profilesDirectory = std::nullopt,
                       .installation = AppEnvironment::installation()};
}

AppModel::Environment::RestFactory
AppModel::Environment::restOver(std::shared_ptr<QNetworkAccessManager> network)
{
    // Each client is given the bare pointer, so the shared_ptr captured here is what keeps the
    // manager alive for as long as the factory exists.
    return [network](const std::string &baseURL, const std::optional<std::string> &token) {
        return APIClient(baseURL, token, network.get());
    };
}

AppModel::Environment::LiveFactory AppModel::Environment::liveClients(AnyRandom random)
{
    // Each call builds a new client with its own Backoff, so one connection's retry delays do not
    // carry over into the next session.
    return [random](const Session &session) {
        return std::make_unique<WebSocketClient>(session.serverURL, session.token, pingInterval,
                                                 Backoff(backoffBase, backoffCap, random));
    };
}

// MARK: - Construction

AppModel::AppModel(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
    // 1. The overlay first: loading the pet assets picks and logs the resource folder. The
    // presence monitor waits for start(); the notifier is the environment's.
    m_overlay = std::make_unique<OverlayController>(m_env.overlay);
    // The monitor is built on objects that m_env owns. m_env is declared first among the members
    // and therefore destroyed last, so keep that order in the class.
    m_presenceMonitor = std::make_unique<PresenceMonitor>(*m_env.presence, *m_env.scheduler);
    // One clock reading serves both members, so the presence starts at exactly the first published
    // time.
    m_now = m_env.clock->now();
    m_presenceSince = m_now;
    // 2–5. The profile, its folder (a failure shows in later writes), the updater, the
    // profile's files and stickers.
    m_profile = Profile::resolve(m_env.arguments, m_env.variables);
    // The profile has to be resolved first, since it names the folder; the updater, session store
    // and sticker cache below all take their locations from m_paths.
    m_paths.emplace(m_profile, m_env.profilesDirectory);
    (void)m_paths->ensureExists();
    // The updater comes once the folder exists: the update engine downloads into it.
    m_updater = std::make_unique<Updater>(m_env.updateConditions,
                                          m_env.updateEngines ? m_env.updateEngines(m_paths->root())
                                                              : UpdateEngineFactory());
    m_store = std::make_unique<SessionStore>(*m_paths);
    m_stickerCache = std::make_unique<StickerCache>(
        m_paths->stickersDirectory().toStdString(),
        toStdStrings(PetAssets::shared().bundledStickerPackDirectories()), SemVer::current());
    // 6–14. The pet and the settings, without running any observer.
    loadRecipe();
    // This also depends on m_profile, which is part of the settings keys it reads.
    readSettings();
}

AppModel::~AppModel()
{
    // Handles that were not scheduled or were already cleared are noHandle, so cancel must accept
    // that value.
    for (Scheduler::Handle handle : {m_ticker, m_toastTask, m_prefsTask})
        m_env.scheduler->cancel(handle);
    // A client still closing becomes a child of this object, and the QObject base destroys it
    // after the members of this class are gone. After prepareForQuit there is no client left and
    // the call does nothing.
    disconnect();
}

// Chooses the pet's look in three steps: the saved recipe, else the first bundled preset, else the
// built-in default. Only a saved one sets m_hasLocalRecipe, which holdsOwnRecipe relies on to tell
// the user's own look from a stand-by. A file that fails to load is logged and counts as not
// saved.
void AppModel::loadRecipe()
{
    std::optional<Recipe> saved;
    try {
        saved = m_store->loadRecipe();
    } catch (const std::exception &e) {
        Log::error("recipe: " + Log::outside(e.what()));
    }
    m_hasLocalRecipe = saved.has_value();
    if (saved)
        m_myRecipe = *saved;
    else if (const auto &presets = PetAssets::shared().presets().presets; !presets.empty())
        m_myRecipe = presets.front().recipe;
    else
        m_myRecipe = Recipe::defaultRecipe();
}

// Assigns the members directly instead of calling the setters, so reading writes nothing back,
// leaves the preference stamp alone and emits no signal.
void AppModel::readSettings()
{
    const SettingsStore &settings = *m_env.settings;
    m_prefsUpdatedAt = settings.integer(settingsKey("prefsUpdatedAt")).value_or(0);

    // The variable wins for this run without being written to the settings. A stored name counts
    // even when it is empty; the account's name is used only when no name was ever stored.
    if (const std::string *devName = variable("POMELET_DEV_NAME"); devName && !devName->empty())
        m_myName = QString::fromStdString(*devName);
    else if (const std::optional<QString> stored = settings.text(settingsKey("name")))
        m_myName = *stored;
    else
        m_myName = firstWord(m_env.fullName).value_or(QStringLiteral("Me"));

    m_showPet = settings.boolean(settingsKey("showPet")).value_or(true);
    m_petDisplayUUID = settings.text(settingsKey("petDisplay"));
    const std::optional<QString> band = settings.text(settingsKey("roamBand"));
    // A stored text that names no known band is treated like a missing one and gives Medium; the
    // pet scale below falls back to Automatic in the same way.
    m_roamBand = band ? roamBandFromRawValue(band->toStdString()).value_or(RoamBand::Medium)
                      : RoamBand::Medium;
    const std::optional<QString> scale = settings.text(settingsKey("petScale"));
    m_petScale = scale ? petScaleFromRawValue(scale->toStdString()).value_or(PetScale::Automatic)
                       : PetScale::Automatic;
    m_showInDock = settings.boolean(settingsKey("showInDock")).value_or(false);
    m_recents = decodeRecents(settings.text(settingsKey("recents")));
}

// Putting the profile in the key keeps profiles apart in one settings store: for profile "work",
// "showPet" becomes "pomelet.work.showPet".
QString AppModel::settingsKey(const char *name) const
{
    return QStringLiteral("pomelet.") + QString::fromStdString(m_profile) + QLatin1Char('.') +
           QLatin1String(name);
}

// Returns a pointer into m_env.variables, or null when the variable is not set. A variable set to
// nothing gives a pointer to an empty string, so callers that treat the two alike must check for
// both.
const std::string *AppModel::variable(const char *name) const
{
    const auto it = m_env.variables.find(name);
    return it == m_env.variables.end() ? nullptr : &it->second;
}

// MARK: - Start-up

void AppModel::start()
{
    // A second run would connect the overlay's signals twice, so that one click sent two pokes,
    // and would start a second ticker whose predecessor could no longer be cancelled.
    if (m_started)
        return;
    m_started = true;
    // The trailing slash is dropped for the log line only; m_paths keeps its root unchanged.
    const QString folder =
        m_paths->root().endsWith(QLatin1Char('/')) ? m_paths->root().chopped(1) : m_paths->root();
    Log::info("starting: profile " + m_profile + ", state " + Log::outside(folder.toStdString()) +
              ", server " +
              Log::outside(ServerConfig::resolveBaseURL(m_env.variables, storedServerURL())));
    installOverlayCallbacks();
    // Display, band, scale and pets are set before setVisible, so the overlay does not first
    // appear with values that change a moment later.
    m_overlay->setDisplay(m_petDisplayUUID);
    m_overlay->scene().setBand(m_roamBand);
    m_overlay->setPetScale(m_petScale);
    applyPetDisplay();
    m_overlay->setVisible(m_showPet);
    startPresence();
    m_env.notifications->requestAuthorization();
    // The reminder holds the notifier, not the controller.
    connect(m_updater.get(), &Updater::reminderDue, m_updater.get(),
            [notifications = m_env.notifications](const QString &version) {
                notifications->post(QStringLiteral("Pomelet ") + version +
                                        QStringLiteral(" is ready"),
                                    QStringLiteral("Open the Pomelet menu to restart into the "
                                                   "new version."));
            });
    publish(m_packs, m_stickerCache->packs(false), &AppModel::packsChanged);
    // Runs until the destructor cancels it; prepareForQuit leaves it alone. While no focus timer
    // runs, a tick returns almost at once.
    m_ticker = m_env.scheduler->scheduleRepeating(tickInterval, [self = QPointer(this)] {
        if (self)
            self->tick();
    });
    // Comes last so that the callbacks are connected and the presence is decided before any
    // pairing work begins.
    resume();
}

void AppModel::installOverlayCallbacks()
{
    // The controller is the context: once it is gone, nothing of these runs.
    connect(m_overlay.get(), &OverlayController::partnerPetClicked, this,
            [this] { petClicked(PetSide::Theirs); });
    connect(m_overlay.get(), &OverlayController::ownPetClicked, this,
            [this] { petClicked(PetSide::Mine); });
    connect(m_overlay.get(), &OverlayController::pairPositionReleased, this,
            &AppModel::pairPositionReleased);
}

void AppModel::startPresence()
{
    const QPointer<AppModel> self(this);
    // The monitor asks this whenever it needs to know, and the answer comes from the clock at that
    // moment, not from the last tick. Once the controller is gone the answer is false.
    m_presenceMonitor->setIsFocusing([self] { return self && self->isTimerRunning(); });
    // The overlay never raises itself over a lock screen.
    connect(m_presenceMonitor.get(), &PresenceMonitor::screenLockedChanged, m_overlay.get(),
            &OverlayController::setScreenLocked);
    // The first decision is taken as it is (the monitor reports it inside start): the start
    // time stays the construction's and nothing is sent. Changes from then on are handled.
    m_presenceMonitor->start();
    publish(m_myPresence, m_presenceMonitor->state(), &AppModel::myPresenceChanged);
    // The pets were applied before the monitor ran; one's own pet shows the decided state.
    if (m_myPresence != PresenceState::Active)
        applyPetDisplay();
    connect(m_presenceMonitor.get(), &PresenceMonitor::stateChanged, this,
            &AppModel::presenceChanged);
}

// Drops only the sending of a pending preference change: its value and stamp were written to the
// settings when the setter ran. Clearing the handle keeps the destructor from cancelling a spent
// one.
void AppModel::prepareForQuit()
{
    m_env.scheduler->cancel(m_prefsTask);
    m_prefsTask = Scheduler::noHandle;
    m_presenceMonitor->stop();
    disconnect();
}

// MARK: - Ticker and pets

bool AppModel::isTimerRunning() const
{
    // Reads the clock afresh because m_now stands still while no timer runs.
    return m_timer.isRunning(m_env.clock->now());
}

bool AppModel::isConnected() const
{
    return m_connection.is<ConnectionState::Connected>();
}

void AppModel::tick()
{
    Q_ASSERT(QThread::currentThread() == thread());
    const bool running = isTimerRunning();
    // m_wasTimerRunning lets one more tick through after the timer ends. With only the first test,
    // the windows would keep the last running time and the hearts would not be updated here.
    if (!running && !m_wasTimerRunning)
        return;
    publish(m_now, m_env.clock->now(), &AppModel::nowChanged);
    // Traced for a timer that runs out: while it runs, both flags are true and only the time is
    // published. The next tick finds running false and the old flag true, so it publishes, stores
    // the flag, re-evaluates the presence and updates the hearts. The tick after that finds both
    // false and returns.
    if (running != m_wasTimerRunning) {
        m_wasTimerRunning = running;
        // The monitor's focusing question now has a different answer, so it is told to decide
        // again; a changed state comes back through presenceChanged.
        m_presenceMonitor->evaluate();
        updateHearts();
    }
}

// Brings the whole scene in line with the current session, partner, recipes and presence, so it
// can be called again after a change to them without knowing what changed. Without a session one's
// own pet has an empty member ID.
void AppModel::applyPetDisplay()
{
    m_overlay->setRecipe(m_myRecipe, PetSide::Mine);
    PetScene &scene = m_overlay->scene();
    scene.setMe(m_session ? m_session->memberID : std::string(), m_myPresence);
    if (m_partner) {
        const std::optional<PresenceState> presence =
            m_partner->presence ? std::optional(m_partner->presence->state) : std::nullopt;
        // The partner counts as online only while our own connection is up as well, because
        // m_partner->online is merely the last state received.
        scene.setPartner(m_partner->memberID, presence, m_partner->online && isConnected());
        m_overlay->setRecipe(m_partner->recipe.value_or(Recipe::defaultRecipe()), PetSide::Theirs);
    } else {
        scene.clearPartner();
    }
    updateHearts();
}

bool AppModel::heartsActive(const FocusTimer &timer, const std::optional<Partner> &partner,
                            TimePoint now)
{
    // The order matters: partner and partner->presence are optionals and are tested before they
    // are dereferenced. With the timer running, an online partner who is Focusing gives true; one
    // who is online but Active gives false.
    return timer.isRunning(now) && partner && partner->online && partner->presence &&
           partner->presence->state == PresenceState::Focusing;
}

void AppModel::updateHearts()
{
    m_overlay->scene().pair().setHearts(heartsActive(m_timer, m_partner, m_env.clock->now()));
}

// The new start time is set before the message is built, since the message carries it in whole
// seconds. The pets are updated whether or not anything could be sent.
void AppModel::presenceChanged(PresenceState state)
{
    publish(m_myPresence, state, &AppModel::myPresenceChanged);
    m_presenceSince = m_env.clock->now();
    if (m_ws)
        send(WireMessage::Presence{Presence{state, truncatedSeconds(m_presenceSince)}});
    applyPetDisplay();
}

// A click on the partner's pet is a poke and one on the user's own pet a boop. Both go out as
// Outgoing and animate at once; without a partner or connection the message is simply not sent,
// and no error is shown.
void AppModel::petClicked(PetSide side)
{
    const PokeKind kind = side == PetSide::Theirs ? PokeKind::Poke : PokeKind::Boop;
    showPoke(kind, PokeDirection::Outgoing);
    if (m_partner && isConnected())
        send(WireMessage::Poke{kind});
}

void AppModel::pairPositionReleased(const PairPosition &position)
{
    if (m_partner && isConnected())
        send(WireMessage::PairPos{position});
}

// An outgoing poke lands on the partner's pet and an incoming one on the user's own. For a boop
// the other pet also waves: clicking one's own pet makes the partner's pet react with the sparkle
// while one's own waves.
void AppModel::showPoke(PokeKind kind, PokeDirection direction)
{
    const PetSide side = direction == PokeDirection::Outgoing ? PetSide::Theirs : PetSide::Mine;
    PetScene &scene = m_overlay->scene();
    scene.react(PetEvent::poke(kind), side);
    // Only the emoji depends on the overlay being visible; the reactions above and below reach the
    // scene either way.
    if (m_overlay->isVisible()) {
        switch (kind) {
        case PokeKind::Pat:
            scene.emote(QStringLiteral("💕"), side);
            break;
        case PokeKind::Poke:
            scene.emote(QStringLiteral("❗️"), side);
            break;
        case PokeKind::Boop:
            scene.emote(QStringLiteral("✨"), side);
            break;
        }
    }
    if (kind == PokeKind::Boop)
        scene.react(PetEvent::play(PetAnimation::Wave),
                    side == PetSide::Mine ? PetSide::Theirs : PetSide::Mine);
}

// MARK: - Live messages

bool AppModel::send(const WireMessage &message)
{
    // Timer messages are treated apart because they carry shared state: one that cannot be handed
    // over sets m_timerNeedsSync, while a lost poke or position is just dropped.
    const bool isTimer = message.as<WireMessage::Timer>() != nullptr;
    if (!m_ws) {
        if (isTimer)
            m_timerNeedsSync = true;
        return false;
    }
    if (m_ws->sendIfConnected(message))
        return true;
    // The log gets the message's type only, which keeps the text of notes out of it.
    Log::info("not connected; dropped " + std::string(message.type()));
    if (isTimer)
        m_timerNeedsSync = true;
    return false;
}

void AppModel::disconnect()
{
    if (!m_ws)
        return;
    // m_ws is emptied before the client is shut down, so anything that runs meanwhile already sees
    // no connection. From here the pointer has no owner until setParent below, and both ways out
    // end in deleteLater, which waits for the event loop and so allows a call from one of the
    // client's own signals.
    WebSocketClient *client = m_ws.release();
    // Events that the closing client still emits must not reach the controller, which may already
    // hold a new connection.
    QObject::disconnect(client, nullptr, this, nullptr);
    // Kept as a child until it goes, so that it never outlives the controller.
    client->setParent(this);
    client->shutdown();
    // The close handshake (1001) goes on without us; the client goes once its socket has.
    if (client->isClosingSockets())
        connect(client, &WebSocketClient::socketsClosed, client, &QObject::deleteLater);
    else
        client->deleteLater();
}

// MARK: - Bound settings

void AppModel::setErrorMessage(const std::optional<QString> &message)
{
    // Texts from the server end many of these; the banner shows a sane length.
    publish(m_errorMessage,
            message ? std::optional(DisplayText::cut(*message, bannerLimit)) : std::nullopt,
            &AppModel::errorMessageChanged);
}

// The name is stored as given, without trimming. At the next start it takes precedence over the
// account's name, but not over a non-empty POMELET_DEV_NAME.
void AppModel::setMyName(const QString &name)
{
    m_myName = name;
    m_env.settings->setText(settingsKey("name"), name);
    preferencesChanged();
    Q_EMIT myNameChanged();
}

void AppModel::setShowPet(bool show)
{
    m_showPet = show;
    m_env.settings->setBoolean(settingsKey("showPet"), show);
    m_overlay->setVisible(show);
    preferencesChanged();
    Q_EMIT showPetChanged();
}

// The display, the pet scale and the taskbar choice stay on this computer: unlike the name, the
// pet's visibility and the roam band, their setters do not call preferencesChanged. None removes
// the key, so the next start reads none again and not an empty text.
void AppModel::setPetDisplayUUID(const std::optional<QString> &uuid)
{
    m_petDisplayUUID = uuid;
    if (uuid)
        m_env.settings->setText(settingsKey("petDisplay"), *uuid);
    else
        m_env.settings->remove(settingsKey("petDisplay"));
    m_overlay->setDisplay(uuid);
    Q_EMIT petDisplayUUIDChanged();
}

void AppModel::setPetScale(PetScale scale)
{
    m_petScale = scale;
    // Stored as the raw text that readSettings turns back into a scale, so changing a raw value
    // makes settings already stored fall back to Automatic.
    m_env.settings->setText(settingsKey("petScale"), rawText(rawValue(scale)));
    m_overlay->setPetScale(scale);
    Q_EMIT petScaleChanged();
}

void AppModel::setShowInDock(bool show)
{
    m_showInDock = show;
    m_env.settings->setBoolean(settingsKey("showInDock"), show);
    Q_EMIT showInDockChanged();
}

void AppModel::setRoamBand(RoamBand band)
{
    m_roamBand = band;
    m_env.settings->setText(settingsKey("roamBand"), rawText(rawValue(band)));
    m_overlay->scene().setBand(band);
    preferencesChanged();
    Q_EMIT roamBandChanged();
}

// Stamps the synced preferences and pushes them once changes have paused for 1.5 s.
void AppModel::preferencesChanged()
{
    // While received preferences are being applied, the setters still store and emit, but must not
    // stamp or push, or those values would go out again as a newer local change.
    if (m_applyingRemotePrefs)
        return;
    // The stamp is taken and stored at once and only the push waits, so a change made just before
    // quitting keeps its time.
    stampPreferences();
    // Each change restarts the wait: changes at 0, 1 and 2 s lead to a single push at 3.5 s.
    m_env.scheduler->cancel(m_prefsTask);
    m_prefsTask = m_env.scheduler->scheduleOnce(prefsPushDelay, [self = QPointer(this)] {
        if (!self)
            return;
        // Cleared before the push, because this handle is spent and a later cancel must not use
        // it.
        self->m_prefsTask = Scheduler::noHandle;
        self->pushPreferences();
    });
}

// Makes each stamp larger than the last even when the clock stands still or goes back. With 5000
// stored, a clock at 4.2 s gives 4200 against 5001 and 5001 is kept; at 6.5 s the stamp becomes
// 6500.
void AppModel::stampPreferences()
{
    const std::int64_t t = saturatingTruncate(m_env.clock->now() * 1000);
    // Adding one to the largest value would overflow a signed integer, which is undefined, so
    // there the stamp stays as it is.
    const std::int64_t next = m_prefsUpdatedAt == std::numeric_limits<std::int64_t>::max()
                                  ? m_prefsUpdatedAt
                                  : m_prefsUpdatedAt + 1;
    m_prefsUpdatedAt = std::max(t, next);
    m_env.settings->setInteger(settingsKey("prefsUpdatedAt"), m_prefsUpdatedAt);
}

// MARK: - Server settings and status texts

std::optional<std::string> AppModel::storedServerURL() const
{
    // This key carries no profile name, unlike those from settingsKey, and a missing entry stays
    // none so that resolveBaseURL can tell it from a stored text.
    const std::optional<QString> stored =
        m_env.settings->text(QString::fromLatin1(ServerConfig::userDefaultsKey));
    return stored ? std::optional(stored->toStdString()) : std::nullopt;
}

QString AppModel::serverURLSetting() const
{
    return m_env.settings->text(QString::fromLatin1(ServerConfig::userDefaultsKey))
        .value_or(QString());
}

void AppModel::setServerURLSetting(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString key = QString::fromLatin1(ServerConfig::userDefaultsKey);
    if (trimmed.isEmpty())
        m_env.settings->remove(key);
    else
        m_env.settings->setText(key, trimmed);
    Q_EMIT serverURLSettingChanged();
}

std::string AppModel::effectiveServerURL() const
{
    if (m_session)
        return m_session->serverURL;
    return ServerConfig::resolveBaseURL(m_env.variables, storedServerURL());
}

bool AppModel::serverOverriddenByEnvironment() const
{
    const std::string *value = variable(ServerConfig::environmentKey);
    return value && !value->empty();
}

void AppModel::setLaunchAtLogin(bool enabled)
{
    if (m_env.installation != AppEnvironment::Installation::Installed) {
        setErrorMessage(LoginItemError{LoginItemError::Kind::NotInstalled, {}}.message());
        return;
    }
    const std::optional<LoginItemError> failure = m_env.loginItem->setEnabled(enabled);
    if (failure)
        setErrorMessage(failure->message());
    // Emitted after a failure too, so that a switch the user has just flipped reads the login item
    // again and goes back to its real state.
    Q_EMIT launchAtLoginChanged();
}

QString AppModel::partnerStatusLine() const
{
    // The session alone decides whether this counts as paired; m_partner may still be empty then,
    // and the text function receives both.
    return StatusTexts::partnerStatusLine(m_session ? StatusTexts::Pairing::Paired
                                                    : StatusTexts::Pairing::Unpaired,
                                          m_partner, m_connection);
}

std::optional<QString> AppModel::connectionLine() const
{
    return StatusTexts::connectionLine(m_connection);
}

} // namespace pomelet
