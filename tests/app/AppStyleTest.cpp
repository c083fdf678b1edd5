/*
 * Checks that text styles and colours are derived from the application's current font and palette
 * at the moment they are asked for. Both are process-wide state, so each test changes them, reads
 * the styles and puts the old values back. Fonts are restored by a scoped guard, the palette by
 * hand. The opacity checks at the end need neither.
 */
#include "app/windows/AppStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// Sets the application font for one test and puts the old one back.
class ApplicationFont
{
public:
    // The old font is saved in the initializer list, before the body replaces it. Guards may be
    // nested: they are destroyed in reverse order, so each one restores what the guard before it
    // had set.
    explicit ApplicationFont(const QFont &font) : m_saved(QApplication::font())
    {
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(m_saved); }

private:
    QFont m_saved;
};

} // namespace

TEST(AppStyle, textStylesFollowTheApplicationFontSize)
{
    QFont base = QApplication::font();
    base.setPointSizeF(12.0);
    // With a 12 point base the smaller styles lie one, two and three points below it: 11, 10 and
    // 9.
    ApplicationFont scoped(base);
    EXPECT_DOUBLE_EQ(AppStyle::body().pointSizeF(), 12.0);
    EXPECT_DOUBLE_EQ(AppStyle::headline().pointSizeF(), 12.0);
    EXPECT_EQ(AppStyle::headline().weight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(AppStyle::subheadline().pointSizeF(), 11.0);
    EXPECT_DOUBLE_EQ(AppStyle::callout().pointSizeF(), 11.0);
    EXPECT_DOUBLE_EQ(AppStyle::caption().pointSizeF(), 10.0);
    EXPECT_DOUBLE_EQ(AppStyle::caption2().pointSizeF(), 9.0);
    EXPECT_DOUBLE_EQ(AppStyle::monospaced().pointSizeF(), 12.0);
    EXPECT_EQ(AppStyle::monospaced().family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    // Two and three points below 8 would be 6 and 5, yet both captions are expected at 7, the
    // lower limit.
    base.setPointSizeF(8.0);
    ApplicationFont small(base);
    EXPECT_DOUBLE_EQ(AppStyle::caption().pointSizeF(), 7.0) << "captions stay readable";
    EXPECT_DOUBLE_EQ(AppStyle::caption2().pointSizeF(), 7.0);

    // A font sized in pixels reports -1 as its point size, so arithmetic on points alone would
    // give nonsense here. The bounds ask only for a caption that is smaller than the base but more
    // than half of it.
    QFont pixels = QApplication::font();
    pixels.setPixelSize(16);
    ApplicationFont inPixels(pixels);
    EXPECT_LT(AppStyle::caption().pixelSize(), 16);
    EXPECT_GT(AppStyle::caption().pixelSize(), 8);
}

TEST(AppStyle, coloursComeFromThePaletteExceptTheOneOrange)
{
    const QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Highlight, QColor(10, 20, 30));
    palette.setColor(QPalette::PlaceholderText, QColor(40, 50, 60));
    QApplication::setPalette(palette);
    EXPECT_EQ(AppStyle::accent(), QColor(10, 20, 30));
    EXPECT_EQ(AppStyle::secondary(), QColor(40, 50, 60));
    EXPECT_EQ(AppStyle::orange(), QColor(255, 149, 0));
    // Restored before the opacity checks, which work on explicit colours. The expectations above
    // do not end the test when they fail, so this line is still reached.
    QApplication::setPalette(saved);

    // The tolerance leaves room for alpha being stored as an integer rather than as the exact
    // fraction.
    EXPECT_NEAR(AppStyle::withOpacity(QColor(1, 2, 3), 0.18).alphaF(), 0.18, 0.01);
    // Opacity multiplies the alpha that is already there: 128 / 255 is about 0.502, and half of
    // that is about 0.251.
    EXPECT_NEAR(AppStyle::withOpacity(QColor(1, 2, 3, 128), 0.5).alphaF(), 0.25, 0.01);
    // A factor above 1 is held at full opacity instead of overflowing the channel.
    EXPECT_EQ(AppStyle::withOpacity(QColor(1, 2, 3), 3.0).alpha(), 255);
    EXPECT_EQ(AppStyle::withOpacity(QColor(1, 2, 3), 0.5).rgb(), QColor(1, 2, 3).rgb());
}
