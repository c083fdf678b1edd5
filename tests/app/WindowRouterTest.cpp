#include "app/windows/WindowRouter.h"

#include "QtPrinters.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace pomelet;

namespace {

WindowRouter::Factory countingFactory(int &built, const QString &title)
{
    return [&built, title] {
        ++built;
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(title);
        return window;
    };
}

} // namespace

TEST(WindowRouter, buildsEachWindowOnItsFirstOpenAndShowsTheSameOneAfterwards)
{
    WindowRouter router;
    int studios = 0;
    int settings = 0;
    router.add("studio", countingFactory(studios, "Pet Studio"));
    router.add("settings", countingFactory(settings, "Pomelet Settings"));
    std::vector<std::pair<QString, QWidget *>> created;
    QObject::connect(&router, &WindowRouter::windowCreated,
                     [&](const QString &id, QWidget *window) { created.emplace_back(id, window); });

    EXPECT_EQ(router.window("studio"), nullptr);
    QWidget *studio = router.open("studio");
    ASSERT_NE(studio, nullptr);
    EXPECT_TRUE(studio->isVisible());
    EXPECT_EQ(studio->windowTitle(), QStringLiteral("Pet Studio"));
    EXPECT_EQ(router.window("studio"), studio);

    studio->close();
    EXPECT_FALSE(studio->isVisible());
    EXPECT_EQ(router.open("studio"), studio);
    EXPECT_TRUE(studio->isVisible());

    QWidget *settingsWindow = router.open("settings");
    ASSERT_NE(settingsWindow, nullptr);
    EXPECT_NE(settingsWindow, studio);
    EXPECT_EQ(studios, 1);
    EXPECT_EQ(settings, 1);
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[0], std::make_pair(QStringLiteral("studio"), studio));
    EXPECT_EQ(created[1], std::make_pair(QStringLiteral("settings"), settingsWindow));
}

TEST(WindowRouter, unknownIdsOpenNothingAndADeletedWindowIsBuiltAgain)
{
    WindowRouter router;
    int built = 0;
    router.add("studio", countingFactory(built, "Pet Studio"));
    EXPECT_EQ(router.open("Studio"), nullptr);
    EXPECT_EQ(router.open("menu"), nullptr);
    EXPECT_EQ(built, 0);

    delete router.open("studio");
    EXPECT_EQ(router.window("studio"), nullptr);
    QWidget *again = router.open("studio");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(built, 2);

    router.add("nothing", [] { return std::unique_ptr<QWidget>(); });
    EXPECT_EQ(router.open("nothing"), nullptr);
}
