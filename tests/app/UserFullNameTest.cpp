// The full name out of an account's GECOS field.
#include "app/controller/UserFullName.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

TEST(UserFullName, isTheGecosFieldUpToItsFirstComma)
{
    struct Case
    {
        const char *gecos;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"Ann Example,Room 4,555-0100,,", "Ann Example"},
        {"Ann Example", "Ann Example"},
        {",Room 4", std::nullopt},
        {"", std::nullopt},
        {"  ", "  "}, // blanks are a name of no word: the controller falls back to "Me"
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gecos);
        EXPECT_EQ(UserFullName::fromGecos(c.gecos), c.name);
    }
}

} // namespace
