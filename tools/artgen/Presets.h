// The ready-made looks that come with the application, and the couple sets they form.
#pragma once

#include "core/records/PresetsFile.h"

namespace pomelet::artgen::Presets {

const PresetsFile &file();

} // namespace pomelet::artgen::Presets
