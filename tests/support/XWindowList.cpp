/*
 * Reads the state of an X server through blocking xcb requests: the window tree, selection owner,
 * focus and pixels. The constructor connects and keeps the root of the screen named in the display
 * string; a root of 0 marks the display as not open, and the queries then return empty results.
 * Each window listing walks the tree afresh, so a result is a snapshot that later changes don't
 * touch.
 */
#include "XWindowList.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace pomelet::test {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb allocates replies with malloc, so they are released with free; a failed request gives a null
// reply, which callers test for.
template <class T>
Reply<T> reply(T *value)
{
    return Reply<T>(value, &std::free);
}

// The 0 for only_if_exists makes the server create a missing atom, so XCB_ATOM_NONE comes back
// only when the request fails.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto r = reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The length of 1024 counts 4-byte units, so at most 4096 bytes are read. Properties that aren't
// made of 8-bit items, or don't exist, give an empty array.
QByteArray property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name)
{
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
    if (!r || r->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

// The server lists children from bottom to top; appending each window before descending into it
// keeps parents ahead of their children. A window may vanish during the walk: its requests then
// give null replies, and the entry keeps its default values.
void collect(xcb_connection_t *c, xcb_window_t root, xcb_window_t parent, std::vector<XWindow> &out)
{
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, parent), nullptr));
    if (!tree)
        return;
    const xcb_atom_t netName = atom(c, "_NET_WM_NAME");
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t w = children[i];
        XWindow window;
        window.id = w;
        window.parent = parent;
        auto attributes =
            reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        window.overrideRedirect = attributes && attributes->override_redirect;
        QByteArray name = property(c, w, netName);
        if (name.isEmpty())
            name = property(c, w, XCB_ATOM_WM_NAME);
        window.name = QString::fromUtf8(name);
        auto pid = reply(xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        // One 32-bit item is exactly 4 bytes; anything else leaves the pid at 0.
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
            window.pid = *static_cast<const std::uint32_t *>(xcb_get_property_value(pid.get()));
        const QByteArray klass = property(c, w, XCB_ATOM_WM_CLASS);
        // WM_CLASS holds two NUL-terminated strings. For "foo\0Bar\0" the split is 3, the rest
        // from 4 on is "Bar\0", and removing the NUL leaves "Bar".
        const qsizetype split = klass.indexOf('\0');
        if (split >= 0)
            window.className = QString::fromUtf8(klass.mid(split + 1)).remove(QChar(0));
        auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        // Geometry gives a position relative to the parent, so the window's own (0, 0) is
        // translated to the root instead.
        auto origin = reply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
        if (geometry && origin)
            window.frame = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        out.push_back(window);
        collect(c, root, w, out);
    }
}

} // namespace

XDisplay::XDisplay(const QString &display)
{
    // xcb fills in the screen number from the name: ":7.1" gives 1.
    m_connection = xcb_connect(display.toLocal8Bit().constData(), &m_screen);
    if (xcb_connection_has_error(m_connection) == 0 && screen())
        m_root = screen()->root;
}

const xcb_screen_t *screenOf(xcb_connection_t *connection, int number)
{
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // With two screens, number 1 takes one step and leaves rem at 1; number 2 takes two steps,
    // reaches rem 0 and gives null.
    for (int i = 0; i < number && roots.rem > 0; ++i)
        xcb_screen_next(&roots);
    return roots.rem > 0 ? roots.data : nullptr;
}

const xcb_screen_t *XDisplay::screen() const
{
    return screenOf(m_connection, m_screen);
}

XDisplay::~XDisplay()
{
    xcb_disconnect(m_connection);
}

bool XDisplay::isOpen() const
{
    return m_root != 0;
}

std::vector<XWindow> XDisplay::windows() const
{
    std::vector<XWindow> out;
    if (isOpen())
        collect(m_connection, m_root, m_root, out);
    return out;
}

std::vector<XWindow> XDisplay::viewable(const QString &name) const
{
    std::vector<XWindow> found;
    for (const XWindow &window : windows()) {
        if (window.viewable && window.name == name)
            found.push_back(window);
    }
    return found;
}

bool XDisplay::hasSelectionOwner(const char *selection) const
{
    if (!isOpen())
        return false;
    auto r = reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom(m_connection, selection)),
        nullptr));
    return r && r->owner != XCB_WINDOW_NONE;
}

std::uint32_t XDisplay::inputFocus() const
{
    if (!isOpen())
        return 0;
    auto r =
        reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // The X protocol also has the value 1, PointerRoot, which is no window's id.
    return r ? r->focus : 0;
}

QImage XDisplay::grab() const
{
    if (!isOpen())
        return {};
    const xcb_screen_t *screen = this->screen();
    auto image = reply(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr));
    if (!image || screen->root_depth != 24)
        return {};
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    const int length = xcb_get_image_data_length(image.get());
    // Four bytes a pixel are expected: a 1280x800 screen needs 4096000.
    if (length < width * height * 4)
        return {};
    QImage bytes(xcb_get_image_data(image.get()), width, height, width * 4, QImage::Format_RGB32);
    // The image only wraps the reply's memory, which is freed on return, so a deep copy must go
    // out.
    return bytes.copy();
}

QImage XDisplay::grabWindow(std::uint32_t window) const
{
    return grabWindow(window, QRect(0, 0, 0x7fff, 0x7fff));
}

QImage XDisplay::grabWindow(std::uint32_t window, QRect area) const
{
    if (!isOpen())
        return {};
    auto geometry = reply(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // Only a depth of 32 carries alpha; other windows give a null image.
    if (!geometry || geometry->depth != 32)
        return {};
    // The server refuses an area that reaches outside the window. A 50x50 area at (80, 40) of a
    // 100x50 window is cut to 20x10, which is 800 bytes.
    const QRect cut = area.intersected(QRect(0, 0, geometry->width, geometry->height));
    if (cut.isEmpty())
        return {};
    auto image = reply(xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(cut.x()),
                      std::int16_t(cut.y()), std::uint16_t(cut.width()),
                      std::uint16_t(cut.height()), ~0u),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < cut.width() * cut.height() * 4)
        return {};
    QImage bytes(xcb_get_image_data(image.get()), cut.width(), cut.height(), cut.width() * 4,
                 QImage::Format_ARGB32_Premultiplied);
    return bytes.copy();
}

} // namespace pomelet::test
