/*
 * Checks version parsing, printing, ordering, equality and the application's own version. Parsing
 * is lenient about blanks, a leading v and missing parts, and it keeps the parsed value, so
 * description() prints a normal form that must parse back to an equal version. Ordering follows
 * semantic versioning, but equality is stricter: it compares prerelease text, so two versions can
 * differ while neither is lower. The ordering and equality tests build their values with v().
 */
#include "core/records/SemVer.h"

#include "support/BuildInfo.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace pomelet;

namespace {

// A text that fails to parse is recorded as a failure and becomes SemVer{}, so the caller's checks
// go on without touching an empty optional.
SemVer v(const char *text)
{
    auto parsed = SemVer::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(SemVer{});
}

} // namespace

TEST(SemVer, parsesLenientlyAndDescribesTheValueNotTheInput)
{
    struct Case
    {
        const char *text;
        const char *description;
    };
    // Missing parts become 0, leading zeros vanish and the build part is dropped. The first hyphen
    // ahead of any build part ends the numbers, even early: "1.2-3.4" is 1.2.0 with prerelease
    // "3.4".
    const Case cases[] = {
        {"1.2.3", "1.2.3"},
        {" v1.2.3 ", "1.2.3"},
        {"\n\t1.2.3\r\n", "1.2.3"},
        {"V2", "2.0.0"},
        {"1.5", "1.5.0"},
        {"007.1", "7.1.0"},
        {"V01.2+7", "1.2.0"},
        {"1.2.3-rc.1+build.5", "1.2.3-rc.1"},
        {"1.2.3+build-5", "1.2.3"},
        {"1.2.3-", "1.2.3"},
        {"1.2-3.4", "1.2.0-3.4"},
        {"1.2.3-alpha-1", "1.2.3-alpha-1"},
        {"2.0.0-beta.1", "2.0.0-beta.1"},
        {"9223372036854775807", "9223372036854775807.0.0"},
        // Blanks before the build part are blanks at the end of what is read.
        {"1.2.3- +build", "1.2.3"},
        {"1.2.3-rc\xE2\x80\x83+build", "1.2.3-rc"},
        {"1.2.3 +build ", "1.2.3"},
    };
    for (const auto &c : cases) {
        const auto parsed = SemVer::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->description(), c.description) << c.text;
    }
    EXPECT_EQ(v("1.2.3-"), (SemVer{1, 2, 3, std::nullopt}));
    EXPECT_EQ(v("1.2-3.4"), (SemVer{1, 2, 0, "3.4"}));
}

TEST(SemVer, descriptionReadsBackAsTheSameVersion)
{
    const char *cases[] = {"1.2.3- +b", "1.2.3-\t+b",  "1.2.3-rc +b",   "1.2.3-\xC2\xA0+b",
                           "1.2.3- rc", "1.2.3-a b+c", "v1.2-\xFF\xFE", "1.2.3-rc.1+b",
                           "1.2.3-+b",  "7-\n \n+"};
    // In "1.2.3- +b" just a blank stands before the build part; if it were kept as a prerelease,
    // reading the printed text back would trim it away and give a different version.
    for (const char *text : cases) {
        const std::optional<SemVer> parsed = SemVer::parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_TRUE(!parsed->prerelease || !parsed->prerelease->empty()) << text;
        EXPECT_EQ(SemVer::parse(parsed->description()), parsed) << text;
    }
}

TEST(SemVer, rejectsWhatIsNotAVersion)
{
    // The highest number that fits is 9223372036854775807, so the value one above it is refused
    // instead of wrapping. The final entry has a no-break space followed by x, so the blank is not
    // at the end and is not trimmed.
    const char *cases[] = {"",
                           "v",
                           "1.",
                           ".1",
                           "1..2",
                           "1.2.3.4",
                           "1.x",
                           "vv1",
                           "+1.2",
                           "-1.2",
                           "1.2.3 4",
                           "1.-2",
                           "1.+2",
                           "99999999999999999999",
                           "9223372036854775808",
                           "1.2.3\xC2\xA0x"};
    for (const char *text : cases)
        EXPECT_FALSE(SemVer::parse(text)) << text;
}

TEST(SemVer, precedenceFollowsSemanticVersioning)
{
    const char *ascending[] = {"0.9.9",      "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
                               "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                               "1.0.0",      "1.0.1",        "1.1.0",         "2.0.0"};
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const SemVer lower = v(ascending[i]);
        const SemVer higher = v(ascending[i + 1]);
        EXPECT_TRUE(lower < higher) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_FALSE(higher < lower) << ascending[i + 1] << " < " << ascending[i];
        EXPECT_TRUE(higher > lower && lower <= higher && higher >= lower) << ascending[i];
    }
    struct Pair
    {
        const char *lower;
        const char *higher;
    };
    const Pair pairs[] = {
        {"1.0.0-2", "1.0.0-10"},                  // numbers by value
        {"1.0.0-10", "1.0.0-a"},                  // numbers below words
        {"1.0.0-B", "1.0.0-a"},                   // byte order
        {"1.0.0-rc.-1", "1.0.0-rc.0"},            // -1 is the number minus one
        {"1.0.0-1a", "1.0.0-a"},                  // 1a is a word
        {"1.0.0-a.b", "1.0.0-a.b.c"},             // fewer identifiers
        {"1.0.0-\xC3\xA9", "1.0.0-\xE2\x82\xAC"}, // code-point order
        {"2.0.0", "10.0.0"},
    };
    for (const auto &p : pairs) {
        EXPECT_TRUE(v(p.lower) < v(p.higher)) << p.lower << " < " << p.higher;
        EXPECT_FALSE(v(p.higher) < v(p.lower)) << p.higher << " < " << p.lower;
    }
}

TEST(SemVer, someUnequalVersionsAreUnordered)
{
    // "01" and "1" are the same number to the ordering but different text to equality. In the
    // second row that tie also ends the comparison, so b against c is not looked at. Hence x <= y
    // and x >= y both hold although x != y.
    const std::pair<const char *, const char *> cases[] = {
        {"1.0.0-01", "1.0.0-1"},
        {"1.0.0-01.b", "1.0.0-1.c"}, // the first differing pair decides
        {"1.0.0-a..b", "1.0.0-a.b"}, // empty identifiers are dropped
    };
    for (const auto &[a, b] : cases) {
        const SemVer x = v(a);
        const SemVer y = v(b);
        EXPECT_NE(x, y) << a;
        EXPECT_FALSE(x < y) << a;
        EXPECT_FALSE(y < x) << a;
        EXPECT_TRUE(x <= y && x >= y) << a;
    }
    EXPECT_EQ(v("v1.2.3"), v("1.2.3+meta"));
    EXPECT_EQ(std::hash<SemVer>{}(v("v1.2.3")), std::hash<SemVer>{}(v("1.2.3+meta")));
    EXPECT_NE(v("1.2.3"), v("1.2.3-rc"));
    const std::unordered_set<SemVer> set = {v("1.0.0"), v("1.0.0-0"), v("1.0.0")};
    EXPECT_EQ(set.size(), 2u);
}

TEST(SemVer, applicationVersionFallsBackTo010)
{
    // Two fallbacks work in turn: an empty string is replaced before parsing, while "1.0 beta" is
    // kept as text and becomes 0.1.0 in currentFrom() because it does not parse.
    EXPECT_EQ(appVersionStringFrom(""), "0.1.0");
    EXPECT_EQ(SemVer::currentFrom(appVersionStringFrom("")), (SemVer{0, 1, 0, std::nullopt}));
    EXPECT_EQ(appVersionStringFrom("1.0 beta"), "1.0 beta");
    EXPECT_EQ(SemVer::currentFrom("1.0 beta"), (SemVer{0, 1, 0, std::nullopt}));
    EXPECT_EQ(appVersionStringFrom(" 2.1.0 "), " 2.1.0 ");
    EXPECT_EQ(SemVer::currentFrom(" 2.1.0 "), (SemVer{2, 1, 0, std::nullopt}));

    EXPECT_EQ(appVersionString(), BuildInfo::version);
    // Holds as long as the built-in version is written in normal form, since description()
    // rebuilds its text from the parsed parts.
    EXPECT_EQ(SemVer::current().description(), BuildInfo::version);
}
