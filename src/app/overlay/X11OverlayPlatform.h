// The overlay's window-system backend on X11: input and bounding shapes through XFixes and
// SHAPE and the EWMH overlay hints on Qt's own xcb connection (ordered with Qt's requests for
// the window); the compositor check through the _NET_WM_CM_S<n> selection, the window's frame
// through xcb_get_geometry and xcb_translate_coordinates, and the pointer through
// xcb_query_pointer on a connection of its own. Every reply on Qt's connection wakes Qt's
// event thread; nothing reads the own one but these calls, so the pointer asked each frame
// costs no wake-up.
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
    X11OverlayPlatform(xcb_connection_t *connection, int screen, const char *displayName);
    ~X11OverlayPlatform();
    std::uint32_t atom(const char *name) const;

    xcb_connection_t *m_connection;
    // For the questions whose answers only this backend reads; Qt's when it cannot be opened.
    xcb_connection_t *m_queries;
    bool m_ownQueries = false;
    std::uint32_t m_root = 0;
    std::uint32_t m_compositorSelection = 0;
    bool m_hasXFixes = false;
    std::optional<unsigned int> m_pointerRequest;
    PointerState m_pointer;
};

} // namespace pomelet
