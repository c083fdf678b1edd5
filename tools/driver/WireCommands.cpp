// Driver entries for the live-message envelope, the REST replies, versions and profiles.
#include "driver/DriverRegistry.h"

#include "core/records/CatalogResponse.h"
#include "core/records/CreateRoomResponse.h"
#include "core/records/JoinRoomResponse.h"
#include "core/records/MeResponse.h"
#include "core/records/Profile.h"
#include "core/records/ProfilePaths.h"
#include "core/records/SemVer.h"
#include "core/records/UploadStickerResponse.h"
#include "core/records/WireEnvelope.h"

#include <cstdio>
#include <map>

// Adds two commands and a set of record types to the driver's registry during static
// initialisation, so they can be looked up by the time main runs. Each command turns its arguments
// into core types, prints the result on stdout and reports through its exit code: 0 for an answer,
// 1 for a version that doesn't parse, 2 for a wrong argument count.
extern char **environ;

namespace pomelet::driver {
namespace {

// Prints how A compares with B: "<", "==", ">" or "unordered".
int semverCommand(const std::vector<std::string> &args)
{
    if (args.size() != 2) {
        std::fputs("usage: pomelet-driver semver A B\n", stderr);
        return 2;
    }
    const auto a = SemVer::parse(args[0]);
    const auto b = SemVer::parse(args[1]);
    if (!a || !b) {
        // When both versions are bad, only the first is named.
        std::printf("invalid: %s\n", (!a ? args[0] : args[1]).c_str());
        return 1;
    }
    // The tests run in order, so "unordered" is left for a pair where neither is less and the two
    // aren't equal.
    const char *relation = *a < *b ? "<" : *b < *a ? ">" : *a == *b ? "==" : "unordered";
    std::printf("%s\n", relation);
    return 0;
}

// Prints the profile that a program started with ARGS would run, and its folder.
int profileCommand(const std::vector<std::string> &args)
{
    // Fills the program-name slot, so ARGS start at index 1 as they would in argv.
    std::vector<std::string> arguments{"pomelet"};
    arguments.insert(arguments.end(), args.begin(), args.end());
    std::map<std::string, std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        // Splits at the first '=', so A=b=c gives A the value b=c; an entry without one is
        // skipped.
        if (equals != std::string_view::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    const std::string name = Profile::resolve(arguments, environment);
    std::printf("%s\n%s\n", name.c_str(), ProfilePaths(name).root().toStdString().c_str());
    return 0;
}

// The && chain stops at the first registration that returns false, leaving the later ones out.
const bool registered = registerRecord<WireEnvelope>("WireEnvelope") &&
                        registerRecord<CreateRoomResponse>("CreateRoomResponse") &&
                        registerRecord<JoinRoomResponse>("JoinRoomResponse") &&
                        registerRecord<MeResponse>("MeResponse") &&
                        registerRecord<MemberSummary>("MemberSummary") &&
                        registerRecord<CatalogResponse>("CatalogResponse") &&
                        registerRecord<CatalogEntry>("CatalogEntry") &&
                        registerRecord<UploadStickerResponse>("UploadStickerResponse") &&
                        registerCommand("semver", "A B", semverCommand) &&
                        registerCommand("profile", "[ARGS...]", profileCommand);

} // namespace
} // namespace pomelet::driver
