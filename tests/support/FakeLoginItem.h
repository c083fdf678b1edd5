// A login item whose status the test sets, which records every change asked of it and can be
// told to fail (the status then stays as it was).
#pragma once

#include "app/controller/LoginItem.h"

#include <vector>

namespace pomelet::test {

class FakeLoginItem final : public LoginItem
{
public:
    bool isEnabled() const override { return enabled; }
    std::optional<LoginItemError> setEnabled(bool on) override
    {
        requests.push_back(on);
        if (failure)
            return failure;
        enabled = on;
        return std::nullopt;
    }

    bool enabled = false;
    // Returned by every change while set.
    std::optional<LoginItemError> failure;
    std::vector<bool> requests;
};

} // namespace pomelet::test
