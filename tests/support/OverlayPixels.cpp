/*
 * Finds shapes and counts colours in a captured image by looking at each pixel's alpha and
 * channels. petBlobs() takes the column runs that blobs() finds in the lower half, drops very flat
 * ones and splits those wide enough for two pets. The two colour counters share countPixels() and
 * differ only in the test they hand it.
 */
#include "OverlayPixels.h"

#include <algorithm>
#include <optional>

namespace pomelet::test {

std::vector<Blob> blobs(const QImage &image, int fromRow, int leastPixels)
{
    std::vector<Blob> found;
    if (image.isNull())
        return found;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::optional<Blob> open;
    int gap = 0;
    for (int x = 0; x < argb.width(); ++x) {
        int top = -1;
        int bottom = -1;
        int count = 0;
        for (int y = fromRow; y < argb.height(); ++y) {
            if (qAlpha(reinterpret_cast<const QRgb *>(argb.constScanLine(y))[x]) > 128) {
                if (top < 0)
                    top = y;
                bottom = y;
                ++count;
            }
        }
        if (count == 0) {
            // Up to six empty columns are bridged and count towards the blob's width; the seventh
            // closes it.
            if (open && ++gap > 6) {
                found.push_back(*open);
                open.reset();
            }
            continue;
        }
        gap = 0;
        if (!open)
            open = Blob{x, x, top, bottom, 0};
        open->right = x;
        open->top = std::min(open->top, top);
        open->bottom = std::max(open->bottom, bottom);
        open->pixels += count;
    }
    if (open)
        found.push_back(*open);
    // Sizes are judged only now, when bridged parts have been added together.
    std::erase_if(found, [&](const Blob &b) { return b.pixels < leastPixels; });
    return found;
}

std::vector<Blob> petBlobs(const QImage &image, int petWidth)
{
    std::vector<Blob> found;
    for (const Blob &blob : blobs(image, image.height() / 2)) {
        // Far wider than tall: no pets but a window not drawn yet.
        if (blob.width() >= 3 * blob.height())
            continue;
        // A petWidth of 64 splits from 102 columns on; with no width known, a blob 60 tall splits
        // from 90.
        const bool two =
            petWidth > 0 ? blob.width() >= petWidth * 8 / 5 : 2 * blob.width() >= 3 * blob.height();
        if (two) {
            Blob left = blob;
            Blob right = blob;
            // A blob from 10 to 110 becomes 10 to 59 and 60 to 110. Both halves keep the top,
            // bottom and pixel count of the whole.
            left.right = blob.left + blob.width() / 2 - 1;
            right.left = blob.left + blob.width() / 2;
            found.push_back(left);
            found.push_back(right);
        } else {
            found.push_back(blob);
        }
    }
    return found;
}

namespace {

template <class Counted>
int countPixels(const QImage &image, Counted counted)
{
    // This format gives one QRgb per pixel with colours not multiplied by alpha, so the thresholds
    // hold for translucent pixels too.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            count += counted(line[x]);
    }
    return count;
}

} // namespace

int inkPixels(const QImage &image, Ink ink)
{
    return countPixels(image, [ink](QRgb c) {
        if (qAlpha(c) < 200)
            return false;
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        // The ranges do not overlap, so a pixel counts for one ink at most: red 255, green 60 is
        // Alarm with blue 60 but Pink with blue 130.
        switch (ink) {
        case Ink::Sparkle:
            return r > 220 && g > 180 && b < 110;
        case Ink::Alarm:
            return r > 190 && g < 90 && b < 100;
        case Ink::Pink:
            return r > 200 && g < 150 && b > 105;
        }
        return false;
    });
}

int bubblePixels(const QImage &image)
{
    return countPixels(image, [](QRgb c) {
        return qAlpha(c) > 200 && qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
    });
}

} // namespace pomelet::test
