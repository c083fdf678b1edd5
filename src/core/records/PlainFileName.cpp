/*
 * Tests a text byte by byte against a fixed ASCII set, so "a-1.png" passes and "a/b" fails on the
 * slash.
 */
#include "core/records/PlainFileName.h"

#include <algorithm>

namespace pomelet {

bool isPlainFileName(std::string_view text)
{
    if (text.empty() || text == "." || text == "..")
        return false;
    // Non-ASCII bytes fall outside these ranges whether char is signed or not.
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

} // namespace pomelet
