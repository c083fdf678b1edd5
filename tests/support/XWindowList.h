// What a private X server shows, for the tests that run the program on one: every window of
// the tree under the root with its name, class, frame in root coordinates and map state, a
// grab of the whole screen, of one window or of a part of one, the owner check of a selection
// (the tray's) and the keyboard focus.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct xcb_connection_t;
struct xcb_screen_t;

namespace pomelet::test {

struct XWindow
{
    std::uint32_t id = 0;
    std::uint32_t parent = 0;
    QString name;      // _NET_WM_NAME, else WM_NAME
    QString className; // the second part of WM_CLASS
    QRect frame;       // in root coordinates
    bool viewable = false;
    bool overrideRedirect = false;
    std::uint32_t pid = 0; // _NET_WM_PID, 0 without
};

// The screen of that number on a connection; null without one.
const xcb_screen_t *screenOf(xcb_connection_t *connection, int number);

class XDisplay
{
public:
    explicit XDisplay(const QString &display);
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool isOpen() const;
    // Depth first, parents before their children, in stacking order.
    std::vector<XWindow> windows() const;
    // The viewable windows of that name.
    std::vector<XWindow> viewable(const QString &name) const;
    bool hasSelectionOwner(const char *selection) const;
    // The window that has the keyboard focus, 0 without one.
    std::uint32_t inputFocus() const;
    // The root window's pixels.
    QImage grab() const;
    // A 32-bit window's own pixels with their alpha (under a compositor, what it drew).
    QImage grabWindow(std::uint32_t window) const;
    // Only that part of it, in the window's coordinates (cut to the window): cheap enough to
    // look many times a millisecond.
    QImage grabWindow(std::uint32_t window, QRect area) const;

private:
    const xcb_screen_t *screen() const;

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    int m_screen = 0;
};

} // namespace pomelet::test
