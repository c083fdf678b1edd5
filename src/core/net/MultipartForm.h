// The body of a multipart/form-data upload, built part by part. Names, file names, content
// types and values are written unchanged (no escaping): callers pass plain texts.
#pragma once

#include <QByteArray>

#include <string>

namespace pomelet {

class MultipartForm
{
public:
    explicit MultipartForm(std::string boundary) : m_boundary(std::move(boundary)) {}

    const std::string &boundary() const { return m_boundary; }

    void addFile(const std::string &name, const std::string &filename, const std::string &mimeType,
                 const QByteArray &data);
    void addField(const std::string &name, const std::string &value);

    // "multipart/form-data; boundary=" + the boundary.
    std::string contentType() const;
    // The parts written so far followed by the closing line; the form itself is unchanged.
    QByteArray finalize() const;

private:
    std::string m_boundary;
    QByteArray m_body;
};

} // namespace pomelet
