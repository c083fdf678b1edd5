/*
 * Picks the window-system backend at run time and sets the Qt environment it depends on.
 * prepareProcess has to run before the application object is built, because Qt reads the platform
 * variable then; system() comes after, since the X11 backend is reached through that object.
 * Without X11, plain backends that change nothing on the window are handed out.
 */
#include "app/overlay/OverlayPlatform.h"

#include "app/overlay/X11OverlayPlatform.h"

#include <QCursor>
#include <QGuiApplication>

namespace pomelet {

namespace {

class PlainShape final : public WindowShape
{
public:
    void setInputRegion(QWidget &, const QRegion &) override {}
    void setDrawnRegion(QWidget &, const std::optional<QRegion> &) override {}
    // True tells callers there is no need to cut the window to its drawn part, which
    // setDrawnRegion here would not do.
    bool compositorRunning() override { return true; }
};

class PlainServer final : public WindowServer
{
public:
    // With no frame, WindowPlacement's watchdog returns before it compares or repairs anything.
    std::optional<QRect> frameOf(QWidget &) override { return std::nullopt; }
    void markAsOverlay(QWidget &) override {}
};

class QtPointer final : public PointerSource
{
public:
    PointerState state() override
    {
        return {QCursor::pos(), QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)};
    }
};

} // namespace

void OverlayPlatform::prepareProcess()
{
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

OverlayPlatform OverlayPlatform::system()
{
    if (X11OverlayPlatform *x11 = X11OverlayPlatform::instance())
        return {x11, x11, x11};
    static PlainShape shape;
    static PlainServer server;
    static QtPointer pointer;
    return {&shape, &server, &pointer};
}

} // namespace pomelet
