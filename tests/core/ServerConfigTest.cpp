/*
 * Checks how a server address is cleaned, chosen, migrated and turned into a WebSocket address.
 * normalizedBaseURL() is the gate: it returns tidy text or nothing. resolveBaseURL() tries the
 * environment, then the setting, then the default, passing over candidates that do not normalize.
 * migratedBaseURL() swaps the former host for the default one, and webSocketURL() derives the
 * socket address from the base.
 */
#include "core/net/ServerConfig.h"

#include "support/BuildInfo.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(ServerConfig, normalizedBaseURLAcceptsOnlyHttpAddressesWithAHost)
{
    // Blanks around the text and slashes at its end are cut, and letter case is kept.
    // "https:/path-only" has the right scheme but no host, and a blank inside the host spoils the
    // address, so both give none.
    const struct
    {
        const char *typed;
        std::optional<std::string> result;
    } cases[] = {
        {"  https://pairing.example.org///  ", "https://pairing.example.org"},
        {"\thttp://127.0.0.1:8787/\n", "http://127.0.0.1:8787"},
        {"HtTpS://Pairing.Example.org/Base/", "HtTpS://Pairing.Example.org/Base"}, // as typed
        {"http://h.example:9/p?q=1", "http://h.example:9/p?q=1"},
        {"", std::nullopt},
        {"   \n", std::nullopt},
        {"///", std::nullopt},
        {"pairing.example.org", std::nullopt},
        {"ws://pairing.example.org", std::nullopt},
        {"ftp://pairing.example.org", std::nullopt},
        {"http://", std::nullopt},
        {"https:/path-only", std::nullopt},
        {"http://exa mple.org", std::nullopt},
        // Blanks between trailing slashes go with them.
        {"http://h.example/\xE3\x80\x80/", "http://h.example"},
        {"http://h.example/p/ \t/ /\n", "http://h.example/p"},
    };
    for (const auto &c : cases) {
        const auto normalized = ServerConfig::normalizedBaseURL(c.typed);
        EXPECT_EQ(normalized, c.result) << c.typed;
        if (normalized) {
            // Normalizing must be stable: an accepted result put through again comes back
            // unchanged.
            EXPECT_EQ(ServerConfig::normalizedBaseURL(*normalized), normalized) << c.typed;
        }
    }
}

TEST(ServerConfig, resolveBaseURLPrefersEnvironmentThenSettingThenDefault)
{
    using Env = std::map<std::string, std::string>;
    const std::string good = "http://env.example:1";
    const struct
    {
        Env environment;
        std::optional<std::string> setting;
        std::string result;
    } cases[] = {
        {{{"POMELET_SERVER", good}}, "https://set.example", good},
        {{{"POMELET_SERVER", ""}}, "https://set.example/", "https://set.example"},
        {{{"POMELET_SERVER", "not a url"}}, "https://set.example", "https://set.example"},
        {{{"POMELET_SERVER", "nope"}}, "also nope", ServerConfig::defaultBaseURL()},
        {{}, std::nullopt, ServerConfig::defaultBaseURL()},
        {{{"OTHER", good}}, std::nullopt, ServerConfig::defaultBaseURL()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerConfig::resolveBaseURL(c.environment, c.setting), c.result);
    EXPECT_EQ(ServerConfig::defaultBaseURL(), BuildInfo::defaultServer);
}

TEST(ServerConfig, migratedBaseURLMovesOnlyTheFormerHost)
{
    const std::string former = ServerConfig::legacyHost();
    // The + 3 skips "://", which leaves the host as long as the default address carries nothing
    // after it.
    const std::string host =
        ServerConfig::defaultBaseURL().substr(ServerConfig::defaultBaseURL().find("://") + 3);
    std::string shouting = former;
    // Upper case shows that the host is matched without regard to case. The cast matters because
    // toupper() is undefined for a negative char.
    for (char &c : shouting)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    // Port, user, path and query survive the swap. A host that merely begins with the former one
    // is a different host and stays.
    const struct
    {
        std::string stored;
        std::string result;
    } cases[] = {
        {"https://" + former, "https://" + host},
        {"http://" + shouting + ":8080/base?x=1", "http://" + host + ":8080/base?x=1"},
        {"HTTPS://user@" + former + "/p", "HTTPS://user@" + host + "/p"},
        {"https://other.example/p", "https://other.example/p"},
        {"https://" + former + ".other.example", "https://" + former + ".other.example"},
        {"not a url", "not a url"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerConfig::migratedBaseURL(c.stored), c.result) << c.stored;
}

TEST(ServerConfig, webSocketURLSwapsTheSchemeAndAppendsWs)
{
    // A scheme other than http becomes wss, even gopher. Slashes at the end of the path go before
    // /ws is added, and the query is dropped while the fragment stays, so token=no does not reach
    // the socket address.
    const struct
    {
        const char *base;
        const char *result;
    } cases[] = {
        {"http://127.0.0.1:8787", "ws://127.0.0.1:8787/ws"},
        {"http://127.0.0.1:8787/", "ws://127.0.0.1:8787/ws"},
        {"HTTP://Host.example", "ws://Host.example/ws"},
        {"https://host.example", "wss://host.example/ws"},
        {"https://host.example/base//", "wss://host.example/base/ws"},
        {"https://host.example/base?token=no#frag", "wss://host.example/base/ws#frag"},
        {"gopher://host.example", "wss://host.example/ws"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ServerConfig::webSocketURL(c.base), c.result) << c.base;
}

TEST(ServerConfig, trimmingTrailingSlashesKeepsInnerSlashes)
{
    EXPECT_EQ(ServerConfig::trimmingTrailingSlashes(""), "");
    EXPECT_EQ(ServerConfig::trimmingTrailingSlashes("/"), "");
    EXPECT_EQ(ServerConfig::trimmingTrailingSlashes("a//b/"), "a//b");
    EXPECT_EQ(ServerConfig::trimmingTrailingSlashes("a///"), "a");
    EXPECT_EQ(ServerConfig::trimmingTrailingSlashes("a"), "a");
}
