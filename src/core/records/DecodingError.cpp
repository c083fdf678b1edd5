/*
 * Builds the error's description once, at construction, so that what() can return a pointer into
 * it without allocating.
 */
#include "core/records/DecodingError.h"

namespace pomelet {

DecodingError::DecodingError(Kind kind, std::string path, std::string text)
    : m_kind(kind), m_path(std::move(path)), m_text(std::move(text))
{
    // A failure at the root has an empty path and gets no suffix.
    m_description = m_path.empty() ? m_text : m_text + " (at " + m_path + ")";
}

const char *DecodingError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::TypeMismatch:
        return "typeMismatch";
    case Kind::KeyNotFound:
        return "keyNotFound";
    case Kind::ValueNotFound:
        return "valueNotFound";
    case Kind::DataCorrupted:
        return "dataCorrupted";
    }
    return "unknown";
}

} // namespace pomelet
