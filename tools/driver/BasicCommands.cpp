// The driver's own commands: decode, log and the self-demonstration.
#include "driver/DriverRegistry.h"

#include "core/records/DecodingError.h"
#include "support/BuildInfo.h"
#include "support/Log.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace pomelet::driver {
namespace {

// Returns 2 for a wrong call or an unknown type, and 1 when the document cannot be decoded or
// re-encoded; in those cases standard output stays empty.
int decodeCommand(const std::vector<std::string> &args)
{
    if (args.size() != 1) {
        std::fputs("usage: pomelet-driver decode TYPE < document.json\n", stderr);
        return 2;
    }
    // Checked before standard input is read, so an unknown type fails without waiting for a
    // document. It also keeps decodeAndReencode from throwing std::invalid_argument, which the
    // handlers below do not catch.
    if (!decoders().count(args[0])) {
        std::fprintf(stderr, "error: unknown type %s\n", args[0].c_str());
        return 2;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string input((std::istreambuf_iterator<char>(std::cin)),
                            std::istreambuf_iterator<char>());
    try {
        const std::string out = decodeAndReencode(args[0], input);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    } catch (const DecodingError &e) {
        std::fprintf(stderr, "error: %s\n", e.description().c_str());
    } catch (const EncodingError &e) {
        std::fprintf(stderr, "error: %s\n", e.description().c_str());
    }
    return 1;
}

int logCommand(const std::vector<std::string> &args)
{
    // Only these two levels pass, so the plain else below can stand for "error".
    if (args.size() != 2 || (args[0] != "info" && args[0] != "error")) {
        std::fputs("usage: pomelet-driver log info|error TEXT\n", stderr);
        return 2;
    }
    if (args[0] == "info")
        Log::info(args[1]);
    else
        Log::error(args[1]);
    return 0;
}

int demoCommand(const std::vector<std::string> &)
{
    std::printf("Pomelet %s: the desktop program is not built yet; this is its core.\n",
                BuildInfo::version);
    Log::info("demo: the log facade writes to the system log and standard error");
    std::printf("Records this build can decode (pomelet-driver decode TYPE < file.json):\n");
    // The tables are std::map, so records and commands are listed in name order.
    for (const auto &entry : decoders())
        std::printf("  %s\n", entry.first.c_str());
    std::printf("Commands:\n");
    for (const auto &[name, command] : commands())
        std::printf("  pomelet-driver %s %s\n", name.c_str(), command.usage.c_str());
    return 0;
}

// Runs during static initialization. The && chain reaches the last entry because registerCommand
// returns true; a false would skip the commands after it.
const bool registered = registerCommand("decode", "TYPE < document.json", decodeCommand) &&
                        registerCommand("log", "info|error TEXT", logCommand) &&
                        registerCommand("demo", "", demoCommand);

} // namespace
} // namespace pomelet::driver
