/*
 * Runs single HTTP downloads on Qt's network stack and hands each result to a callback once. Both
 * public functions fill in a Plan and start a Transfer, which collects data in receive and judges
 * it in finish; a file path in the plan selects writing to disk with size and hash checks over
 * collecting in memory. Errors are recorded in m_failure, and results leave through deliver, which
 * also schedules the object's deletion. The destructor cleans up when the context dies first.
 */
#include "app/controller/UpdateTransfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pomelet::UpdateTransfer {
namespace {

const QString filePrefix = QStringLiteral("pomelet-update-");
const QString fileSuffix = QStringLiteral(".download");

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// One GET in flight, owned by its context.
class Transfer : public QObject
{
public:
    using Done = std::function<void(std::variant<QByteArray, UpdateError>)>;

    struct Plan
    {
        QUrl url;
        std::int64_t maxBytes = 0;
        // For a release file: where it goes, and what it must be.
        QString filePath;
        // Set together with filePath: finish dereferences it when a file transfer has the wrong
        // size.
        std::optional<std::int64_t> expectedSize;
        QByteArray expectedSha256;
    };

    Transfer(QNetworkAccessManager *network, Plan plan, QObject *context, Done done)
        : QObject(context), m_network(network), m_plan(std::move(plan)), m_done(std::move(done))
    {}

    // Covers a context destroyed in mid-transfer: the partial file goes too, while a kept one
    // stays.
    ~Transfer() override { discardFile(); }

    void start()
    {
        if (!m_plan.filePath.isEmpty()) {
            const QByteArray path = QFile::encodeName(m_plan.filePath);
            m_fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
            // No reply exists yet, so this path must not go through fail, which calls abort on
            // m_reply.
            if (m_fd < 0)
                return failLater(systemError("couldn't create " + path.toStdString()));
            // Set only after the exclusive open succeeded, so a file that already had this name is
            // never removed by discardFile.
            m_created = true;
        }
        QNetworkRequest request(m_plan.url);
        // Under this policy Qt waits at each redirect until redirectAllowed is emitted, which lets
        // the address be checked before it is requested.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(10);
        request.setTransferTimeout(idleTimeoutMs);
        m_reply = m_network->get(request);
        // As a child of the transfer, the reply is destroyed with it, which ends the request.
        m_reply->setParent(this);
        connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl &target) {
            if (UpdateFeed::isAllowedURL(target))
                Q_EMIT m_reply->redirectAllowed();
            else
                fail("refused a redirect to " +
                     target.toString(QUrl::RemoveUserInfo).toStdString());
        });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { receive(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finish(); });
    }

private:
    int status() const
    {
        // Gives 0 when no HTTP answer has arrived, since an unset attribute converts to 0.
        return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    void receive()
    {
        // The data is read even when it will be dropped, which empties the reply's buffer. Bodies
        // of answers outside 200 to 299 are not collected; finish reports their status.
        const QByteArray chunk = m_reply->readAll();
        if (m_failure || status() < 200 || status() > 299)
            return;
        m_received += chunk.size();
        // Checked before the chunk is stored, so neither memory nor the file goes past maxBytes.
        // With a limit of 65536 and 65000 bytes received, a chunk of 600 makes 65600 and ends the
        // transfer.
        if (m_received > m_plan.maxBytes)
            return fail("the answer is larger than " + std::to_string(m_plan.maxBytes) + " bytes");
        if (m_fd < 0) {
            m_body += chunk;
            return;
        }
        m_hash.addData(chunk);
        const char *data = chunk.constData();
        qsizetype left = chunk.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(systemError("couldn't write the download"));
            data += n;
            left -= n;
        }
    }

    void fail(std::string message)
    {
        // The first failure is kept, because abort brings its own cancel error, which would hide
        // the real reason. abort also leads to finished, and finish then delivers m_failure.
        if (!m_failure)
            m_failure = UpdateError{std::move(message)};
        m_reply->abort();
    }

    void failLater(std::string message)
    {
        m_failure = UpdateError{std::move(message)};
        // Queued so that done runs from the event loop and not inside the call that started the
        // transfer. If the transfer is destroyed before then, Qt drops the queued call.
        QMetaObject::invokeMethod(
            this, [this] { deliver(*m_failure); }, Qt::QueuedConnection);
    }

    void finish()
    {
        // Picks up bytes that no readyRead has announced yet. This may itself set m_failure, so
        // the failure test has to come after it.
        if (!m_failure && m_reply->bytesAvailable() > 0)
            receive();
        if (m_failure)
            return deliver(*m_failure);
        const std::string url = m_plan.url.toString(QUrl::RemoveUserInfo).toStdString();
        // Status 0 with an error means no HTTP answer came, for example when the connection was
        // refused, so Qt's text is the useful one. An answer such as 404 also sets an error, but
        // is reported by its status below. The last error test catches a good status whose body
        // broke off.
        if (m_reply->error() != QNetworkReply::NoError && status() == 0)
            return deliver(UpdateError{url + ": " + m_reply->errorString().toStdString()});
        if (status() < 200 || status() > 299)
            return deliver(UpdateError{url + ": HTTP status " + std::to_string(status())});
        if (m_reply->error() != QNetworkReply::NoError)
            return deliver(UpdateError{url + ": " + m_reply->errorString().toStdString()});
        if (m_fd < 0)
            return deliver(m_body);
        // Too many bytes already failed in receive, so this catches an answer that ended early.
        if (m_received != m_plan.expectedSize)
            return deliver(UpdateError{"the download has " + std::to_string(m_received) +
                                       " bytes instead of " +
                                       std::to_string(*m_plan.expectedSize)});
        if (m_hash.result() != m_plan.expectedSha256)
            return deliver(UpdateError{"the download's SHA-256 is not the feed's"});
        if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
            m_fd = -1;
            return deliver(UpdateError{systemError("couldn't save the download")});
        }
        m_fd = -1;
        // Must be set before the transfer is deleted, or the destructor would remove the finished
        // file.
        m_kept = true;
        deliver(QFile::encodeName(m_plan.filePath));
    }

    // May run twice, from deliver and again from the destructor; resetting m_fd and m_created
    // makes the second run do nothing.
    void discardFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        if (!m_kept && m_created)
            QFile::remove(m_plan.filePath);
        m_created = false;
    }

    void deliver(std::variant<QByteArray, UpdateError> result)
    {
        // Lets a single result through, even if finish is reached again.
        if (m_delivered)
            return;
        m_delivered = true;
        // A failed download is gone by the time anyone hears of the failure.
        if (std::holds_alternative<UpdateError>(result))
            discardFile();
        // The callback is moved to a local and deletion is scheduled before it runs, because done
        // may destroy the context and this object with it. After that no member may be touched.
        const Done done = std::move(m_done);
        deleteLater();
        done(std::move(result));
    }

    QNetworkAccessManager *m_network;
    Plan m_plan;
    Done m_done;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_body;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    std::int64_t m_received = 0;
    std::optional<UpdateError> m_failure;
    int m_fd = -1;
    bool m_created = false;
    bool m_kept = false;
    bool m_delivered = false;
};

} // namespace

void fetchDocument(QNetworkAccessManager *network, const QUrl &url, QObject *context,
                   std::function<void(std::variant<QByteArray, UpdateError>)> done)
{
    Transfer::Plan plan;
    plan.url = url;
    plan.maxBytes = UpdateFeed::maxDocumentBytes;
    (new Transfer(network, std::move(plan), context, std::move(done)))->start();
}

void fetchRelease(QNetworkAccessManager *network, const UpdateFeed &feed, const QString &directory,
                  QObject *context, std::function<void(std::variant<QString, UpdateError>)> done)
{
    Transfer::Plan plan;
    plan.url = feed.url;
    // The feed's size is also the download limit, so one byte too many stops the transfer at once.
    plan.maxBytes = feed.size;
    plan.expectedSize = feed.size;
    plan.expectedSha256 = feed.sha256;
    plan.filePath = QDir(directory).filePath(
        filePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + fileSuffix);
    auto *transfer =
        new Transfer(network, std::move(plan), context,
                     [done = std::move(done)](std::variant<QByteArray, UpdateError> result) {
                         // Transfer has one result type for both uses, so a file's path travels as
                         // encoded bytes and is turned back into a QString here.
                         if (auto *error = std::get_if<UpdateError>(&result))
                             return done(std::move(*error));
                         done(QFile::decodeName(std::get<QByteArray>(result)));
                     });
    transfer->start();
}

bool isReleaseFileName(const QString &name)
{
    // The 36 characters are a UUID's 32 hex digits and 4 dashes. The pattern spells out filePrefix
    // and fileSuffix again, so a change to either must be made here too.
    static const QRegularExpression pattern(
        QStringLiteral("^pomelet-update-[0-9a-f-]{36}\\.download$"));
    return pattern.match(name).hasMatch();
}

} // namespace pomelet::UpdateTransfer
