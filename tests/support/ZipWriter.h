// Builds zip archives in memory for tests and the test server's pack downloads. Entries are
// written in the given order with a fixed time stamp, so the same files give the same bytes.
#pragma once

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace pomelet::test {

struct ZipFile
{
    std::string path; // inside the archive; folders are implied by "/"
    QByteArray data;
};

QByteArray zipArchive(const std::vector<ZipFile> &files);

} // namespace pomelet::test
