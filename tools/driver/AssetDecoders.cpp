// `pomelet-driver decode` for the asset and sticker formats.
#include "driver/DriverRegistry.h"

#include "core/pets/AnimsFile.h"

namespace pomelet::driver {
namespace {

const bool registered = registerRecord<AnimsFile>("AnimsFile");

} // namespace
} // namespace pomelet::driver
