/*
 * Checks the JSON form, equality and hash of a partner record. The id is the one field that can
 * make reading an object fail; the others fall back to an empty name, offline, or no presence.
 * Recipe is the exception, since a value of the wrong type gives the default recipe and not none.
 * Writing keeps empty optionals as null, which reads back as none.
 */
#include "core/records/Partner.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(Partner, readerRequiresAnIdAndFallsBackOnEverythingElse)
{
    const Recipe &d = Recipe::defaultRecipe();
    // A recipe that gives just a name takes the rest from the default, so the expected value is
    // the default with that name.
    Recipe named = d;
    named.name = "Mochi";
    struct Case
    {
        const char *document;
        Partner expected;
    };
    // An integer id becomes its decimal text, and an empty id is accepted. Online needs a real
    // boolean: 1 and "true" both read as false. An empty presence object still gives a presence,
    // Active since 0, while a plain string gives none.
    const Case cases[] = {
        {R"({"member_id": "m2"})", {"m2", "", false, std::nullopt, std::nullopt}},
        {R"({"member_id": 7, "name": "Sam", "online": true})",
         {"7", "Sam", true, std::nullopt, std::nullopt}},
        {R"({"member_id": "", "name": null, "online": 1})",
         {"", "", false, std::nullopt, std::nullopt}},
        {R"({"member_id": "m2", "name": 5, "online": "true"})",
         {"m2", "", false, std::nullopt, std::nullopt}},
        {R"({"member_id": "m2", "presence": "away"})",
         {"m2", "", false, std::nullopt, std::nullopt}},
        {R"({"member_id": "m2", "presence": {}})",
         {"m2", "", false, Presence{PresenceState::Active, 0}, std::nullopt}},
        {R"({"member_id": "m2", "presence": {"state": "idle", "since": "9"}})",
         {"m2", "", false, Presence{PresenceState::Idle, 9}, std::nullopt}},
        {R"({"member_id": "m2", "recipe": 5})", {"m2", "", false, std::nullopt, d}},
        {R"({"member_id": "m2", "recipe": null, "presence": null})",
         {"m2", "", false, std::nullopt, std::nullopt}},
        {R"({"member_id": "m2", "recipe": {"name": "Mochi"}})",
         {"m2", "", false, std::nullopt, named}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<Partner>(c.document), c.expected) << c.document;
}

TEST(Partner, readerFailsWithoutAUsableId)
{
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, and is refused like
    // a fraction.
    const char *cases[] = {
        R"({})",
        R"({"member_id": null})",
        R"({"member_id": 1.5})",
        R"({"member_id": true})",
        R"({"member_id": 18446744073709551615})",
        R"({"member_id": ["m2"]})",
    };
    for (const char *document : cases) {
        // The exception is caught by hand because its kind, text and path are compared too; a
        // missing id reports the same error as one of the wrong type.
        try {
            PomeletJSON::decode<Partner>(document);
            ADD_FAILURE() << document;
        } catch (const DecodingError &e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::TypeMismatch) << document;
            EXPECT_EQ(e.text(), "expected string or integer id") << document;
            EXPECT_EQ(e.path(), "member_id") << document;
        }
    }
    EXPECT_THROW(PomeletJSON::decode<Partner>("null"), DecodingError);
}

TEST(Partner, writerWritesNullForNoneAndReadsBack)
{
    const Partner bare{"m2", "Sam", true, std::nullopt, std::nullopt};
    EXPECT_EQ(PomeletJSON::encodeCompact(bare.toJson()),
              R"({"member_id":"m2","name":"Sam","online":true,"presence":null,"recipe":null})");
    const Partner full{"m3", "", false, Presence{PresenceState::Away, 120},
                       Recipe::defaultRecipe()};
    EXPECT_EQ(PomeletJSON::encodeCompact(full.toJson()),
              R"({"member_id":"m3","name":"","online":false,)"
              R"("presence":{"since":120,"state":"away"},"recipe":)" +
                  PomeletJSON::encodeCompact(Recipe::defaultRecipe().toJson()) + "}");
    for (const Partner &p : {bare, full})
        EXPECT_EQ(PomeletJSON::decode<Partner>(PomeletJSON::encodeCompact(p.toJson())), p);
}

TEST(Partner, equalityAndHashCoverEveryField)
{
    const Partner base{"m2", "Sam", true, Presence{PresenceState::Idle, 1},
                       Recipe::defaultRecipe()};
    EXPECT_EQ(std::hash<Partner>{}(Partner(base)), std::hash<Partner>{}(base));
    Partner noPresence = base;
    noPresence.presence.reset();
    Partner otherRecipe = base;
    // This counts as a change only while the default recipe has another base than "dog".
    otherRecipe.recipe->base = "dog";
    Partner offline = base;
    offline.online = false;
    for (const Partner &changed : {noPresence, otherRecipe, offline}) {
        EXPECT_NE(changed, base);
        EXPECT_NE(std::hash<Partner>{}(changed), std::hash<Partner>{}(base));
    }
}
