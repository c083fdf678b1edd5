/*
 * Names the connected screens, gives them storable keys and finds a screen again by its key. Each
 * call takes a new list from the source, so nothing goes stale when screens come or go.
 */
#include "app/overlay/Displays.h"

namespace pomelet::Displays {

namespace {

QString displayName(const ScreenEntry &screen)
{
    // The outer trim removes the joining space when only one of the two parts is known.
    const QString product =
        QStringList{screen.manufacturer.trimmed(), screen.model.trimmed()}.join(u' ').trimmed();
    return product.isEmpty() ? screen.outputName : product;
}

} // namespace

std::optional<QString> keyOf(const ScreenEntry &screen)
{
    // A serial number of blanks counts as none, but the key uses the fields untrimmed, so stored
    // keys must be compared with that exact text.
    if (!screen.serialNumber.trimmed().isEmpty())
        return QStringLiteral("edid:%1/%2/%3")
            .arg(screen.manufacturer, screen.model, screen.serialNumber);
    if (!screen.outputName.isEmpty())
        return QStringLiteral("output:") + screen.outputName;
    return std::nullopt;
}

std::optional<ScreenEntry> main(const ScreenSource &source)
{
    const QList<ScreenEntry> screens = source.screens();
    for (const ScreenEntry &entry : screens)
        if (entry.isPrimary)
            return entry;
    for (const ScreenEntry &entry : screens)
        if (entry.holdsFocus)
            return entry;
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

std::optional<ScreenEntry> screen(const std::optional<QString> &uuid, const ScreenSource &source)
{
    if (uuid) {
        // A screen without a key never matches, and of two screens with equal keys the first is
        // taken.
        for (const ScreenEntry &entry : source.screens())
            if (keyOf(entry) == uuid)
                return entry;
    }
    return main(source);
}

std::vector<DisplayInfo> connected(const ScreenSource &source)
{
    std::vector<DisplayInfo> displays;
    for (const ScreenEntry &entry : source.screens()) {
        // A screen without a key is left out, as a choice of it could not be stored. The flag
        // follows isPrimary alone, so no entry may be marked even though main() falls back to one.
        if (const auto key = keyOf(entry))
            displays.push_back({*key, displayName(entry), entry.isPrimary});
    }
    return displays;
}

} // namespace pomelet::Displays
