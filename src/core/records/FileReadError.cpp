/*
 * Reads a file in one go and turns a failed open or read into FileReadError.
 */
#include "core/records/FileReadError.h"

#include <QFile>

namespace pomelet {

// The description uses the members, since the parameters are already moved from; this relies on
// their declaration order.
FileReadError::FileReadError(std::string path, std::string reason)
    : m_path(std::move(path)), m_reason(std::move(reason)),
      m_description("cannot read " + m_path + ": " + m_reason)
{}

std::string readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileReadError(path.toStdString(), file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own.
    if (file.error() != QFileDevice::NoError)
        throw FileReadError(path.toStdString(), file.errorString().toStdString());
    return bytes.toStdString();
}

} // namespace pomelet
