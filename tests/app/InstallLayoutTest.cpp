// What `cmake --install` lays out: the program, its resources, the desktop entry and its icon
// under the application id, and nothing of the in-program symbol icons.
#include "support/AppEnvironment.h"
#include "support/BuildInfo.h"

#include "QtPrinters.h"

#include "support/InstallIntoPrefix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

using namespace pomelet;

namespace {

// Each test installs into a temporary folder of its own, which is deleted with the fixture. A
// fatal failure in SetUp keeps the test body from running, so the tests can rely on a finished
// installation.
class InstallLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefix.isValid());
        ASSERT_NO_FATAL_FAILURE(pomelet::test::installInto(prefix.path()));
    }

    QString installed(const QString &relative) const { return prefix.filePath(relative); }

    QTemporaryDir prefix;
    const QString appId = QString::fromUtf8(BuildInfo::appId);
};

// The keys of a Desktop Entry file's main group, as written (no escapes are used in ours).
std::map<QString, QString> desktopEntry(const QString &path)
{
    // A file that can't be opened, or doesn't begin with the group header, gives an empty map,
    // which the caller checks before looking up keys.
    QFile file(path);
    std::map<QString, QString> keys;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != QStringLiteral("[Desktop Entry]"))
        return keys;
    // Reading stops at the next group, so keys of an additional action can't overwrite those of
    // the main group.
    for (const QString &line : lines.mid(1)) {
        if (line.startsWith(QLatin1Char('[')))
            break;
        // Only the first equals sign splits: "Exec=a b=c" gives the key "Exec" and the value "a
        // b=c". Blank lines and lines without a sign give -1 and a line starting with one gives 0,
        // so they are skipped. A repeated key keeps its last value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            keys[line.left(equals)] = line.mid(equals + 1);
    }
    return keys;
}

} // namespace

TEST_F(InstallLayoutTest, laysOutTheDesktopEntryItsIconAndTheResources)
{
    EXPECT_TRUE(QFileInfo(installed("share/pomelet/pets/anims.json")).isFile());
    EXPECT_TRUE(QFileInfo(installed("share/pomelet/presets.json")).isFile());

    const auto entry = desktopEntry(installed("share/applications/" + appId + ".desktop"));
    ASSERT_FALSE(entry.empty()) << "no desktop entry named after " << appId.toStdString();
    // A missing key makes at() throw, which the test framework reports as a failure of this test.
    EXPECT_EQ(entry.at("Type"), "Application");
    EXPECT_EQ(entry.at("Name"), "Pomelet");
    EXPECT_EQ(entry.at("Exec"), "pomelet");
    EXPECT_EQ(entry.at("Icon"), appId);
    EXPECT_EQ(entry.at("StartupNotify"), "false");
    EXPECT_TRUE(entry.at("Categories").endsWith(';'));
    EXPECT_FALSE(entry.at("Categories").isEmpty());

    const QString icon = installed("share/icons/hicolor/scalable/apps/" + appId + ".svg");
    // The renderer is valid only if the file is there and parses as SVG.
    EXPECT_TRUE(QSvgRenderer(icon).isValid()) << icon.toStdString();

    // This lists the folder itself and not its subfolders, so the icons folder needs the check of
    // its own below.
    const QStringList stray = QDir(installed("share/pomelet")).entryList({"*.svg"}, QDir::Files);
    EXPECT_TRUE(stray.isEmpty()) << stray.join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(installed("share/pomelet/icons")));
}

TEST_F(InstallLayoutTest, theInstalledProgramCountsAsInstalled)
{
    const QString program = installed("bin/pomelet");
    // The real file system answers here, so the result depends on the folders the installation
    // made.
    const auto isDirectory = [](const std::string &path) {
        return std::filesystem::is_directory(path);
    };
    // This asks about the path alone; whether a program was built and lies there is checked
    // separately below.
    EXPECT_TRUE(AppEnvironment::isInstalledBuild(program.toStdString(), std::nullopt, isDirectory));
    EXPECT_FALSE(
        AppEnvironment::isInstalledBuild(POMELET_BINARY_DIR "/pomelet", std::nullopt, isDirectory));
    // Branches without the program's entry point build no pomelet to install.
    if (QFileInfo::exists(QStringLiteral(POMELET_BINARY_DIR "/pomelet"))) {
        // Being present is not enough: the installation must also have kept the permission to
        // execute.
        EXPECT_TRUE(QFileInfo(program).isExecutable());
    }
}
