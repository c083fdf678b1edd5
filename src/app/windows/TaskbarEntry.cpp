/*
 * Adds or removes the skip-taskbar state on X11 windows. TaskbarPolicy watches its tracked widgets
 * and, on tracking, on each show and on a changed entry, passes them through apply() to the
 * QWindow overload, which finds the connection and root window. The xcb overload then picks one of
 * two routes by whether the window is mapped: a message to the window manager, or a direct rewrite
 * of the property.
 */
#include "app/windows/TaskbarEntry.h"

#include <QEvent>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pomelet {

namespace {

constexpr std::uint32_t stateRemove = 0;
constexpr std::uint32_t stateAdd = 1;
constexpr std::uint32_t sourceApplication = 1;

// The 0 passed for only_if_exists makes the server create an unknown atom, so XCB_ATOM_NONE here
// means that the request failed. The reply is malloc'ed by xcb and must be freed; free accepts
// null.
xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool isMapped(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    // Unviewable windows (mapped, but with an unmapped ancestor) count as mapped too; a failed
    // request counts as unmapped.
    const bool mapped = reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

// Reads the atom list, changes only the skip entry and writes the whole list back, so that other
// states already read from the property survive. A property that is absent or of another type is
// treated as an empty list.
void rewriteStateProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t state,
                          xcb_atom_t skip, TaskbarEntry entry)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto *values = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        // The length is in bytes and each atom takes 4, so 12 bytes give 3 atoms.
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    // Erasing first keeps the atom from appearing twice: for Hidden, [A, skip] becomes [A] and
    // then [A, skip] again; for Shown it stays [A].
    std::erase(atoms, skip);
    if (entry == TaskbarEntry::Hidden)
        atoms.push_back(skip);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
}

void askWindowManager(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window,
                      xcb_atom_t state, xcb_atom_t skip, TaskbarEntry entry)
{
    // Zeroing the event leaves data32[2], the optional second state to change, at 0 for none.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = state;
    message.data.data32[0] = entry == TaskbarEntry::Hidden ? stateAdd : stateRemove;
    message.data.data32[1] = skip;
    message.data.data32[3] = sourceApplication;
    // The message names our window but goes to the root with the substructure masks, which is
    // where a window manager listens for such requests.
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
}

} // namespace

void setTaskbarEntry(xcb_connection_t *connection, std::uint32_t root, std::uint32_t window,
                     TaskbarEntry entry)
{
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    if (isMapped(connection, window))
        askWindowManager(connection, root, window, state, skip, entry);
    else
        rewriteStateProperty(connection, window, state, skip, entry);
    // xcb buffers requests; without the flush the change could sit unsent in the client.
    xcb_flush(connection);
}

void setTaskbarEntry(QWindow &window, TaskbarEntry entry)
{
    // nativeInterface gives null when Qt runs on another platform such as Wayland, and the call
    // then does nothing.
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!app || !app->connection() || !app->display())
        return;
    xcb_connection_t *connection = app->connection();
    const auto root = static_cast<std::uint32_t>(DefaultRootWindow(app->display()));
    setTaskbarEntry(connection, root, static_cast<std::uint32_t>(window.winId()), entry);
}

TaskbarPolicy::TaskbarPolicy(TaskbarEntry entry, QObject *parent) : QObject(parent), m_entry(entry)
{}

void TaskbarPolicy::track(QWidget *window)
{
    if (!window)
        return;
    // Entries of deleted widgets are dropped here, so the list does not grow with windows long
    // gone.
    std::erase_if(m_windows, [](const QPointer<QWidget> &w) { return w.isNull(); });
    m_windows.emplace_back(window);
    // The filter reapplies the entry on later shows; the call below covers the window's present
    // state.
    window->installEventFilter(this);
    apply(*window);
}

void TaskbarPolicy::setEntry(TaskbarEntry entry)
{
    m_entry = entry;
    for (const QPointer<QWidget> &window : m_windows) {
        if (window)
            apply(*window);
    }
}

bool TaskbarPolicy::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes before Qt maps the window, so the property is still ours to set.
    if (event->type() == QEvent::Show && watched->isWidgetType())
        apply(*static_cast<QWidget *>(watched));
    // The event is only observed, so the widget still receives its show event.
    return QObject::eventFilter(watched, event);
}

void TaskbarPolicy::apply(QWidget &window) const
{
    // Only top-level windows have a taskbar entry; a child widget is left alone.
    if (!window.isWindow())
        return;
    window.winId(); // creates the native window, so the state is there before mapping
    if (QWindow *handle = window.windowHandle())
        setTaskbarEntry(*handle, m_entry);
}

} // namespace pomelet
