/*
 * Works out fonts and colours from the application's current font and palette at each call.
 * Nothing is cached, so a font or colour that a widget keeps does not follow a later change of the
 * setting by itself.
 */
#include "app/windows/AppStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace pomelet::AppStyle {

namespace {

constexpr double smallestPointSize = 7.0;

// Fonts set in pixels (pointSizeF() is -1 then) shrink by the same amount in pixels.
QFont shrunk(QFont font, double points)
{
    if (font.pointSizeF() > 0) {
        // An 8-point body font gives a 7-point caption, not a 6-point one.
        font.setPointSizeF(std::max(smallestPointSize, font.pointSizeF() - points));
    } else if (font.pixelSize() > 0) {
        // Counts a point as 4/3 pixel, as at 96 dpi, and rounds: 2 points become 3 pixels.
        const int pixels = int(points * 4.0 / 3.0 + 0.5);
        font.setPixelSize(std::max(9, font.pixelSize() - pixels));
    }
    return font;
}

} // namespace

QFont body()
{
    return QGuiApplication::font();
}

QFont headline()
{
    QFont font = body();
    font.setWeight(QFont::Bold);
    return font;
}

QFont subheadline()
{
    return shrunk(body(), 1.0);
}

QFont callout()
{
    return shrunk(body(), 1.0);
}

QFont caption()
{
    return shrunk(body(), 2.0);
}

QFont caption2()
{
    return shrunk(body(), 3.0);
}

QFont monospaced()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont base = body();
    // The size is carried over in the unit the body font uses, because the getter for the other
    // unit returns -1.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF());
    else if (base.pixelSize() > 0)
        font.setPixelSize(base.pixelSize());
    return font;
}

QColor accent()
{
    return QGuiApplication::palette().color(QPalette::Highlight);
}

QColor secondary()
{
    return QGuiApplication::palette().color(QPalette::PlaceholderText);
}

QColor orange()
{
    return QColor(0xFF, 0x95, 0x00);
}

QColor withOpacity(QColor colour, double opacity)
{
    // Scales the existing alpha: a half-transparent colour at opacity 0.5 ends at 0.25.
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * colour.alphaF()));
    return colour;
}

} // namespace pomelet::AppStyle
