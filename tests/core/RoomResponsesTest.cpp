/*
 * Checks how the replies for creating a room, joining one and asking about oneself are read and
 * written. Ids are strict in presence but lenient in form: a string or an integer is taken and
 * held as text. Token and code are required where the reply needs them, whereas the name, partner
 * and code of MeResponse degrade to empty or none. The failing cases are compared through the
 * message of the DecodingError.
 */
#include "core/records/CreateRoomResponse.h"
#include "core/records/JoinRoomResponse.h"
#include "core/records/MeResponse.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// Decodes the document as T and returns the message of the DecodingError, or a fixed marker if
// nothing was thrown. The tests compare with that marker to tell success from failure, so its
// wording must match theirs. An exception of another type is not caught and fails the test.
template <class T>
std::string failureText(const char *document)
{
    try {
        PomeletJSON::decode<T>(document);
    } catch (const DecodingError &e) {
        return e.text();
    }
    return "(read fine)";
}

const char *const idText = "expected string or integer id";

} // namespace

TEST(RoomResponses, roomRepliesReadIdsAsTextAndRequireTokenAndCode)
{
    // The integer id 42 is held as "42", and the unknown key x is ignored.
    EXPECT_EQ(PomeletJSON::decode<CreateRoomResponse>(
                  R"({"room_id":42,"member_id":"m1","token":"t","code":"K7PX2M","x":1})"),
              (CreateRoomResponse{"42", "m1", "t", "K7PX2M"}));
    EXPECT_EQ(
        PomeletJSON::decode<JoinRoomResponse>(R"({"room_id":"r","member_id":-3,"token":"t"})"),
        (JoinRoomResponse{"r", "-3", "t"}));

    struct Case
    {
        const char *document;
        bool createFails;
        bool joinFails;
        bool idMessage;
    };
    // A missing id gives the same message as one of the wrong kind, and 1.5 is refused although it
    // is a number. The token gets no such leniency: 5 is not turned into text. A missing or null
    // code fails the create reply alone, since the join reply has no such field. A reply wrapped
    // in an array fails both.
    const Case cases[] = {
        {R"({"room_id":"r","member_id":1.5,"token":"t","code":"c"})", true, true, true},
        {R"({"room_id":"r","member_id":true,"token":"t","code":"c"})", true, true, true},
        {R"({"room_id":"r","member_id":null,"token":"t","code":"c"})", true, true, true},
        {R"({"room_id":"r","token":"t","code":"c"})", true, true, true},
        {R"({"room_id":"r","member_id":"m","token":"t"})", true, false, false},
        {R"({"room_id":"r","member_id":"m","token":"t","code":null})", true, false, false},
        {R"({"room_id":"r","member_id":"m","token":5,"code":"c"})", true, true, false},
        {R"({"room_id":"r","member_id":"m","code":"c"})", true, true, false},
        {R"([{"room_id":"r","member_id":"m","token":"t","code":"c"}])", true, true, false},
    };
    for (const auto &c : cases) {
        const std::string create = failureText<CreateRoomResponse>(c.document);
        const std::string join = failureText<JoinRoomResponse>(c.document);
        EXPECT_EQ(create != "(read fine)", c.createFails) << c.document;
        EXPECT_EQ(join != "(read fine)", c.joinFails) << c.document;
        // The message is compared just for id faults; the other rows settle for the fact of
        // failure.
        if (c.idMessage) {
            EXPECT_EQ(create, idText) << c.document;
            EXPECT_EQ(join, idText) << c.document;
        }
    }
}

TEST(RoomResponses, meReplyDegradesPartnerNameAndCode)
{
    struct Case
    {
        const char *document;
        MeResponse expected;
    };
    // A partner without a usable id is dropped whole, but one with an id survives a bad name,
    // which becomes empty. An empty or numeric code reads as none, while two spaces are kept, so
    // the code is not trimmed.
    const Case cases[] = {
        {R"({"room_id":"r","member_id":"m","name":"Ada","partner":{"member_id":"p","name":"Sam"},"code":"K7"})",
         {"r", "m", "Ada", MemberSummary{"p", "Sam"}, "K7"}},
        {R"({"room_id":"r","member_id":"m"})", {"r", "m", "", std::nullopt, std::nullopt}},
        {R"({"room_id":"r","member_id":"m","name":3,"code":""})",
         {"r", "m", "", std::nullopt, std::nullopt}},
        {R"({"room_id":"r","member_id":"m","code":7})", {"r", "m", "", std::nullopt, std::nullopt}},
        {R"({"room_id":"r","member_id":"m","code":"  "})", {"r", "m", "", std::nullopt, "  "}},
        {R"({"room_id":"r","member_id":"m","partner":{}})",
         {"r", "m", "", std::nullopt, std::nullopt}},
        {R"({"room_id":"r","member_id":"m","partner":"p"})",
         {"r", "m", "", std::nullopt, std::nullopt}},
        {R"({"room_id":"r","member_id":"m","partner":null})",
         {"r", "m", "", std::nullopt, std::nullopt}},
        {R"({"room_id":"r","member_id":"m","partner":{"member_id":7}})",
         {"r", "m", "", MemberSummary{"7", ""}, std::nullopt}},
        {R"({"room_id":"r","member_id":"m","partner":{"member_id":"p","name":false}})",
         {"r", "m", "", MemberSummary{"p", ""}, std::nullopt}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<MeResponse>(c.document), c.expected) << c.document;

    EXPECT_EQ(failureText<MeResponse>(R"({"member_id":"m"})"), idText);
    // Read on its own, a summary without an id throws; inside MeResponse the same fault merely
    // clears the partner, as the empty object above shows.
    EXPECT_EQ(failureText<MemberSummary>(R"({"name":"x"})"), idText);
}

TEST(RoomResponses, writersEmitStringIdsAndLeaveAbsentFieldsOut)
{
    // An absent partner or code leaves its key out instead of writing null, but the empty name is
    // still written.
    EXPECT_EQ(
        PomeletJSON::encodeCompact(MeResponse{"r", "m", "", std::nullopt, std::nullopt}.toJson()),
        R"({"member_id":"m","name":"","room_id":"r"})");
    EXPECT_EQ(
        PomeletJSON::encodeCompact(
            MeResponse{"r", "m", "Ada", MemberSummary{"p", ""}, "K7"}.toJson()),
        R"({"code":"K7","member_id":"m","name":"Ada","partner":{"member_id":"p","name":""},"room_id":"r"})");
    // Ids that came in as integers go out as strings, so a document is not reproduced byte for
    // byte.
    EXPECT_EQ(
        PomeletJSON::encodeCompact(PomeletJSON::decode<CreateRoomResponse>(
                                       R"({"room_id":42,"member_id":7,"token":"t","code":"c"})")
                                       .toJson()),
        R"({"code":"c","member_id":"7","room_id":"42","token":"t"})");
    EXPECT_EQ(PomeletJSON::encodeCompact(JoinRoomResponse{"r", "m", "t"}.toJson()),
              R"({"member_id":"m","room_id":"r","token":"t"})");

    const MeResponse full{"r", "m", "Ada", MemberSummary{"p", "Sam"}, "K7"};
    EXPECT_EQ(PomeletJSON::decode<MeResponse>(PomeletJSON::encodeCompact(full.toJson())), full);
    // The two replies differ in the partner alone, so the hash has to take it in.
    EXPECT_NE(std::hash<MeResponse>{}(full),
              std::hash<MeResponse>{}(MeResponse{"r", "m", "Ada", std::nullopt, "K7"}));
}
