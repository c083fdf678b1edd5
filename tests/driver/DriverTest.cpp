/*
 * Checks the record registry by direct calls and then the built program through its decode and log
 * commands. The direct calls use a record registered here, so they depend on no real record's
 * format, and they see the exception itself where the program shows an exit code.
 */
#include "driver/DriverRegistry.h"

#include "core/records/PomeletJSON.h"

#include "support/DriverProcess.h"

#include <gtest/gtest.h>

using namespace pomelet;
using pomelet::test::runDriver;

namespace {

// A record with a reader and writer of its own, registered only in this test program.
struct Sample
{
    std::string id;
    std::int64_t n = 0;
    static Sample fromJson(const JsonValue &v)
    {
        const JsonObject o = v.asObject();
        // The id is required and its reader throws when it is missing, while an unreadable or
        // missing n falls back to 0.
        return {o.decodeID("id"), o.decodeLenientInt("n").value_or(0)};
    }
    Json toJson() const { return Json::object({{"n", n}, {"id", id}}); }
};

// Registration runs as a static initialiser, so the type is known before any test starts.
const bool sampleRegistered = driver::registerRecord<Sample>("Sample");

} // namespace

TEST(DriverRegistry, decodeReencodesWithTheRecordsOwnWriter)
{
    ASSERT_TRUE(sampleRegistered);
    // The number 5 becomes the string "5", "12" becomes 12, and extra is dropped because the
    // writer never emits it.
    EXPECT_EQ(driver::decodeAndReencode("Sample", R"({"n": "12", "id": 5, "extra": [1]})"),
              "{\"id\":\"5\",\"n\":12}\n");
    try {
        driver::decodeAndReencode("Sample", R"({"n": 1})");
        ADD_FAILURE();
    } catch (const DecodingError &e) {
        EXPECT_EQ(e.text(), "expected string or integer id");
    }
    EXPECT_THROW(driver::decodeAndReencode("Sample", "not json"), DecodingError);
    EXPECT_THROW(driver::decodeAndReencode("NoSuchType", "{}"), std::invalid_argument);
}

TEST(DriverProgram, decodeOfAnUnknownTypeIsAUsageError)
{
    const auto result = runDriver({"decode", "NoSuchType"}, "{}");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "error: unknown type NoSuchType\n");
    EXPECT_EQ(result.out, "");
}

TEST(DriverProgram, logWritesOneLineThroughTheFacade)
{
    auto info = runDriver({"log", "info", "hello → world"});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.err, "[pomelet] hello → world\n");
    // The %s must come out unchanged, which shows that the message is not used as a format string.
    auto error = runDriver({"log", "error", "%s broke"});
    EXPECT_EQ(error.exitCode, 0);
    EXPECT_EQ(error.err, "[pomelet] error: %s broke\n");
    EXPECT_EQ(runDriver({"log", "warn", "x"}).exitCode, 2);
}
