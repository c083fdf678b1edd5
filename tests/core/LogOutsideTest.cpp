#include "support/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pomelet;

TEST(LogOutside, escapesWhatCouldForgeALineAndDropsUserInfo)
{
    struct Case
    {
        const char *proves;
        std::string text;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"plain text stays", "Sam's pet", "Sam's pet"},
        {"UTF-8 stays", "Zoë 🐱", "Zoë 🐱"},
        {"a line break cannot start a line", "hi\n[pomelet] error: forged",
         "hi\\n[pomelet] error: forged"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"other controls and DEL", std::string("a\0b\x1b[31m\x7f", 9), "a\\x00b\\x1B[31m\\x7F"},
        {"C1 controls and Unicode line separators",
         "a\xc2\x85"
         "b\u2028c\u2029",
         "a\\u0085b\\u2028c\\u2029"},
        {"invalid UTF-8 bytes", "a\xff\xc3(b\xe2\x82", "a\\xFF\\xC3(b\\xE2\\x82"},
        {"an overlong encoding is invalid", "\xc0\xaf", "\\xC0\\xAF"},
        {"user and password in a URL", "cannot reach https://sam:hunter2@example.net:8443/api?x=@y",
         "cannot reach https://example.net:8443/api?x=@y"},
        {"user alone, two URLs", "wss://tok@h/ws and http://a:b@c", "wss://h/ws and http://c"},
        {"an @ after the authority is no user-info", "http://host/path@x", "http://host/path@x"},
        {"no scheme, nothing removed", "sam@example.net", "sam@example.net"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proves);
        EXPECT_EQ(Log::outside(c.text), c.logged);
    }
}

TEST(LogOutside, cutsToTheLimitOnACharacterBoundary)
{
    EXPECT_EQ(Log::outside(std::string(300, 'a')), std::string(300, 'a'));
    EXPECT_EQ(Log::outside(std::string(301, 'a')), std::string(297, 'a') + "…");

    // Two-byte characters: the cut never splits one.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "é";
    const std::string cut = Log::outside(accents);
    EXPECT_LE(cut.size(), Log::outsideLimit);
    std::string expected;
    for (int i = 0; i < 148; ++i)
        expected += "é";
    EXPECT_EQ(cut, expected + "…");

    // Escapes count with their full length and are never split.
    const std::string newlines = Log::outside(std::string(200, '\n'));
    EXPECT_LE(newlines.size(), Log::outsideLimit);
    std::string pairs;
    for (int i = 0; i < 148; ++i)
        pairs += "\\n";
    EXPECT_EQ(newlines, pairs + "…");
}
