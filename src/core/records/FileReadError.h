// The failure of reading a whole file from disk (missing, unreadable, a folder), as the asset
// loaders pass it on. Its description names the file and the system's reason.
#pragma once

#include <QString>

#include <exception>
#include <string>

namespace pomelet {

class FileReadError : public std::exception
{
public:
    FileReadError(std::string path, std::string reason);

    const std::string &path() const { return m_path; }
    const std::string &reason() const { return m_reason; }
    // "cannot read <path>: <reason>"
    const std::string &description() const { return m_description; }
    const char *what() const noexcept override { return m_description.c_str(); }

private:
    std::string m_path;
    std::string m_reason;
    std::string m_description;
};

// The whole content of a file; throws FileReadError.
std::string readWholeFile(const QString &path);

} // namespace pomelet
