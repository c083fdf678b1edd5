// Writes every generated resource file (sheets, covers, strips and their JSON) into a folder
// laid out like the application's resources.
#pragma once

#include <QString>

namespace pomelet::artgen::ResourceWriter {

// False, with the failing path in `error`, when a file cannot be written.
bool writeAll(const QString &root, QString &error);

} // namespace pomelet::artgen::ResourceWriter
