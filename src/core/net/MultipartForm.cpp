/*
 * Builds a multipart/form-data body by appending each part to one byte buffer, in call order. The
 * boundary given at construction separates the parts and is repeated in contentType(), so the
 * header and body of a request must come from the same form.
 */
#include "core/net/MultipartForm.h"

namespace pomelet {
namespace {

QByteArray bytes(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

} // namespace

void MultipartForm::addFile(const std::string &name, const std::string &filename,
                            const std::string &mimeType, const QByteArray &data)
{
    m_body += "--" + bytes(m_boundary) + "\r\n";
    m_body += "Content-Disposition: form-data; name=\"" + bytes(name) + "\"; filename=\"" +
              bytes(filename) + "\"\r\n";
    m_body += "Content-Type: " + bytes(mimeType) + "\r\n\r\n";
    // The raw bytes go in unconverted, so binary data survives.
    m_body += data;
    m_body += "\r\n";
}

void MultipartForm::addField(const std::string &name, const std::string &value)
{
    m_body += "--" + bytes(m_boundary) + "\r\n";
    m_body += "Content-Disposition: form-data; name=\"" + bytes(name) + "\"\r\n\r\n";
    m_body += bytes(value);
    m_body += "\r\n";
}

std::string MultipartForm::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartForm::finalize() const
{
    // The extra "--" after the boundary marks the end of the body.
    return m_body + "--" + bytes(m_boundary) + "--\r\n";
}

} // namespace pomelet
