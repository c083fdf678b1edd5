// The adaptive grid: as many columns as fit, items centred in equal columns, rows flowing
// left to right and then down.
#include "app/windows/AdaptiveGridLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace pomelet;

TEST(AdaptiveGridLayout, fitsAsManyColumnsAsTheWidthAllows)
{
    struct Case
    {
        const char *what;
        int width;
        int minimum;
        int spacing;
        int columns;
    };
    const Case cases[] = {
        {"exactly one column", 64, 64, 8, 1},
        {"narrower than one column still has one", 10, 64, 8, 1},
        {"no width at all", 0, 64, 8, 1},
        {"two columns need the spacing between them", 136, 64, 8, 2},
        {"one pixel short of two", 135, 64, 8, 1},
        {"the studio's option grid", 540, 64, 8, 7},
        {"the couple cards", 540, 170, 10, 3},
        {"no spacing", 300, 100, 0, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AdaptiveGridLayout::columnCount(c.width, c.minimum, c.spacing), c.columns)
            << c.what;
}

TEST(AdaptiveGridLayout, placesItemsCentredInEqualColumnsRowByRow)
{
    QWidget host;
    auto *grid = new AdaptiveGridLayout(64, 8, 8, &host);
    std::vector<QWidget *> items;
    for (int i = 0; i < 5; ++i) {
        auto *item = new QWidget(&host);
        item->setFixedSize(56, i == 1 ? 70 : 60);
        grid->addWidget(item);
        items.push_back(item);
    }
    // 208 pixels: three columns of 64 with two gaps of 8.
    grid->setGeometry(QRect(0, 0, 208, 500));
    EXPECT_EQ(items[0]->geometry(), QRect(4, 5, 56, 60)) << "centred in the row's height too";
    EXPECT_EQ(items[1]->geometry(), QRect(76, 0, 56, 70));
    EXPECT_EQ(items[2]->geometry(), QRect(148, 5, 56, 60));
    EXPECT_EQ(items[3]->geometry(), QRect(4, 78, 56, 60)) << "the next row starts at the left";
    EXPECT_EQ(items[4]->geometry(), QRect(76, 78, 56, 60));
    EXPECT_EQ(grid->heightForWidth(208), 70 + 8 + 60);
    EXPECT_EQ(grid->heightForWidth(64), 60 + 70 + 60 + 60 + 60 + 4 * 8) << "one column";
}
