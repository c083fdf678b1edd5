// The outcome handed to every APIClient callback: the value, or the error that stopped the
// call (an APIError unless the operation says otherwise). One or the other, never both.
#pragma once

#include "core/net/APIError.h"

#include <utility>
#include <variant>

namespace pomelet {

template <class T, class E = APIError>
class APIResult
{
public:
    APIResult(T value) : m_outcome(std::in_place_index<0>, std::move(value)) {}
    APIResult(E error) : m_outcome(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_outcome.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only on success (ok()); std::bad_variant_access otherwise.
    const T &value() const & { return std::get<0>(m_outcome); }
    T &&value() && { return std::get<0>(std::move(m_outcome)); }
    // Only on failure (!ok()).
    const E &error() const { return std::get<1>(m_outcome); }

    bool operator==(const APIResult &) const = default;

private:
    std::variant<T, E> m_outcome;
};

} // namespace pomelet
