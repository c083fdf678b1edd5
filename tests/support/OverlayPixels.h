// Reading what the program drew in its overlay window, for the tests and benchmarks that run
// it under Xvfb: the pets as runs of opaque columns, and counts of the colours an emote, a heart
// or a speech bubble brings.
#pragma once

#include <QImage>
#include <QPoint>

#include <vector>

namespace pomelet::test {

// The columns of an image holding opaque pixels, split where a gap of transparent columns lies
// between them.
struct Blob
{
    int left = 0;
    int right = 0; // inclusive
    int top = 0;
    int bottom = 0; // inclusive
    int pixels = 0;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    QPoint centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Where a click lands on the pet's body rather than on a transparent corner of its frame.
    QPoint body() const { return {centre().x(), bottom - height() / 3}; }
    bool operator==(const Blob &) const = default;
};

// Blobs of fewer pixels (specks, a fading emote's last pixels) are left out.
std::vector<Blob> blobs(const QImage &image, int fromRow = 0, int leastPixels = 200);

// Blobs in the lower half of an image; one as wide as two pets side by side (cuddling) is cut
// in its middle: wider than 1.6 pets once a pet's width is known, else half again as wide as
// it is tall.
std::vector<Blob> petBlobs(const QImage &image, int petWidth = 0);

// The colours of the emotes: the yellow of ✨ (a boop), the red of ❗️ (a poke), the pink of
// 💕 (a pat) and of 💗 (a heart).
enum class Ink { Sparkle, Alarm, Pink };
int inkPixels(const QImage &image, Ink ink);

// Opaque near-white pixels: a speech bubble.
int bubblePixels(const QImage &image);

} // namespace pomelet::test
