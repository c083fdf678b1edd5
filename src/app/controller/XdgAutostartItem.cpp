/*
 * Turns launch at login on and off by writing, reading and deleting one desktop file in the user's
 * autostart folder. The file itself is the only state, so each query reads it afresh and sees
 * changes made by other programs. Writing runs the executable's path through execArgument() and
 * entryText(); reading passes the text to isHidden(). Failures come back as a LoginItemError, and
 * an empty result means success.
 */
#include "app/controller/XdgAutostartItem.h"

#include "support/BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

namespace pomelet {

namespace {

// An argument holding one of these must be quoted in an Exec line. "%" is not among them, because
// quotes do not protect it; execArgument() doubles it instead.
const QString reservedCharacters = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

bool needsQuotes(const QString &argument)
{
    // An empty argument has to appear as a pair of quotes, or it would vanish from the command
    // line.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument)
        if (reservedCharacters.contains(c))
            return true;
    return false;
}

// The string escapes of a desktop file's value, applied after the Exec quoting.
QString asDesktopString(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<LoginItemError> fileFailure(const QString &reason)
{
    return LoginItemError{LoginItemError::Kind::FileFailed, reason};
}

} // namespace

QString LoginItemError::message() const
{
    // This kind ignores the description, which setEnabled() leaves empty for it.
    if (kind == Kind::NotInstalled)
        return QStringLiteral("Launch at login needs the installed Pomelet.");
    return QStringLiteral("Launch at login: ") + description;
}

std::unique_ptr<LoginItem> LoginItem::system()
{
    return std::make_unique<XdgAutostartItem>(
        AppEnvironment::installation(), XdgAutostartItem::defaultFolder(),
        QString::fromStdString(AppEnvironment::executablePath()));
}

XdgAutostartItem::XdgAutostartItem(AppEnvironment::Installation installation,
                                   QString autostartFolder, QString executable)
    : m_installation(installation), m_folder(std::move(autostartFolder)),
      m_executable(std::move(executable))
{}

QString XdgAutostartItem::defaultFolder()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable gives an empty string, which is not an absolute path either, so it takes
    // the same fallback.
    const QString config = QDir::isAbsolutePath(configured)
                               ? configured
                               : QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

QString XdgAutostartItem::filePath() const
{
    return m_folder + u'/' + QString::fromLatin1(BuildInfo::appId) + QStringLiteral(".desktop");
}

QString XdgAutostartItem::execArgument(const QString &argument)
{
    // The three layers must be applied in this order, since a reader undoes them in reverse. For
    // example, /opt/my $app/100% is first quoted to "/opt/my \$app/100%", then becomes "/opt/my
    // \$app/100%%", and finally "/opt/my \\$app/100%%" as the string escape doubles the backslash.
    QString quoted = argument;
    if (needsQuotes(argument)) {
        quoted.clear();
        quoted += u'"';
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
    }
    // A single "%" would start a field code in an Exec value. This applies to unquoted arguments
    // as well.
    quoted.replace(u'%', QStringLiteral("%%"));
    return asDesktopString(quoted);
}

QString XdgAutostartItem::entryText(const QString &executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Pomelet\n"
                          "Exec=") +
           execArgument(executable) +
           QStringLiteral("\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n");
}

bool XdgAutostartItem::isHidden(const QString &entry)
{
    bool inEntryGroup = false;
    bool hidden = false;
    for (const QString &rawLine : entry.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(u'[')) {
            // Any other group header switches matching off again, so a Hidden key in, say, an
            // action's group does not count.
            inEntryGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || line.startsWith(u'#') || equals < 0)
            continue;
        // The last Hidden line in the group wins, and only the exact lower-case "true" hides the
        // entry.
        if (line.left(equals).trimmed() == QStringLiteral("Hidden"))
            hidden = line.mid(equals + 1).trimmed() == QStringLiteral("true");
    }
    return hidden;
}

bool XdgAutostartItem::isEnabled() const
{
    QFile file(filePath());
    // The isFile() test also turns away a directory or a dangling link of that name. A file that
    // cannot be read counts as off.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return !isHidden(QString::fromUtf8(file.readAll()));
}

std::optional<LoginItemError> XdgAutostartItem::setEnabled(bool enabled)
{
    // Both directions are refused for a program that is not installed, so such a run cannot touch
    // the entry; isEnabled() still reports what is there.
    if (m_installation != AppEnvironment::Installation::Installed)
        return LoginItemError{LoginItemError::Kind::NotInstalled, {}};
    if (!enabled) {
        QFile file(filePath());
        const QFileInfo info(file);
        // exists() follows links and is false for a dangling one, hence the second test. With
        // nothing there, disabling succeeds, so repeating it is harmless.
        if ((info.exists() || info.isSymLink()) && !file.remove())
            return fileFailure(file.errorString());
        return std::nullopt;
    }
    if (m_executable.isEmpty())
        return fileFailure(QStringLiteral("The program's own file could not be found."));
    std::error_code ec;
    // An existing folder is not an error here.
    std::filesystem::create_directories(m_folder.toStdString(), ec);
    if (ec)
        return fileFailure(QString::fromStdString(ec.message()));
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return fileFailure(file.errorString());
    // The result needs no check: QSaveFile remembers a failed write and commit() then fails. The
    // old entry is replaced only when commit() succeeds, so a failure never leaves half an entry.
    file.write(entryText(m_executable).toUtf8());
    if (!file.commit())
        return fileFailure(file.errorString());
    return std::nullopt;
}

} // namespace pomelet
