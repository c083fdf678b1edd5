/*
 * Turns the nodes of a parsed JSON document into plain values, strictly or leniently. JsonValue
 * checks the kind of one node and throws DecodingError with the path it carries; JsonObject looks
 * a key up through find and either hands on a JsonValue with a longer path or falls back. Both
 * hold a pointer to the node, not a copy, so the document must outlive the readers made from it.
 * The strict, lenient and id readers of integers share exactInteger and differ in what they do
 * when it gives none.
 */
#include "core/records/JsonValue.h"

#include "core/records/DecimalInt.h"

#include <cmath>
#include <limits>

namespace pomelet {

namespace {

// Exactly representable as a double, unlike the largest 64-bit integer, which would round up to
// this value; hence the exclusive upper bound.
constexpr double twoTo63 = 9223372036854775808.0;

// The value of a node stored as an integer, if it fits in 64 signed bits; a float gives none, even
// 3.0.
std::optional<std::int64_t> exactInteger(const Json &value)
{
    // is_number_integer is also true for unsigned numbers, which need the range check below.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(u);
    }
    return std::nullopt;
}

// A double truncated toward zero when it lies in [-2^63, 2^63); none otherwise.
std::optional<std::int64_t> truncatedDouble(double v)
{
    // Checked before the cast, because converting a double outside the integer's range is
    // undefined.
    if (!std::isfinite(v) || v < -twoTo63 || v >= twoTo63)
        return std::nullopt;
    return static_cast<std::int64_t>(std::trunc(v));
}

const char *kindOf(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a truth value";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    default:
        return "an unsupported value";
    }
}

} // namespace

std::optional<std::int64_t> lenientInt(const Json &value)
{
    if (auto exact = exactInteger(value))
        return exact;
    // An unsigned number too large for exactInteger also lands here, and is turned away by the
    // range check.
    if (value.is_number())
        return truncatedDouble(value.get<double>());
    // Strings are not truncated as numbers are: 12.5 gives 12, but "12.5" gives none.
    if (value.is_string())
        return parseDecimalInt(value.get_ref<const std::string &>());
    return std::nullopt;
}

void JsonValue::fail(DecodingError::Kind kind, const std::string &text) const
{
    throw DecodingError(kind, m_path, text);
}

void JsonValue::typeMismatch(const std::string &expected) const
{
    // Null gets its own error kind, so that callers can tell an empty value from a wrong one.
    if (m_json->is_null())
        fail(DecodingError::Kind::ValueNotFound, "expected " + expected + " but found null");
    fail(DecodingError::Kind::TypeMismatch,
         "expected " + expected + " but found " + kindOf(*m_json));
}

std::string JsonValue::asString() const
{
    if (!m_json->is_string())
        typeMismatch("a string");
    return m_json->get<std::string>();
}

bool JsonValue::asBool() const
{
    if (!m_json->is_boolean())
        typeMismatch("a truth value");
    return m_json->get<bool>();
}

double JsonValue::asDouble() const
{
    if (!m_json->is_number())
        typeMismatch("a number");
    return m_json->get<double>();
}

std::int64_t JsonValue::asInt() const
{
    if (auto exact = exactInteger(*m_json))
        return *exact;
    if (m_json->is_number_float()) {
        const double v = m_json->get<double>();
        // Converting back shows whether truncation lost anything: 3.0 reads as 3, while 3.5 fails.
        if (auto t = truncatedDouble(v); t && static_cast<double>(*t) == v)
            return *t;
        fail(DecodingError::Kind::DataCorrupted, "number does not fit in a 64-bit integer");
    }
    // Only unsigned numbers above the signed maximum get this far, as exactInteger has taken the
    // smaller ones.
    if (m_json->is_number_unsigned())
        fail(DecodingError::Kind::DataCorrupted, "number does not fit in a 64-bit integer");
    typeMismatch("an integer");
}

JsonObject JsonValue::asObject() const
{
    if (!m_json->is_object())
        typeMismatch("an object");
    return JsonObject(*m_json, m_path);
}

std::vector<JsonValue> JsonValue::asArray() const
{
    if (!m_json->is_array())
        typeMismatch("an array");
    std::vector<JsonValue> out;
    out.reserve(m_json->size());
    // The index goes into the path, so element 2 of "packs" reports as packs[2].
    for (size_t i = 0; i < m_json->size(); ++i)
        out.emplace_back((*m_json)[i], m_path + "[" + std::to_string(i) + "]");
    return out;
}

std::string JsonObject::keyPath(std::string_view key) const
{
    // At the root there is no leading dot: "id" stays "id", while under packs[0] it becomes
    // packs[0].id.
    if (m_path.empty())
        return std::string(key);
    return m_path + "." + std::string(key);
}

const Json *JsonObject::find(std::string_view key) const
{
    const auto it = m_json->find(key);
    return it == m_json->end() ? nullptr : &*it;
}

bool JsonObject::isAbsent(std::string_view key) const
{
    const Json *value = find(key);
    return !value || value->is_null();
}

JsonValue JsonObject::at(std::string_view key) const
{
    // A null passes this point and fails only in the typed read that follows, as ValueNotFound
    // rather than KeyNotFound.
    const Json *value = find(key);
    if (!value)
        throw DecodingError(DecodingError::Kind::KeyNotFound, keyPath(key),
                            "no value for key " + std::string(key));
    return JsonValue(*value, keyPath(key));
}

std::string JsonObject::stringOr(std::string_view key, std::string fallback) const
{
    return optionalString(key).value_or(std::move(fallback));
}

bool JsonObject::boolOr(std::string_view key, bool fallback) const
{
    return optionalBool(key).value_or(fallback);
}

double JsonObject::doubleOr(std::string_view key, double fallback) const
{
    return optionalDouble(key).value_or(fallback);
}

std::int64_t JsonObject::intOr(std::string_view key, std::int64_t fallback) const
{
    return optionalInt(key).value_or(fallback);
}

std::optional<std::string> JsonObject::optionalString(std::string_view key) const
{
    const Json *value = find(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<double> JsonObject::optionalDouble(std::string_view key) const
{
    const Json *value = find(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->get<double>();
}

std::optional<bool> JsonObject::optionalBool(std::string_view key) const
{
    const Json *value = find(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::optional<std::int64_t> JsonObject::optionalInt(std::string_view key) const
{
    // Screens out the other kinds first, so that the exception path is left to numbers without an
    // exact 64-bit value.
    const Json *value = find(key);
    if (!value || !value->is_number())
        return std::nullopt;
    try {
        // Both 2.5 and 1e30 throw here and become none, whereas decodeLenientInt would read 2.5 as
        // 2. The path is left out because the error is discarded.
        return JsonValue(*value).asInt();
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

std::optional<std::int64_t> JsonObject::decodeLenientInt(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    return lenientInt(*value);
}

std::string JsonObject::decodeID(std::string_view key) const
{
    // softID does not say why it found nothing, so a missing key is reported as a type mismatch
    // too, not as KeyNotFound.
    if (auto id = softID(key))
        return *id;
    throw DecodingError(DecodingError::Kind::TypeMismatch, keyPath(key),
                        "expected string or integer id");
}

std::optional<std::string> JsonObject::softID(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    // 42 becomes "42"; 42.0 is stored as a float and gives none.
    if (auto exact = exactInteger(*value))
        return std::to_string(*exact);
    return std::nullopt;
}

} // namespace pomelet
