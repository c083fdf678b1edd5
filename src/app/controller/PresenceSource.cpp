/*
 * Builds the desktop's presence source from the session bus, the system bus and the idle reader
 * chosen by IdleTime::system().
 */
#include "app/controller/PresenceSource.h"

#include "app/controller/SystemPresenceSource.h"

namespace pomelet {

std::unique_ptr<PresenceSource> PresenceSource::system()
{
    return std::make_unique<SystemPresenceSource>(QDBusConnection::sessionBus(),
                                                  QDBusConnection::systemBus(), IdleTime::system());
}

} // namespace pomelet
