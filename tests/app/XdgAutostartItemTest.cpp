/*
 * Checks how launch at login is stored as a desktop entry: quoting the program path, writing and
 * removing the file, reading its hidden flag, and the errors that come back. Tests that touch the
 * disk create a ConfigHome first and only then ask for defaultFolder(), because that folder
 * follows XDG_CONFIG_HOME. Quoting is checked from both sides: against the literal text, and by
 * parsing the value back with launchedArguments. readFile and writeFile go around the item, so its
 * view of the entry is compared with the real file.
 */
#include "app/controller/XdgAutostartItem.h"
#include "QtPrinters.h"
#include "support/BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace pomelet;

namespace {

// XDG_CONFIG_HOME pointed at a fresh folder while alive.
class ConfigHome
{
public:
    // The old value is captured in the initialisers, before the body overwrites it. m_wasSet is
    // kept separately because qgetenv returns an empty array both for an unset variable and for an
    // empty one.
    ConfigHome()
        : m_saved(qgetenv("XDG_CONFIG_HOME")),
          m_wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    ~ConfigHome()
    {
        if (m_wasSet)
            qputenv("XDG_CONFIG_HOME", m_saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString path() const { return m_dir.path(); }

private:
    // Members are destroyed after the destructor body has run, so the variable is restored before
    // this folder is deleted.
    QTemporaryDir m_dir;
    QByteArray m_saved;
    bool m_wasSet;
};

// A file that can't be opened reads as an empty string, the same as an empty file.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Creates missing parent folders and replaces earlier content. It returns void because ASSERT_TRUE
// needs that; a failed open leaves only this helper, and the calling test runs on.
void writeFile(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// What a launcher makes of an Exec value: the desktop-file string escapes, then "%%", then
// the quoting of arguments. Only what the entries here need.
std::optional<QStringList> launchedArguments(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        const QChar next = value[++i];
        unescaped += next == u'n'   ? QChar(u'\n')
                     : next == u't' ? QChar(u'\t')
                     : next == u'r' ? QChar(u'\r')
                     : next == u's' ? QChar(u' ')
                                    : next;
    }
    // Runs on the unescaped text: "100%%/pomelet" becomes "100%/pomelet", while a single "%f"
    // gives no result at all.
    QString expanded;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        if (unescaped[i] == u'%') {
            if (i + 1 == unescaped.size() || unescaped[i + 1] != u'%')
                return std::nullopt; // a field code: the path would be changed
            ++i;
        }
        expanded += unescaped[i];
    }
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    // Tracked apart from current, so that a quoted empty string still counts as an argument and
    // repeated spaces add none.
    bool inArgument = false;
    for (qsizetype i = 0; i < expanded.size(); ++i) {
        const QChar c = expanded[i];
        if (inQuotes) {
            // Inside quotes a backslash escapes only these four characters. With \\$HOME in the
            // file, the first pass leaves \$HOME and this one leaves $HOME.
            if (c == u'\\' && i + 1 < expanded.size() &&
                QStringLiteral("\"`$\\").contains(expanded[i + 1]))
                current += expanded[++i];
            else if (c == u'"')
                inQuotes = false;
            else
                current += c;
        } else if (c == u' ') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            // A quote may also open in the middle of an argument: a"b c" yields the single
            // argument ab c.
            inQuotes = inArgument = true;
        } else if (QStringLiteral("\t\n'\\><~|&;$*?#()`").contains(c)) {
            return std::nullopt; // a reserved character outside quotes
        } else {
            current += c;
            inArgument = true;
        }
    }
    // A quote that is never closed makes the value invalid, whereas an empty value gives an empty
    // list.
    if (inQuotes)
        return std::nullopt;
    if (inArgument)
        arguments << current;
    return arguments;
}

} // namespace

TEST(XdgAutostartItem, execQuotingStartsExactlyThisProgram)
{
    struct Case
    {
        QString path;
        QString exec; // as written in the file
    };
    // Two layers of escaping add up. The one backslash in /a\b is doubled for the argument quoting
    // and doubled again for the string escapes, so four stand in the file. A real newline needs
    // only the string layer and becomes backslash and n.
    const std::vector<Case> cases = {
        {"/usr/bin/pomelet", "/usr/bin/pomelet"},
        {"/opt/My Apps/pomelet", R"("/opt/My Apps/pomelet")"},
        {"/home/sam/100%/pomelet", "/home/sam/100%%/pomelet"},
        {"/home/sam/$HOME/pomelet", R"("/home/sam/\\$HOME/pomelet")"},
        {R"(/home/sam/say "hi"/pomelet)", R"("/home/sam/say \\"hi\\"/pomelet")"},
        {R"(/a\b/`id`;rm -rf ~ %f)", R"("/a\\\\b/\\`id\\`;rm -rf ~ %%f")"},
        {"/tmp/new\nline", R"("/tmp/new\nline")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(XdgAutostartItem::execArgument(c.path), c.exec);
        // Comparing with a one-element list also catches a path that splits into several
        // arguments.
        EXPECT_EQ(launchedArguments(XdgAutostartItem::execArgument(c.path)),
                  std::optional<QStringList>(QStringList{c.path}));
    }
}

TEST(XdgAutostartItem, enablingWritesTheEntryAndDisablingRemovesIt)
{
    ConfigHome home;
    EXPECT_EQ(XdgAutostartItem::defaultFolder(), home.path() + QStringLiteral("/autostart"));
    // The space forces quotes and the dollar sign needs escaping, so the Exec line below exercises
    // both.
    const QString program = QStringLiteral("/opt/Pomelet $1/pomelet");
    XdgAutostartItem item(AppEnvironment::Installation::Installed,
                          XdgAutostartItem::defaultFolder(), program);
    const QString file = home.path() + QStringLiteral("/autostart/") +
                         QString::fromLatin1(BuildInfo::appId) + QStringLiteral(".desktop");
    EXPECT_EQ(item.filePath(), file);
    EXPECT_FALSE(item.isEnabled());

    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(readFile(file), QStringLiteral("[Desktop Entry]\n"
                                             "Type=Application\n"
                                             "Name=Pomelet\n"
                                             "Exec=\"/opt/Pomelet \\\\$1/pomelet\"\n"
                                             "Terminal=false\n"
                                             "X-GNOME-Autostart-enabled=true\n"));

    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(item.isEnabled());
    // Disabling when no entry exists is a success, not an error.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);

    // An entry that the desktop switched off is written afresh.
    writeFile(file, QStringLiteral("[Desktop Entry]\nExec=/old/pomelet\nHidden=true\n"));
    // The file is present here, so existence alone does not mean enabled.
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(readFile(file), XdgAutostartItem::entryText(program));
}

TEST(XdgAutostartItem, hiddenTrueInTheEntryGroupReadsAsOff)
{
    struct Case
    {
        const char *entry;
        bool hidden;
    };
    // The key and the value are matched with case, blanks around them are ignored, and comment
    // lines and other groups don't count. Empty text is not hidden, so an existing empty file
    // reads as enabled.
    const std::vector<Case> cases = {
        {"[Desktop Entry]\nExec=/usr/bin/pomelet\nHidden=true\n", true},
        {"# switched off\n[Desktop Entry]\nHidden = true \nExec=x\n", true},
        {"[Desktop Entry]\nHidden=false\n", false},
        {"[Desktop Entry]\nHidden=True\n", false},
        {"[Desktop Entry]\n#Hidden=true\n", false},
        {"[Desktop Entry]\nX-Hidden=true\n", false},
        {"[Desktop Entry]\nExec=x\n[Desktop Action quiet]\nHidden=true\n", false},
        {"", false},
    };
    ConfigHome home;
    XdgAutostartItem item(AppEnvironment::Installation::Installed,
                          XdgAutostartItem::defaultFolder(), QStringLiteral("/usr/bin/pomelet"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(XdgAutostartItem::isHidden(QString::fromUtf8(c.entry)), c.hidden);
        // The same item is used for each case, so isEnabled() has to read the file again instead
        // of remembering an earlier answer.
        writeFile(item.filePath(), QString::fromUtf8(c.entry));
        EXPECT_EQ(item.isEnabled(), !c.hidden);
    }
}

TEST(XdgAutostartItem, failuresCarryTheTextsTheUserSees)
{
    ConfigHome home;
    XdgAutostartItem notInstalled(AppEnvironment::Installation::NotInstalled,
                                  XdgAutostartItem::defaultFolder(),
                                  QStringLiteral("/usr/bin/pomelet"));
    // Switching off is refused as well as switching on.
    for (const bool on : {true, false}) {
        const auto error = notInstalled.setEnabled(on);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, LoginItemError::Kind::NotInstalled);
        EXPECT_EQ(error->message(), QStringLiteral("Launch at login needs the installed Pomelet."));
    }
    EXPECT_FALSE(QFileInfo::exists(notInstalled.filePath()));

    // The autostart folder's place is taken by a file.
    writeFile(XdgAutostartItem::defaultFolder(), QStringLiteral("not a folder"));
    XdgAutostartItem blocked(AppEnvironment::Installation::Installed,
                             XdgAutostartItem::defaultFolder(), QStringLiteral("/usr/bin/pomelet"));
    const auto error = blocked.setEnabled(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, LoginItemError::Kind::FileFailed);
    // The wording of the description is left open; the message only has to be the fixed prefix
    // followed by it.
    EXPECT_FALSE(error->description.isEmpty());
    EXPECT_EQ(error->message(), QStringLiteral("Launch at login: ") + error->description);
    EXPECT_FALSE(blocked.isEnabled());
}
