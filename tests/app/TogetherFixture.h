// A controller whose partner is in the room: a room of two on the test pairing server, the
// controller resumed from the first member's saved session and started until its welcome, so
// the windows' tests run against the real controller and a real live connection.
#pragma once

#include "app/controller/AppModel.h"
#include "core/net/SessionStore.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/FilledRoom.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pomelet::test {

class TogetherFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        harness.variables["POMELET_SERVER"] = server.baseURL();
        std::optional<FilledRoom> room;
        ASSERT_NO_FATAL_FAILURE(fillRoom(server.baseURL(), harness.network.get(), room));
        const CreateRoomResponse *created = &room->creator;
        const JoinRoomResponse *joined = &room->joiner;
        me = Session{created->roomID, created->memberID, created->token, server.baseURL()};
        partnerID = joined->memberID;
        SessionStore(ProfilePaths("default", harness.profiles.path())).saveSession(me);
        model = harness.make();
    }

    // Started and connected, with the partner known.
    void startTogether()
    {
        model->start();
        ASSERT_TRUE(waitUntil([&] {
            return model->connection().is<ConnectionState::Connected>() && model->hasPartner();
        }));
    }

    // A second controller, started while the saved session is away, so it is not paired.
    std::unique_ptr<AppModel> unpaired()
    {
        const QString file = harness.profileFolder(QStringLiteral("default")) + "session.json";
        EXPECT_TRUE(QFile::remove(file));
        auto made = harness.make();
        made->start();
        SessionStore(ProfilePaths("default", harness.profiles.path())).saveSession(me);
        return made;
    }

    // The frames of one tag that this controller sent, as JSON.
    std::vector<Json> sent(const std::string &tag) const
    {
        std::vector<Json> frames;
        for (const RecordedFrame &frame : server.framesFrom(me.memberID))
            if (frame.json().value("t", "") == tag)
                frames.push_back(frame.json());
        return frames;
    }

    AppModelHarness harness;
    TestPairingServer server{harness.clock};
    Session me;
    std::string partnerID;
    std::unique_ptr<AppModel> model;
};

} // namespace pomelet::test
