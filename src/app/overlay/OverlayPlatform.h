// What the overlay needs of the window system, behind three small interfaces so that the
// scene and controller logic run offscreen in tests: the window's input and drawn shapes, the
// window server's view of the window (and the overlay hints), and the pointer.
#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>

#include <optional>

class QWidget;

namespace pomelet {

class WindowShape
{
public:
    virtual ~WindowShape() = default;
    // Where the window takes mouse events, in its own points; empty lets every click through.
    virtual void setInputRegion(QWidget &window, const QRegion &region) = 0;
    // Without a compositor a translucent window shows black: the window is cut to what is
    // drawn. None: the whole window.
    virtual void setDrawnRegion(QWidget &window, const std::optional<QRegion> &region) = 0;
    virtual bool compositorRunning() = 0;
};

class WindowServer
{
public:
    virtual ~WindowServer() = default;
    // The window's frame as the server has it, in global points; none when unknown.
    virtual std::optional<QRect> frameOf(QWidget &window) = 0;
    // Above other windows, on every desktop, in no taskbar or pager. Before the window maps.
    virtual void markAsOverlay(QWidget &window) = 0;
};

struct PointerState
{
    QPoint position; // global points
    bool leftButtonDown = false;
};

class PointerSource
{
public:
    virtual ~PointerSource() = default;
    virtual PointerState state() = 0;
};

// The backends of the running platform: X11 when the application runs on xcb, else ones that
// shape nothing and read the pointer from Qt.
struct OverlayPlatform
{
    WindowShape *shape;
    WindowServer *server;
    PointerSource *pointer;

    static OverlayPlatform system();
    // Before the application object exists: X11 also under Wayland (the overlay must place and
    // shape its window), and window contents sent to the X server in the request rather than
    // through shared memory. Qt waits for the server to finish reading shared memory before it
    // paints over an area sent before, which costs two wake-ups on every frame in which a pet
    // moves; a copy of the few thousand pixels that changed costs less. Settings made in the
    // environment beforehand win.
    static void prepareProcess();
};

} // namespace pomelet
