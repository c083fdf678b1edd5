// Builds GIF89a files in memory for tests and benchmarks: one global colour table (up to 256
// colours), frames that each cover the whole canvas with palette indices, one delay per frame.
// The same frames give the same bytes.
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pomelet::test {

struct GifFrame
{
    std::vector<std::uint8_t> pixels; // width × height palette indices, row by row
    // Hundredths of a second; none writes the frame without a graphic control block.
    std::optional<int> delay = 10;
};

using GifColour = std::array<std::uint8_t, 3>;

QByteArray gifFile(int width, int height, const std::vector<GifColour> &palette,
                   const std::vector<GifFrame> &frames);

} // namespace pomelet::test
