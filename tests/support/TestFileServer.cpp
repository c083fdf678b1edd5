/*
 * Answers HTTP requests from an in-memory table keyed by URL path, so a test can change what a
 * path returns between two requests. The setters write entries straight into the table inside the
 * server object; the request handler counts the path, looks it up and sends the stored body or
 * redirect. listen() has to succeed before baseURL() gives a usable address, since the port is
 * only known then.
 */
#include "support/TestFileServer.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace pomelet::test {
namespace {

struct File
{
    QByteArray body;
    int status = 200;
    QByteArray location; // a redirect's target
};

class FileHttpServer : public QAbstractHttpServer
{
public:
    std::map<QString, File> files;
    std::map<QString, int> counts;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        const QString path = request.url().path();
        // Counted before the lookup, so requests that end in 404 count too, whether the path is
        // unknown or the method is not GET.
        ++counts[path];
        QHttpServerResponder responder = makeResponder(request, socket);
        const auto it = files.find(path);
        if (request.method() != QHttpServerRequest::Method::Get || it == files.end()) {
            responder.write(QByteArray("not found"), "text/plain",
                            QHttpServerResponder::StatusCode::NotFound);
            return true;
        }
        // A non-empty location marks a redirect; the reply is then 302 Found, whatever status is
        // stored.
        if (!it->second.location.isEmpty()) {
            responder.write({{"Location", it->second.location}, {"Content-Length", "0"}},
                            QHttpServerResponder::StatusCode::Found);
            return true;
        }
        responder.write(it->second.body, "application/octet-stream",
                        static_cast<QHttpServerResponder::StatusCode>(it->second.status));
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}
};

} // namespace

struct TestFileServer::Private
{
    FileHttpServer server;
    quint16 port = 0;
};

TestFileServer::TestFileServer(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{}

TestFileServer::~TestFileServer() = default;

bool TestFileServer::listen()
{
    // Port 0 lets the system pick a free port; the call returns that port, or 0 on failure.
    d->port = d->server.listen(QHostAddress::LocalHost, 0);
    return d->port != 0;
}

QString TestFileServer::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

void TestFileServer::setFile(const QString &path, const QByteArray &body, int status)
{
    d->server.files[path] = File{body, status, {}};
}

void TestFileServer::setRedirect(const QString &path, const QByteArray &location)
{
    d->server.files[path] = File{{}, 302, location};
}

void TestFileServer::removeFile(const QString &path)
{
    d->server.files.erase(path);
}

int TestFileServer::requestCount(const QString &path) const
{
    const auto it = d->server.counts.find(path);
    return it == d->server.counts.end() ? 0 : it->second;
}

} // namespace pomelet::test
