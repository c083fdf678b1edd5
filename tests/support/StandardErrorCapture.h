// Standard error swapped for a packet socket while alive: every write(2) arrives as exactly one
// packet, so a test sees the bytes written meanwhile, how many writes made them, or only the
// program's own log lines.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pomelet::test {

class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, m_fds) != 0)
            throw std::runtime_error("socketpair");
        m_reader = std::thread([this] {
            std::vector<char> buffer(1 << 20);
            for (;;) {
                const ssize_t n = recv(m_fds[1], buffer.data(), buffer.size(), 0);
                if (n <= 0)
                    break;
                const std::lock_guard lock(m_lock);
                m_packets.emplace_back(buffer.data(), std::size_t(n));
            }
        });
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_fds[0], STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        finish();
        close(m_fds[1]);
    }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // Each write, in order, and the capture ends.
    std::vector<std::string> packets()
    {
        finish();
        return m_packets;
    }

    // Everything written, and the capture ends.
    QString text()
    {
        std::string all;
        for (const std::string &packet : packets())
            all += packet;
        return QString::fromStdString(all);
    }

    // Everything received so far; the capture goes on.
    QString peek()
    {
        const std::lock_guard lock(m_lock);
        std::string all;
        for (const std::string &packet : m_packets)
            all += packet;
        return QString::fromStdString(all);
    }

    // Only the lines of the log facade; Qt's platform warnings are not ours.
    QString logLines()
    {
        QString lines;
        for (const QString &line : text().split(u'\n'))
            if (line.startsWith(QStringLiteral("[pomelet] ")))
                lines += line + u'\n';
        return lines;
    }

private:
    void finish()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        // The end for the reader even if a child process inherited this descriptor meanwhile.
        shutdown(m_fds[0], SHUT_WR);
        close(m_fds[0]);
        m_reader.join();
    }

    int m_fds[2] = {-1, -1};
    int m_saved = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::vector<std::string> m_packets; // under m_lock while the reader runs
};

} // namespace pomelet::test
