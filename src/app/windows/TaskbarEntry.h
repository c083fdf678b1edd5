// Whether our windows show in the taskbar (the "Show in Dock" setting on this platform): the
// EWMH state _NET_WM_STATE_SKIP_TASKBAR. A window not yet mapped carries it in its own
// _NET_WM_STATE property, which Qt merges into the state it sets on mapping; a mapped window
// asks the window manager with a _NET_WM_STATE client message. The window manager drops the
// state of a withdrawn window, so TaskbarPolicy sets it again every time a window is shown.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace pomelet {

enum class TaskbarEntry { Shown, Hidden };

// On an xcb connection, for any top-level window of it.
void setTaskbarEntry(xcb_connection_t *connection, std::uint32_t root, std::uint32_t window,
                     TaskbarEntry entry);
// On one of our windows; nothing off X11.
void setTaskbarEntry(QWindow &window, TaskbarEntry entry);

// Keeps one entry on every window it tracks, across hiding and showing.
class TaskbarPolicy : public QObject
{
    Q_OBJECT

public:
    explicit TaskbarPolicy(TaskbarEntry entry = TaskbarEntry::Hidden, QObject *parent = nullptr);

    void track(QWidget *window);
    void setEntry(TaskbarEntry entry);
    TaskbarEntry entry() const { return m_entry; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(QWidget &window) const;

    TaskbarEntry m_entry;
    std::vector<QPointer<QWidget>> m_windows;
};

} // namespace pomelet
