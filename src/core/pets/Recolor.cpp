#include "core/pets/Recolor.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace pomelet::Recolor {

namespace {

static_assert(std::endian::native == std::endian::little);

// Colours as little-endian pixel words: red lowest, alpha bits clear.
std::uint32_t word(RGBColor c)
{
    return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16;
}

std::uint32_t word(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | g << 8 | b << 16;
}

// Rounds to nearest; 255 is odd, so there are no ties.
std::uint8_t premultiply(std::uint32_t channel, std::uint32_t alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// Four pixels at a time (the compiler maps these onto the machine's SIMD registers), compared
// with every key without a branch per pixel.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
constexpr std::size_t laneCount = sizeof(Lanes) / sizeof(std::uint32_t);

bool isZero(Lanes v)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &v, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

struct LaneEntry
{
    Lanes key;
    Lanes replacement;
};

// The keys once each, the first entry of a repeated key kept, so that a pixel matches at most
// one entry and the replacements can simply be or-ed together.
std::vector<LaneEntry> laneEntries(const Mapping &map)
{
    std::vector<LaneEntry> out;
    std::vector<std::uint32_t> seen;
    for (const MappingEntry &entry : map) {
        const std::uint32_t key = word(entry.key);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        out.push_back({Lanes{} + key, Lanes{} + word(entry.replacement)});
    }
    return out;
}

// For premultiplied pixels of alpha 1 … 254: the keys and replacements premultiplied by that
// alpha, built the first time a pixel of that alpha turns up. The first matching key wins.
class PremultipliedLookup
{
public:
    explicit PremultipliedLookup(const Mapping &map) : m_map(map) {}

    void apply(std::uint8_t *p)
    {
        // Soft edges repeat one colour at one alpha: the last answer is kept.
        std::uint32_t pixel;
        std::memcpy(&pixel, p, 4);
        if (pixel != m_lastIn) {
            m_lastIn = pixel;
            m_lastOut = recolored(p);
        }
        std::memcpy(p, &m_lastOut, 4);
    }

private:
    std::uint32_t recolored(const std::uint8_t *p)
    {
        const std::uint8_t alpha = p[3];
        if (m_entries.empty())
            m_entries.resize(256 * m_map.size());
        MappingEntry *const row = m_entries.data() + alpha * m_map.size();
        if (!m_ready[alpha]) {
            for (std::size_t i = 0; i < m_map.size(); ++i) {
                const MappingEntry &e = m_map[i];
                row[i] = {{premultiply(e.key.r, alpha), premultiply(e.key.g, alpha),
                           premultiply(e.key.b, alpha)},
                          {premultiply(e.replacement.r, alpha), premultiply(e.replacement.g, alpha),
                           premultiply(e.replacement.b, alpha)}};
            }
            m_ready[alpha] = true;
        }
        const RGBColor stored{p[0], p[1], p[2]};
        for (std::size_t i = 0; i < m_map.size(); ++i)
            if (row[i].key == stored)
                return word(row[i].replacement) | std::uint32_t{alpha} << 24;
        return word(stored) | std::uint32_t{alpha} << 24;
    }

    const Mapping &m_map;
    std::vector<MappingEntry> m_entries;
    std::array<bool, 256> m_ready{};
    std::uint32_t m_lastIn = 0; // alpha 0: never a translucent pixel
    std::uint32_t m_lastOut = 0;
};

// The pass over whole blocks of four pixels. Entries is a std::array for the usual small
// mappings, so that the keys stay in registers, or a vector for any other size.
// One block of four pixels.
template <class Entries>
inline void recolorBlock(std::uint8_t *p, Lanes pixels, const Entries &entries, bool premultiplied,
                         PremultipliedLookup &translucent)
{
    const Lanes alpha = pixels & 0xFF000000u;
    const Lanes colour = pixels & 0x00FFFFFFu;
    Lanes matched{};
    Lanes replacement{};
    const auto compare = [&](const LaneEntry &e) {
        const Lanes hit = reinterpret_cast<Lanes>(colour == e.key);
        matched |= hit;
        replacement |= hit & e.replacement;
    };
    if constexpr (requires { std::tuple_size<Entries>::value; }) {
        // Unrolled, so that the keys stay in registers.
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (compare(entries[I]), ...);
        }
        (std::make_index_sequence<std::tuple_size<Entries>::value>{});
    } else {
        for (const LaneEntry &e : entries)
            compare(e);
    }
    const Lanes visible = reinterpret_cast<Lanes>(alpha != 0u);
    const Lanes opaque = reinterpret_cast<Lanes>(alpha == 0xFF000000u);
    matched &= premultiplied ? opaque : visible;
    const Lanes out = (pixels & ~(matched & 0x00FFFFFFu)) | (replacement & matched);
    std::memcpy(p, &out, sizeof out);
    if (premultiplied && !isZero(visible & ~opaque))
        for (std::size_t lane = 0; lane < laneCount; ++lane)
            if (visible[lane] && !opaque[lane])
                translucent.apply(p + lane * 4);
}

// The pass over whole blocks, two at a time. Entries is a std::array for the usual mapping,
// so that the keys stay in registers, or a vector for any other size.
template <class Entries>
void blockPass(std::uint8_t *buffer, std::size_t blocks, const Entries &entries, bool premultiplied,
               PremultipliedLookup &translucent)
{
    std::size_t b = 0;
    for (; b + 2 <= blocks; b += 2) {
        std::uint8_t *const p = buffer + b * sizeof(Lanes);
        Lanes first;
        Lanes second;
        std::memcpy(&first, p, sizeof first);
        std::memcpy(&second, p + sizeof first, sizeof second);
        if (isZero((first | second) & 0xFF000000u))
            continue; // the common run of empty cell space
        recolorBlock(p, first, entries, premultiplied, translucent);
        recolorBlock(p + sizeof first, second, entries, premultiplied, translucent);
    }
    if (b < blocks) {
        std::uint8_t *const p = buffer + b * sizeof(Lanes);
        Lanes last;
        std::memcpy(&last, p, sizeof last);
        recolorBlock(p, last, entries, premultiplied, translucent);
    }
}

template <std::size_t N>
void fixedBlockPass(std::uint8_t *buffer, std::size_t blocks, const std::vector<LaneEntry> &all,
                    bool premultiplied, PremultipliedLookup &translucent)
{
    std::array<LaneEntry, N> entries;
    std::copy(all.begin(), all.end(), entries.begin());
    blockPass(buffer, blocks, entries, premultiplied, translucent);
}

} // namespace

Mapping mapping(const Palette &palette)
{
    return {
        {bodyKey, palette.body},
        {bodyShadeKey, palette.body.scaled(shadeFactor)},
        {bellyKey, palette.belly},
        {accentKey, palette.accent},
        {accentShadeKey, palette.accent.scaled(shadeFactor)},
        {blushKey, palette.blush},
    };
}

std::vector<std::uint8_t> recolor(std::span<const std::uint8_t> rgba, const Palette &palette)
{
    std::vector<std::uint8_t> out(rgba.begin(), rgba.end());
    recolorInPlace(out, palette);
    return out;
}

void recolorInPlace(std::span<std::uint8_t> rgba, const Palette &palette)
{
    recolor(rgba.data(), rgba.size() / 4, mapping(palette), false);
}

void recolor(std::uint8_t *buffer, std::size_t pixelCount, const Mapping &map, bool premultiplied)
{
    const std::vector<LaneEntry> entries = laneEntries(map);
    PremultipliedLookup translucent(map);
    const std::size_t blocks = pixelCount / laneCount;
    switch (entries.size()) {
    case 6:
        fixedBlockPass<6>(buffer, blocks, entries, premultiplied, translucent);
        break;
    default:
        blockPass(buffer, blocks, entries, premultiplied, translucent);
        break;
    }

    for (std::size_t i = blocks * laneCount; i < pixelCount; ++i) {
        std::uint8_t *const p = buffer + i * 4;
        const std::uint8_t alpha = p[3];
        if (alpha == 0)
            continue;
        if (premultiplied && alpha != 255) {
            translucent.apply(p);
            continue;
        }
        const std::uint32_t colour = word(p[0], p[1], p[2]);
        for (const LaneEntry &e : entries) {
            if (e.key[0] == colour) {
                p[0] = static_cast<std::uint8_t>(e.replacement[0]);
                p[1] = static_cast<std::uint8_t>(e.replacement[0] >> 8);
                p[2] = static_cast<std::uint8_t>(e.replacement[0] >> 16);
                break;
            }
        }
    }
}

} // namespace pomelet::Recolor
