// The user's settings: one store of text values by key, shared by every profile of the user
// (the per-profile keys carry the profile's name). The system store is an INI file,
// $XDG_CONFIG_HOME/Pomelet/Pomelet.ini, which keeps no types: booleans are stored as "true" or
// "false", integers as decimal text, lists as JSON text. A value that does not read as the type
// asked for counts as unreadable, like a missing one. Main thread only; writes never fail.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace pomelet {

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // The text stored under the key; none when absent or not a text.
    virtual std::optional<QString> text(const QString &key) const = 0;
    virtual void setText(const QString &key, const QString &value) = 0;
    virtual void remove(const QString &key) = 0;

    // "true" or "false" exactly.
    std::optional<bool> boolean(const QString &key) const;
    void setBoolean(const QString &key, bool value);
    // Optional sign and decimal digits within the 64-bit range.
    std::optional<std::int64_t> integer(const QString &key) const;
    void setInteger(const QString &key, std::int64_t value);

    // The INI file in the user's configuration folder, or the given file.
    static std::unique_ptr<SettingsStore> system();
    static std::unique_ptr<SettingsStore> iniFile(const QString &path);
    static QString systemPath();
};

} // namespace pomelet
