/*
 * Runs the live command as a background process against a pairing server held by the test, and
 * follows the connection from both ends. Lines written to the driver's standard input should reach
 * a second member over a WebSocket, and that member's messages should come back as JSON lines on
 * the driver's standard output. Waiting goes through waitUntil, because the server, the partner
 * and the process pipes all make progress in this process while the test waits. Closing standard
 * input is what ends the driver.
 */
#include "core/net/APIClient.h"
#include "core/net/WebSocketClient.h"
#include "core/records/SeededRandom.h"
#include "support/DriverProcess.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QNetworkAccessManager>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace pomelet;
using test::Json;
using test::TestPairingServer;
using test::waitUntil;

namespace {

// The driver running in the background while the test serves it from this process.
class LiveDriver
{
public:
    explicit LiveDriver(const QStringList &args)
    {
        m_process.start(QStringLiteral(POMELET_DRIVER_PATH), QStringList{"live"} + args);
        m_process.waitForStarted();
    }
    ~LiveDriver()
    {
        // A failed assertion leaves the test before finish() is called, so a driver that is still
        // running is killed and waited for here.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // May return before the driver has the bytes; the rest go out during a later wait.
    void write(const QByteArray &line) { m_process.write(line); }
    // Closes standard input and waits for the exit code; -1 and a failure when the driver
    // hangs or crashes.
    int finish()
    {
        // The channel closes only after queued writes have gone out, so earlier input is not lost.
        m_process.closeWriteChannel();
        const bool finished =
            waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, 10000);
        const int exitCode = test::exitCodeOf(m_process, finished);
        // Picks up what the driver printed between the last read and its exit, such as the final
        // state.
        read();
        return exitCode;
    }
    // Every line of standard output so far.
    const std::vector<std::string> &lines()
    {
        read();
        return m_lines;
    }
    // Compares whole lines, including those that arrived earlier, so the expected text must have
    // the driver's exact key order.
    bool waitForLine(const std::string &line)
    {
        return waitUntil([&] {
            const auto &all = lines();
            return std::find(all.begin(), all.end(), line) != all.end();
        });
    }
    // Reading empties the channel, so a second call returns only newer text.
    std::string errors() { return m_process.readAllStandardError().toStdString(); }

private:
    void read()
    {
        m_buffer += m_process.readAllStandardOutput().toStdString();
        // Output arrives in arbitrary pieces, so only text up to a newline counts as a line. After
        // the piece {"a":1}\n{"b the first object is stored and {"b stays in the buffer until the
        // rest comes.
        for (std::size_t end; (end = m_buffer.find('\n')) != std::string::npos;) {
            m_lines.push_back(m_buffer.substr(0, end));
            m_buffer.erase(0, end + 1);
        }
    }

    QProcess m_process;
    std::string m_buffer;
    std::vector<std::string> m_lines;
};

} // namespace

TEST(LiveCommand, printsEventsSendsInputAndShutsDownAtTheEnd)
{
    TestPairingServer server;
    ASSERT_TRUE(server.listen());
    QNetworkAccessManager network;
    const APIClient api(server.baseURL(), std::nullopt, &network);
    std::optional<CreateRoomResponse> ana;
    api.createRoom("Ana", nullptr, [&](auto r) { ana = r.value(); });
    ASSERT_TRUE(waitUntil([&] { return ana.has_value(); }));
    std::optional<JoinRoomResponse> ben;
    api.joinRoom(ana->code, "Ben", nullptr, [&](auto r) { ben = r.value(); });
    ASSERT_TRUE(waitUntil([&] { return ben.has_value(); }));

    // The driver takes Ana's place in the room by using her token; Ben is played by the partner
    // client below.
    LiveDriver driver({"--server", QString::fromStdString(server.baseURL()), "--token",
                       QString::fromStdString(ana->token)});
    ASSERT_TRUE(driver.waitForLine(R"({"state":"connected"})"));
    EXPECT_EQ(driver.lines()[0], R"({"state":"connecting"})");
    // The hello is a presence.
    ASSERT_TRUE(waitUntil([&] { return !server.framesFrom(ana->memberID).empty(); }));
    const Json hello = server.framesFrom(ana->memberID)[0].json();
    EXPECT_EQ(hello["t"], "presence");
    EXPECT_EQ(hello["state"], "active");

    WebSocketClient partner(server.baseURL(), ben->token, 25,
                            Backoff(1, 30, AnyRandom(SeededRandom(1))));
    std::vector<WireEnvelope> received;
    // Connected before start() so that no early event goes unnoticed. One signal may stand for
    // several events, hence the loop over everything taken.
    QObject::connect(&partner, &WebSocketClient::eventsAvailable, [&] {
        for (const WebSocketEvent &event : partner.takeEvents())
            if (event.message())
                received.push_back(*event.message());
    });
    partner.start();
    ASSERT_TRUE(waitUntil([&] { return partner.state() == ConnectionState::Connected{}; }));

    // Four lines: a poke, an empty line, one that is not JSON, and a note. The note comes last, so
    // its arrival shows that the reader got past the two lines before it.
    driver.write(
        "{\"t\":\"poke\",\"kind\":\"boop\"}\n\nnot json\n{\"t\":\"note\",\"text\":\"hey\"}\n");
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(received.begin(), received.end(),
                           [](const WireEnvelope &e) { return e.message.as<WireMessage::Note>(); });
    }));
    // Other traffic, such as presence, may also arrive; only the two kinds the test sent are
    // counted. Exactly two means the empty and unreadable lines relayed nothing.
    std::vector<WireEnvelope> relayed;
    for (const WireEnvelope &e : received)
        if (e.message.as<WireMessage::Poke>() || e.message.as<WireMessage::Note>())
            relayed.push_back(e);
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].message, WireMessage(WireMessage::Poke{PokeKind::Boop}));
    // The written lines name no sender, yet the partner sees Ana's member id.
    EXPECT_EQ(relayed[0].from, ana->memberID);
    EXPECT_EQ(relayed[1].message, WireMessage(WireMessage::Note{"hey"}));

    ASSERT_TRUE(partner.sendIfConnected(WireMessage::Note{"hi"}));
    ASSERT_TRUE(waitUntil([&] {
        const auto &lines = driver.lines();
        // Searches for a fragment because the full line holds a timestamp that the test cannot
        // know in advance.
        return std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
            return line.find("\"text\":\"hi\"") != std::string::npos;
        });
    }));
    Json note;
    for (const std::string &line : driver.lines())
        if (line.find("\"text\":\"hi\"") != std::string::npos)
            note = Json::parse(line);
    EXPECT_EQ(note["message"]["t"], "note");
    EXPECT_EQ(note["message"]["from"], ben->memberID);
    EXPECT_TRUE(note["message"]["ts"].is_number_integer());

    EXPECT_EQ(driver.finish(), 0);
    EXPECT_EQ(driver.lines().back(), R"({"state":"disconnected"})");
    EXPECT_NE(driver.errors().find("error: "), std::string::npos) << "the unreadable line";
    // The server may notice the closed connection a little after the process has ended.
    ASSERT_TRUE(waitUntil([&] { return !server.isOnline(ana->memberID); }));
    partner.shutdown();
}

TEST(LiveCommand, reportsExactStatesForRefusalsAndUsage)
{
    TestPairingServer server;
    ASSERT_TRUE(server.listen());
    struct Case
    {
        QStringList args;
        int exitCode;
        std::vector<std::string> lines;
    };
    const QString url = QString::fromStdString(server.baseURL());
    // An unknown token is not a usage error: the driver connects, reports the refusal and still
    // exits with 0. A missing server, a missing token or an unknown option exits with 2 before any
    // state is printed.
    const Case cases[] = {
        {{"--server", url, "--token", "nobody"},
         0,
         {R"({"state":"connecting"})", R"({"state":"unauthorized"})",
          R"({"state":"disconnected"})"}},
        {{"--server", url}, 2, {}},
        {{"--token", "t"}, 2, {}},
        {{"--server", url, "--token", "t", "--extra"}, 2, {}},
    };
    for (const Case &c : cases) {
        LiveDriver driver(c.args);
        if (!c.lines.empty()) {
            // Closing standard input too early could end the driver before the server's refusal
            // arrives, so the refusal is awaited first.
            ASSERT_TRUE(driver.waitForLine(R"({"state":"unauthorized"})"));
        }
        EXPECT_EQ(driver.finish(), c.exitCode) << c.args.join(' ').toStdString();
        // The whole list is compared, so a retry after the refusal would show up as an extra
        // connecting line.
        EXPECT_EQ(driver.lines(), c.lines) << c.args.join(' ').toStdString();
    }
}
