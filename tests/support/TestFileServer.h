// A small HTTP server on 127.0.0.1 that answers GET requests with fixed files (an update
// feed, its signature, a release) and counts the requests to each path. Unknown paths get 404.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace pomelet::test {

class TestFileServer : public QObject
{
public:
    explicit TestFileServer(QObject *parent = nullptr);
    ~TestFileServer() override;

    // Listens on an ephemeral port; false on failure.
    bool listen();
    // "http://127.0.0.1:<port>".
    QString baseURL() const;

    // Serves `body` at `path` (starting with "/") with the status given.
    void setFile(const QString &path, const QByteArray &body, int status = 200);
    void removeFile(const QString &path);
    // Answers `path` with 302 and that Location.
    void setRedirect(const QString &path, const QByteArray &location);
    int requestCount(const QString &path) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace pomelet::test
