// The settings file: typed values written as plain text into a real INI file and read back with
// their types checked.
#include "app/controller/SettingsStore.h"

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pomelet;

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    // Lies in a subfolder that nothing has created yet. The folder member is declared first
    // because the path is built from it.
    QString path = folder.filePath(QStringLiteral("Pomelet/Pomelet.ini"));
};

TEST_F(SettingsStoreTest, writesTypesAsTextThatAnotherStoreReadsBack)
{
    {
        // The inner block ends this store before the file is read, so the checks below don't
        // depend on its memory.
        const auto store = SettingsStore::iniFile(path);
        store->setBoolean(QStringLiteral("pomelet.default.showPet"), false);
        // Needs more than 32 bits, and the sign has to survive as well.
        store->setInteger(QStringLiteral("pomelet.default.prefsUpdatedAt"), -1766102400123);
        // Quotes and commas have a meaning of their own in INI files, so this text shows that they
        // come back unchanged.
        store->setText(QStringLiteral("pomelet.default.recents"),
                       QStringLiteral(R"([{"id":"b","pack":"a"}])"));
        store->setText(QStringLiteral("serverURL"), QStringLiteral("http://127.0.0.1:8787"));
    }
    // Plain QSettings shows the stored form: text, with no mark of the type.
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("pomelet.default.showPet")),
              QVariant(QStringLiteral("false")));
    EXPECT_EQ(file.value(QStringLiteral("pomelet.default.prefsUpdatedAt")),
              QVariant(QStringLiteral("-1766102400123")));

    const auto again = SettingsStore::iniFile(path);
    EXPECT_EQ(again->boolean(QStringLiteral("pomelet.default.showPet")), false);
    EXPECT_EQ(again->integer(QStringLiteral("pomelet.default.prefsUpdatedAt")), -1766102400123);
    EXPECT_EQ(again->text(QStringLiteral("pomelet.default.recents")),
              QStringLiteral(R"([{"id":"b","pack":"a"}])"));
    again->remove(QStringLiteral("serverURL"));
    // Read by a fresh store, so the removal has to be visible outside the store that made it.
    EXPECT_FALSE(SettingsStore::iniFile(path)->text(QStringLiteral("serverURL")));
}

TEST_F(SettingsStoreTest, aValueThatDoesNotReadAsItsTypeIsUnreadable)
{
    {
        // Written through QSettings to get values that the typed setters would not produce; the
        // end of the block makes QSettings write them out.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QStringLiteral("yes"), QStringLiteral("yes"));
        file.setValue(QStringLiteral("capital"), QStringLiteral("True"));
        file.setValue(QStringLiteral("number"), QStringLiteral("12.5"));
        // This is 2^63, one more than the largest signed 64-bit integer.
        file.setValue(QStringLiteral("huge"), QStringLiteral("9223372036854775808"));
        // QSettings reads an entry with several items back as a list, not as text.
        file.setValue(QStringLiteral("list"),
                      QStringList{QStringLiteral("a"), QStringLiteral("b")});
        file.setValue(QStringLiteral("bytes"), QByteArray("\x01\x02", 2));
    }
    const auto store = SettingsStore::iniFile(path);
    // Unreadable and missing look the same to the caller: both give no value. The capital letter
    // is enough to refuse True.
    for (const char *key : {"yes", "capital", "number", "list", "bytes", "missing"})
        EXPECT_FALSE(store->boolean(QLatin1String(key))) << key;
    for (const char *key : {"yes", "number", "huge", "list", "missing"})
        EXPECT_FALSE(store->integer(QLatin1String(key))) << key;
    EXPECT_FALSE(store->text(QStringLiteral("list")));
    EXPECT_FALSE(store->text(QStringLiteral("bytes")));
    // The same entry fails as a boolean and as an integer but is fine as text: the getter decides
    // the type, not the file.
    EXPECT_EQ(store->text(QStringLiteral("number")), QStringLiteral("12.5"));
}

TEST(SettingsStorePath, liesInTheUsersConfigurationFolder)
{
    // Only the ending is compared, since the folder before it differs between users and systems.
    EXPECT_TRUE(SettingsStore::systemPath().endsWith(QStringLiteral("/Pomelet/Pomelet.ini")));
}

} // namespace
