/*
 * Checks that the first claim on a socket name wins and that a later claim reports Second and
 * makes the first emit activationRequested. The claims come from objects in one process and also
 * from a child process, which is this same test program started again with a filter and the socket
 * path in its environment. The child prints its result, and the parent reads that from standard
 * output. Activations arrive through the event loop, so the tests count them in a lambda and spin
 * the loop until the count fits.
 */
#include "app/windows/SingleInstance.h"
#include "support/WaitUntil.h"

#include "QtPrinters.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <iostream>

using namespace pomelet;

namespace {

// The child role of the cross-process tests: this same test program, run again with only
// SingleInstanceChild selected and the socket in the environment.
const char *childKey = "POMELET_TEST_SINGLE_INSTANCE";
// Only its presence is tested; the value does not matter.
const char *holdKey = "POMELET_TEST_SINGLE_INSTANCE_HOLD";
// The parent searches the child's output for these texts, so neither may contain the other.
const char *claimedFirst = "single-instance claim: first";
const char *claimedSecond = "single-instance claim: second";

// Sets or, with nullopt, unsets a variable for the length of a scope and then puts back the
// earlier state. A variable that was unset before is unset again, not left empty.
class EnvironmentVariable
{
public:
    // The old value is saved in the initialiser list, before the body overwrites it. Only the
    // name's pointer is kept, so the string must outlive the object, as a literal does.
    EnvironmentVariable(const char *name, const std::optional<QByteArray> &value)
        : m_name(name),
          m_saved(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                  : std::nullopt)
    {
        set(value);
    }
    ~EnvironmentVariable() { set(m_saved); }

private:
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char *m_name;
    std::optional<QByteArray> m_saved;
};

// Returns without waiting for the child to start or finish. With hold set, a child that wins the
// claim stays alive until it is killed or its own time limit ends.
std::unique_ptr<QProcess> startChild(const QString &socket, bool hold)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childKey, socket);
    if (hold)
        environment.insert(holdKey, "1");
    child->setProcessEnvironment(environment);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=SingleInstanceChild.*")});
    return child;
}

// Binds a Unix socket at the path and closes it without removing the file, as a crashed
// process leaves it: connecting to it is refused.
bool leaveStaleSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    // Copies at most one byte less than the field holds, so the zeroed structure keeps its
    // terminator. A longer path would be cut and bound under another name, which the exists()
    // check below then reports as false.
    std::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

TEST(SingleInstance, socketNameHoldsTheUserAndTheCleanedProfile)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    {
        EnvironmentVariable unset("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(SingleInstance::socketName(1000, "default"), "pomelet-1000-default");
        // Characters that could lead out of the directory are dropped from the profile, and a name
        // with nothing left, like "..." below, becomes "default".
        EXPECT_EQ(SingleInstance::socketName(1000, "../work"), "pomelet-1000-work");
        EXPECT_EQ(SingleInstance::socketName(0, "a b/c"), "pomelet-0-abc");
        EXPECT_EQ(SingleInstance::socketName(7, "..."), "pomelet-7-default");
        const QString longName = SingleInstance::socketName(7, QString(200, QLatin1Char('p')));
        EXPECT_TRUE(longName.startsWith("pomelet-7-")) << longName.toStdString();
        // The prefix has 10 characters and the profile part is held to 16, so 200 letters give a
        // name of 26.
        EXPECT_EQ(longName.size(), QStringLiteral("pomelet-7-").size() + 16);
        // Both profiles begin with the same 200 letters, so the shortened part has to depend on
        // the whole name and not just on its beginning.
        EXPECT_NE(longName, SingleInstance::socketName(7, QString(201, QLatin1Char('p'))));
    }
    {
        EnvironmentVariable set("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        EXPECT_EQ(SingleInstance::socketName(1000, "work"), runtime.filePath("pomelet-1000-work"));
    }
    {
        // A relative runtime directory is ignored, and the result is the same as with the variable
        // unset.
        EnvironmentVariable relative("XDG_RUNTIME_DIR", QByteArray("run/user"));
        EXPECT_EQ(SingleInstance::socketName(1000, "work"), "pomelet-1000-work");
    }
    EXPECT_EQ(SingleInstance::socketName("p"), SingleInstance::socketName(getuid(), "p"));
}

TEST(SingleInstance, theSecondClaimOfTheSameSocketActivatesTheFirst)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("instance");
    SingleInstance first(name);
    SingleInstance other(dir.filePath("other"));
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    int otherActivations = 0;
    QObject::connect(&other, &SingleInstance::activationRequested, [&] { ++otherActivations; });
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    ASSERT_EQ(other.claim(), SingleInstance::Claim::First) << "another profile is separate";

    {
        // This object is destroyed at the end of the block, before the wait below, so its request
        // has to reach the first even though the sender is gone.
        SingleInstance second(name);
        EXPECT_EQ(second.claim(), SingleInstance::Claim::Second);
    }
    ASSERT_TRUE(test::waitUntil([&] { return activations == 1; }));
    SingleInstance third(name);
    EXPECT_EQ(third.claim(), SingleInstance::Claim::Second);
    ASSERT_TRUE(test::waitUntil([&] { return activations == 2; }));
    // The predicate is never true; the call just spins the event loop for 50 ms so that a surplus
    // activation would still be counted.
    test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(activations, 2);
    EXPECT_EQ(otherActivations, 0);
}

TEST(SingleInstance, aStaleSocketFileDoesNotBlockTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("instance");
    ASSERT_TRUE(leaveStaleSocket(name));
    SingleInstance first(name);
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
    EXPECT_EQ(first.claim(), SingleInstance::Claim::First);
    // A second claim shows that the first really listens on the path again and did not merely get
    // past the old file.
    SingleInstance second(name);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::Second);
    EXPECT_TRUE(test::waitUntil([&] { return activations == 1; }));
}

TEST(SingleInstance, aSecondProcessActivatesTheFirstAndAKilledFirstLeavesNothingInTheWay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("instance");
    {
        // The block ends this instance before the holder starts; otherwise the holder's claim
        // could not be the first.
        SingleInstance first(name);
        int activations = 0;
        QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
        auto second = startChild(name, false);
        // Waiting this way keeps the event loop running, so the first instance can react while the
        // child makes its claim.
        ASSERT_TRUE(
            test::waitUntil([&] { return second->state() == QProcess::NotRunning; }, 20000));
        const QString out = QString::fromLocal8Bit(second->readAllStandardOutput());
        EXPECT_EQ(second->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(claimedSecond)) << out.toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return activations == 1; }));
    }

    auto holder = startChild(name, true);
    QByteArray out;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Each read empties the buffer and the line may come in pieces, so the output is
            // collected before it is searched.
            out += holder->readAllStandardOutput();
            return out.contains(claimedFirst);
        },
        20000))
        << out.toStdString();
    // On Unix this sends SIGKILL, so no destructor runs in the child and its socket file stays.
    // The exists() check below confirms that before the next claim is tried.
    holder->kill();
    ASSERT_TRUE(holder->waitForFinished(5000));
    EXPECT_TRUE(QFileInfo::exists(name)) << "the killed process left its socket behind";

    SingleInstance next(name);
    int activations = 0;
    QObject::connect(&next, &SingleInstance::activationRequested, [&] { ++activations; });
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
    SingleInstance after(name);
    EXPECT_EQ(after.claim(), SingleInstance::Claim::Second);
    EXPECT_TRUE(test::waitUntil([&] { return activations == 1; }));
}

// Runs only as the child of the test above.
TEST(SingleInstanceChild, claimsTheSocketNamedByTheParent)
{
    // In an ordinary run of the whole program the variable is missing and this test is skipped.
    if (!qEnvironmentVariableIsSet(childKey))
        GTEST_SKIP() << "runs only as the child of the cross-process test";
    SingleInstance instance(qEnvironmentVariable(childKey));
    const bool first = instance.claim() == SingleInstance::Claim::First;
    // std::endl flushes the line, which matters because a holding child stays alive while the
    // parent waits to read it.
    std::cout << (first ? claimedFirst : claimedSecond) << std::endl;
    // Keeps the instance and its socket alive until the parent kills the process. The limit of 60
    // seconds ends the child if the parent never does.
    if (first && qEnvironmentVariableIsSet(holdKey))
        test::waitUntil([] { return false; }, 60000);
}
