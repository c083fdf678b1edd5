/*
 * Every typed access goes through two text primitives: boolean() and integer() read with text()
 * and parse the result, while their setters format a string for setText(). The concrete store
 * keeps those strings in an INI file through QSettings and syncs after each write or removal. Both
 * factory functions build that same store and differ only in the path.
 */
#include "app/controller/SettingsStore.h"

#include "core/records/DecimalInt.h"

#include <QSettings>
#include <QStandardPaths>

namespace pomelet {

namespace {

class IniSettingsStore final : public SettingsStore
{
public:
    explicit IniSettingsStore(const QString &path) : m_settings(path, QSettings::IniFormat) {}

    std::optional<QString> text(const QString &key) const override
    {
        // An absent key gives an invalid QVariant, which is how it is told apart from a stored
        // empty text.
        const QVariant value = m_settings.value(key);
        // The INI form hands back anything Qt wrote itself (lists, byte arrays) as other types.
        if (!value.isValid() || value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    }

    void setText(const QString &key, const QString &value) override
    {
        m_settings.setValue(key, value);
        // Another profile's process shares the file; write through at once.
        m_settings.sync();
    }

    void remove(const QString &key) override
    {
        // QSettings also drops the children of a key: removing "a" removes "a/b" with it.
        m_settings.remove(key);
        m_settings.sync();
    }

private:
    mutable QSettings m_settings;
};

} // namespace

std::optional<bool> SettingsStore::boolean(const QString &key) const
{
    const std::optional<QString> stored = text(key);
    // An empty optional equals no string, so a missing key falls through both tests to none, as
    // "1" or "True" does.
    if (stored == QStringLiteral("true"))
        return true;
    if (stored == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

void SettingsStore::setBoolean(const QString &key, bool value)
{
    setText(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<std::int64_t> SettingsStore::integer(const QString &key) const
{
    const std::optional<QString> stored = text(key);
    if (!stored)
        return std::nullopt;
    return parseDecimalInt(stored->toStdString());
}

void SettingsStore::setInteger(const QString &key, std::int64_t value)
{
    // QString::number writes plain base-10 digits without locale grouping, so -1500 is stored as
    // "-1500" and integer() can read it back.
    setText(key, QString::number(value));
}

QString SettingsStore::systemPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pomelet/Pomelet.ini");
}

std::unique_ptr<SettingsStore> SettingsStore::system()
{
    return iniFile(systemPath());
}

std::unique_ptr<SettingsStore> SettingsStore::iniFile(const QString &path)
{
    return std::make_unique<IniSettingsStore>(path);
}

} // namespace pomelet
