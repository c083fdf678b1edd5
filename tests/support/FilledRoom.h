// A room on the test server with both members in it, made over REST: Ann (or whoever is named)
// created it, Bo joined.
#pragma once

#include "core/net/APIClient.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pomelet::test {

struct FilledRoom
{
    CreateRoomResponse creator;
    JoinRoomResponse joiner;
};

// Fails the test when either request does not succeed; wrap in ASSERT_NO_FATAL_FAILURE.
inline void fillRoom(const std::string &baseURL, QNetworkAccessManager *network,
                     std::optional<FilledRoom> &room, const std::string &creator = "Ann",
                     const std::string &joiner = "Bo")
{
    const APIClient api(baseURL, std::nullopt, network);
    std::optional<CreateRoomResponse> created;
    api.createRoom(creator, nullptr, [&](APIResult<CreateRoomResponse> r) {
        if (r.ok())
            created = r.value();
    });
    ASSERT_TRUE(waitUntil([&] { return created.has_value(); }));
    std::optional<JoinRoomResponse> joined;
    api.joinRoom(created->code, joiner, nullptr, [&](APIResult<JoinRoomResponse> r) {
        if (r.ok())
            joined = r.value();
    });
    ASSERT_TRUE(waitUntil([&] { return joined.has_value(); }));
    room = FilledRoom{*created, *joined};
}

} // namespace pomelet::test
