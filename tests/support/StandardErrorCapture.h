// Standard error sent to a temporary file while alive, so a test can read the lines written
// meanwhile: all of them, or only the program's own log lines.
#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace pomelet::test {

class StandardErrorCapture
{
public:
    StandardErrorCapture() : m_path(m_dir.filePath("stderr.txt"))
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        m_file = std::fopen(m_path.toLocal8Bit().constData(), "w");
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // Everything written, and the capture ends.
    QString text()
    {
        restore();
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    // Everything written so far; the capture goes on.
    QString peek()
    {
        std::fflush(stderr);
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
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
    void restore()
    {
        if (m_saved < 0)
            return;
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        std::fclose(m_file);
        m_saved = -1;
    }

    QTemporaryDir m_dir;
    QString m_path;
    FILE *m_file = nullptr;
    int m_saved = -1;
};

} // namespace pomelet::test
