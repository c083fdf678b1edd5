/*
 * Fixes the wire format of WireMessage and WireEnvelope as exact text. One table writes messages
 * and reads them back, a second feeds irregular frames to the reader, and shorter tests cover
 * sender and stamp, numbers without a JSON form, the timer helpers and hashing. Written text is
 * compared character by character, so a changed key name, key order or treatment of null shows up
 * here. The second table passes through read(), which turns a decoding failure into a value so
 * that good and bad frames can share one loop.
 */
#include "core/records/PomeletJSON.h"
#include "core/records/WireEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

using namespace pomelet;

namespace {

using M = WireMessage;

// Presence and recipe are unset. The writer puts them out as null, and the reader gives the same
// partner when the two keys are missing.
Partner sam()
{
    return Partner{"m2", "Sam", true, std::nullopt, std::nullopt};
}

// The recipe part comes from the recipe's own encoder, so this pins the wrapping around it and not
// the recipe's fields.
std::string recipeFrame(const Recipe &recipe)
{
    return R"({"recipe":)" + PomeletJSON::encodeCompact(recipe.toJson()) + R"(,"t":"recipe"})";
}

Recipe miso()
{
    Recipe recipe = Recipe::defaultRecipe();
    recipe.name = "Miso";
    recipe.eyes = std::nullopt;
    recipe.accessory = {"bow"};
    return recipe;
}

// Reads a frame, reporting the failure's text instead of throwing.
std::variant<WireEnvelope, std::string> read(const std::string &frame)
{
    // Just DecodingError becomes a value; another exception escapes and fails the test.
    try {
        return WireEnvelope::decode(frame);
    } catch (const DecodingError &e) {
        return e.text();
    }
}

} // namespace

TEST(WireMessage, everyKindWritesItsExactFrameAndReadsBack)
{
    // One preference set here and three in full, to show that unset preferences are left out of
    // the text instead of being written as null.
    SyncedPreferences prefs;
    prefs.showPet = true;
    SyncedPreferences full;
    full.name = "Ada";
    full.bandHeight = RoamBand::Tall;
    full.stickerRecents = std::vector<StickerRef>{{"ours", "wave"}};
    SelfState me;
    me.prefs = full;
    me.prefsUpdatedAt = 9;

    struct Case
    {
        WireMessage message;
        std::string frame;
    };
    // Unset optionals follow two rules. A sticker's caption, a timer's times and a welcome's pair
    // and me are left out. A welcome's partner and timer, and the presence and recipe inside a
    // partner, are written as null. Whole coordinates lose their fraction, so 1.0 is written as 1.
    const Case cases[] = {
        {M::Presence{{PresenceState::Away, 120}}, R"({"since":120,"state":"away","t":"presence"})"},
        {M::Recipe{miso()}, recipeFrame(miso())},
        {M::Poke{PokeKind::Pat}, R"({"kind":"pat","t":"poke"})"},
        {M::Sticker{"ours", "wave", "hi"},
         R"({"caption":"hi","id":"wave","pack":"ours","t":"sticker"})"},
        {M::Sticker{"ours", "a/b", std::nullopt}, R"({"id":"a/b","pack":"ours","t":"sticker"})"},
        {M::Note{"hello"}, R"({"t":"note","text":"hello"})"},
        {M::Timer{TimerAction::Start, 900, 600},
         R"({"action":"start","duration":600,"ends_at":900,"t":"timer"})"},
        {M::Timer{TimerAction::Stop, std::nullopt, std::nullopt},
         R"({"action":"stop","t":"timer"})"},
        {M::PairPos{{0.25, 0.5}}, R"({"t":"pairpos","x":0.25,"y":0.5})"},
        {M::PairPos{{1.0, 0.0}}, R"({"t":"pairpos","x":1,"y":0})"},
        {M::Prefs{prefs, 42}, R"({"prefs":{"showPet":true},"t":"prefs","updated_at":42})"},
        {M::Prefs{full, std::numeric_limits<std::int64_t>::max()},
         R"({"prefs":{"bandHeight":"tall","name":"Ada","stickerRecents":[{"id":"wave","pack":"ours"}]},"t":"prefs","updated_at":9223372036854775807})"},
        {M::Ping{}, R"({"t":"ping"})"},
        {M::Welcome{"m1", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
         R"({"member_id":"m1","partner":null,"t":"welcome","timer":null})"},
        {M::Welcome{"m1", sam(), TimerState{900, 600, "m2"}, PairPosition{0.5, 0.0}, me},
         R"({"me":{"prefs":{"bandHeight":"tall","name":"Ada","stickerRecents":[{"id":"wave","pack":"ours"}]},"prefs_updated_at":9,"recipe":null},"member_id":"m1","pair":{"x":0.5,"y":0},"partner":{"member_id":"m2","name":"Sam","online":true,"presence":null,"recipe":null},"t":"welcome","timer":{"duration":600,"ends_at":900,"started_by":"m2"}})"},
        {M::PartnerJoined{sam()},
         R"({"partner":{"member_id":"m2","name":"Sam","online":true,"presence":null,"recipe":null},"t":"partner_joined"})"},
        {M::PartnerOnline{}, R"({"t":"partner_online"})"},
        {M::PartnerOffline{}, R"({"t":"partner_offline"})"},
        {M::PartnerLeft{}, R"({"t":"partner_left"})"},
        {M::CatalogUpdated{}, R"({"t":"catalog_updated"})"},
        {M::UpdateAvailable{"1.4.0"}, R"({"t":"update_available","version":"1.4.0"})"},
        {M::Pong{}, R"({"t":"pong"})"},
        {M::Error{"room full"}, R"({"error":"room full","t":"error"})"},
        {M::Unknown{"hello"}, R"({"t":"hello"})"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.message.encodedString(), c.frame);
        EXPECT_EQ(c.message.encoded(), QByteArray::fromStdString(c.frame));
        const WireEnvelope back = WireEnvelope::decode(c.frame);
        EXPECT_EQ(back.message, c.message) << c.frame;
        EXPECT_EQ(back.from, std::nullopt);
        EXPECT_EQ(back.ts, std::nullopt);
        // The shorter way in, from bytes straight to the message, has to agree with the envelope's
        // reading of the text.
        EXPECT_EQ(WireMessage::decode(c.message.encoded()), c.message) << c.frame;
    }
    EXPECT_EQ(M(M::PartnerJoined{sam()}).type(), "partner_joined");
    // Unknown has no fixed name; its type is the tag it was read with.
    EXPECT_EQ(M(M::Unknown{"hello"}).type(), "hello");

    // A kept tag that names a known kind reads as that kind, or fails when keys are missing.
    EXPECT_EQ(WireEnvelope::decode(M(M::Unknown{"pong"}).encodedString()).message, M(M::Pong{}));
    // The frame written here is {"t":"note"}, which lacks the text that a note requires.
    EXPECT_THROW(WireEnvelope::decode(M(M::Unknown{"note"}).encodedString()), DecodingError);
}

// Bad values of from and ts do not make a good message fail. ts is cut towards zero, 1.5 to 1 and
// -1.9 to -1, and a ts one past the signed 64-bit maximum leaves the stamp unset.
TEST(WireMessage, readsEachKindByItsOwnStrictAndSoftRules)
{
    // An id may be a string or an integer, so 7 reads as "7" but 1.5 does not. In a sticker or a
    // partner this fails the frame; in a welcome's member_id or in from the field just stays
    // empty.
    const std::string id = "expected string or integer id";
    SyncedPreferences none;
    struct Case
    {
        const char *frame;
        std::variant<WireEnvelope, std::string> expected; // the envelope, or "fails"
    };
    const std::string fails = "fails";
    // Strict keys fail the frame when missing or null: presence's state, note's text, timer's
    // action. Soft ones fall back, as poke's kind does to Poke and the coordinates to 0.5 and 0.
    // An unknown word is treated differently by kind: state "dancing" becomes Active, while action
    // "pause" fails. Numeric strings count for since, ends_at and updated_at, but not for x or the
    // envelope's ts. In a welcome, a malformed pair or me is ignored, whereas a malformed partner
    // or timer fails.
    const Case cases[] = {
        {R"({"t":"poke"})", WireEnvelope(M::Poke{PokeKind::Poke})},
        {R"({"t":"poke","kind":"tickle"})", WireEnvelope(M::Poke{PokeKind::Poke})},
        {R"({"t":"poke","kind":7})", WireEnvelope(M::Poke{PokeKind::Poke})},
        {R"({"t":"presence","since":"15"})", fails},
        {R"({"t":"presence","state":null})", fails},
        {R"({"t":"presence","state":"dancing","since":"15"})",
         WireEnvelope(M::Presence{{PresenceState::Active, 15}})},
        {R"({"t":"presence","state":"idle","since":7.9})",
         WireEnvelope(M::Presence{{PresenceState::Idle, 7}})},
        {R"({"t":"recipe"})", fails},
        {R"({"t":"recipe","recipe":null})", WireEnvelope(M::Recipe{Recipe::defaultRecipe()})},
        {R"({"t":"sticker","pack":"ours","id":7})",
         WireEnvelope(M::Sticker{"ours", "7", std::nullopt})},
        {R"({"t":"sticker","pack":"ours","id":"w","caption":3})",
         WireEnvelope(M::Sticker{"ours", "w", std::nullopt})},
        {R"({"t":"sticker","pack":"ours","id":1.5})", id},
        {R"({"t":"sticker","id":"w"})", fails},
        {R"({"t":"note"})", fails},
        {R"({"t":"note","text":null})", fails},
        {R"({"t":"timer","action":"pause"})", fails},
        {R"({"t":"timer","action":null})", fails},
        {R"({"t":"timer"})", fails},
        {R"({"t":"timer","action":"start"})",
         WireEnvelope(M::Timer{TimerAction::Start, std::nullopt, std::nullopt})},
        {R"({"t":"timer","action":"start","ends_at":"900","duration":600.7})",
         WireEnvelope(M::Timer{TimerAction::Start, 900, 600})},
        {R"({"t":"pairpos"})", WireEnvelope(M::PairPos{{0.5, 0.0}})},
        {R"({"t":"pairpos","x":"0.2","y":0.75})", WireEnvelope(M::PairPos{{0.5, 0.75}})},
        {R"({"t":"prefs","prefs":7})", WireEnvelope(M::Prefs{none, 0})},
        {R"({"t":"prefs","updated_at":"12"})", WireEnvelope(M::Prefs{none, 12})},
        {R"({"t":"welcome"})", WireEnvelope(M::Welcome{})},
        {R"({"t":"welcome","member_id":"m","partner":{"name":"A"}})", id},
        {R"({"t":"welcome","partner":"m2"})", fails},
        {R"({"t":"welcome","pair":3,"me":3,"member_id":99})",
         WireEnvelope(M::Welcome{"99", std::nullopt, std::nullopt, std::nullopt, std::nullopt})},
        {R"({"t":"welcome","member_id":1.5})", WireEnvelope(M::Welcome{})},
        {R"({"t":"welcome","timer":3})", fails},
        {R"({"t":"welcome","timer":{}})",
         WireEnvelope(
             M::Welcome{"", std::nullopt, TimerState{0, 0, ""}, std::nullopt, std::nullopt})},
        {R"({"me":{"prefs_updated_at":0},"member_id":"m1","pair":{"x":0.5,"y":0},"partner":{"member_id":"m2","name":"Sam","online":true},"t":"welcome","timer":null})",
         WireEnvelope(M::Welcome{"m1", sam(), std::nullopt, PairPosition{0.5, 0.0}, SelfState{}})},
        {R"({"t":"partner_joined","partner":null})", fails},
        {R"({"t":"partner_joined"})", fails},
        {R"({"t":"partner_joined","partner":{"name":"Sam"}})", id},
        {R"({"t":"partner_joined","partner":{"member_id":2}})",
         WireEnvelope(M::PartnerJoined{{"2", "", false, std::nullopt, std::nullopt}})},
        {R"({"t":"update_available","version":2})", WireEnvelope(M::UpdateAvailable{""})},
        {R"({"t":"error"})", WireEnvelope(M::Error{""})},
        {R"({"t":"hello","state":null})", WireEnvelope(M::Unknown{"hello"})},
        {R"({"t":"Ping"})", WireEnvelope(M::Unknown{"Ping"})},
        // The envelope's own keys.
        {R"({"t":"ping","ts":1.5})", WireEnvelope(M::Ping{}, std::nullopt, 1)},
        {R"({"t":"ping","ts":-1.9,"from":12})", WireEnvelope(M::Ping{}, "12", -1)},
        {R"({"t":"ping","ts":"15","from":null})", WireEnvelope(M::Ping{})},
        {R"({"t":"ping","ts":9223372036854775807,"from":"m2"})",
         WireEnvelope(M::Ping{}, "m2", std::numeric_limits<std::int64_t>::max())},
        {R"({"t":"ping","ts":1e30,"from":2.5})", WireEnvelope(M::Ping{})},
        {R"({"t":"ping","ts":9223372036854775808})", WireEnvelope(M::Ping{})},
        {R"({"t":5})", fails},
        {R"({"kind":"pat"})", fails},
        {R"([{"t":"ping"}])", fails},
        {R"("ping")", fails},
        {R"({"t":"ping")", fails},
    };
    for (const auto &c : cases) {
        const auto got = read(c.frame);
        if (const auto *envelope = std::get_if<WireEnvelope>(&c.expected)) {
            // Has to stop the test on failure, since the std::get in the next check would throw.
            // The streamed std::get<std::string> is evaluated on failure alone, which is just when
            // got holds the error text.
            ASSERT_TRUE(std::holds_alternative<WireEnvelope>(got))
                << c.frame << ": " << std::get<std::string>(got);
            EXPECT_EQ(std::get<WireEnvelope>(got), *envelope) << c.frame;
        } else {
            ASSERT_TRUE(std::holds_alternative<std::string>(got)) << c.frame;
            // Rows marked with fails accept whatever the error says; a row with its own text pins
            // the wording too.
            if (std::get<std::string>(c.expected) != fails) {
                EXPECT_EQ(std::get<std::string>(got), std::get<std::string>(c.expected)) << c.frame;
            }
        }
    }
}

TEST(WireMessage, envelopesFromBytesTextAndBackCarrySenderAndStamp)
{
    // The keys stand in alphabetical order because this text is compared with the encoder's output
    // further down.
    const QByteArray bytes = R"({"from":"m2","kind":"boop","t":"poke","ts":1500})";
    const WireEnvelope fromBytes = WireEnvelope::decode(bytes);
    EXPECT_EQ(fromBytes, WireEnvelope::decode(bytes.toStdString()));
    EXPECT_EQ(fromBytes, WireEnvelope(M::Poke{PokeKind::Boop}, "m2", 1500));
    // The stamp counts milliseconds and date() returns seconds, so 1500 gives 1.5.
    EXPECT_EQ(fromBytes.date(), 1.5);
    EXPECT_EQ(WireEnvelope(M::Ping{}).date(), std::nullopt);
    // Reading a bare message accepts the envelope's keys and drops sender and stamp.
    EXPECT_EQ(WireMessage::decode(bytes), M(M::Poke{PokeKind::Boop}));
    EXPECT_EQ(PomeletJSON::encodeCompact(fromBytes.toJson()), bytes.toStdString());
    // The byte 0xFF cannot occur in UTF-8, and input of this kind has to end in the same exception
    // as broken JSON. The brace is no hex digit, so the literal is two bytes long.
    EXPECT_THROW(WireEnvelope::decode(QByteArray("\xFF{")), DecodingError);

    EXPECT_EQ(WireEnvelope::keyText(WireEnvelope::Key::EndsAt), "ends_at");
    EXPECT_EQ(WireEnvelope::keyText(WireEnvelope::Key::UpdatedAt), "updated_at");
}

TEST(WireMessage, nonFiniteCoordinatesFailToEncode)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {std::nan(""), inf, -inf}) {
        // JSON has no form for NaN or infinity. The two lines put the bad value in either
        // coordinate and go through both encoders, so neither of them may let one pass.
        EXPECT_THROW(M(M::PairPos{{bad, 0.0}}).encodedString(), EncodingError);
        EXPECT_THROW(M(M::PairPos{{0.5, bad}}).encoded(), EncodingError);
    }
}

TEST(WireMessage, timerHelpersAndHashingByKind)
{
    // The end is the current time cut to whole seconds plus the duration: 1000.9 becomes 1000, and
    // 600 more gives 1600.
    EXPECT_EQ(M::timerStart(600, 1000.9), M(M::Timer{TimerAction::Start, 1600, 600}));
    // The time is cut before the sum and towards zero: -0.5 becomes 0 and the end is 600. Adding
    // first would give 599.5 and so 599.
    EXPECT_EQ(M::timerStart(600, -0.5), M(M::Timer{TimerAction::Start, 600, 600}));
    // A time beyond the signed 64-bit range ends at the maximum instead of wrapping around, and
    // the duration stays as given.
    EXPECT_EQ(M::timerStart(600, 1e300),
              M(M::Timer{TimerAction::Start, std::numeric_limits<std::int64_t>::max(), 600}));
    EXPECT_EQ(M::timerStop().encodedString(), R"({"action":"stop","t":"timer"})");

    // Payload-free kinds differ by their position alone; optional fields by presence.
    const std::unordered_set<WireMessage> set = {M::PartnerOnline{},
                                                 M::PartnerOffline{},
                                                 M::PartnerLeft{},
                                                 M::CatalogUpdated{},
                                                 M::Ping{},
                                                 M::Pong{},
                                                 M::Note{"x"},
                                                 M::Error{"x"},
                                                 M::Sticker{"p", "i", std::nullopt},
                                                 M::Sticker{"p", "i", ""},
                                                 M::Ping{}};
    // Eleven entries go in and the repeated Ping is the one that drops out. The two stickers stay
    // apart because one has a caption and the other has none.
    EXPECT_EQ(set.size(), 10u);
    // Both carry the same text, so the kind has to take part in the comparison.
    EXPECT_NE(M(M::Note{"x"}), M(M::Error{"x"}));
    // Equal envelopes have to hash alike however they came about, here one by constructor and one
    // by reading a frame.
    EXPECT_EQ(std::hash<WireEnvelope>{}(WireEnvelope(M::Ping{}, "a", 1)),
              std::hash<WireEnvelope>{}(WireEnvelope::decode(R"({"t":"ping","from":"a","ts":1})")));
}
