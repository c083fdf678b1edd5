// The time since the session's last keyboard or pointer input, read from the display server.
#pragma once

#include <chrono>
#include <memory>

namespace pomelet {

class IdleTime
{
public:
    virtual ~IdleTime() = default;
    // 0 when no reader answers.
    virtual std::chrono::milliseconds sinceLastInput() = 0;

    // Under a Wayland session (WAYLAND_DISPLAY set) the compositor's count over the session
    // bus, since X11 sees only the input of X11 windows there; else the XScreenSaver
    // extension on Qt's X11 display; without either, always 0.
    static std::unique_ptr<IdleTime> system();
};

} // namespace pomelet
