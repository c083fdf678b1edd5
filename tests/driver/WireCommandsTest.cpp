/*
 * Checks three driver commands by running the program once per table row and comparing its exit
 * code and exact output. The decode rows send JSON through standard input and read back what the
 * type's own writer makes of it, the semver rows compare two versions, and the profile rows
 * resolve a name and folder from arguments and environment. Rows are independent, as each starts a
 * new process.
 */
#include "support/DriverProcess.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using pomelet::test::DriverRun;
using pomelet::test::runDriver;

TEST(WireCommands, decodeReadsFramesAndRepliesThroughTheirOwnWriters)
{
    struct Case
    {
        const char *type;
        const char *input;
        int exitCode;
        const char *out;
    };
    // The output shows what reading normalizes. In the first row the numeric ids 7 and 12 become
    // strings and ts 1.9 is cut to 1. Unknown keys such as "x" are dropped, and a missing name
    // falls back to the id in a catalog entry. Strictness depends on the place: a catalog list
    // skips the element 7 and keeps the rest, but an upload reply whose pack has no url is refused
    // whole.
    const Case cases[] = {
        {"WireEnvelope", R"({"t":"sticker","pack":"ours","id":7,"from":12,"ts":1.9})", 0,
         R"({"from":"12","id":"7","pack":"ours","t":"sticker","ts":1})"},
        {"WireEnvelope", R"({"t":"welcome","pair":3})", 0,
         R"({"member_id":"","partner":null,"t":"welcome","timer":null})"},
        {"WireEnvelope", R"({"t":"hello","x":1})", 0, R"({"t":"hello"})"},
        {"WireEnvelope", R"({"t":"timer","action":"pause"})", 1, ""},
        {"WireEnvelope", R"({"t":"partner_joined","partner":null})", 1, ""},
        {"CreateRoomResponse", R"({"room_id":42,"member_id":"m","token":"t","code":"C"})", 0,
         R"({"code":"C","member_id":"m","room_id":"42","token":"t"})"},
        {"CreateRoomResponse", R"({"room_id":42,"member_id":"m","token":"t"})", 1, ""},
        {"JoinRoomResponse", R"({"room_id":"r","member_id":5,"token":"t"})", 0,
         R"({"member_id":"5","room_id":"r","token":"t"})"},
        {"MeResponse", R"({"room_id":"r","member_id":"m","partner":"x","code":""})", 0,
         R"({"member_id":"m","name":"","room_id":"r"})"},
        {"MemberSummary", R"({"member_id":7})", 0, R"({"member_id":"7","name":""})"},
        {"CatalogEntry", R"({"id":"c","url":"u","sha256":"AB","version":"3"})", 0,
         R"({"auth":false,"id":"c","name":"c","sha256":"ab","url":"u","version":3})"},
        {"CatalogResponse", R"({"packs":[7,{"id":"c","url":"u"}]})", 0,
         R"({"packs":[{"auth":false,"id":"c","name":"c","sha256":"","url":"u","version":0}]})"},
        {"UploadStickerResponse", R"({"pack":{"id":"o","url":"u"},"sticker_id":12})", 0,
         R"({"pack":{"auth":false,"id":"o","name":"o","sha256":"","url":"u","version":0},"sticker_id":"12"})"},
        {"UploadStickerResponse", R"({"pack":{"id":"o"},"sticker_id":12})", 1, ""},
    };
    for (const auto &c : cases) {
        const DriverRun result = runDriver({"decode", c.type}, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.type << " " << c.input;
        // A refused input must leave standard output empty; an accepted one is printed with a
        // closing newline.
        EXPECT_EQ(result.out, c.exitCode == 0 ? std::string(c.out) + "\n" : "") << c.input;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (c.exitCode != 0) {
            EXPECT_EQ(result.err.rfind("error: ", 0), 0u) << result.err;
        }
    }
    // An unknown message type is not reported as an error on standard error.
    EXPECT_EQ(runDriver({"decode", "WireEnvelope"}, R"({"t":"poke"})").err, "");
    // The message names the field at fault, which the prefix check above does not cover.
    EXPECT_EQ(runDriver({"decode", "MemberSummary"}, R"({"name":"x"})").err,
              "error: expected string or integer id (at member_id)\n");
}

TEST(WireCommands, semverPrintsTheRelation)
{
    struct Case
    {
        const char *a;
        const char *b;
        int exitCode;
        const char *out;
    };
    // The sign reads from the first argument to the second. "1.2+x" equals " 1.2.0 " because the
    // missing patch counts as 0, the part after "+" is ignored and outer spaces are trimmed. One
    // leading "v" is accepted, two are not. "unordered" is a valid answer with exit code 0, while
    // an unreadable version gives 1 and is named on standard output.
    const Case cases[] = {
        {"1.0.0-rc.1", "1.0.0", 0, "<\n"},     {"v2", "1.9.9", 0, ">\n"},
        {"1.2+x", " 1.2.0 ", 0, "==\n"},       {"1.0.0-01", "1.0.0-1", 0, "unordered\n"},
        {"1.x", "1.0.0", 1, "invalid: 1.x\n"}, {"1.0.0", "vv1", 1, "invalid: vv1\n"},
    };
    for (const auto &c : cases) {
        const DriverRun result = runDriver({"semver", c.a, c.b});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.a << " " << c.b;
        EXPECT_EQ(result.out, c.out) << c.a << " " << c.b;
    }
    // A missing argument gives 2, apart from the 1 of an invalid version.
    EXPECT_EQ(runDriver({"semver", "1.0.0"}).exitCode, 2);
}

TEST(WireCommands, profilePrintsTheResolvedNameAndFolder)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are settled before the copy below is taken, so the two environments differ
    // only in the profile, and neither depends on the settings of whoever runs the tests.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    environment.remove(QStringLiteral("POMELET_PROFILE"));
    QProcessEnvironment withProfile = environment;
    withProfile.insert(QStringLiteral("POMELET_PROFILE"), QStringLiteral("../Home Lab"));

    const std::string base = data.path().toStdString() + "/Pomelet/";
    struct Case
    {
        QStringList args;
        // A reference, so both environments must outlive the table; they are declared before it.
        const QProcessEnvironment &environment;
        const char *profile;
    };
    // An option beats the variable, and the last option given wins: "a" then "b/c" yields "bc",
    // the slash being dropped. A value with nothing left after cleaning, such as "...", counts as
    // absent, so the variable decides and "../Home Lab" becomes "HomeLab". With no usable value
    // anywhere the name is "default".
    const Case cases[] = {
        {{}, environment, "default"},
        {{}, withProfile, "HomeLab"},
        {{"--profile", "work"}, withProfile, "work"},
        {{"--profile=a", "--profile", "b/c"}, environment, "bc"},
        {{"--profile=..."}, withProfile, "HomeLab"},
        {{"--profile=", "--profile"}, environment, "default"},
    };
    for (const auto &c : cases) {
        const DriverRun result = runDriver(QStringList{"profile"} + c.args, {}, c.environment);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, std::string(c.profile) + "\n" + base + c.profile + "/\n")
            << c.args.join(' ').toStdString();
    }
}
