// pomelet-test-server: the test pairing server as a program, for trying two profiles against
// each other on one desktop.
#include "TestPairingServer.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    // Writing to a connection that the peer has closed would otherwise end the process.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    int port = 8787;
    std::string prefix;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value fails this test and ends in the usage message.
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--prefix" && i + 1 < argc) {
            prefix = argv[++i];
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            std::fputs("usage: pomelet-test-server [--port N] [--prefix /PATH] [--quiet]\n",
                       stderr);
            return 2;
        }
    }
    // Tested as an int, before the narrowing below: 65537 would turn into 1 as a quint16.
    if (port < 0 || port > 65535) {
        std::fputs("error: the port must lie between 0 and 65535\n", stderr);
        return 2;
    }
    pomelet::test::TestPairingServer server;
    server.setPathPrefix(prefix);
    server.setVerbose(!quiet);
    if (!server.listen(quint16(port))) {
        std::fprintf(stderr, "error: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("pomelet-test-server listening on %s\n", server.baseURL().c_str());
    // Output to a pipe is buffered, so without the flush a waiting parent process might not see
    // the address while the loop runs.
    std::fflush(stdout);
    return app.exec();
}
