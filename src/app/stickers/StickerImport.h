// Turns a picture the user picked (a PNG, or an animated GIF) into what the sticker upload
// takes: one PNG of at most 24 frames side by side, their number and a whole frame rate that
// plays the strip in about the source's own time. Holds no state, so it may run on any thread;
// the decoding and encoding are slow enough to keep off the main thread (prepareInBackground).
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <variant>
#include <vector>

namespace pomelet::StickerImport {

inline constexpr int maxFrames = 24;
// Largest side of one cell, tried in this order until the strip fits the upload.
inline constexpr std::array<int, 4> stripBoxSizes{160, 128, 96, 64};
inline constexpr qsizetype maxUploadBytes = 2097152; // a strip of exactly this size is taken
// Largest canvas decoded (128 MB as RGBA); a picture's size is checked before its pixels.
inline constexpr std::int64_t maxPicturePixels = 32000000;

class ImportError : public std::exception
{
public:
    enum class Kind {
        Unreadable,    // not a picture, or no frame of it decodes
        TooLarge,      // still over the byte limit at the smallest box
        Unconvertible, // the strip could not be drawn or encoded at any box
        TooManyPixels  // a canvas over maxPicturePixels, refused before decoding
    };

    explicit ImportError(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // The text the user sees after "Couldn't add sticker: ".
    QString description() const;
    const char *what() const noexcept override;

    bool operator==(const ImportError &) const = default;

private:
    Kind m_kind;
};

// What the upload sends: the PNG strip, its number of cells (1 to 24) and a whole frame rate
// from 1 to 30 (8 for a single frame).
struct Prepared
{
    QByteArray png;
    int frames = 1;
    double fps = 8.0;

    bool operator==(const Prepared &) const = default;
};

// The frames kept from a file, premultiplied RGBA8888 in playing order, each shrunk as it is
// read to fit the largest box, and their rate.
struct Frames
{
    std::vector<QImage> images;
    double fps = 8.0;
};

// Keeps every ⌈count / 24⌉-th image and a rate from the delays of all of them (each kept frame
// stands for its skipped followers). Throws ImportError TooManyPixels, Unreadable.
Frames readFrames(const QString &path);

// The strip at the first box size whose PNG is at most byteLimit bytes. Throws ImportError
// TooLarge when every strip that could be made was too long, Unconvertible when none could be
// made at all.
Prepared fit(const Frames &frames, qsizetype byteLimit = maxUploadBytes);

// readFrames then fit.
Prepared prepare(const QString &path, qsizetype byteLimit = maxUploadBytes);

// The frames shrunk (never enlarged, never smoothed) to fit a box × box cell sized from the
// first frame, side by side, encoded as PNG; none when any step fails.
std::optional<QByteArray> strip(const std::vector<QImage> &frames, int box);

using Outcome = std::variant<Prepared, ImportError>;

// prepare on a pool thread; every failure arrives as an ImportError in the result.
QFuture<Outcome> prepareInBackground(const QString &path);

} // namespace pomelet::StickerImport

template <>
struct std::hash<pomelet::StickerImport::ImportError>
{
    std::size_t operator()(const pomelet::StickerImport::ImportError &error) const
    {
        return std::hash<int>()(int(error.kind()));
    }
};
