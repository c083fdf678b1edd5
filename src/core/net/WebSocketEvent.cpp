/*
 * Writes a queued event as JSON, whichever of its two kinds it holds.
 */
#include "core/net/WebSocketEvent.h"

namespace pomelet {

Json WebSocketEvent::toJson() const
{
    if (const ConnectionState *s = state())
        return s->toJson();
    return Json::object({{"message", message()->toJson()}});
}

} // namespace pomelet
