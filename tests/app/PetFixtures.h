// Fixtures of the overlay tests: a capture of the program's log lines, and composed pets of one
// colour with a stripe on the left edge of every frame, so that mirroring shows.
#pragma once

#include "app/overlay/ComposedPet.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace pomelet::test {

// Collects what the program writes to standard error while it lives.
class LogCapture
{
public:
    LogCapture() : m_path(m_dir.filePath("stderr.txt"))
    {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        m_file = std::fopen(m_path.toLocal8Bit().constData(), "w");
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~LogCapture() { restore(); }
    QString text()
    {
        restore();
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        // Only the program's own lines; Qt's platform warnings are not ours.
        QString text;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (line.startsWith(QStringLiteral("[pomelet] ")))
                text += line + u'\n';
        return text;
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

inline const QColor markerColor(255, 255, 0);

inline ComposedPet petOf(QColor body)
{
    QImage frame(48, 48, QImage::Format_RGBA8888_Premultiplied);
    frame.fill(body);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 6; ++x)
            frame.setPixelColor(x, y, markerColor);
    ComposedPet pet;
    for (PetAnimation anim : allPetAnimations)
        pet.frames[std::string(rawValue(anim))] = {frame, frame};
    pet.frameWidth = 48;
    pet.frameHeight = 48;
    return pet;
}

} // namespace pomelet::test
