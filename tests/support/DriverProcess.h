// Runs the pomelet driver program as a child process and collects its exit code and output,
// for the tests of the driver's commands and decoders.
#pragma once

#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace pomelet::test {

struct DriverRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline DriverRun finishedRun(QProcess &process)
{
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Feeds `input` to the driver's standard input and blocks until it exits.
inline DriverRun
runDriver(const QStringList &args, const QByteArray &input = {},
          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(POMELET_DRIVER_PATH), args);
    process.waitForStarted();
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return finishedRun(process);
}

// Runs the driver while this thread's event loop keeps serving an in-process server.
inline DriverRun runDriverServing(const QStringList &args, int timeoutMs = 20000)
{
    QProcess process;
    process.start(QStringLiteral(POMELET_DRIVER_PATH), args);
    const bool finished =
        waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    EXPECT_TRUE(finished);
    return finishedRun(process);
}

} // namespace pomelet::test
