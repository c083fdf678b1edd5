// Our own monochrome symbol icons (the system symbols the windows name, such as "xmark" or
// "pawprint.fill"), drawn from the SVGs of icons.qrc in the text colour or a given tint, so
// they stay legible on light and dark palettes at any size.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>

namespace pomelet::Icons {

// The icon for a symbol name; a null icon for a name we have no drawing for. Without a tint
// the icon takes the palette's window text colour (disabled: the disabled group's) when drawn.
QIcon symbol(const QString &name, std::optional<QColor> tint = std::nullopt);

// Every symbol name with a drawing.
QStringList symbolNames();

// The application's own full-colour icon (also installed as the desktop entry's icon).
QIcon application();

} // namespace pomelet::Icons
