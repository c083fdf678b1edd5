// The overlay's window-system backend on X11, on Qt's own xcb connection: input and bounding
// shapes through XFixes and SHAPE, the compositor check through the _NET_WM_CM_S<n>
// selection, the window's frame through xcb_get_geometry and xcb_translate_coordinates, the
// EWMH overlay hints, and the pointer through xcb_query_pointer.
#pragma once

#include "app/overlay/OverlayPlatform.h"

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace pomelet {

class X11OverlayPlatform final : public WindowShape, public WindowServer, public PointerSource
{
public:
    // The backend when the application runs on xcb, else none.
    static X11OverlayPlatform *instance();

    void setInputRegion(QWidget &window, const QRegion &region) override;
    void setDrawnRegion(QWidget &window, const std::optional<QRegion> &region) override;
    bool compositorRunning() override;
    std::optional<QRect> frameOf(QWidget &window) override;
    void markAsOverlay(QWidget &window) override;
    PointerState state() override;

private:
    X11OverlayPlatform(xcb_connection_t *connection, int screen);
    std::uint32_t atom(const char *name) const;

    xcb_connection_t *m_connection;
    std::uint32_t m_root = 0;
    std::uint32_t m_compositorSelection = 0;
    bool m_hasXFixes = false;
    std::optional<unsigned int> m_pointerRequest;
    PointerState m_pointer;
};

} // namespace pomelet
