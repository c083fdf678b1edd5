// Which block the menu shows, from the controller's two pairing flags.
#pragma once

namespace pomelet {

enum class MenuState { Unpaired, Waiting, Together };

constexpr MenuState menuStateOf(bool isPaired, bool hasPartner)
{
    if (!isPaired)
        return MenuState::Unpaired;
    return hasPartner ? MenuState::Together : MenuState::Waiting;
}

} // namespace pomelet
