/*
 * Drives an X server's pointer with synthetic events over its own xcb connection. The constructor
 * sets the root window only after the connection, the extension and the screen have all proved
 * usable, and the other calls take a non-zero root as leave to act. Moves, presses and releases
 * all end in one checked request.
 */
#include "XTestPointer.h"

#include "XWindowList.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace pomelet::test {

XTestPointer::XTestPointer(const QString &display)
{
    int screen = 0;
    m_connection = xcb_connect(display.toLocal8Bit().constData(), &screen);
    if (xcb_connection_has_error(m_connection) != 0)
        return;
    xcb_test_get_version_reply_t *version =
        xcb_test_get_version_reply(m_connection, xcb_test_get_version(m_connection, 2, 2), nullptr);
    if (!version)
        return;
    std::free(version);
    if (const xcb_screen_t *found = screenOf(m_connection, screen))
        m_root = found->root;
}

XTestPointer::~XTestPointer()
{
    // Needed after a failed connect too: xcb_connect returns an object even then.
    xcb_disconnect(m_connection);
}

bool XTestPointer::isOpen() const
{
    return m_root != 0;
}

bool XTestPointer::moveTo(QPoint at)
{
    if (!isOpen())
        return false;
    // A faked move stays on the pointer's screen whatever root it names: a warp takes it over.
    xcb_query_pointer_reply_t *where =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    // No reply counts as elsewhere, so the warp is then tried as well.
    const bool elsewhere = !where || where->root != m_root;
    std::free(where);
    if (elsewhere)
        xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, std::int16_t(at.x()),
                         std::int16_t(at.y()));
    // Detail 0: an absolute move.
    return fake(XCB_MOTION_NOTIFY, 0, at);
}

bool XTestPointer::press(int button)
{
    return fake(XCB_BUTTON_PRESS, std::uint8_t(button));
}

bool XTestPointer::release(int button)
{
    return fake(XCB_BUTTON_RELEASE, std::uint8_t(button));
}

bool XTestPointer::click(int button)
{
    return press(button) && release(button);
}

bool XTestPointer::fake(std::uint8_t type, std::uint8_t detail, QPoint at)
{
    if (!isOpen())
        return false;
    // Checking the request waits for the server's answer; a null error means it accepted the
    // event.
    xcb_generic_error_t *error = xcb_request_check(
        m_connection,
        xcb_test_fake_input_checked(m_connection, type, detail, XCB_CURRENT_TIME, m_root,
                                    std::int16_t(at.x()), std::int16_t(at.y()), 0));
    if (!error)
        return true;
    std::free(error);
    return false;
}

} // namespace pomelet::test
