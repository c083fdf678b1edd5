// Lays the build out with `cmake --install` under a prefix, for tests of the installed program.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace pomelet::test {

// Fails the test when the install does not finish cleanly; wrap in ASSERT_NO_FATAL_FAILURE.
inline void installInto(const QString &prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral("cmake"),
                  {QStringLiteral("--install"), QStringLiteral(POMELET_BINARY_DIR),
                   QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(60000)) << "cmake --install did not end";
    ASSERT_EQ(install.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
}

} // namespace pomelet::test
