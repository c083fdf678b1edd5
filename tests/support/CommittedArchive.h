// The hostile and malformed pack archives kept in tests/data/stickers/.
// Header-only: the data folder is known to the test programs, not to the support library.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace pomelet::test {

// The archive's bytes, by file name.
inline QByteArray committedArchive(const QString &name)
{
    QFile file(QStringLiteral(POMELET_TEST_DATA_DIR "/stickers/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

} // namespace pomelet::test
