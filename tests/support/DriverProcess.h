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

// The driver's exit code once it has ended by itself. A driver that never started, is still
// running after the wait (a hang: exitCode() would say 0) or crashed is a failure of the
// calling test, and -1.
inline int exitCodeOf(QProcess &process, bool finished)
{
    if (process.error() == QProcess::FailedToStart) {
        ADD_FAILURE() << "the driver did not start: " << process.errorString().toStdString();
        return -1;
    }
    if (!finished) {
        ADD_FAILURE() << "the driver did not end in time";
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "the driver crashed: " << process.errorString().toStdString();
        return -1;
    }
    return process.exitCode();
}

inline DriverRun finishedRun(QProcess &process, bool finished)
{
    const int exitCode = exitCodeOf(process, finished);
    return {exitCode, process.readAllStandardOutput().toStdString(),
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
    const bool finished = process.waitForFinished(30000);
    return finishedRun(process, finished);
}

// Runs the driver while this thread's event loop keeps serving an in-process server.
inline DriverRun
runDriverServing(const QStringList &args, int timeoutMs = 20000,
                 const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(POMELET_DRIVER_PATH), args);
    const bool finished =
        waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    return finishedRun(process, finished);
}

} // namespace pomelet::test
