// Whether a text from a file or the network may name a file inside a folder of ours: one path
// component of ASCII letters, digits, ".", "_" and "-", not empty, not "." or "..".
#pragma once

#include <string_view>

namespace pomelet {

bool isPlainFileName(std::string_view text);

} // namespace pomelet
