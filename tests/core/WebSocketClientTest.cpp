/*
 * Runs WebSocketClient against loopback servers and checks the states it reports, the frames it
 * sends and how it recovers from failures. The fixture starts a TestPairingServer and pairs two
 * members over REST; a test then opens clients with their tokens. A Recorder drains the client's
 * queue on each eventsAvailable signal, so tests compare an ordered history instead of a momentary
 * state. Its slot runs in the test's own thread, which is why waiting goes through waitUntil and
 * spin. Back-off delays are short and seeded, so they can be predicted exactly.
 */
#include "core/net/WebSocketClient.h"

#include "core/net/APIClient.h"
#include "core/records/PomeletJSON.h"
#include "core/records/SeededRandom.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pomelet {
// GoogleTest finds this through the argument's namespace, so it has to stand in pomelet. A failed
// state comparison then prints as JSON.
void PrintTo(const ConnectionState &state, std::ostream *os)
{
    *os << state.toJson().dump();
}
} // namespace pomelet

using namespace pomelet;
using test::Fault;
using test::Json;
using test::spin;
using test::TestPairingServer;
using test::waitUntil;

namespace {

using State = ConnectionState;
using Waiting = ConnectionState::WaitingToReconnect;
const State connecting = State::Connecting{};
const State connected = State::Connected{};
const State disconnected = State::Disconnected{};
const State unauthorized = State::Unauthorized{};

// In seconds. The nominal delay doubles from 0.02 with each failed attempt and is held at 0.08, so
// six waits together take less than half a second.
constexpr double base = 0.02;
constexpr double cap = 0.08;

// The same seed gives the same sequence of delays, so a test can build a second back-off and
// replay what the client drew.
Backoff fastBackoff(std::uint64_t seed = 3, double b = base, double c = cap)
{
    return Backoff(b, c, AnyRandom(SeededRandom(seed)));
}

// What a client needs to act as one paired person: the token opens the socket, the id picks out
// its frames in the server's records.
struct Member
{
    std::string id;
    std::string token;
};

// Two members in one room of the server, paired over its REST interface.
std::pair<Member, Member> pairUp(TestPairingServer &server)
{
    // Has to outlive both requests, which is why each is waited for before the function returns.
    // The callbacks also write to locals of this function.
    QNetworkAccessManager network;
    const APIClient api(server.baseURL(), std::nullopt, &network);
    std::optional<CreateRoomResponse> created;
    api.createRoom("Ana", nullptr, [&](APIResult<CreateRoomResponse> r) {
        if (r.ok())
            created = r.value();
    });
    // Ben's request needs the code of Ana's room, so her reply has to be in before his request
    // goes out.
    EXPECT_TRUE(waitUntil([&] { return created.has_value(); }));
    std::optional<JoinRoomResponse> joined;
    api.joinRoom(created->code, "Ben", nullptr, [&](APIResult<JoinRoomResponse> r) {
        if (r.ok())
            joined = r.value();
    });
    EXPECT_TRUE(waitUntil([&] { return joined.has_value(); }));
    return {{created->memberID, created->token}, {joined->memberID, joined->token}};
}

// Collects a client's events as the controller would: drained whenever they are posted.
class Recorder
{
public:
    explicit Recorder(WebSocketClient *client) : m_client(client)
    {
        // With m_context as receiver the connection ends together with the recorder, so a client
        // that lives longer cannot call into a destroyed one.
        QObject::connect(client, &WebSocketClient::eventsAvailable, &m_context, [this] {
            // Checked once per signal, not once per event: if handle deletes the client halfway,
            // the loop still passes on the rest of the batch it has taken.
            if (m_client)
                for (WebSocketEvent &event : m_client->takeEvents())
                    handle(std::move(event));
        });
    }
    virtual ~Recorder() = default;

    std::vector<State> states() const
    {
        std::vector<State> out;
        for (const WebSocketEvent &event : events)
            if (const State *state = event.state())
                out.push_back(*state);
        return out;
    }
    std::vector<WireEnvelope> messages() const
    {
        std::vector<WireEnvelope> out;
        for (const WebSocketEvent &event : events)
            if (const WireEnvelope *message = event.message())
                out.push_back(*message);
        return out;
    }
    template <class Kind>
    std::vector<WireEnvelope> messagesOf() const
    {
        std::vector<WireEnvelope> out;
        for (const WireEnvelope &message : messages())
            if (message.message.as<Kind>())
                out.push_back(message);
        return out;
    }
    // Equality includes the payload, so Waiting{1, base} matches a first wait of exactly that
    // length and no other. Use waits() to count waits of whatever length.
    std::size_t count(const State &state) const
    {
        const std::vector<State> all = states();
        return std::size_t(std::count(all.begin(), all.end(), state));
    }
    // Looks at the whole history, so a state that has already passed satisfies it at once. To wait
    // for a second connection, ask for connected with times = 2.
    bool waitFor(const State &state, std::size_t times = 1, int timeoutMs = 5000) const
    {
        return waitUntil([&] { return count(state) >= times; }, timeoutMs);
    }
    std::size_t waits() const
    {
        std::size_t n = 0;
        for (const State &state : states())
            n += state.waiting() ? 1 : 0;
        return n;
    }

    // States and messages share one list in order of arrival, so a test can check which came
    // first.
    std::vector<WebSocketEvent> events;

protected:
    // Virtual so that a subclass can act on an event while the client is still delivering it, even
    // by deleting the client.
    virtual void handle(WebSocketEvent event) { events.push_back(std::move(event)); }

    // Turns null by itself when the client is destroyed.
    QPointer<WebSocketClient> m_client;

private:
    QObject m_context;
};

// The client's own pings appear here too, so comparing the whole list works only while the ping
// interval is longer than the test.
std::vector<std::string> payloadsFrom(const TestPairingServer &server, const std::string &id)
{
    std::vector<std::string> out;
    for (const auto &frame : server.framesFrom(id))
        out.push_back(frame.payload.toStdString());
    return out;
}

// One fault is used up per request: dropping(2) costs the client two attempts and the third one
// connects.
Fault dropping(int times = 1)
{
    Fault fault;
    fault.drop = true;
    fault.times = times;
    return fault;
}

Fault answering(int status, QByteArray body = {})
{
    Fault fault;
    fault.status = status;
    fault.body = std::move(body);
    return fault;
}

// Leaves the upgrade without an answer, so the attempt ends through the client's own upgrade
// timeout.
Fault stalling()
{
    Fault fault;
    fault.stall = true;
    return fault;
}

// A loopback port that nothing listens on.
// A loopback port bound but never listening: connections to it are refused, and no other
// server can take it while the test runs.
class ClosedPort
{
public:
    ClosedPort() : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // Zeroed, so sin_port is 0 and the system picks a free port at bind; getsockname then
        // reads back which one it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The steps depend on each other from left to right, and a failure in one of them leaves
        // m_port at 0.
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    // The descriptor stays open until here because closing it would release the port to others. It
    // is negative when socket() failed, and then there is nothing to close.
    ~ClosedPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    int m_fd;
    quint16 m_port = 0;
};

class WebSocketClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        std::tie(ana, ben) = pairUp(server);
        // Discards whatever was recorded while pairing, so that tests count requests and frames
        // from zero.
        server.clearRecords();
    }

    // The ping interval is in seconds. At 25 no timed ping falls into a test that compares exact
    // payloads.
    std::unique_ptr<WebSocketClient> client(const Member &member, Backoff backoff = fastBackoff(),
                                            double pingInterval = 25)
    {
        return std::make_unique<WebSocketClient>(server.baseURL(), member.token, pingInterval,
                                                 std::move(backoff));
    }
    // A client whose hello is a presence, which the server does not answer: after connecting,
    // the welcome is its only message.
    std::unique_ptr<WebSocketClient> quietClient(const Member &member)
    {
        auto ws = client(member);
        // Without a provider the client would say ping, and the pong would shift the message
        // positions that the tests rely on.
        ws->setHelloProvider([] {
            return std::vector<WireMessage>{WireMessage::Presence{{PresenceState::Active, 1}}};
        });
        return ws;
    }

    // Outlives the clients, which are locals of the test bodies and go first.
    TestPairingServer server;
    Member ana, ben;
};

} // namespace

TEST_F(WebSocketClientTest, saysHelloBeforeConnectedThenDeliversMessages)
{
    auto ws = client(ana);
    Recorder recorder(ws.get());
    std::vector<State> statesDuringHello;
    std::vector<bool> sendsDuringHello;
    // The provider runs while the state is still connecting, and a send from inside it is refused.
    // So nothing can get onto the wire ahead of the hello.
    ws->setHelloProvider([&] {
        statesDuringHello.push_back(ws->state());
        sendsDuringHello.push_back(ws->sendIfConnected(WireMessage::Note{"too early"}));
        return std::vector<WireMessage>{WireMessage::Presence{{PresenceState::Away, 120}},
                                        WireMessage::Poke{PokeKind::Pat}};
    });
    EXPECT_EQ(ws->url(), "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws");
    // Gives a connection opened too early the time to show itself before the two checks.
    spin(30);
    EXPECT_EQ(ws->state(), disconnected);
    EXPECT_TRUE(recorder.events.empty()) << "nothing happens before start";

    ws->start();
    ws->start();
    ASSERT_TRUE(waitUntil([&] { return !recorder.messages().empty(); }));
    EXPECT_EQ(recorder.states(), (std::vector<State>{connecting, connected}));
    EXPECT_EQ(statesDuringHello, std::vector<State>{connecting});
    EXPECT_EQ(sendsDuringHello, std::vector<bool>{false});
    // The state event precedes every message, and the first message is the server's welcome.
    ASSERT_TRUE(recorder.events[1].state());
    const std::vector<WireEnvelope> messages = recorder.messages();
    const auto *welcome = messages.front().message.as<WireMessage::Welcome>();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->memberID, ana.id);

    // The client's events do not tell what the server has recorded so far, so the frames get a
    // wait of their own.
    ASSERT_TRUE(waitUntil([&] { return payloadsFrom(server, ana.id).size() == 2; }));
    // The encoder writes keys in alphabetical order, which is what allows whole frames to be
    // compared as text.
    EXPECT_EQ(payloadsFrom(server, ana.id),
              (std::vector<std::string>{R"({"since":120,"state":"away","t":"presence"})",
                                        R"({"kind":"pat","t":"poke"})"}));
    const auto upgrades = server.requestsTo("/ws");
    ASSERT_EQ(upgrades.size(), 1u) << "a second start must not open a second socket";
    EXPECT_EQ(upgrades[0].header("authorization"), "Bearer " + ana.token);
    EXPECT_EQ(upgrades[0].query, "") << "the token travels only in the header";

    EXPECT_TRUE(ws->sendIfConnected(WireMessage::Note{"hi"}));
    ASSERT_TRUE(waitUntil([&] { return payloadsFrom(server, ana.id).size() == 3; }));
    EXPECT_EQ(payloadsFrom(server, ana.id)[2], R"({"t":"note","text":"hi"})");
}

TEST_F(WebSocketClientTest, withoutHelloMessagesSaysPing)
{
    struct Case
    {
        const char *name;
        // With nullopt setHelloProvider is not called at all, which is a different path from a
        // provider that returns an empty list.
        std::optional<WebSocketClient::HelloProvider> provider;
    };
    const Case cases[] = {
        {"no provider", std::nullopt},
        {"empty list", [] { return std::vector<WireMessage>{}; }},
    };
    for (const Case &c : cases) {
        server.clearRecords();
        auto ws = client(ana);
        Recorder recorder(ws.get());
        if (c.provider)
            ws->setHelloProvider(*c.provider);
        ws->start();
        ASSERT_TRUE(recorder.waitFor(connected)) << c.name;
        ASSERT_TRUE(waitUntil([&] { return !payloadsFrom(server, ana.id).empty(); })) << c.name;
        // Leaves time for a surplus frame to arrive, so the comparison proves that exactly one
        // ping was sent.
        spin(30);
        EXPECT_EQ(payloadsFrom(server, ana.id), std::vector<std::string>{R"({"t":"ping"})"})
            << c.name;
        ws->shutdown();
    }
}

TEST_F(WebSocketClientTest, serverDownRetriesWithTheBackoffDelays)
{
    const ClosedPort closed;
    const std::string url = closed.url();
    WebSocketClient ws(url, ana.token, 25, fastBackoff(11));
    Recorder recorder(&ws);
    int hellos = 0;
    ws.setHelloProvider([&] {
        ++hellos;
        return std::vector<WireMessage>{};
    });
    ws.start();
    ASSERT_TRUE(waitUntil([&] { return recorder.waits() >= 6; }));
    ws.stop();

    // Built from the client's seed, so one nextDelay() per attempt yields the same draws in the
    // same order.
    Backoff reference = fastBackoff(11);
    std::vector<State> expected;
    // A failed attempt adds two states: attempt n puts connecting at index 2(n - 1) and its wait
    // right behind it. The sixth wait is therefore states[11].
    for (int attempt = 1; attempt <= 6; ++attempt) {
        expected.push_back(connecting);
        const double delay = reference.nextDelay();
        expected.push_back(Waiting{attempt, delay});
    }
    std::vector<State> states = recorder.states();
    ASSERT_GE(states.size(), expected.size());
    // A further attempt and the stop may have added states, so just the first twelve are compared.
    states.resize(expected.size());
    EXPECT_EQ(states, expected);
    EXPECT_EQ(states[1], (Waiting{1, base})) << "the first wait is exactly the base delay";
    // The sixth nominal delay (0.64 s) is over the cap: the draw lies in [cap / 2, cap].
    EXPECT_GE(states[11].waiting()->delay, cap / 2);
    EXPECT_LE(states[11].waiting()->delay, cap);
    EXPECT_GE(hellos, 6) << "the provider is asked on every attempt";
}

TEST_F(WebSocketClientTest, reconnectsAfterADropStartingTheBackoffOver)
{
    // Two refused attempts, then the connection, then a restart of the server side.
    server.injectFault("/ws", dropping(2));
    auto ws = client(ana);
    Recorder recorder(ws.get());
    int hellos = 0;
    ws->setHelloProvider([&] {
        ++hellos;
        return std::vector<WireMessage>{WireMessage::Presence{{PresenceState::Active, hellos}}};
    });
    ws->start();
    ASSERT_TRUE(recorder.waitFor(connected));
    // The first hello has to be recorded before the socket is dropped, or it could be lost with
    // the connection and the final comparison would fail.
    ASSERT_TRUE(waitUntil([&] { return payloadsFrom(server, ana.id).size() == 1; }));

    // Has to be in place before the drop. Otherwise the first retry could connect, and the second
    // attempt expected below would never happen.
    server.injectFault("/ws", dropping());
    server.dropSocket(ana.id);
    ASSERT_TRUE(recorder.waitFor(connected, 2));

    std::vector<std::string> names;
    std::vector<std::int64_t> attempts;
    for (const State &state : recorder.states()) {
        names.emplace_back(state.name());
        if (state.waiting())
            attempts.push_back(state.waiting()->attempt);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"connecting", "waitingToReconnect", "connecting",
                                               "waitingToReconnect", "connecting", "connected",
                                               "waitingToReconnect", "connecting",
                                               "waitingToReconnect", "connecting", "connected"}));
    // Reaching connected starts the counter over: the failures run 1, 2 and again 1, 2, not 1 to
    // 4.
    EXPECT_EQ(attempts, (std::vector<std::int64_t>{1, 2, 1, 2}));
    EXPECT_EQ(recorder.states()[6], (Waiting{1, base}))
        << "a dropped connection waits exactly the base delay";
    // Three attempts up to the first connection and two up to the second. Refused attempts build a
    // hello as well, which is why the two that were sent carry since 3 and 5.
    EXPECT_EQ(hellos, 5);
    // Each connection said its own, freshly built hello.
    ASSERT_TRUE(waitUntil([&] { return payloadsFrom(server, ana.id).size() == 2; }));
    EXPECT_EQ(payloadsFrom(server, ana.id),
              (std::vector<std::string>{R"({"since":3,"state":"active","t":"presence"})",
                                        R"({"since":5,"state":"active","t":"presence"})"}));
}

TEST_F(WebSocketClientTest, onlyARefusedTokenEndsTheLoop)
{
    struct Case
    {
        const char *name;
        std::optional<Fault> fault;
        const char *token; // null: the member's own
        State second;      // the state after the first connecting
    };
    // The first row lets the server judge a wrong token by itself; the others force the outcome. A
    // 401 is final, whereas 403, 500 and silence count as failures of the moment and lead to the
    // first wait.
    const Case cases[] = {
        {"unknown token", std::nullopt, "not-a-token", unauthorized},
        {"canned 401", answering(401, "{\"error\":\"no\"}"), nullptr, unauthorized},
        {"403", answering(403), nullptr, Waiting{1, base}},
        {"500", answering(500), nullptr, Waiting{1, base}},
        {"no answer", stalling(), nullptr, Waiting{1, base}},
    };
    for (const Case &c : cases) {
        // A fault or request left from the previous row would decide this row's first attempt or
        // spoil its count.
        server.clearFaults();
        server.clearRecords();
        if (c.fault)
            server.injectFault("/ws", *c.fault);
        WebSocketClient ws(server.baseURL(), c.token ? c.token : ana.token, 25, fastBackoff());
        // Kept short because the stalled row has no other way to end its attempt.
        ws.setUpgradeTimeout(0.1);
        Recorder recorder(&ws);
        ws.start();
        ASSERT_TRUE(waitUntil([&] { return recorder.states().size() >= 2; })) << c.name;
        EXPECT_EQ(recorder.states()[1], c.second) << c.name;
        if (c.second == unauthorized) {
            spin(120); // several back-off periods
            EXPECT_EQ(recorder.states(), (std::vector<State>{connecting, unauthorized})) << c.name;
            EXPECT_EQ(server.requestsTo("/ws").size(), 1u) << c.name;
            EXPECT_EQ(ws.state(), unauthorized);
        } else if (!c.token) {
            // The fault was used up by the first attempt, so the retry meets a server that answers
            // normally.
            ASSERT_TRUE(recorder.waitFor(connected)) << c.name << " is retried";
        }
    }
}

TEST_F(WebSocketClientTest, startAfterUnauthorizedBeginsANewLoopAndStopEndsIt)
{
    WebSocketClient ws(server.baseURL(), "stale", 25, fastBackoff());
    Recorder recorder(&ws);
    ws.start();
    ASSERT_TRUE(recorder.waitFor(unauthorized));
    // A refused token ends the loop but not the client. Starting again reports connecting anew
    // and, with the same token, meets the same refusal.
    ws.start();
    ASSERT_TRUE(recorder.waitFor(unauthorized, 2));
    EXPECT_EQ(server.requestsTo("/ws").size(), 2u);
    ws.stop();
    // Adds no event: the expected list below ends in a single disconnected.
    ws.stop();
    spin(30);
    EXPECT_EQ(recorder.states(), (std::vector<State>{connecting, unauthorized, connecting,
                                                     unauthorized, disconnected}));
}

TEST_F(WebSocketClientTest, pingsWhileAnsweredAndGivesUpOnSilence)
{
    constexpr double ping = 0.1;
    constexpr double grace = 0.3; // silence limit 0.5 s
    auto ws = client(ana, fastBackoff(), ping);
    ws->setSilenceGrace(grace);
    // With a presence as hello, the pings counted below come from the ping interval alone.
    ws->setHelloProvider([] {
        return std::vector<WireMessage>{WireMessage::Presence{{PresenceState::Active, 1}}};
    });
    Recorder recorder(ws.get());
    ws->start();
    ASSERT_TRUE(recorder.waitFor(connected));

    auto pings = [&] {
        const auto sent = payloadsFrom(server, ana.id);
        return std::count(sent.begin(), sent.end(), std::string(R"({"t":"ping"})"));
    };
    ASSERT_TRUE(waitUntil([&] { return pings() >= 5; }));
    EXPECT_EQ(recorder.waits(), 0u) << "answered pings keep the connection";
    // One fewer than the pings, because the answer to the newest may still be on its way.
    EXPECT_GE(recorder.messagesOf<WireMessage::Pong>().size(), 4u) << "pongs reach the consumer";

    // Silence counts from the last frame the server sent; the client's checks come once per ping
    // interval, so it gives up in the first interval after the limit.
    QElapsedTimer silence;
    int answers = 0;
    QObject::connect(&server, &TestPairingServer::frameRecorded, ws.get(), [&] {
        // The signal brings no frame along, so the newest record is read instead.
        const test::RecordedFrame &frame = server.frames().back();
        if (frame.direction == test::RecordedFrame::Direction::ToClient &&
            frame.memberID == ana.id) {
            silence.start();
            ++answers;
        }
    });
    // Read when the wait is reported, before the next connection's welcome restarts the clock.
    std::optional<double> silent;
    // Connected after the recorder's own slot, and Qt calls slots in the order of connection. So
    // recorder.waits() already includes the event that is being announced; made earlier, this
    // check would lag one signal behind.
    QObject::connect(ws.get(), &WebSocketClient::eventsAvailable, ws.get(), [&] {
        if (!silent && recorder.waits() == 1)
            silent = double(silence.nsecsElapsed()) / 1e9;
    });
    // An answer has to start the clock before the server goes quiet, otherwise there is no
    // starting point to measure from.
    ASSERT_TRUE(waitUntil([&] { return answers > 0; }));
    server.setAnswersPings(false);
    ASSERT_TRUE(waitUntil([&] { return silent.has_value(); }));
    // 2 * 0.1 + 0.3 = 0.5 s. Adding one interval until the next check and the slack of 0.2, the
    // client has to give up between 0.5 and 0.8 s.
    constexpr double limit = 2 * ping + grace;
    EXPECT_GE(*silent, limit);
    EXPECT_LE(*silent, limit + ping + 0.2) << "the slack is for a busy machine";
    EXPECT_EQ(recorder.states()[2], (Waiting{1, base}));
    EXPECT_TRUE(recorder.waitFor(connected, 2)) << "a silent connection is replaced";
}

TEST_F(WebSocketClientTest, relaysAPokeToThePartnerWithTheSender)
{
    auto first = client(ana);
    auto second = client(ben);
    Recorder anaEvents(first.get());
    Recorder benEvents(second.get());
    first->start();
    second->start();
    ASSERT_TRUE(anaEvents.waitFor(connected));
    ASSERT_TRUE(benEvents.waitFor(connected));
    // NaN has no JSON form. The failure comes back as false instead of an exception, and the
    // connection remains usable for the poke that follows.
    EXPECT_FALSE(first->sendIfConnected(WireMessage::PairPos{{std::nan(""), 0}}))
        << "a message that cannot be written is refused";

    EXPECT_TRUE(first->sendIfConnected(WireMessage::Poke{PokeKind::Pat}));
    ASSERT_TRUE(waitUntil([&] { return !benEvents.messagesOf<WireMessage::Poke>().empty(); }));
    const WireEnvelope poke = benEvents.messagesOf<WireMessage::Poke>().front();
    EXPECT_EQ(poke.message, WireMessage(WireMessage::Poke{PokeKind::Pat}));
    // Neither sender nor stamp is in the frame the client writes; the server adds both while
    // relaying.
    EXPECT_EQ(poke.from, ana.id);
    EXPECT_TRUE(poke.ts.has_value());
    EXPECT_TRUE(anaEvents.messagesOf<WireMessage::Poke>().empty());
}

TEST_F(WebSocketClientTest, readsTextAndBinaryFramesAndDropsBadOnes)
{
    auto ws = quietClient(ana);
    Recorder recorder(ws.get());
    ws->start();
    ASSERT_TRUE(waitUntil([&] { return recorder.messages().size() == 1; })); // the welcome

    const QByteArray note = R"({"t":"note","text":"x","from":"m9","ts":5})";
    // The last argument chooses between a text frame (false) and a binary one (true).
    server.sendRaw(ana.id, note, false);
    server.sendRaw(ana.id, note, true);
    // Cut-off JSON, an array, a tag that is no string, a presence without its keys and a bare
    // string. None of them decodes; each is skipped without an event, and the connection stays up.
    for (const char *bad : {"{\"t\":", "[1]", "{\"t\":5}", "{\"t\":\"presence\"}", "\"text\""})
        server.sendRaw(ana.id, bad, false);
    server.sendRaw(ana.id, "{nope", true);
    // A tag the client does not know is no error: it arrives as Unknown and keeps its name.
    server.sendRaw(ana.id, R"({"t":"hello","x":1})", false);
    server.sendRaw(ana.id, R"({"t":"note","text":"last"})", false);
    // The welcome, the note twice, the unknown tag and the last note. The last one shows that the
    // client read on past the bad frames.
    ASSERT_TRUE(waitUntil([&] { return recorder.messages().size() == 5; }));
    spin(30);

    const std::vector<WireEnvelope> messages = recorder.messages();
    ASSERT_EQ(messages.size(), 5u);
    const WireEnvelope expected(WireMessage::Note{"x"}, "m9", 5);
    EXPECT_EQ(messages[1], expected);
    EXPECT_EQ(messages[2], expected) << "a binary frame reads as its text would";
    EXPECT_EQ(messages[3], WireEnvelope(WireMessage::Unknown{"hello"}));
    EXPECT_EQ(messages[4], WireEnvelope(WireMessage::Note{"last"}));
    EXPECT_EQ(recorder.states(), (std::vector<State>{connecting, connected}));
}

TEST_F(WebSocketClientTest, acceptsFourMebibytesAndDropsTheConnectionBeyond)
{
    auto ws = quietClient(ana);
    Recorder recorder(ws.get());
    ws->start();
    ASSERT_TRUE(waitUntil([&] { return recorder.messages().size() == 1; }));

    const QByteArray frame = R"({"t":"note","text":""})";
    // The frame without text takes 22 bytes and the letters fill up the rest: a size of 100 gives
    // 78 letters. The limit applies to the whole frame, not to the text in it.
    const auto noteOf = [&](qsizetype size) {
        return R"({"t":"note","text":")" + QByteArray(size - frame.size(), 'a') + "\"}";
    };
    // A frame of exactly the limit is still delivered.
    server.sendRaw(ana.id, noteOf(WebSocketClient::maxMessageBytes), true);
    ASSERT_TRUE(waitUntil([&] { return recorder.messages().size() == 2; }));
    EXPECT_EQ(recorder.messages()[1].message.as<WireMessage::Note>()->text.size(),
              std::size_t(WebSocketClient::maxMessageBytes - frame.size()));

    // One byte more costs the connection and not just the message: the client goes through a wait,
    // connects again and never delivers this note.
    server.sendRaw(ana.id, noteOf(WebSocketClient::maxMessageBytes + 1), true);
    ASSERT_TRUE(recorder.waitFor(Waiting{1, base}));
    ASSERT_TRUE(recorder.waitFor(connected, 2));
    EXPECT_EQ(recorder.messagesOf<WireMessage::Note>().size(), 1u);
}

TEST_F(WebSocketClientTest, keepsTheNewest256EventsForASlowConsumer)
{
    // No Recorder is attached, so nothing takes events and the queue fills up.
    auto ws = quietClient(ana);
    ws->start();
    ASSERT_TRUE(waitUntil([&] { return ws->pendingEvents().size() == 3; })); // two states, welcome
    for (int i = 0; i < 300; ++i)
        server.sendMessage(ana.id, {{"t", "note"}, {"text", std::to_string(i)}});
    // The queue's size stops growing at its capacity and cannot tell when all 300 notes are in, so
    // the newest text is checked instead.
    ASSERT_TRUE(waitUntil([&] {
        const auto &events = ws->pendingEvents();
        const WireEnvelope *last = events.back().message();
        return last && last->message.as<WireMessage::Note>() &&
               last->message.as<WireMessage::Note>()->text == "299";
    }));
    const std::vector<WebSocketEvent> events = ws->takeEvents();
    ASSERT_EQ(events.size(), WebSocketClient::eventCapacity);
    // 303 were queued; the oldest 47 (both states, the welcome, notes 0 to 43) are gone.
    for (std::size_t i = 0; i < events.size(); ++i) {
        const WireEnvelope *message = events[i].message();
        ASSERT_TRUE(message && message->message.as<WireMessage::Note>()) << i;
        EXPECT_EQ(message->message.as<WireMessage::Note>()->text, std::to_string(i + 44));
    }
    EXPECT_TRUE(ws->pendingEvents().empty());
}

TEST_F(WebSocketClientTest, stopDuringTheWaitEndsItAtOnceAndKeepsTheCounter)
{
    const ClosedPort closed;
    const std::string url = closed.url();
    // The first retry is 30 seconds away, so within this test nothing but stop() can end the wait.
    WebSocketClient ws(url, ana.token, 25, fastBackoff(5, 30, 120)); // long waits
    Recorder recorder(&ws);
    ws.start();
    ASSERT_TRUE(recorder.waitFor(Waiting{1, 30}));
    QElapsedTimer timer;
    timer.start();
    ws.stop();
    // state() changes inside stop() itself, whereas the event about it is waited for.
    EXPECT_EQ(ws.state(), disconnected);
    ASSERT_TRUE(recorder.waitFor(disconnected));
    EXPECT_LT(timer.elapsed(), 1000);
    spin(50);
    EXPECT_EQ(recorder.states(), (std::vector<State>{connecting, Waiting{1, 30}, disconnected}));

    // Stopping a stopped client reports nothing and leaves the counter alone, so the next failure
    // is attempt 2.
    ws.stop();
    ws.start();
    ASSERT_TRUE(waitUntil([&] { return recorder.waits() == 2; }));
    const State second = recorder.states().back();
    ASSERT_TRUE(second.waiting());
    EXPECT_EQ(second.waiting()->attempt, 2) << "the back-off counter continues";
    // The second delay is nominally 60 s, and the random draw does not go below half of that.
    EXPECT_GE(second.waiting()->delay, 30);
    EXPECT_FALSE(ws.sendIfConnected(WireMessage::Ping{}));

    ws.shutdown();
    // The queue has to be empty as well, so that the recorder holds the shutdown's own event
    // before the late start is judged.
    ASSERT_TRUE(waitUntil([&] { return ws.isFinished() && ws.pendingEvents().empty(); }));
    ws.start();
    spin(30);
    EXPECT_EQ(ws.state(), disconnected) << "a shut-down client does not start again";
    EXPECT_EQ(recorder.states().back(), disconnected) << "nothing is reported after shutdown";
    // One from the first stop() and one from shutdown(); the repeated stop() and the late start()
    // add none.
    EXPECT_EQ(recorder.count(disconnected), 2u);
}

TEST(WebSocketClientShutdown, closesTheSocketWithGoingAway)
{
    // A plain Qt server is used here because the test has to read the close code as the other end
    // receives it.
    QWebSocketServer peer(QStringLiteral("peer"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    std::optional<int> closeCode;
    QByteArray authorization;
    QObject::connect(&peer, &QWebSocketServer::newConnection, [&] {
        QWebSocket *socket = peer.nextPendingConnection();
        authorization = socket->request().rawHeader("Authorization");
        // The socket pointer is captured by copy, since the local variable is gone by the time the
        // socket closes.
        QObject::connect(socket, &QWebSocket::disconnected, [&, socket] {
            closeCode = socket->closeCode();
            socket->deleteLater();
        });
    });
    WebSocketClient ws("http://127.0.0.1:" + std::to_string(peer.serverPort()), "secret", 25,
                       fastBackoff());
    Recorder recorder(&ws);
    ws.start();
    ASSERT_TRUE(recorder.waitFor(connected));
    EXPECT_EQ(authorization, "Bearer secret");

    bool socketsClosed = false;
    // Connected before shutdown(), so the signal cannot be missed.
    QObject::connect(&ws, &WebSocketClient::socketsClosed, [&] { socketsClosed = true; });
    ws.shutdown();
    // The two ends finish independently of each other, so both have to be awaited.
    ASSERT_TRUE(waitUntil([&] { return closeCode.has_value() && socketsClosed; }));
    EXPECT_FALSE(ws.isClosingSockets());
    EXPECT_EQ(*closeCode, int(QWebSocketProtocol::CloseCodeGoingAway));
    EXPECT_TRUE(ws.isFinished());
    EXPECT_EQ(recorder.states(), (std::vector<State>{connecting, connected, disconnected}));
}

TEST_F(WebSocketClientTest, survivesBeingDeletedFromInsideItsOwnCallbacks)
{
    // The controller may forget the session, and so delete the client, while it handles any
    // event or while it builds the hello.
    class Deleter : public Recorder
    {
    public:
        Deleter(WebSocketClient *client, std::function<bool(const WebSocketEvent &)> when)
            : Recorder(client), m_when(std::move(when))
        {}

    protected:
        void handle(WebSocketEvent event) override
        {
            // Evaluated before the event is moved away. The deletion comes last, after the base
            // class has stored the event.
            const bool now = m_when(event);
            Recorder::handle(std::move(event));
            // A batch can hold several matching events, and the client may already be gone when
            // the next one is handled.
            if (now && m_client)
                delete m_client.data();
        }

    private:
        std::function<bool(const WebSocketEvent &)> m_when;
    };
    struct Case
    {
        const char *name;
        std::function<bool(const WebSocketEvent &)> when;
        bool inHello;
        const char *token;
    };
    const auto isState = [](State s) {
        return [s](const WebSocketEvent &e) { return e.state() && *e.state() == s; };
    };
    const Case cases[] = {
        {"on connecting", isState(connecting), false, nullptr},
        {"on connected", isState(connected), false, nullptr},
        {"on the welcome", [](const WebSocketEvent &e) { return e.message() != nullptr; }, false,
         nullptr},
        {"on waiting", [](const WebSocketEvent &e) { return e.state() && e.state()->waiting(); },
         false, nullptr},
        {"on unauthorized", isState(unauthorized), false, "bad"},
        {"in the hello", nullptr, true, nullptr},
    };
    for (const Case &c : cases) {
        server.clearFaults();
        if (std::string(c.name) == "on waiting")
            server.injectFault("/ws", dropping());
        // Held by a QPointer because the callbacks do the deleting; an owning pointer would delete
        // a second time.
        QPointer<WebSocketClient> ws = new WebSocketClient(
            server.baseURL(), c.token ? c.token : ana.token, 0.02, fastBackoff());
        // With pings every 0.02 s the silence limit is 2 * 0.02 + 0.01 = 0.05 s. Timers left
        // behind by a deleted client would thus come due within the 60 ms spin below.
        ws->setSilenceGrace(0.01);
        std::optional<Deleter> deleter;
        // The hello row has no predicate and gets no recorder; there the provider does the
        // deleting.
        if (c.when)
            deleter.emplace(ws.data(), c.when);
        if (c.inHello)
            ws->setHelloProvider([&ws] {
                // The provider still returns a list after this, so the client's code resumes with
                // its object gone and must not touch it.
                delete ws.data();
                return std::vector<WireMessage>{WireMessage::Ping{}};
            });
        ws->start();
        EXPECT_TRUE(waitUntil([&] { return ws.isNull(); })) << c.name;
        spin(60); // socket callbacks and timers of the deleted client would run here
        EXPECT_TRUE(ws.isNull()) << c.name;
    }
    // The server is still serving.
    auto last = client(ana);
    Recorder recorder(last.get());
    last->start();
    EXPECT_TRUE(recorder.waitFor(connected));
}
