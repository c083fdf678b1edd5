// Starting Pomelet when the user logs in: the switch of the settings window. The status is
// read from the system each time, so nothing is stored beside it.
#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace pomelet {

// Why the login item could not be changed, with the text the user sees.
struct LoginItemError
{
    enum class Kind { NotInstalled, FileFailed };

    Kind kind = Kind::FileFailed;
    QString description; // the system's reason; empty for NotInstalled

    // "Launch at login needs the installed Pomelet." or "Launch at login: " + description.
    QString message() const;

    bool operator==(const LoginItemError &) const = default;
};

class LoginItem
{
public:
    virtual ~LoginItem() = default;

    virtual bool isEnabled() const = 0;
    // Registers (true) or unregisters (false) the program; none on success.
    virtual std::optional<LoginItemError> setEnabled(bool enabled) = 0;

    // The XDG autostart entry of this user for the running program.
    static std::unique_ptr<LoginItem> system();
};

} // namespace pomelet
