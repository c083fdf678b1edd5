/*
 * Talks to the X server through xcb. Requests that change the window go out on Qt's connection, in
 * order with Qt's own, while the recurring questions use a second connection, or Qt's if that one
 * fails to open. Callers work in Qt's points and the server in pixels, so regions are scaled up on
 * the way out and frames and pointer positions scaled down on the way in. xcb buffers requests, so
 * each change ends with a flush, and each reply is freed here.
 */
#include "app/overlay/X11OverlayPlatform.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xfixes.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pomelet {

namespace {

// Points become pixels rounded outward, so that a fractional ratio cuts off no partly covered
// pixel. At ratio 1.5, a rectangle at x 1 with width 3 starts at floor(1.5) = 1 and ends at ceil(4
// * 1.5) - 1 = 5, which makes it 5 pixels wide. An empty region gives an empty list.
std::vector<xcb_rectangle_t> rectanglesOf(const QRegion &region, double ratio)
{
    std::vector<xcb_rectangle_t> rects;
    for (const QRect &r : region) {
        const QRect d(QPoint(int(std::floor(r.left() * ratio)), int(std::floor(r.top() * ratio))),
                      QPoint(int(std::ceil((r.right() + 1) * ratio)) - 1,
                             int(std::ceil((r.bottom() + 1) * ratio)) - 1));
        rects.push_back({static_cast<int16_t>(d.x()), static_cast<int16_t>(d.y()),
                         static_cast<uint16_t>(d.width()), static_cast<uint16_t>(d.height())});
    }
    return rects;
}

double ratioOf(QWidget &window)
{
    // There is no window handle until the native window exists, so callers that need the true
    // ratio call winId() first.
    return window.windowHandle() ? window.windowHandle()->devicePixelRatio() : 1.0;
}

} // namespace

X11OverlayPlatform *X11OverlayPlatform::instance()
{
    // The lambda runs once and its result is kept, null included, so the first call must come
    // after the application object exists.
    static X11OverlayPlatform *backend = []() -> X11OverlayPlatform * {
        auto *app =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!app || !app->connection() || !app->display())
            return nullptr;
        auto *display = static_cast<Display *>(app->display());
        return new X11OverlayPlatform(app->connection(), DefaultScreen(display),
                                      DisplayString(display));
    }();
    return backend;
}

X11OverlayPlatform::X11OverlayPlatform(xcb_connection_t *connection, int screen,
                                       const char *displayName)
    : m_connection(connection), m_queries(connection)
{
    xcb_connection_t *own = xcb_connect(displayName, nullptr);
    // xcb_connect hands back an object even when it fails, so the error check decides, and a
    // failed connection must still be disconnected to free it.
    if (own && !xcb_connection_has_error(own)) {
        m_queries = own;
        m_ownQueries = true;
    } else if (own) {
        xcb_disconnect(own);
    }
    // Steps through the server's screens to the one with this number. If the list ends first,
    // m_root stays 0 and frameOf reports no frame.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (it.rem)
        m_root = it.data->root;
    // Screen 0 gives "_NET_WM_CM_S0".
    m_compositorSelection = atom(("_NET_WM_CM_S" + std::to_string(screen)).c_str());
    // XFixes must be told the client's version before its requests may be used.
    xcb_xfixes_query_version_reply_t *version = xcb_xfixes_query_version_reply(
        connection, xcb_xfixes_query_version(connection, 5, 0), nullptr);
    // Region objects came with XFixes 2. Without them, or without a reply, setInputRegion falls
    // back to SHAPE.
    m_hasXFixes = version && version->major_version >= 2;
    std::free(version);
}

X11OverlayPlatform::~X11OverlayPlatform()
{
    // In the other case m_queries is Qt's connection, which is not ours to close.
    if (m_ownQueries)
        xcb_disconnect(m_queries);
}

std::uint32_t X11OverlayPlatform::atom(const char *name) const
{
    // The 0 asks the server to create the name if it is missing, so 0 comes back only when the
    // request fails. Atoms belong to the server, not to a connection, so those asked for here are
    // also valid on Qt's connection. Each call waits for one round trip.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        m_queries, xcb_intern_atom(m_queries, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const std::uint32_t a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}

void X11OverlayPlatform::setInputRegion(QWidget &window, const QRegion &region)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    const std::vector<xcb_rectangle_t> rects = rectanglesOf(region, ratioOf(window));
    if (m_hasXFixes) {
        const xcb_xfixes_region_t r = xcb_generate_id(m_connection);
        xcb_xfixes_create_region(m_connection, r, static_cast<uint32_t>(rects.size()),
                                 rects.data());
        xcb_xfixes_set_window_shape_region(m_connection, id, XCB_SHAPE_SK_INPUT, 0, 0, r);
        // The window's shape keeps its own copy, so the region can go at once; left alone, one
        // would pile up on the server with each call.
        xcb_xfixes_destroy_region(m_connection, r);
    } else {
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                             XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<uint32_t>(rects.size()), rects.data());
    }
    xcb_flush(m_connection);
}

void X11OverlayPlatform::setDrawnRegion(QWidget &window, const std::optional<QRegion> &region)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (!region) {
        // A mask of none removes the shape, which gives the window its full rectangle back. An
        // empty region takes the other branch and hides the window entirely.
        xcb_shape_mask(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, id, 0, 0, XCB_NONE);
    } else {
        const std::vector<xcb_rectangle_t> rects = rectanglesOf(*region, ratioOf(window));
        xcb_shape_rectangles(m_connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
                             static_cast<uint32_t>(rects.size()), rects.data());
    }
    xcb_flush(m_connection);
}

bool X11OverlayPlatform::compositorRunning()
{
    if (!m_compositorSelection)
        return false;
    xcb_get_selection_owner_reply_t *reply = xcb_get_selection_owner_reply(
        m_queries, xcb_get_selection_owner(m_queries, m_compositorSelection), nullptr);
    // A compositor announces itself by owning this selection, so no owner means none is running. A
    // failed request counts as none too.
    const bool running = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return running;
}

std::optional<QRect> X11OverlayPlatform::frameOf(QWidget &window)
{
    // internalWinId() does not create the native window as winId() would; a mere look at the frame
    // should not have that effect.
    if (!window.internalWinId() || !m_root)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    // Both questions go out before either answer is waited for: one round trip.
    const xcb_get_geometry_cookie_t geometryAsked = xcb_get_geometry(m_queries, id);
    // The x and y from xcb_get_geometry are relative to the parent, which may be a window
    // manager's frame, so the window's origin is translated to the root window instead.
    const xcb_translate_coordinates_cookie_t originAsked =
        xcb_translate_coordinates(m_queries, id, m_root, 0, 0);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(m_queries, geometryAsked, nullptr);
    xcb_translate_coordinates_reply_t *origin =
        xcb_translate_coordinates_reply(m_queries, originAsked, nullptr);
    std::optional<QRect> frame;
    // Either reply is null if its request failed, for instance because the window is gone; the
    // frame is then unknown. Both are fetched regardless, so that neither stays queued.
    if (geometry && origin) {
        const double ratio = ratioOf(window);
        // Rounded to the nearest point: at ratio 1.5, a width of 2160 pixels comes back as 1440.
        frame = QRect(
            int(std::lround(origin->dst_x / ratio)), int(std::lround(origin->dst_y / ratio)),
            int(std::lround(geometry->width / ratio)), int(std::lround(geometry->height / ratio)));
    }
    std::free(geometry);
    std::free(origin);
    return frame;
}

void X11OverlayPlatform::markAsOverlay(QWidget &window)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    // Window managers read these properties when the window maps. The four states replace whatever
    // list was there, and the count passed below must match the array.
    const std::uint32_t states[] = {atom("_NET_WM_STATE_ABOVE"), atom("_NET_WM_STATE_STICKY"),
                                    atom("_NET_WM_STATE_SKIP_TASKBAR"),
                                    atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 4, states);
    // The EWMH value for a window that shows on all desktops.
    const std::uint32_t allDesktops = 0xFFFFFFFF;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_DESKTOP"),
                        XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(m_connection);
}

PointerState X11OverlayPlatform::state()
{
    // Asked 30 times a second: waiting for the server's answer would wake the process three
    // or four times per frame. The answer to the previous frame's question is read without
    // waiting and the next question goes out, so the state is at most one frame old. Only the
    // very first answer is waited for. On the own connection the answer waits in the socket
    // until this reads it; on Qt's, Qt's event thread wakes to take it in.
    void *reply = nullptr;
    xcb_generic_error_t *error = nullptr;
    // No question is open on the first call, so this one blocks for its answer.
    if (!m_pointerRequest) {
        reply = xcb_query_pointer_reply(m_queries, xcb_query_pointer(m_queries, m_root), &error);
    } else if (!xcb_poll_for_reply(m_queries, *m_pointerRequest, &reply, &error)) {
        return m_pointer; // not here yet: keep the last state and the question
    }
    // If the server answered with an error there is no reply: the last state stays and the next
    // question still goes out.
    if (auto *pointer = static_cast<xcb_query_pointer_reply_t *>(reply)) {
        const double ratio = qGuiApp->devicePixelRatio();
        m_pointer.position = QPoint(int(pointer->root_x / ratio), int(pointer->root_y / ratio));
        m_pointer.leftButtonDown = (pointer->mask & XCB_BUTTON_MASK_1) != 0;
    }
    std::free(reply);
    std::free(error);
    // The sequence number is all xcb_poll_for_reply needs to find the answer on the next call.
    m_pointerRequest = xcb_query_pointer(m_queries, m_root).sequence;
    // Polling does not send buffered requests, so without the flush the question might never leave
    // and the state would stand still.
    xcb_flush(m_queries);
    return m_pointer;
}

} // namespace pomelet
