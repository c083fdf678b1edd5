// The file operations of the sticker store, written so that a link planted in a pack folder is
// never followed: files are read and written only when they are regular files themselves, and
// removal deletes a link, never what it points to. Paths are UTF-8 byte strings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelet::StickerFiles {

// "<folder>/<name>"
std::string join(std::string_view folder, std::string_view name);

// Whether the path itself (not a link's target) is a regular file, or a folder.
bool isRegularFile(const std::string &path);
bool isDirectory(const std::string &path);

// The names in a folder (hidden ones included, without "." and ".."), or none when it cannot be
// listed.
std::optional<std::vector<std::string>> list(const std::string &folder);

// The content of a regular file; none when it is missing, unreadable, a link or not a file.
std::optional<std::string> readRegularFile(const std::string &path);

// Creates or replaces a regular file (mode 0644), refusing to write through a link. Throws
// std::runtime_error with the system's reason.
void writeRegularFile(const std::string &path, std::string_view data);

// Creates the folder and its missing parents (mode 0755); a folder that exists is fine, a link
// or a file in its place is refused. Throws std::runtime_error.
void makeFolders(const std::string &path);

// Renames within one file system. Throws std::runtime_error.
void rename(const std::string &from, const std::string &to);

// Deletes a file, a link or a whole folder; true when nothing is left at the path.
bool remove(const std::string &path);

} // namespace pomelet::StickerFiles
