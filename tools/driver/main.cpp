// pomelet-driver: exercises the core from the command line (a development tool).
#include "driver/DriverRegistry.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace pomelet::driver;

namespace {

// Looks up the first argument in the command registry and runs the match with the remaining
// arguments. The command's return value becomes the exit code; an escaping standard exception
// gives 1, and a missing or unknown command prints this list and gives 2.
void printUsage()
{
    std::fputs("usage: pomelet-driver COMMAND [ARGS...]\n", stderr);
    for (const auto &[name, command] : commands())
        std::fprintf(stderr, "  %s %s\n", name.c_str(), command.usage.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    // Writing to a closed pipe or socket then fails with an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc < 2) {
        printUsage();
        return 2;
    }
    const auto it = commands().find(argv[1]);
    if (it == commands().end()) {
        std::fprintf(stderr, "error: unknown command %s\n", argv[1]);
        printUsage();
        return 2;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    try {
        return it->second.run(args);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
