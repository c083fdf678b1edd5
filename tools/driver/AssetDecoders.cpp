// `pomelet-driver decode` for the asset and sticker formats.
#include "driver/DriverRegistry.h"

#include "core/pets/AnimsFile.h"
#include "core/records/BaseMeta.h"
#include "core/records/LayerCatalog.h"
#include "core/records/PresetsFile.h"
#include "core/records/StickerPack.h"

namespace pomelet::driver {
namespace {

const bool registered =
    registerRecord<AnimsFile>("AnimsFile") && registerRecord<LayerCatalog>("LayerCatalog") &&
    registerRecord<BaseMeta>("BaseMeta") && registerRecord<PresetsFile>("PresetsFile") &&
    registerRecord<StickerPack>("StickerPack");

} // namespace
} // namespace pomelet::driver
