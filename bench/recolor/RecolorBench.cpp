// Recolouring one pet sheet of 8 × 10 cells of 48 × 48 pixels (384 × 480), painted like the
// art: a key-coloured body with belly, shade, accent and blush, a dark outline and a soft edge
// around a mostly transparent cell.
#include "core/pets/Recolor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace pomelet;

namespace {

// Paints a sheet in the key colours that Recolor replaces, then times the replacement on straight
// and on premultiplied pixels. makeSheet() draws the same figure into every cell through put(),
// and premultipliedCopy() derives the second form from it. Since recolouring overwrites its
// buffer, each iteration first copies the untouched source into a work buffer. copySheetOnly times
// that copy alone, and its result can be subtracted from the other two.
constexpr int sheetWidth = 384;
constexpr int sheetHeight = 480;
constexpr int cell = 48;

void put(std::vector<std::uint8_t> &sheet, int x, int y, RGBColor c, std::uint8_t alpha)
{
    // Four bytes a pixel, rows without padding: x = 1, y = 1 is pixel 385, byte 1540. Nothing
    // checks the range, so callers must keep x and y inside the sheet.
    std::uint8_t *p = &sheet[(static_cast<size_t>(y) * sheetWidth + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = alpha;
}

std::vector<std::uint8_t> makeSheet()
{
    std::vector<std::uint8_t> sheet(static_cast<size_t>(sheetWidth) * sheetHeight * 4, 0);
    for (int cy = 0; cy < sheetHeight; cy += cell)
        for (int cx = 0; cx < sheetWidth; cx += cell)
            for (int y = 0; y < cell; ++y)
                for (int x = 0; x < cell; ++x) {
                    // Distances from the point (24, 28). The disc of radius 19 covers x 5 to 43
                    // and y 9 to 47, so it never reaches into the next cell.
                    const int dx = x - 24, dy = y - 28;
                    const int d = dx * dx + dy * dy;
                    // Outside the disc the pixel keeps the zeros the sheet was filled with, and so
                    // is fully transparent.
                    if (d > 19 * 19)
                        continue;
                    // The order of the tests matters. They peel the rings from the outside in, and
                    // the belly comes before the shade because its circle reaches down to dy = 13,
                    // past the shade's start at dy = 11.
                    if (d > 18 * 18)
                        put(sheet, cx + x, cy + y, Recolor::bodyKey, 96); // soft edge
                    else if (d > 17 * 17)
                        put(sheet, cx + x, cy + y, {40, 28, 30}, 255); // outline
                    else if (dx * dx + (dy - 6) * (dy - 6) < 64)
                        put(sheet, cx + x, cy + y, Recolor::bellyKey, 255);
                    else if (dy > 10)
                        put(sheet, cx + x, cy + y, Recolor::bodyShadeKey, 255);
                    else if (dy < -12 && dx > 4)
                        put(sheet, cx + x, cy + y, Recolor::accentKey, 255);
                    else if (dy < -12)
                        put(sheet, cx + x, cy + y, Recolor::accentShadeKey, 255);
                    else if (dy == 0 && (dx == 9 || dx == -9))
                        put(sheet, cx + x, cy + y, Recolor::blushKey, 255);
                    else
                        put(sheet, cx + x, cy + y, Recolor::bodyKey, 255);
                }
    return sheet;
}

// The same sheet as a premultiplied bitmap holds it.
std::vector<std::uint8_t> premultipliedCopy(std::vector<std::uint8_t> sheet)
{
    for (size_t i = 0; i < sheet.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            sheet[i + c] = static_cast<std::uint8_t>((sheet[i + c] * sheet[i + 3] + 127) / 255);
    return sheet;
}

// Each run starts again from the key-coloured sheet; the copy is timed on its own below.
void recolorSheet(benchmark::State &state, bool premultiplied)
{
    const std::vector<std::uint8_t> source =
        premultiplied ? premultipliedCopy(makeSheet()) : makeSheet();
    std::vector<std::uint8_t> work(source.size());
    const Recolor::Mapping map = Recolor::mapping(Palette::defaultPalette());
    for (auto _ : state) {
        // Without a new copy, later iterations would work on pixels already recoloured.
        std::memcpy(work.data(), source.data(), source.size());
        // The length is in pixels, not bytes: 737280 / 4 = 184320. The flag has to match the form
        // of the source chosen above.
        Recolor::recolor(work.data(), work.size() / 4, map, premultiplied);
        benchmark::DoNotOptimize(work.data());
        // Makes the compiler treat the buffer's contents as read, so the writes can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// Copies as many bytes as recolorSheet does, as both forms of the sheet have the same size.
void copySheetOnly(benchmark::State &state)
{
    const std::vector<std::uint8_t> source = makeSheet();
    std::vector<std::uint8_t> work(source.size());
    for (auto _ : state) {
        std::memcpy(work.data(), source.data(), source.size());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(recolorSheet, straight, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(recolorSheet, premultiplied, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(copySheetOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
