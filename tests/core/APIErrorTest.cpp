/*
 * Pins the user-facing text, the status flags and the equality of APIError. Errors are made by
 * factory functions such as http and transport, then read back through errorDescription, status
 * and the flag methods. Text sent by the server replaces the built-in wording of an http error,
 * while transport and decoding put their detail behind a fixed prefix.
 */
#include "core/net/APIError.h"

#include <gtest/gtest.h>

using namespace pomelet;

TEST(APIError, describesEveryCaseWithTheServerTextWinning)
{
    // A status without wording of its own falls back to its number, and this holds below 500 too:
    // 402 reads "Server error (402)."
    const struct
    {
        APIError error;
        std::string text;
    } cases[] = {
        {APIError::http(404), "Not found."},
        {APIError::http(404, ""), "Not found."},
        {APIError::http(404, "No room is waiting for that code."),
         "No room is waiting for that code."},
        {APIError::http(409, "  "), "  "}, // only an empty message falls back
        {APIError::http(401), "Not signed in to this room any more."},
        {APIError::http(401, ""), "Not signed in to this room any more."},
        {APIError::http(409), "That room is already full."},
        {APIError::http(429), "Too many attempts, try again in a few minutes."},
        {APIError::http(500), "Server error (500)."},
        {APIError::http(402), "Server error (402)."},
        {APIError::transport("The request timed out."),
         "Can't reach the server: The request timed out."},
        {APIError::decoding("expected string or integer id (at room_id)"),
         "Unexpected data from the server: expected string or integer id (at room_id)"},
        {APIError::invalidResponse(), "Unexpected response from the server."},
        {APIError::missingToken(), "Not paired yet."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.error.errorDescription(), c.text);
}

TEST(APIError, statusFlagsBelongToTheHttpCaseOnly)
{
    EXPECT_TRUE(APIError::http(401).isUnauthorized());
    EXPECT_TRUE(APIError::http(404, "x").isNotFound());
    EXPECT_TRUE(APIError::http(409).isConflict());
    EXPECT_TRUE(APIError::http(429).isRateLimited());
    EXPECT_EQ(APIError::http(503).status(), 503);
    // http(403) and http(500) are in the list so that a flag which answers true for just any http
    // error fails here.
    for (const APIError &other :
         {APIError::transport("x"), APIError::decoding("x"), APIError::invalidResponse(),
          APIError::missingToken(), APIError::http(403), APIError::http(500)}) {
        EXPECT_FALSE(other.isUnauthorized()) << other.errorDescription();
        EXPECT_FALSE(other.isNotFound());
    }
    // The status is an empty optional outside the http case, not a zero that could pass for a
    // code.
    EXPECT_EQ(APIError::transport("x").status(), std::nullopt);
}

TEST(APIError, equalityComparesCaseAndPayload)
{
    EXPECT_NE(APIError::invalidResponse(), APIError::missingToken());
    // A missing message and an empty one are different values, even though both produce the same
    // text for 401.
    EXPECT_NE(APIError::http(401), APIError::http(401, ""));
    EXPECT_EQ(APIError::http(401, "a"), APIError::http(401, "a"));
    // Both payloads are "a", so only the case can tell these two apart.
    EXPECT_NE(APIError::transport("a"), APIError::decoding("a"));
}
