/*
 * Checks the drawn symbols by rendering them to pixels and measuring coverage and colour, since an
 * icon can be valid and still come out blank, solid or in the wrong tint. One helper does the
 * measuring for both the given tint and the default text colour. The remaining checks cover the
 * fading of disabled icons, names that must give no icon, and the application icon.
 */
#include "app/windows/Icons.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// Every system symbol that the tray, the menu, the studio and the sticker picker name.
const QStringList namedByTheWindows = {
    "pawprint.fill",
    "arrow.down.circle.fill",
    "exclamationmark.triangle.fill",
    "xmark",
    "paintpalette",
    "gearshape",
    "plus.circle.fill",
    "doc.on.doc",
    "checkmark",
    "hand.raised.fill",
    "hand.point.up.left.fill",
    "sparkles",
    "paperplane.fill",
    "timer",
    "shuffle",
    "checkmark.circle.fill",
    "clock",
    "plus",
};

struct Coverage
{
    double ink = 0;  // covered pixels, partly covered ones counted by their share
    int strong = 0;  // pixels at least 80 % covered
    int offTint = 0; // strongly covered pixels of any other colour than the wanted one
};

// Sums the alpha of every pixel as ink, then looks at colour only where the coverage is strong.
// Faint edge pixels are left out because their colour loses precision when it is stored multiplied
// by a low alpha.
Coverage coverageOf(const QImage &image, QColor wanted)
{
    Coverage coverage;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            coverage.ink += pixel.alphaF();
            // 204 is 80 % of 255.
            if (pixel.alpha() < 204)
                continue;
            ++coverage.strong;
            // rgb() leaves the alpha out, so a pixel that is not fully opaque still matches when
            // its colour is right.
            if (pixel.rgb() != wanted.rgb())
                ++coverage.offTint;
        }
    }
    return coverage;
}

} // namespace

TEST(Icons, everySymbolTheWindowsNameIsDrawnLegiblyAtTrayAndButtonSizes)
{
    QStringList expected = namedByTheWindows;
    // The comparison is exact and expects sorted names. A symbol added to or removed from the
    // icons has to be changed in the list above too.
    expected.sort();
    EXPECT_EQ(Icons::symbolNames(), expected);
    for (const QString &name : namedByTheWindows) {
        const QIcon icon = Icons::symbol(name, QColor(Qt::red));
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        for (int side : {16, 22}) {
            const QImage image = icon.pixmap(side, side).toImage();
            // The limits below are worked out from this size, so a pixmap scaled to another one
            // would make them meaningless.
            ASSERT_EQ(image.size(), QSize(side, side));
            const Coverage coverage = coverageOf(image, Qt::red);
            // Enough ink to read and some solid strokes, but not a filled square.
            const double area = side * side;
            // At 16 pixels the area is 256, so the ink must lie between 25.6 and 192, with at
            // least 16 strong pixels. At 22 the area is 484, giving 48.4 to 363 and at least 22.
            EXPECT_GE(coverage.ink, area / 10) << name.toStdString() << " @" << side;
            EXPECT_GE(coverage.strong, side) << name.toStdString() << " @" << side;
            EXPECT_LE(coverage.ink, area * 0.75) << name.toStdString() << " @" << side;
            EXPECT_EQ(coverage.offTint, 0) << name.toStdString() << " is not all in its tint";
        }
    }
}

TEST(Icons, untintedSymbolsTakeTheTextColourAndDisabledOnesFade)
{
    // With no colour given, the tint is expected to be the palette's text colour for active
    // windows.
    const QColor text = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    const QIcon icon = Icons::symbol("xmark");
    const QImage normal = icon.pixmap(22, 22).toImage();
    // Strong pixels must exist first: on a blank image the check for wrong colours would pass
    // without proving anything.
    EXPECT_GT(coverageOf(normal, text).strong, 0);
    EXPECT_EQ(coverageOf(normal, text).offTint, 0);

    const QImage disabled =
        Icons::symbol("xmark", QColor(Qt::blue)).pixmap(QSize(22, 22), QIcon::Disabled).toImage();
    // The highest alpha anywhere in the image tells the two limits apart: above 0 the disabled
    // symbol is still drawn, and below 200 of 255 no part of it is near full strength.
    int strongest = 0;
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 22; ++x)
            strongest = std::max(strongest, disabled.pixelColor(x, y).alpha());
    EXPECT_GT(strongest, 0);
    EXPECT_LT(strongest, 200);
}

TEST(Icons, unknownOrPathLikeNamesGiveNoIconAndTheAppIconIsThere)
{
    // Names must match exactly. The wrong case and a relative path that ends in a real symbol name
    // are refused like an unknown name, with a null icon.
    for (const char *name : {"", "no.such.symbol", "../icons/xmark", "pomelet", "Xmark"})
        EXPECT_TRUE(Icons::symbol(name).isNull()) << name;
    const QIcon app = Icons::application();
    ASSERT_FALSE(app.isNull());
    const QImage image = app.pixmap(64, 64).toImage();
    // The middle of the application icon must be nearly opaque, which an empty pixmap of the right
    // size would not be.
    EXPECT_GT(image.pixelColor(32, 32).alpha(), 200);
}
