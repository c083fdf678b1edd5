// A resource folder in a temporary directory, filled by the test with small sheets and files.
#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <initializer_list>
#include <utility>

// Gives each test its own resource tree inside a QTemporaryDir, which is deleted together with the
// fixture, so the fixture must outlive every read of its files. The write methods take paths
// relative to that folder and create missing parent directories first.
class PetFixture
{
public:
    PetFixture() { QDir().mkpath(folder()); }

    QString folder() const { return m_root.filePath("res"); }

    void write(const QString &relativePath, const QByteArray &content) const
    {
        const QString path = folder() + '/' + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    void writeSheet(const QString &relativePath, const QImage &image) const
    {
        const QString path = folder() + '/' + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        image.save(path, "PNG");
    }

    // A transparent sheet with the given pixels set.
    static QImage sheet(int width, int height,
                        std::initializer_list<std::pair<QPoint, QColor>> pixels = {})
    {
        QImage image(width, height, QImage::Format_RGBA8888);
        // A new QImage holds uninitialised pixels, so the fill has to come before the points are
        // set; pixels not listed keep alpha 0.
        image.fill(Qt::transparent);
        for (const auto &[point, colour] : pixels)
            image.setPixelColor(point, colour);
        return image;
    }

private:
    QTemporaryDir m_root;
};
