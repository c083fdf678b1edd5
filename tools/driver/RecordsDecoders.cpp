// `pomelet-driver decode` for the shared records: presence, partner, timer, pair position,
// palette, recipe and the synced preferences.
#include "driver/DriverRegistry.h"

#include "core/records/PairPosition.h"
#include "core/records/Palette.h"
#include "core/records/Partner.h"
#include "core/records/Presence.h"
#include "core/records/Recipe.h"
#include "core/records/SelfState.h"
#include "core/records/StickerRef.h"
#include "core/records/SyncedPreferences.h"
#include "core/records/TimerState.h"

namespace pomelet::driver {
namespace {

const bool registered =
    registerRecord<Presence>("Presence") && registerRecord<Partner>("Partner") &&
    registerRecord<TimerState>("TimerState") && registerRecord<PairPosition>("PairPosition") &&
    registerRecord<Palette>("Palette") && registerRecord<Recipe>("Recipe") &&
    registerRecord<SyncedPreferences>("SyncedPreferences") &&
    registerRecord<SelfState>("SelfState") && registerRecord<StickerRef>("StickerRef");

} // namespace
} // namespace pomelet::driver
