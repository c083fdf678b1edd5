// The program's JSON coders: one way to parse text into a document and one way to write a
// document back (keys in byte order, "/" unescaped, integral doubles as integers, non-finite
// numbers refused). Compact on the wire, indented in files.
#pragma once

#include "core/records/DecodingError.h"
#include "core/records/JsonValue.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace pomelet {

using Json = nlohmann::json;

namespace PomeletJSON {

// Parses one JSON text (any top-level value). Fails with DecodingError::Kind::DataCorrupted.
Json parse(std::string_view text);

// Parses and hands the document to T's reader (T::fromJson(const JsonValue &)).
template <class T>
T decode(std::string_view text)
{
    const Json document = parse(text);
    return T::fromJson(JsonValue(document));
}

// Writes with the program's fixed options. Throws EncodingError.
class Encoder
{
public:
    explicit Encoder(bool pretty) : m_pretty(pretty) {}
    std::string encode(const Json &value) const;
    bool isPretty() const { return m_pretty; }

private:
    bool m_pretty;
};

// A new encoder on every call; encoders are not shared.
inline Encoder encoder(bool pretty)
{
    return Encoder(pretty);
}

inline std::string encodeCompact(const Json &value)
{
    return Encoder(false).encode(value);
}
inline std::string encodePretty(const Json &value)
{
    return Encoder(true).encode(value);
}

} // namespace PomeletJSON
} // namespace pomelet
