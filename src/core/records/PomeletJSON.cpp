/*
 * Parses JSON text and writes documents back, turning the JSON library's errors into the program's
 * own. Parsing first scans the raw text for nesting depth and then hands it to the library.
 * Encoding first looks for floating-point numbers and, if there are some, writes a normalised
 * copy, so the caller's document is never changed.
 */
#include "core/records/PomeletJSON.h"

#include <cmath>

namespace pomelet::PomeletJSON {

namespace {

// Deep documents from the network would exhaust the recursive parser's stack.
constexpr int maxDepth = 512;

// Counts open brackets without parsing: 512 nested arrays pass and the 513th opening bracket
// fails. Brackets inside strings are data and must not count, hence the string tracking.
bool exceedsDepth(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the byte after a backslash, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

constexpr double twoTo53 = 9007199254740992.0;

// Integral doubles are written as integers, and a non-finite number is an error.
Json normalised(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_float: {
        const double v = value.get<double>();
        if (!std::isfinite(v))
            throw EncodingError("cannot encode a non-finite number");
        // Below this bound each whole number has an exact double and fits std::int64_t, so the
        // cast loses nothing: 3.0 becomes 3, while 2.5 and 9007199254740992.0 stay doubles.
        if (std::trunc(v) == v && std::fabs(v) < twoTo53)
            return Json(static_cast<std::int64_t>(v));
        return value;
    }
    case Json::value_t::object: {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = normalised(it.value());
        return out;
    }
    case Json::value_t::array: {
        Json out = Json::array();
        for (const auto &element : value)
            out.push_back(normalised(element));
        return out;
    }
    default:
        return value;
    }
}

// Saves copying a document that holds no floating-point number. The answer is cautious: 2.5 also
// gives true, though normalising leaves it as it is.
bool needsNormalising(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        return true;
    case Json::value_t::object:
    case Json::value_t::array:
        for (const auto &element : value)
            if (needsNormalising(element))
                return true;
        return false;
    default:
        return false;
    }
}

} // namespace

Json parse(std::string_view text)
{
    if (exceedsDepth(text))
        throw DecodingError(DecodingError::Kind::DataCorrupted, {},
                            "The given data was nested too deeply.");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error &e) {
        throw DecodingError(DecodingError::Kind::DataCorrupted, {},
                            "The given data was not valid JSON (byte " + std::to_string(e.byte) +
                                ").");
    } catch (const Json::out_of_range &) {
        // A number such as 1e999 is valid JSON syntax but overflows, so it arrives here and not as
        // a parse error. The handler for the common base class must stay last, or it would catch
        // this first.
        throw DecodingError(DecodingError::Kind::DataCorrupted, {},
                            "The given data held a number that does not fit a double.");
    } catch (const Json::exception &) {
        // The library's own texts quote the document, so none of them is passed on.
        throw DecodingError(DecodingError::Kind::DataCorrupted, {},
                            "The given data could not be read as JSON.");
    }
}

std::string Encoder::encode(const Json &value) const
{
    try {
        // The library takes -1 as compact output on one line, and 2 as the spaces per level.
        const int indent = m_pretty ? 2 : -1;
        if (needsNormalising(value))
            return normalised(value).dump(indent);
        return value.dump(indent);
    } catch (const Json::type_error &) {
        // The library checks text encoding while dumping, so bad bytes in a string surface here.
        throw EncodingError("cannot encode text that is not valid UTF-8");
    }
}

} // namespace pomelet::PomeletJSON
