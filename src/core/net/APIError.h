// The one failure of a REST call to the pairing server: an HTTP status outside 200…299 (with
// the server's own error text when it sent one), a load that did not complete, an answer that
// does not decode, an answer or URL that is unusable, or a call that needs a token without one.
// errorDescription() is the text the user sees.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace pomelet {

class APIError
{
public:
    struct Http
    {
        int status = 0;
        std::optional<std::string> message;
        bool operator==(const Http &) const = default;
    };
    struct Transport
    {
        std::string detail;
        bool operator==(const Transport &) const = default;
    };
    struct Decoding
    {
        std::string detail;
        bool operator==(const Decoding &) const = default;
    };
    struct InvalidResponse
    {
        bool operator==(const InvalidResponse &) const = default;
    };
    struct MissingToken
    {
        bool operator==(const MissingToken &) const = default;
    };
    using Case = std::variant<Http, Transport, Decoding, InvalidResponse, MissingToken>;

    APIError(Case value) : m_value(std::move(value)) {}

    static APIError http(int status, std::optional<std::string> message = std::nullopt)
    {
        return APIError(Http{status, std::move(message)});
    }
    static APIError transport(std::string detail) { return APIError(Transport{std::move(detail)}); }
    static APIError decoding(std::string detail) { return APIError(Decoding{std::move(detail)}); }
    static APIError invalidResponse() { return APIError(InvalidResponse{}); }
    static APIError missingToken() { return APIError(MissingToken{}); }

    const Case &value() const { return m_value; }
    template <class C>
    const C *as() const
    {
        return std::get_if<C>(&m_value);
    }

    std::optional<int> status() const;
    bool isUnauthorized() const { return status() == 401; }
    bool isNotFound() const { return status() == 404; }
    bool isConflict() const { return status() == 409; }
    bool isRateLimited() const { return status() == 429; }

    // The user-facing text; never empty.
    std::string errorDescription() const;

    bool operator==(const APIError &) const = default;

private:
    Case m_value;
};

} // namespace pomelet
