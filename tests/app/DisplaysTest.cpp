/*
 * Checks how screens get a lasting key, how a saved key finds its screen again and which screen is
 * used when it does not. The functions read their screens through a source object, so most tests
 * pass a fake list and need no real monitors. The last test leaves the source out and compares the
 * result with what Qt reports for the running application.
 */
#include "app/overlay/Displays.h"

#include "app/QtPrinters.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// Returns the same fixed list on every call, in the order given, which matters because the last
// fallback is the first screen.
class FakeScreens final : public ScreenSource
{
public:
    explicit FakeScreens(QList<ScreenEntry> entries) : m_entries(std::move(entries)) {}
    QList<ScreenEntry> screens() const override { return m_entries; }

private:
    QList<ScreenEntry> m_entries;
};

// Maker and model are the same for all of these screens, so only the serial number or the output
// name can tell two of them apart.
ScreenEntry monitor(const QString &output, const QString &serial = {}, bool primary = false,
                    bool focus = false)
{
    ScreenEntry entry;
    entry.outputName = output;
    entry.manufacturer = QStringLiteral("Acme");
    entry.model = QStringLiteral("View 24");
    entry.serialNumber = serial;
    entry.isPrimary = primary;
    entry.holdsFocus = focus;
    return entry;
}

// Reduces a found screen to its output name so that it can be compared and printed, and keeps "no
// screen" apart from a screen with an empty name.
std::optional<QString> outputOf(const std::optional<ScreenEntry> &entry)
{
    return entry ? std::optional(entry->outputName) : std::nullopt;
}

TEST(DisplaysTest, keyPrefersTheMonitorsSerialOverTheOutputName)
{
    // Neither a serial number nor an output name is set, so there is nothing to build a key from.
    ScreenEntry nameless;
    struct Case
    {
        ScreenEntry screen;
        std::optional<QString> key;
    } cases[] = {
        {monitor("DP-1", "SN123"), QStringLiteral("edid:Acme/View 24/SN123")},
        {monitor("DP-1"), QStringLiteral("output:DP-1")},
        {monitor("HDMI-2", "  "), QStringLiteral("output:HDMI-2")}, // blank serial is unknown
        {nameless, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Displays::keyOf(c.screen), c.key) << c.screen.outputName.toStdString();
}

TEST(DisplaysTest, mainFallsBackFromPrimaryToFocusToFirst)
{
    // In the first row one screen has the focus and another is primary, which shows that primary
    // wins even from second place.
    struct Case
    {
        const char *what;
        QList<ScreenEntry> screens;
        std::optional<QString> main;
    } cases[] = {
        {"primary second in the list",
         {monitor("DP-1", {}, false, true), monitor("DP-2", {}, true)},
         QStringLiteral("DP-2")},
        {"no primary: the focus screen",
         {monitor("DP-1"), monitor("DP-2", {}, false, true)},
         QStringLiteral("DP-2")},
        {"neither: the first", {monitor("DP-1"), monitor("DP-2")}, QStringLiteral("DP-1")},
        {"no screens", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        const FakeScreens source(c.screens);
        EXPECT_EQ(outputOf(Displays::main(source)), c.main) << c.what;
        // With no saved key the lookup must end at the same screen as asking for the main one,
        // including none when there are no screens.
        EXPECT_EQ(outputOf(Displays::screen(std::nullopt, source)), c.main) << c.what;
    }
}

TEST(DisplaysTest, screenByKeyMatchesExactlyElseMain)
{
    // The primary screen stands in the middle, so a fallback to it cannot be mistaken for one to
    // the first or the last screen. It has no serial number and is therefore known by its output
    // name.
    const FakeScreens source(
        {monitor("DP-1", "AAA"), monitor("DP-2", {}, true), monitor("HDMI-1", "BBB")});
    struct Case
    {
        QString key;
        QString output;
    } cases[] = {
        {"edid:Acme/View 24/BBB", "HDMI-1"},
        {"edid:Acme/View 24/AAA", "DP-1"},
        {"output:DP-2", "DP-2"},
        {"edid:acme/view 24/bbb", "DP-2"}, // letter case differs: no match, the main display
        {"output:HDMI-1", "DP-2"},         // a monitor with a serial is known by it alone
        {"edid:Acme/View 24/GONE", "DP-2"},
        {"", "DP-2"},
    };
    // A key that matches nothing still gives a screen: the lookup falls back to the main display
    // instead of failing.
    for (const Case &c : cases)
        EXPECT_EQ(outputOf(Displays::screen(c.key, source)), c.output) << c.key.toStdString();
}

TEST(DisplaysTest, connectedListsKeyedScreensInOrder)
{
    ScreenEntry nameless;
    // Without maker and model there is no descriptive name, so the output name has to serve as the
    // shown name as well as in the key.
    ScreenEntry bare = monitor("eDP-1");
    bare.manufacturer.clear();
    bare.model.clear();
    // The screen without a key is left out, since a choice of it could not be stored. The others
    // keep the order of the source.
    const FakeScreens source({monitor("DP-1", "AAA"), nameless, bare, monitor("DP-2", {}, true)});
    const std::vector<DisplayInfo> expected = {
        {"edid:Acme/View 24/AAA", "Acme View 24", false},
        {"output:eDP-1", "eDP-1", false},
        {"output:DP-2", "Acme View 24", true},
    };
    EXPECT_EQ(Displays::connected(source), expected);
    EXPECT_TRUE(Displays::connected(FakeScreens({})).empty());
}

TEST(DisplaysTest, systemSourceReportsTheApplicationsScreens)
{
    const auto main = Displays::main();
    ASSERT_TRUE(main);
    // The entry carries the pointer to the real screen, not just a copy of its details.
    EXPECT_EQ(main->screen, QGuiApplication::primaryScreen());
    EXPECT_EQ(main->availableGeometry, QGuiApplication::primaryScreen()->availableGeometry());
    // The offscreen platform names no output, so its screen has no key and is not listed.
    qsizetype named = 0;
    // Counts the screens that can have a key: those with a name, a serial number or both. The test
    // thus also holds on a platform that does name its outputs.
    for (const QScreen *s : QGuiApplication::screens())
        named += s->name().isEmpty() && s->serialNumber().isEmpty() ? 0 : 1;
    EXPECT_EQ(qsizetype(Displays::connected().size()), named);
}

} // namespace
