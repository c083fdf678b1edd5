// Lookups over a constant table of an enumeration's rows, each row an enumerator `value` and its
// raw JSON `text` (and whatever other columns the enumeration keeps beside them), shared by the
// enumerations that are stored and sent by their raw texts.
#pragma once

#include "core/records/JsonValue.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pomelet {

template <typename E>
struct EnumText
{
    E value;
    std::string_view text;
};

// The row of `value`; a value outside the enumeration (reachable only by a cast) gets the row of
// `fallback`.
template <typename Row, std::size_t N>
constexpr const Row &enumRow(const std::array<Row, N> &table, decltype(Row::value) value,
                             decltype(Row::value) fallback)
{
    for (const Row &row : table)
        if (row.value == value)
            return row;
    for (const Row &row : table)
        if (row.value == fallback)
            return row;
    return table.front();
}

template <typename Row, std::size_t N>
constexpr std::string_view enumText(const std::array<Row, N> &table, decltype(Row::value) value,
                                    decltype(Row::value) fallback)
{
    return enumRow(table, value, fallback).text;
}

template <typename Row, std::size_t N>
constexpr std::string_view enumText(const std::array<Row, N> &table, decltype(Row::value) value)
{
    return enumText(table, value, table.front().value);
}

// Exact, case-sensitive match of the raw texts; none for any other text.
template <typename Row, std::size_t N>
constexpr std::optional<decltype(Row::value)> enumFromText(const std::array<Row, N> &table,
                                                           std::string_view text)
{
    for (const Row &row : table)
        if (row.text == text)
            return row.value;
    return std::nullopt;
}

// Strict: a string that is none of the raw texts is corrupted data (`failure`), any other value
// fails as a string would.
template <typename Row, std::size_t N>
decltype(Row::value) enumFromJson(const std::array<Row, N> &table, const JsonValue &value,
                                  const std::string &failure)
{
    if (auto found = enumFromText(table, value.asString()))
        return *found;
    value.fail(DecodingError::Kind::DataCorrupted, failure);
}

// The enumerators in table order, to check a table against the enumeration's list of them.
template <typename Row, std::size_t N>
constexpr std::array<decltype(Row::value), N> enumValues(const std::array<Row, N> &table)
{
    std::array<decltype(Row::value), N> values{};
    for (std::size_t i = 0; i < N; ++i)
        values[i] = table[i].value;
    return values;
}

} // namespace pomelet
