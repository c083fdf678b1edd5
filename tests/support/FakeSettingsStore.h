// Settings held in memory, with every write and removal recorded in order, so that tests can
// seed stored values of any form and see which keys the controller wrote.
#pragma once

#include "app/controller/SettingsStore.h"

#include <QStringList>

#include <map>

namespace pomelet::test {

class FakeSettingsStore final : public SettingsStore
{
public:
    std::optional<QString> text(const QString &key) const override
    {
        const auto it = values.find(key);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
    void setText(const QString &key, const QString &value) override
    {
        values[key] = value;
        writes.append(key);
    }
    void remove(const QString &key) override
    {
        values.erase(key);
        writes.append(QStringLiteral("-") + key);
    }

    std::map<QString, QString> values;
    // Keys in the order written; a removal is the key after "-".
    QStringList writes;
};

} // namespace pomelet::test
