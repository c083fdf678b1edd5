// The settings window's Display picker: one entry per connected display (the main one marked),
// then, when the saved display is not among them, an entry for it, so a monitor that is
// unplugged for now keeps its place; and which entry shows as chosen.
#pragma once

#include "app/overlay/DisplayInfo.h"

#include <QString>

#include <optional>
#include <vector>

namespace pomelet::DisplayChoices {

struct Choice
{
    QString label;
    QString uuid;
    bool operator==(const Choice &) const = default;
};

std::vector<Choice> choices(const std::vector<DisplayInfo> &displays,
                            const std::optional<QString> &saved);

// The saved display; without one the main display's key; without that "".
QString selection(const std::vector<DisplayInfo> &displays, const std::optional<QString> &saved);

// What choosing an entry stores: "" stores no display (the pets use the main one).
std::optional<QString> storedFor(const QString &uuid);

} // namespace pomelet::DisplayChoices
