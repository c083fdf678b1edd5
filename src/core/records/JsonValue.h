// Reading side of the JSON coders: a value being read together with the path of keys that
// leads to it, and the lenient reading rules every record shares (decodeLenientInt, decodeID,
// LenientBox). Records implement `static T fromJson(const JsonValue &)` on top of these.
#pragma once

#include "core/records/DecodingError.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pomelet {

using Json = nlohmann::json;
class JsonObject;

class JsonValue
{
public:
    explicit JsonValue(const Json &json, std::string path = {})
        : m_json(&json), m_path(std::move(path))
    {}

    const Json &json() const { return *m_json; }
    const std::string &path() const { return m_path; }
    bool isNull() const { return m_json->is_null(); }

    // Strict reads of one kind; a value of another kind (null included) is a type mismatch.
    std::string asString() const;
    bool asBool() const;
    double asDouble() const;    // any JSON number
    std::int64_t asInt() const; // an integer, or a number with an exact 64-bit integral value
    JsonObject asObject() const;
    std::vector<JsonValue> asArray() const;

    template <class T>
    T as() const
    {
        return T::fromJson(*this);
    }

    [[noreturn]] void fail(DecodingError::Kind kind, const std::string &text) const;
    [[noreturn]] void typeMismatch(const std::string &expected) const;

private:
    const Json *m_json;
    std::string m_path;
};

// An object being read. Keys it does not know are ignored; readers only look keys up.
class JsonObject
{
public:
    JsonObject(const Json &json, std::string path) : m_json(&json), m_path(std::move(path)) {}

    const std::string &path() const { return m_path; }
    std::string keyPath(std::string_view key) const;

    // The value at key, or nullptr when the key is missing.
    const Json *find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Missing or null: how readers of optional fields see "none".
    bool isAbsent(std::string_view key) const;

    // Required field: the key must be present (else keyNotFound); null is handed on as a value.
    JsonValue at(std::string_view key) const;
    std::string requiredString(std::string_view key) const { return at(key).asString(); }
    bool requiredBool(std::string_view key) const { return at(key).asBool(); }
    double requiredDouble(std::string_view key) const { return at(key).asDouble(); }
    std::int64_t requiredInt(std::string_view key) const { return at(key).asInt(); }
    template <class T>
    T required(std::string_view key) const
    {
        return T::fromJson(at(key));
    }

    // Field with a default: missing, null or the wrong kind gives the default.
    std::string stringOr(std::string_view key, std::string fallback) const;
    bool boolOr(std::string_view key, bool fallback) const;
    double doubleOr(std::string_view key, double fallback) const;
    std::int64_t intOr(std::string_view key, std::int64_t fallback) const;
    std::optional<std::string> optionalString(std::string_view key) const;
    std::optional<double> optionalDouble(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    std::optional<std::int64_t> optionalInt(std::string_view key) const;

    // Integer that may come as an integer, a float (truncated) or a decimal string; never fails.
    std::optional<std::int64_t> decodeLenientInt(std::string_view key) const;
    // A string, or an integer as its decimal text; otherwise "expected string or integer id".
    std::string decodeID(std::string_view key) const;
    // The softer id form for sender ids: none instead of failing.
    std::optional<std::string> softID(std::string_view key) const;

    // Optional nested record: none when missing or null. The soft form also gives none when
    // the value fails to read; the strict form passes that failure on.
    template <class T>
    std::optional<T> optionalSoft(std::string_view key) const;
    template <class T>
    std::optional<T> optionalStrict(std::string_view key) const;

    // A list read element by element: none when the key is missing, null or not an array;
    // elements that fail to read are dropped one by one.
    template <class T>
    std::optional<std::vector<T>> lenientList(std::string_view key) const;

private:
    const Json *m_json;
    std::string m_path;
};

// One element of a lenient list: the element's value, or none when it failed to read.
template <class T>
struct LenientBox
{
    std::optional<T> value;

    static LenientBox fromJson(const JsonValue &v)
    {
        try {
            return {T::fromJson(v)};
        } catch (const DecodingError &) {
            return {std::nullopt};
        }
    }
};

// The values of an array read as boxes, in order, without the empty ones.
template <class T>
std::vector<T> decodeLenientElements(const JsonValue &array)
{
    std::vector<T> out;
    for (const JsonValue &element : array.asArray()) {
        LenientBox<T> box = LenientBox<T>::fromJson(element);
        if (box.value)
            out.push_back(std::move(*box.value));
    }
    return out;
}

// decodeLenientInt on a bare value (for lists and tables of lenient integers).
std::optional<std::int64_t> lenientInt(const Json &value);

template <class T>
std::optional<T> JsonObject::optionalSoft(std::string_view key) const
{
    if (isAbsent(key))
        return std::nullopt;
    try {
        return T::fromJson(at(key));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

template <class T>
std::optional<T> JsonObject::optionalStrict(std::string_view key) const
{
    if (isAbsent(key))
        return std::nullopt;
    return T::fromJson(at(key));
}

template <class T>
std::optional<std::vector<T>> JsonObject::lenientList(std::string_view key) const
{
    const Json *value = find(key);
    if (!value || !value->is_array())
        return std::nullopt;
    return decodeLenientElements<T>(JsonValue(*value, keyPath(key)));
}

} // namespace pomelet
