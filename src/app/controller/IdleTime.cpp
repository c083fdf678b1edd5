/*
 * Picks one idle reader for the display in use when it is called: D-Bus, X11 or a fallback that
 * reports 0.
 */
#include "app/controller/IdleTime.h"

#include "app/controller/DBusIdleTime.h"
#include "app/controller/X11IdleTime.h"

#include <QGuiApplication>

namespace pomelet {

namespace {

class NoIdleTime final : public IdleTime
{
public:
    std::chrono::milliseconds sinceLastInput() override { return std::chrono::milliseconds(0); }
};

} // namespace

std::unique_ptr<IdleTime> IdleTime::system()
{
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::make_unique<DBusIdleTime>(QDBusConnection::sessionBus());
    // The pointer is null without a Qt GUI application or when Qt runs on a platform other than
    // X11.
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display())
        return std::make_unique<X11IdleTime>(x11->display());
    return std::make_unique<NoIdleTime>();
}

} // namespace pomelet
