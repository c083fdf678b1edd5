// What saving the settings window's server field does with the text typed: a blank text
// removes the override, an acceptable http(s) address is stored as typed (trimmed, not
// normalised), anything else is refused with the text the user sees.
#pragma once

#include <QString>

#include <variant>

namespace pomelet::ServerEntry {

// Store this text as the override; empty removes it.
struct Store
{
    QString text;
    bool operator==(const Store &) const = default;
};
// Nothing is stored; the message says why.
struct Refuse
{
    QString message;
    bool operator==(const Refuse &) const = default;
};

using Outcome = std::variant<Store, Refuse>;

Outcome save(const QString &typed);

} // namespace pomelet::ServerEntry
