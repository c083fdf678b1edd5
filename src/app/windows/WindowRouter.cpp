/*
 * Maps ids to factories and to the windows they built. open() builds on demand, announces a new
 * window, then shows it; window() only looks up and never builds.
 */
#include "app/windows/WindowRouter.h"

namespace pomelet {

WindowRouter::WindowRouter(QObject *parent) : QObject(parent)
{}

WindowRouter::~WindowRouter()
{
    // open() releases windows from their unique_ptr, so they are deleted here; QPointer is null
    // for those already gone.
    for (auto &[id, route] : m_routes)
        delete route.window.data();
}

void WindowRouter::add(const QString &id, Factory factory)
{
    m_routes[id].factory = std::move(factory);
}

QWidget *WindowRouter::open(const QString &id)
{
    const auto found = m_routes.find(id);
    if (found == m_routes.end())
        return nullptr;
    Route &route = found->second;
    if (!route.window && route.factory) {
        route.window = route.factory().release();
        // Sent before show(), so direct listeners can set the window up first.
        if (route.window)
            Q_EMIT windowCreated(id, route.window);
    }
    QWidget *window = route.window;
    if (!window)
        return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget *WindowRouter::window(const QString &id) const
{
    const auto found = m_routes.find(id);
    return found == m_routes.end() ? nullptr : found->second.window.data();
}

} // namespace pomelet
