// Putting a verified release in place of the installed program, and starting it.
//
// The release is copied into a new hidden file beside the target (so the final step is a
// rename within one folder), checked once more by size and SHA-256 while copying, given the
// target's permission bits, synced, and renamed over the target: at every moment the target
// is either the old program or the whole new one. On any failure the copy is removed and the
// target is left as it was.
#pragma once

#include "app/controller/UpdateError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace pomelet::UpdateInstall {

// The rename(2) step; tests hand in one that fails.
using RenameFunction = int (*)(const char *from, const char *to);

// The release file must hold `size` bytes with that SHA-256 (32 raw bytes). A symbolic link
// as target is followed: the file it names is replaced.
std::optional<UpdateError> replaceFile(const QString &release, const std::string &target,
                                       std::int64_t size, const QByteArray &sha256,
                                       RenameFunction rename = ::rename);

// Starts `program` with `arguments` once the process `pid` has ended (so the new program
// never meets the old one's single-instance lock). False when it could not be started.
bool startAfterExit(const QString &program, const QStringList &arguments, std::int64_t pid);

} // namespace pomelet::UpdateInstall
