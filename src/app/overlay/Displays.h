// The connected displays and the lookup of the screen that belongs to a stored display key,
// falling back to the main display. Stateless; main thread only.
#pragma once

#include "app/overlay/DisplayInfo.h"
#include "app/overlay/ScreenSource.h"

#include <optional>
#include <vector>

namespace pomelet::Displays {

// "edid:<manufacturer>/<model>/<serial>" when the monitor reports a serial number, else
// "output:<name>"; none when the screen has neither.
std::optional<QString> keyOf(const ScreenEntry &screen);

// The primary screen, else the screen holding the focus window, else the first, else none.
std::optional<ScreenEntry> main(const ScreenSource &source = ScreenSource::system());

// The screen whose key equals `uuid` exactly; with none given or no match, main().
std::optional<ScreenEntry> screen(const std::optional<QString> &uuid,
                                  const ScreenSource &source = ScreenSource::system());

// One entry per screen that has a key, in the system's order.
std::vector<DisplayInfo> connected(const ScreenSource &source = ScreenSource::system());

} // namespace pomelet::Displays
