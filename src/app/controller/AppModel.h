// The application's one controller: it owns the state that the windows show (published
// properties, each with a getter and a changed signal emitted on every assignment, an equal
// value included), the user's settings bound to the settings window, the overlay with both
// pets, the profile's stored pairing and recipe, the sticker store and, while paired, the one
// live connection. Windows read the published state, write only the bound settings and
// `errorMessage`, and call the operations.
//
// Main thread only. Construction reads the stored settings and shows nothing; `start()` is
// called once, when the application has finished launching, and applies everything to the
// overlay before it is shown. Timers run through the environment's scheduler and never call
// into a destroyed controller; messages go out through one path (`send`), which never waits and
// never retries. No exception leaves an operation or a callback: file failures are logged and
// handled as the failure of that step. A bound setter first stores the value, then runs its
// observers (settings write, overlay, preference stamp) in a fixed order, then emits the
// property's signal.
#pragma once

#include "app/controller/Clipboard.h"
#include "app/controller/FileChooser.h"
#include "app/controller/LoginItem.h"
#include "app/controller/NotificationSink.h"
#include "app/controller/PresenceMonitor.h"
#include "app/controller/PresenceSource.h"
#include "app/controller/Scheduler.h"
#include "app/controller/SettingsStore.h"
#include "app/controller/UpdateEngine.h"
#include "app/controller/Updater.h"
#include "app/overlay/OverlayController.h"
#include "app/stickers/StickerImport.h"
#include "core/net/APIClient.h"
#include "core/net/ConnectionState.h"
#include "core/net/Session.h"
#include "core/net/SessionStore.h"
#include "core/net/WebSocketClient.h"
#include "core/net/WebSocketEvent.h"
#include "core/pets/PetScale.h"
#include "core/records/FocusTimer.h"
#include "core/records/MeResponse.h"
#include "core/records/Partner.h"
#include "core/records/PokeKind.h"
#include "core/records/Presence.h"
#include "core/records/ProfilePaths.h"
#include "core/records/Recipe.h"
#include "core/records/RoamBand.h"
#include "core/records/SelfState.h"
#include "core/records/StickerRef.h"
#include "core/records/SyncedPreferences.h"
#include "core/records/WireMessage.h"
#include "core/stickers/LoadedPack.h"
#include "core/stickers/StickerCache.h"
#include "core/stickers/StickerSyncReport.h"
#include "support/AppEnvironment.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace pomelet {

class AppModel : public QObject
{
    Q_OBJECT

public:
    // Everything the controller reads from or does to the world outside; `system()` is the
    // running desktop. Tests hand in fakes and a temporary profiles folder.
    struct Environment
    {
        // A REST client for a server address and an optional bearer token.
        using RestFactory = std::function<APIClient(const std::string &baseURL,
                                                    const std::optional<std::string> &token)>;
        // The live client of a session, not yet started.
        using LiveFactory = std::function<std::unique_ptr<WebSocketClient>(const Session &)>;
        // Update engines that download into the given (existing) profile folder.
        using UpdateEngines = std::function<UpdateEngineFactory(const QString &profileFolder)>;

        const Clock *clock = nullptr;
        std::shared_ptr<Scheduler> scheduler;
        OverlayController::Environment overlay;
        std::shared_ptr<SettingsStore> settings;
        std::shared_ptr<PresenceSource> presence;
        std::shared_ptr<NotificationSink> notifications;
        std::shared_ptr<LoginItem> loginItem;
        std::shared_ptr<FileChooser> fileChooser;
        std::shared_ptr<Clipboard> clipboard;
        RestFactory rest;
        LiveFactory live;
        // Whether updates can work here, and the engines that do them.
        Updater::Conditions updateConditions;
        UpdateEngines updateEngines;
        // The process's command line (program path first) and environment.
        std::vector<std::string> arguments;
        std::map<std::string, std::string> variables;
        // The user's full name from the account database; none when it has none.
        std::optional<std::string> fullName;
        // The folder that holds the profile folders; none: <data folder>/Pomelet.
        std::optional<QString> profilesDirectory;
        // Whether the installed program is running (launch at login needs it).
        AppEnvironment::Installation installation = AppEnvironment::Installation::NotInstalled;

        static Environment system(std::vector<std::string> arguments,
                                  std::map<std::string, std::string> variables);
        // Clients over one network manager, for the system and for tests on loopback.
        static RestFactory restOver(std::shared_ptr<QNetworkAccessManager> network);
        // Clients with the live connection's fixed settings: 25 s pings, back-off 1 s to 30 s.
        static LiveFactory liveClients(AnyRandom random);
    };

    static constexpr std::chrono::milliseconds tickInterval{1000};
    static constexpr std::chrono::milliseconds toastDuration{1800};
    static constexpr qsizetype noteLimit = 140; // user-perceived characters
    static constexpr double noteBubbleSeconds = 6;
    static constexpr std::size_t recentsLimit = 12;
    // Longest server text in the error banner, in user-perceived characters.
    static constexpr int bannerLimit = 300;
    static constexpr double pingInterval = 25;
    static constexpr double backoffBase = 1;
    static constexpr double backoffCap = 30;

    explicit AppModel(Environment environment, QObject *parent = nullptr);
    ~AppModel() override;

    AppModel(const AppModel &) = delete;
    AppModel &operator=(const AppModel &) = delete;

    // Wires the overlay, applies the settings and the pets, starts the ticker, then resumes the
    // saved pairing (or joins POMELET_DEV_JOIN_CODE). Once.
    void start();
    // What quitting does: no pending preference push goes out, the live connection is shut
    // down without waiting.
    void prepareForQuit();

    // Fixed at construction.
    const std::string &profile() const { return m_profile; }
    const ProfilePaths &paths() const { return *m_paths; }
    const SessionStore &store() const { return *m_store; }
    StickerCache &stickerCache() { return *m_stickerCache; }
    OverlayController &overlay() { return *m_overlay; }
    // The menu's update banner and the settings window use it.
    Updater &updater() { return *m_updater; }
    PresenceMonitor &presenceMonitor() { return *m_presenceMonitor; }
    NotificationSink &notifier() { return *m_env.notifications; }
    const Environment &environment() const { return m_env; }

    // Published state.
    const std::optional<Session> &session() const { return m_session; }
    const std::optional<QString> &pairingCode() const { return m_pairingCode; }
    const std::optional<Partner> &partner() const { return m_partner; }
    const ConnectionState &connection() const { return m_connection; }
    const Recipe &myRecipe() const { return m_myRecipe; }
    const FocusTimer &timer() const { return m_timer; }
    PresenceState myPresence() const { return m_myPresence; }
    const std::vector<LoadedPack> &packs() const { return m_packs; }
    const std::vector<StickerRef> &recents() const { return m_recents; }
    bool isBusy() const { return m_busy; }
    bool isUploading() const { return m_uploading; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString> &message);
    const std::optional<QString> &toast() const { return m_toast; }
    TimePoint now() const { return m_now; }

    // Bound settings: stored on every assignment, then applied.
    const QString &myName() const { return m_myName; }
    void setMyName(const QString &name);
    bool showPet() const { return m_showPet; }
    void setShowPet(bool show);
    const std::optional<QString> &petDisplayUUID() const { return m_petDisplayUUID; }
    void setPetDisplayUUID(const std::optional<QString> &uuid);
    PetScale petScale() const { return m_petScale; }
    void setPetScale(PetScale scale);
    // No dock here: whether the application's windows show in the taskbar; the shell applies
    // it (and brings the application forward) from showInDockChanged.
    bool showInDock() const { return m_showInDock; }
    void setShowInDock(bool show);
    RoamBand roamBand() const { return m_roamBand; }
    void setRoamBand(RoamBand band);

    bool isPaired() const { return m_session.has_value(); }
    bool hasPartner() const { return m_partner.has_value(); }

    // Pairing. Each returns at once; the outcome shows in session, pairingCode, busy and
    // errorMessage. A call while busy is ignored.
    void createRoom();
    // The code as typed; the REST client cleans it.
    void join(const QString &code);
    // Tells the server in the background and forgets the pairing at once.
    void leaveRoom();

    // Towards the partner. Each acts on the pets at once; a confirmation shows in the toast
    // only when the message was handed to a connected client, else "Offline, not sent" and
    // nothing else happens. Without a partner a note or sticker shows on one's own pet only.
    void poke(PokeKind kind);
    // Trimmed and cut to its first noteLimit user-perceived characters; empty: nothing.
    void sendNote(const QString &text);
    void sendSticker(const LoadedPack &pack, const Sticker &sticker);

    // The picker's Recents tab: the recents that name a compatible installed pack's sticker,
    // in their order.
    std::vector<std::pair<LoadedPack, Sticker>> recentStickers() const;
    // "Add sticker…": asks for a PNG or GIF, converts it off the main thread and uploads it to
    // the couple's pack; the outcome shows in uploading, the toast and errorMessage. An upload
    // whose room was left meanwhile is dropped.
    void importSticker();

    // The shared focus timer. Starting needs a session; stopping without one only clears the
    // local timer.
    void startTimer(std::int64_t minutes);
    void stopTimer();
    // The user's pet: saved, shown and sent; a failed save shows in errorMessage, and the look
    // stays for this run.
    void saveRecipe(const Recipe &recipe);

    // The server override shared by every profile ("" when none). Writing trims white space and
    // line breaks; an empty result removes it. A current pairing keeps its own server.
    QString serverURLSetting() const;
    void setServerURLSetting(const QString &text);
    // The session's server while paired, else the server a new pairing would use.
    std::string effectiveServerURL() const;
    // POMELET_SERVER is set and not empty (blanks count).
    bool serverOverriddenByEnvironment() const;

    // Starting Pomelet at login: the status is the login item's own, read each time. A change
    // that cannot be made shows in errorMessage; launchAtLoginChanged follows every attempt.
    bool launchesAtLogin() const { return m_env.loginItem->isEnabled(); }
    void setLaunchAtLogin(bool enabled);

    // The menu header's lines.
    QString partnerStatusLine() const;
    std::optional<QString> connectionLine() const;

    // Whether the hearts rise between the pets: the focus timer runs and the partner is online
    // and focusing; the connection plays no part.
    static bool heartsActive(const FocusTimer &timer, const std::optional<Partner> &partner,
                             TimePoint now);

    // The settings keys: "pomelet." + profile + "." + name.
    QString settingsKey(const char *name) const;

Q_SIGNALS:
    void sessionChanged();
    void pairingCodeChanged();
    void partnerChanged();
    void connectionChanged();
    void myRecipeChanged();
    void timerChanged();
    void myPresenceChanged();
    void packsChanged();
    void recentsChanged();
    void busyChanged();
    void uploadingChanged();
    void errorMessageChanged();
    void toastChanged();
    void nowChanged();
    void myNameChanged();
    void showPetChanged();
    void petDisplayUUIDChanged();
    void petScaleChanged();
    void showInDockChanged();
    void roamBandChanged();
    void serverURLSettingChanged();
    void launchAtLoginChanged();

private:
    friend class AppModelProbe; // tests reach the private operations through it

    enum class PokeDirection { Outgoing, Incoming };
    enum class PairingRequest { Create, Join };

    static constexpr std::chrono::milliseconds prefsPushDelay{1500};

    template <class T>
    void publish(T &member, T value, void (AppModel::*changed)())
    {
        member = std::move(value);
        Q_EMIT(this->*changed)();
    }

    void readSettings();
    void loadRecipe();
    void installOverlayCallbacks();
    void startPresence();
    void tick();
    void applyPetDisplay();
    void updateHearts();
    void presenceChanged(PresenceState state);
    void petClicked(PetSide side);
    void pairPositionReleased(const PairPosition &position);
    void showPoke(PokeKind kind, PokeDirection direction);
    // Whether the message was handed to a connected client.
    bool send(const WireMessage &message);
    void disconnect();
    void preferencesChanged();
    void stampPreferences();

    // Pairing and session (AppModelPairing.cpp).
    void resume();
    void pair(PairingRequest request, const std::string &code);
    void finishPairing(const Session &session, const std::optional<QString> &code,
                       const APIClient &client);
    void pairingFailed(const APIError &error);
    void adopt(const Session &session, const std::optional<QString> &code);
    void refreshMe();
    void applyRoomStatus(const MeResponse &status);
    void sessionRevoked();
    void forgetSession();
    APIClient restClient(const Session &session) const;

    // The live connection (AppModelLive.cpp).
    void connectLive();
    void drainEvents(WebSocketClient *client);
    void handleEvent(const WebSocketEvent &event);
    std::vector<WireMessage> helloMessages();
    // The timer's state as one message: a start while it runs, else a stop.
    WireMessage timerSyncMessage() const;
    void welcome(const WireMessage &message);
    void partnerLeft(const WireMessage &message);
    void setTimer(FocusTimer timer);

    // Received messages, one function per kind (AppModelMessages.cpp).
    void handle(const WireMessage &message, const std::optional<std::string> &from);
    void receive(const WireMessage::Presence &message);
    void receive(const WireMessage::Recipe &message);
    void receive(const WireMessage::Poke &message);
    void receive(const WireMessage::Sticker &message);
    void receive(const WireMessage::Note &message);
    void receiveTimer(const WireMessage &message, const std::optional<std::string> &from);
    void receive(const WireMessage::PairPos &message);
    void receive(const WireMessage::PartnerJoined &message);
    void receive(const WireMessage::PartnerOnline &message);
    void receive(const WireMessage::PartnerOffline &message);
    void receive(const WireMessage::CatalogUpdated &message);
    void receive(const WireMessage::UpdateAvailable &message);
    void receive(const WireMessage::Error &message);
    // Shows a sticker on one pet, or the fallback bubble; an unknown sticker refreshes the
    // catalog.
    void receiveSticker(const std::string &pack, const std::string &id,
                        const std::optional<std::string> &caption, PetSide side);

    // Outgoing actions (AppModelActions.cpp).
    void flash(const QString &text);
    void addRecent(const StickerRef &ref);

    // Sticker catalog and upload (AppModelStickers.cpp).
    // Starts a new refresh for the current session, replacing the running one.
    void refreshCatalog();
    void catalogArrived(const Session &asked, std::uint64_t refresh,
                        APIResult<std::vector<CatalogEntry>> result);
    void catalogSynced(const Session &asked, const std::vector<CatalogEntry> &catalog,
                       const StickerSyncReport &report);
    void uploadPicture(const Session &asked, const QString &path);
    void uploadPrepared(const Session &asked, const StickerImport::Outcome &outcome);
    void uploadFinished(const Session &asked, const std::optional<QString> &failure);
    void publishPacks();

    // Recipe and preference sync (AppModelSync.cpp).
    void restore(const std::optional<SelfState> &me);
    bool holdsOwnRecipe() const { return m_hasLocalRecipe || m_recipeEditedThisRun; }
    void pushPreferences();
    SyncedPreferences currentPreferences() const;
    void adoptPreferences(const SyncedPreferences &prefs, std::int64_t updatedAt);
    void storeRecents(std::vector<StickerRef> recents);
    bool isTimerRunning() const;
    bool isConnected() const;
    std::optional<std::string> storedServerURL() const;
    const std::string *variable(const char *name) const;

    Environment m_env;

    // Fixed at construction.
    std::string m_profile;
    std::optional<ProfilePaths> m_paths;
    std::unique_ptr<SessionStore> m_store;
    std::unique_ptr<StickerCache> m_stickerCache;
    std::unique_ptr<OverlayController> m_overlay;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<PresenceMonitor> m_presenceMonitor;

    // Published.
    std::optional<Session> m_session;
    std::optional<QString> m_pairingCode;
    std::optional<Partner> m_partner;
    ConnectionState m_connection;
    Recipe m_myRecipe = Recipe::defaultRecipe();
    FocusTimer m_timer;
    PresenceState m_myPresence = PresenceState::Active;
    std::vector<LoadedPack> m_packs;
    std::vector<StickerRef> m_recents;
    bool m_busy = false;
    bool m_uploading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_toast;
    TimePoint m_now = 0;
    QString m_myName;
    bool m_showPet = true;
    std::optional<QString> m_petDisplayUUID;
    PetScale m_petScale = PetScale::Automatic;
    bool m_showInDock = false;
    RoamBand m_roamBand = RoamBand::Medium;

    // Private state.
    std::unique_ptr<WebSocketClient> m_ws;
    TimePoint m_presenceSince = 0;
    Scheduler::Handle m_ticker = Scheduler::noHandle;
    Scheduler::Handle m_toastTask = Scheduler::noHandle;
    bool m_wasTimerRunning = false;
    bool m_hasLocalRecipe = false;
    std::int64_t m_prefsUpdatedAt = 0;
    bool m_serverSyncsPrefs = false;
    bool m_applyingRemotePrefs = false;
    Scheduler::Handle m_prefsTask = Scheduler::noHandle;
    bool m_timerNeedsSync = false;
    // The timer message that the current attempt's hello carried, if any.
    std::optional<WireMessage> m_helloTimer;
    // The user saved a look in this run, even if the file could not be written.
    bool m_recipeEditedThisRun = false;
    // The number of the newest catalog refresh and its request; older answers are dropped.
    std::uint64_t m_catalogRefresh = 0;
    APIRequest m_catalogRequest;
    // The number of the newest room-status request; older answers are dropped.
    std::uint64_t m_roomStatusRequest = 0;
    bool m_started = false;
};

} // namespace pomelet
