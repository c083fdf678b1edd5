// The one failure type of every JSON reader: what went wrong, where (the path of keys from
// the document's root) and a text. Its description never quotes the document itself.
#pragma once

#include <exception>
#include <string>

namespace pomelet {

class DecodingError : public std::exception
{
public:
    enum class Kind { TypeMismatch, KeyNotFound, ValueNotFound, DataCorrupted };

    DecodingError(Kind kind, std::string path, std::string text);

    Kind kind() const { return m_kind; }
    const std::string &path() const { return m_path; }
    const std::string &text() const { return m_text; }

    // "<text>" or "<text> (at <path>)".
    const std::string &description() const { return m_description; }
    const char *what() const noexcept override { return m_description.c_str(); }

    static const char *kindName(Kind kind);

private:
    Kind m_kind;
    std::string m_path;
    std::string m_text;
    std::string m_description;
};

// Writing a value that JSON cannot hold (a NaN or infinite number, text that is not UTF-8).
class EncodingError : public std::exception
{
public:
    explicit EncodingError(std::string text) : m_text(std::move(text)) {}
    const std::string &description() const { return m_text; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_text;
};

} // namespace pomelet
