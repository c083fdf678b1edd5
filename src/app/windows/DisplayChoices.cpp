/*
 * Builds the entries of a display picker and converts between its chosen key and the stored
 * setting. choices and selection must get the same displays and saved value, so that the selected
 * key has an entry in the list.
 */
#include "app/windows/DisplayChoices.h"

#include <algorithm>

namespace pomelet::DisplayChoices {

std::vector<Choice> choices(const std::vector<DisplayInfo> &displays,
                            const std::optional<QString> &saved)
{
    std::vector<Choice> entries;
    for (const DisplayInfo &display : displays)
        entries.push_back({display.isMain ? display.name + QStringLiteral(" (main)") : display.name,
                           display.uuid});
    const bool savedIsConnected =
        saved && std::any_of(displays.begin(), displays.end(),
                             [&](const DisplayInfo &display) { return display.uuid == *saved; });
    // With A and B connected and C saved, the list is A, B and then the placeholder, which keeps
    // C's key.
    if (saved && !savedIsConnected)
        entries.push_back({QStringLiteral("Saved display (not connected)"), *saved});
    return entries;
}

QString selection(const std::vector<DisplayInfo> &displays, const std::optional<QString> &saved)
{
    // Returned even when that display is not connected, since choices adds an entry for it.
    if (saved)
        return *saved;
    const auto main = std::find_if(displays.begin(), displays.end(),
                                   [](const DisplayInfo &display) { return display.isMain; });
    return main != displays.end() ? main->uuid : QString();
}

std::optional<QString> storedFor(const QString &uuid)
{
    // The empty key is what selection returns when nothing is saved and no display is main.
    if (uuid.isEmpty())
        return std::nullopt;
    return uuid;
}

} // namespace pomelet::DisplayChoices
