// The member's copy on the server: the recipe and the synced preferences, restored from the
// welcome and pushed after local changes.
#include "app/controller/AppModel.h"

#include "core/records/PomeletJSON.h"
#include "core/records/PrefsSync.h"
#include "core/records/RecipeRestore.h"
#include "support/Log.h"

#include <exception>

namespace pomelet {

namespace {

constexpr std::size_t maxRecents = 12;

} // namespace

// The order keeps the stages independent: the look is published first, a failed write only sets
// the error message, and the code still goes on to the server and the pet display.
void AppModel::saveRecipe(const Recipe &recipe)
{
    publish(m_myRecipe, recipe, &AppModel::myRecipeChanged);
    // Even when the file cannot be written, this look is the user's for the rest of the run:
    // no welcome replaces it with the server's older copy.
    m_recipeEditedThisRun = true;
    try {
        m_store->saveRecipe(recipe);
        m_hasLocalRecipe = true;
    } catch (const std::exception &e) {
        setErrorMessage(QStringLiteral("Couldn't save your pet: ") +
                        QString::fromStdString(e.what()));
    }
    if (m_ws)
        send(WireMessage::Recipe{recipe});
    applyPetDisplay();
}

// Settles the recipe and the preferences separately: each decision says to adopt the server's copy
// or to push the local one, and when it holds neither, that half is left as it is. An empty me
// passes no server recipe to the first decision.
void AppModel::restore(const std::optional<SelfState> &me)
{
    const RecipeRestore::Decision recipe =
        RecipeRestore::decide(holdsOwnRecipe(), me ? me->recipe : std::nullopt);
    if (const auto *adopted = std::get_if<RecipeRestore::Adopt>(&recipe)) {
        publish(m_myRecipe, adopted->recipe, &AppModel::myRecipeChanged);
        // A failed write is only logged here; the adopted recipe stays in memory and
        // m_hasLocalRecipe keeps its old value.
        try {
            m_store->saveRecipe(adopted->recipe);
            m_hasLocalRecipe = true;
        } catch (const std::exception &e) {
            Log::error("restore recipe: " + Log::outside(e.what()));
        }
        Log::info("recipe restored from the server");
        applyPetDisplay();
    } else if (std::holds_alternative<RecipeRestore::Push>(recipe)) {
        send(WireMessage::Recipe{m_myRecipe});
    }

    // Must be set before the push below, because pushPreferences() reads it and sends nothing
    // while it is false.
    m_serverSyncsPrefs = me.has_value();
    const PrefsSync::Decision prefs = PrefsSync::decide(m_prefsUpdatedAt, me);
    if (const auto *adopted = std::get_if<PrefsSync::Adopt>(&prefs))
        adoptPreferences(adopted->prefs, adopted->updatedAt);
    else if (std::holds_alternative<PrefsSync::Push>(prefs))
        pushPreferences();
}

void AppModel::pushPreferences()
{
    // Zero means no stamp yet. Stamping comes before the early return, so it happens even when the
    // server does not sync preferences.
    if (m_prefsUpdatedAt == 0)
        stampPreferences();
    if (!m_serverSyncsPrefs)
        return;
    send(WireMessage::Prefs{currentPreferences(), m_prefsUpdatedAt});
}

SyncedPreferences AppModel::currentPreferences() const
{
    return SyncedPreferences{m_myName.toStdString(), m_roamBand, m_showPet, m_recents};
}

void AppModel::adoptPreferences(const SyncedPreferences &prefs, std::int64_t updatedAt)
{
    m_applyingRemotePrefs = true;
    // Absent fields leave the current values alone, and so does a name made only of blanks, which
    // trims to empty.
    if (prefs.name && !QString::fromStdString(*prefs.name).trimmed().isEmpty())
        setMyName(QString::fromStdString(*prefs.name));
    if (prefs.bandHeight)
        setRoamBand(*prefs.bandHeight);
    if (prefs.showPet)
        setShowPet(*prefs.showPet);
    if (prefs.stickerRecents)
        storeRecents(*prefs.stickerRecents);
    m_prefsUpdatedAt = updatedAt;
    m_env.settings->setInteger(settingsKey("prefsUpdatedAt"), m_prefsUpdatedAt);
    Log::info("prefs restored from the server (updated_at " + std::to_string(updatedAt) + ")");
    m_applyingRemotePrefs = false;
}

// Publishes the recents (at most 12) and stores them as the JSON text of their array.
void AppModel::storeRecents(std::vector<StickerRef> recents)
{
    // Keeps the front of the list: of 15 recents, the first 12 stay.
    if (recents.size() > maxRecents)
        recents.resize(maxRecents);
    publish(m_recents, std::move(recents), &AppModel::recentsChanged);
    Json list = Json::array();
    // Reads the member because the parameter has just been moved from.
    for (const StickerRef &ref : m_recents)
        list.push_back(ref.toJson());
    try {
        m_env.settings->setText(settingsKey("recents"),
                                QString::fromStdString(PomeletJSON::encodeCompact(list)));
    } catch (const std::exception &) {
        // Dropping the key keeps an older list from being read back in place of the published one.
        m_env.settings->remove(settingsKey("recents"));
    }
}

} // namespace pomelet
