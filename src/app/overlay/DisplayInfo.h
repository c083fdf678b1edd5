// One connected display as the settings picker lists it; `uuid` is the stable key under which the
// chosen display is stored, so the choice survives a change of screen order or a restart.
#pragma once

#include "core/records/Hashing.h"

#include <QHashFunctions>
#include <QString>

namespace pomelet {

struct DisplayInfo
{
    QString uuid;
    QString name;
    bool isMain = false;

    bool operator==(const DisplayInfo &) const = default;
};

} // namespace pomelet

template <>
struct std::hash<pomelet::DisplayInfo>
{
    std::size_t operator()(const pomelet::DisplayInfo &d) const
    {
        return pomelet::hashFields(d.uuid, d.name, d.isMain);
    }
};
