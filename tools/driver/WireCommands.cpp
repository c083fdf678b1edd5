// Driver entries for the live-message envelope, the REST replies, versions and profiles.
#include "driver/DriverRegistry.h"

#include "core/records/CatalogResponse.h"
#include "core/records/CreateRoomResponse.h"
#include "core/records/JoinRoomResponse.h"
#include "core/records/MeResponse.h"
#include "core/records/SemVer.h"
#include "core/records/UploadStickerResponse.h"

#include <cstdio>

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
        std::printf("invalid: %s\n", (!a ? args[0] : args[1]).c_str());
        return 1;
    }
    const char *relation = *a < *b ? "<" : *b < *a ? ">" : *a == *b ? "==" : "unordered";
    std::printf("%s\n", relation);
    return 0;
}

const bool registered = registerRecord<CreateRoomResponse>("CreateRoomResponse") &&
                        registerRecord<JoinRoomResponse>("JoinRoomResponse") &&
                        registerRecord<MeResponse>("MeResponse") &&
                        registerRecord<MemberSummary>("MemberSummary") &&
                        registerRecord<CatalogResponse>("CatalogResponse") &&
                        registerRecord<CatalogEntry>("CatalogEntry") &&
                        registerRecord<UploadStickerResponse>("UploadStickerResponse") &&
                        registerCommand("semver", "A B", semverCommand);

} // namespace
} // namespace pomelet::driver
