// Why a pack download failed: the server's answer or the transport (an APIError), or the file
// system, when the downloaded archive could not be stored. The two are kept apart because a
// local disk problem is not a server error.
#pragma once

#include "core/net/APIError.h"

#include <string>
#include <variant>

namespace pomelet {

struct FileError
{
    std::string path;
    std::string reason;

    std::string description() const
    {
        return "Couldn't store the download " + path + ": " + reason;
    }
    bool operator==(const FileError &) const = default;
};

class DownloadError
{
public:
    DownloadError(APIError error) : m_failure(std::move(error)) {}
    DownloadError(FileError error) : m_failure(std::move(error)) {}

    const APIError *apiError() const { return std::get_if<APIError>(&m_failure); }
    const FileError *fileError() const { return std::get_if<FileError>(&m_failure); }

    // The APIError's user-facing text, or the file system's failure.
    std::string description() const
    {
        if (const APIError *error = apiError())
            return error->errorDescription();
        return std::get<FileError>(m_failure).description();
    }

    bool operator==(const DownloadError &) const = default;

private:
    std::variant<APIError, FileError> m_failure;
};

} // namespace pomelet
