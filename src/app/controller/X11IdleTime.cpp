/*
 * Measures how long the user has been idle through the X server's screen-saver extension. The
 * constructor probes for the extension once and later queries rely on that answer; without a
 * display or the extension, or when a query fails, idle time reads as zero, as if input had just
 * arrived.
 */
#include "app/controller/X11IdleTime.h"

#include "support/Log.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace pomelet {

X11IdleTime::X11IdleTime(Display *display) : m_display(display)
{
    int eventBase = 0;
    int errorBase = 0;
    m_hasExtension =
        m_display && XScreenSaverQueryExtension(m_display, &eventBase, &errorBase) != 0;
    if (m_display && !m_hasExtension)
        Log::info("presence: the X server has no screen-saver extension; idle time unknown");
}

std::chrono::milliseconds X11IdleTime::sinceLastInput()
{
    if (!m_hasExtension)
        return std::chrono::milliseconds(0);
    XScreenSaverInfo info{};
    if (XScreenSaverQueryInfo(m_display, DefaultRootWindow(m_display), &info) == 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(info.idle);
}

} // namespace pomelet
