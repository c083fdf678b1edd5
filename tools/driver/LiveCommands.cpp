// pomelet-driver live: one live connection with the application's settings. Every event goes
// to standard output as one compact JSON line ({"state":…} or {"message":…}); every line of
// standard input is sent as one live message while connected. At the end of input the client
// shuts down (close code 1001) and the program exits.
#include "driver/DriverApplication.h"
#include "driver/DriverRegistry.h"

#include "core/net/WebSocketClient.h"
#include "core/records/Clock.h"
#include "core/records/PomeletJSON.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace pomelet::driver {
namespace {

constexpr const char *usage = "--server URL --token T   (messages as JSON lines on stdin)";
constexpr int closeWaitMs = 2000;

int usageError()
{
    std::fprintf(stderr, "usage: pomelet-driver live %s\n", usage);
    return 2;
}

void printEvents(WebSocketClient &client)
{
    for (const WebSocketEvent &event : client.takeEvents())
        std::printf("%s\n", PomeletJSON::encodeCompact(event.toJson()).c_str());
    std::fflush(stdout);
}

void sendLine(WebSocketClient &client, const std::string &line)
{
    if (line.find_first_not_of(" \t\r") == std::string::npos)
        return;
    try {
        const WireMessage message = WireMessage::decode(QByteArray::fromStdString(line));
        if (!client.sendIfConnected(message))
            std::fprintf(stderr, "not connected; dropped %s\n",
                         std::string(message.type()).c_str());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "error: %s\n", error.what());
    }
}

int liveCommand(const std::vector<std::string> &args)
{
    std::optional<std::string> server;
    std::optional<std::string> token;
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == "--server")
            server = args[i + 1];
        else if (args[i] == "--token")
            token = args[i + 1];
        else
            return usageError();
    }
    if (!server || !token || args.size() % 2 != 0)
        return usageError();

    const std::unique_ptr<QCoreApplication> app = ensureApplication();

    WebSocketClient client(*server, *token, 25, Backoff(1, 30, AnyRandom::system()));
    client.setHelloProvider([] {
        const Presence presence = Presence::at(PresenceState::Active, SystemClock::shared().now());
        return std::vector<WireMessage>{WireMessage::Presence{presence}};
    });
    QObject::connect(&client, &WebSocketClient::eventsAvailable, &client,
                     [&client] { printEvents(client); });

    QEventLoop loop;
    QObject context;
    // Standard input is read on its own thread; each line is handed to the main thread.
    std::thread reader([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            QMetaObject::invokeMethod(
                &context, [&client, line] { sendLine(client, line); }, Qt::QueuedConnection);
        }
        QMetaObject::invokeMethod(
            &context, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    client.start();
    loop.exec();
    reader.join();

    client.shutdown();
    if (client.isClosingSockets()) {
        QEventLoop closing;
        QObject::connect(&client, &WebSocketClient::socketsClosed, &closing, &QEventLoop::quit);
        QTimer::singleShot(closeWaitMs, &closing, &QEventLoop::quit);
        closing.exec();
    }
    printEvents(client);
    return 0;
}

const bool registered = registerCommand("live", usage, liveCommand);

} // namespace
} // namespace pomelet::driver
