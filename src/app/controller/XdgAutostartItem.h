// The login item as an XDG autostart entry: <folder>/<app id>.desktop, where the folder is
// $XDG_CONFIG_HOME/autostart. It is on while that file exists and is not Hidden=true (how
// desktops switch off an entry); enabling writes a fresh entry over it, disabling removes it.
// The Exec line names the given executable, quoted by the Desktop Entry rules, so a path with
// spaces, "%", quotes or "$" still starts this program and nothing else.
#pragma once

#include "app/controller/LoginItem.h"
#include "support/AppEnvironment.h"

#include <QString>

namespace pomelet {

class XdgAutostartItem final : public LoginItem
{
public:
    XdgAutostartItem(AppEnvironment::Installation installation, QString autostartFolder,
                     QString executable);

    // $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset).
    static QString defaultFolder();

    QString filePath() const;
    bool isEnabled() const override;
    std::optional<LoginItemError> setEnabled(bool enabled) override;

    // The entry's whole text for an executable.
    static QString entryText(const QString &executable);
    // One argument of an Exec value: quoted when it holds a reserved character, "%" doubled,
    // then escaped as a desktop-file string.
    static QString execArgument(const QString &argument);
    // Whether an entry's text has Hidden=true in its [Desktop Entry] group.
    static bool isHidden(const QString &entry);

private:
    const AppEnvironment::Installation m_installation;
    const QString m_folder;
    const QString m_executable;
};

} // namespace pomelet
