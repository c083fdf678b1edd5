// Why a step of an update failed: a text for the log (never shown in a window).
#pragma once

#include <string>

namespace pomelet {

struct UpdateError
{
    std::string message;

    bool operator==(const UpdateError &) const = default;
};

} // namespace pomelet
