/*
 * Answers questions about a failed call from the one alternative an APIError holds. Both functions
 * probe it with as<>(), which gives null for an alternative that is not held, so at most one
 * branch applies.
 */
#include "core/net/APIError.h"

namespace pomelet {

std::optional<int> APIError::status() const
{
    // Only Http carries a status. For the other alternatives isUnauthorized() and its siblings
    // compare an empty optional with a number, which is false.
    if (const Http *http = as<Http>())
        return http->status;
    return std::nullopt;
}

std::string APIError::errorDescription() const
{
    if (const Http *http = as<Http>()) {
        // Only an empty message falls back; a blank one is shown as the server sent it.
        if (http->message && !http->message->empty())
            return *http->message;
        switch (http->status) {
        case 401:
            return "Not signed in to this room any more.";
        case 404:
            return "Not found.";
        case 409:
            return "That room is already full.";
        case 429:
            return "Too many attempts, try again in a few minutes.";
        default:
            return "Server error (" + std::to_string(http->status) + ").";
        }
    }
    if (const Transport *transport = as<Transport>())
        return "Can't reach the server: " + transport->detail;
    if (const Decoding *decoding = as<Decoding>())
        return "Unexpected data from the server: " + decoding->detail;
    if (as<InvalidResponse>())
        return "Unexpected response from the server.";
    // MissingToken is what remains here.
    return "Not paired yet.";
}

} // namespace pomelet
