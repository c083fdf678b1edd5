/*
 * Renders the connection state as a name and as JSON, adding the counter and the delay only while
 * a wait is in progress.
 */
#include "core/net/ConnectionState.h"

#include <array>

namespace pomelet {

std::string_view ConnectionState::name() const
{
    // Indexed by the variant's position, so the order must match Kind.
    static constexpr std::array<std::string_view, 5> names = {
        "disconnected", "connecting", "connected", "waitingToReconnect", "unauthorized"};
    return names[kind.index()];
}

Json ConnectionState::toJson() const
{
    Json json = Json::object({{"state", std::string(name())}});
    if (const WaitingToReconnect *w = waiting()) {
        json["attempt"] = w->attempt;
        json["delay"] = w->delay;
    }
    return json;
}

} // namespace pomelet
