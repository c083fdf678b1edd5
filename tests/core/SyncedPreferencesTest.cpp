/*
 * Checks how SyncedPreferences goes to and from JSON, and how it tells an absent field from an
 * empty one. Decoding and encoding each run a table of rows through PomeletJSON and compare the
 * whole result, so a row also fails if an unrelated field changes. The helpers refs and refsJson
 * build the same sticker list as values and as text, which makes refs(n) the expected reading of
 * refsJson(n) up to the cap of 24.
 */
#include "core/records/SyncedPreferences.h"
#include "core/records/PomeletJSON.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

std::vector<StickerRef> refs(std::size_t count)
{
    std::vector<StickerRef> out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({"pack", "s" + std::to_string(i)});
    return out;
}

// The extra text goes in as it is, as the last element, so it can be something that is not a valid
// sticker. Its comma depends on count: refsJson(0, "null") gives [null].
std::string refsJson(std::size_t count, const char *extra = nullptr)
{
    std::string out = "[";
    for (std::size_t i = 0; i < count; ++i)
        out +=
            (i ? "," : "") + std::string(R"({"pack":"pack","id":"s)") + std::to_string(i) + "\"}";
    if (extra)
        out += std::string(count ? "," : "") + extra;
    return out + "]";
}

} // namespace

TEST(SyncedPreferences, readerKeepsWhatIsValidAndNeverFails)
{
    struct Case
    {
        std::string document;
        SyncedPreferences expected;
    };
    // Expected values follow field order: name, bandHeight, showPet, stickerRecents. An empty {}
    // in the last place means no list, while std::vector<StickerRef>{} is a list that is present
    // but empty.
    const Case cases[] = {
        {R"({})", {}},
        {R"("prefs")", {}},
        {R"(7)", {}},
        {R"(null)", {}},
        {R"([{"name": "Sam"}])", {}},
        {R"({"name": "", "bandHeight": "tall", "showPet": false})",
         {"", RoamBand::Tall, false, {}}},
        {R"({"name": null, "bandHeight": "Tall", "showPet": 0})", {}},
        {R"({"name": 5, "bandHeight": 2, "showPet": "true", "other": 1})", {}},
        {R"({"stickerRecents": []})", {{}, {}, {}, std::vector<StickerRef>{}}},
        {R"({"stickerRecents": )" + refsJson(3) + "}", {{}, {}, {}, refs(3)}},
        {R"({"stickerRecents": )" + refsJson(24) + "}", {{}, {}, {}, refs(24)}},
        {R"({"stickerRecents": )" + refsJson(30) + "}", {{}, {}, {}, refs(24)}},
        // One bad element drops the whole list, even one beyond the cap.
        {R"({"stickerRecents": )" + refsJson(3, R"({"pack":"p"})") + "}", {}},
        {R"({"stickerRecents": )" + refsJson(30, "null") + "}", {}},
        {R"({"stickerRecents": {"pack": "p", "id": "i"}, "showPet": true})", {{}, {}, true, {}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::decode<SyncedPreferences>(c.document), c.expected) << c.document;
}

TEST(SyncedPreferences, writerLeavesNoneOutAndCapsTheRecents)
{
    struct Case
    {
        SyncedPreferences prefs;
        std::string json;
    };
    // The comparison is on text, so key order counts: keys are expected alphabetically, with id
    // before pack although refsJson writes pack first.
    const Case cases[] = {
        {{}, "{}"},
        {{std::nullopt, std::nullopt, true, std::nullopt}, R"({"showPet":true})"},
        {{"", RoamBand::Short, false, std::vector<StickerRef>{}},
         R"({"bandHeight":"short","name":"","showPet":false,"stickerRecents":[]})"},
        {{"Sam", std::nullopt, std::nullopt, refs(2)},
         R"({"name":"Sam","stickerRecents":[{"id":"s0","pack":"pack"},{"id":"s1","pack":"pack"}]})"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PomeletJSON::encodeCompact(c.prefs.toJson()), c.json);

    const SyncedPreferences many{std::nullopt, std::nullopt, std::nullopt, refs(30)};
    // Thirty recents must encode exactly like the first 24, s0 to s23.
    EXPECT_EQ(PomeletJSON::encodeCompact(many.toJson()),
              PomeletJSON::encodeCompact(SyncedPreferences{{}, {}, {}, refs(24)}.toJson()));
}

TEST(SyncedPreferences, emptyMeansEveryFieldNone)
{
    EXPECT_TRUE(SyncedPreferences{}.isEmpty());
    // The inner parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_FALSE((SyncedPreferences{"", {}, {}, {}}.isEmpty()));
    EXPECT_FALSE((SyncedPreferences{{}, {}, {}, std::vector<StickerRef>{}}.isEmpty()));
    EXPECT_FALSE((SyncedPreferences{{}, RoamBand::Medium, {}, {}}.isEmpty()));
    EXPECT_FALSE((SyncedPreferences{{}, {}, false, {}}.isEmpty()));
}

TEST(SyncedPreferences, noneDiffersFromEmptyInEqualityAndHash)
{
    const SyncedPreferences none{}, emptyName{"", {}, {}, {}},
        emptyList{{}, {}, {}, std::vector<StickerRef>{}};
    EXPECT_NE(none, emptyName);
    EXPECT_NE(none, emptyList);
    // Unequal values may share a hash in general; these pairs must not, so the hash has to take in
    // whether a field is present.
    EXPECT_NE(std::hash<SyncedPreferences>{}(none), std::hash<SyncedPreferences>{}(emptyName));
    EXPECT_NE(std::hash<SyncedPreferences>{}(none), std::hash<SyncedPreferences>{}(emptyList));
    EXPECT_EQ(std::hash<SyncedPreferences>{}(emptyList),
              std::hash<SyncedPreferences>{}(SyncedPreferences(emptyList)));
}
