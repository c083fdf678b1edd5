// Idle time from the compositor over the session bus, for a Wayland session where the X
// server sees only its own clients' input: GNOME's Mutter idle monitor (milliseconds), else
// the freedesktop screen saver's GetSessionIdleTime (seconds). Each question blocks for at
// most the given timeout; a reader's first failure is logged, later ones are not.
#pragma once

#include "app/controller/IdleTime.h"

#include <QDBusConnection>

namespace pomelet {

class DBusIdleTime final : public IdleTime
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{500};

    explicit DBusIdleTime(QDBusConnection bus, std::chrono::milliseconds timeout = defaultTimeout);

    std::chrono::milliseconds sinceLastInput() override;

private:
    QDBusConnection m_bus;
    std::chrono::milliseconds m_timeout;
    bool m_mutterFailureLogged = false;
    bool m_screenSaverFailureLogged = false;
};

} // namespace pomelet
