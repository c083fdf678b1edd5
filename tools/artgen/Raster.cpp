/*
 * Turns shapes into sets of pixels and paints those sets onto RGBA grids. Mask tests pixel centres
 * against a shape and combines the results byte by byte; Canvas writes one colour through a mask,
 * or copies pixels from another canvas or a text map. Both store row after row, at index y * width
 * + x, and ignore coordinates outside the grid, so shapes may hang over an edge. Painting replaces
 * pixels without blending, so later calls cover earlier ones.
 */
#include "artgen/Raster.h"

#include <algorithm>
#include <cmath>

namespace pomelet::artgen {

Mask::Mask(int width, int height)
    : m_width(width), m_height(height), m_bits(std::size_t(width) * std::size_t(height), 0)
{}

bool Mask::has(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_bits[std::size_t(y) * m_width + x] != 0;
}

void Mask::add(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_bits[std::size_t(y) * m_width + x] = 1;
}

bool Mask::empty() const
{
    return count() == 0;
}

int Mask::count() const
{
    return int(std::count(m_bits.begin(), m_bits.end(), std::uint8_t(1)));
}

// Both masks need the same dimensions: the loop runs over this mask's bytes and uses the same
// index in the other.
Mask &Mask::operator|=(const Mask &other)
{
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] = m_bits[i] | other.m_bits[i];
    return *this;
}

Mask &Mask::operator-=(const Mask &other)
{
    // The logical operators yield 0 or 1, which count() relies on, since it counts bytes equal to
    // 1.
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] = m_bits[i] && !other.m_bits[i];
    return *this;
}

Mask &Mask::operator&=(const Mask &other)
{
    for (std::size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] = m_bits[i] && other.m_bits[i];
    return *this;
}

Mask Mask::shifted(int dx, int dy) const
{
    Mask out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (has(x, y))
                out.add(x + dx, y + dy);
    return out;
}

Mask Mask::ring() const
{
    // has() answers false outside the grid, so edge pixels need no special case. Diagonal
    // neighbours do not count as touching.
    Mask out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (!has(x, y) && (has(x - 1, y) || has(x + 1, y) || has(x, y - 1) || has(x, y + 1)))
                out.add(x, y);
    return out;
}

Mask Mask::rim(int dx, int dy) const
{
    // A pixel stays when (x - dx, y - dy) is outside the mask. With (0, -2) on a rectangle
    // covering rows 30 to 54, rows 53 and 54 remain.
    return *this - shifted(dx, dy);
}

Mask Mask::ellipse(int w, int h, double cx, double cy, double rx, double ry)
{
    Mask out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Adding 0.5 moves to the pixel centre. With cx 6 and rx 4, the widest rows cover
            // columns 2 to 9.
            const double u = (x + 0.5 - cx) / rx;
            const double v = (y + 0.5 - cy) / ry;
            if (u * u + v * v < 1.0)
                out.add(x, y);
        }
    return out;
}

Mask Mask::rect(int w, int h, int x0, int y0, int x1, int y1)
{
    Mask out(w, h);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.add(x, y);
    return out;
}

Mask Mask::polygon(int w, int h, const std::vector<std::pair<double, double>> &points)
{
    Mask out(w, h);
    const std::size_t n = points.size();
    for (int y = 0; y < h; ++y) {
        const double py = y + 0.5;
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5;
            bool inside = false;
            // Even-odd test: each edge crossed to the right of the centre flips `inside`.
            // Comparing both ends with > skips horizontal edges, so yj - yi is not zero in the
            // division, and counts a shared corner once. With no points the loop does not run,
            // although n - 1 wraps.
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                const auto [xi, yi] = points[i];
                const auto [xj, yj] = points[j];
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
            if (inside)
                out.add(x, y);
        }
    }
    return out;
}

Mask Mask::capsule(int w, int h, double x0, double y0, double x1, double y1, double radius)
{
    Mask out(w, h);
    const double vx = x1 - x0;
    const double vy = y1 - y0;
    const double len2 = vx * vx + vy * vy;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5 - x0;
            const double py = y + 0.5 - y0;
            // t is the nearest point along the segment, clamped so that the ends become round
            // caps. A segment of length zero gives t = 0, hence a disc.
            const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
            const double dx = px - t * vx;
            const double dy = py - t * vy;
            if (dx * dx + dy * dy <= radius * radius)
                out.add(x, y);
        }
    return out;
}

Mask Mask::polyline(int w, int h, const std::vector<std::pair<double, double>> &points,
                    double radius)
{
    Mask out(w, h);
    for (std::size_t i = 1; i < points.size(); ++i)
        out |= capsule(w, h, points[i - 1].first, points[i - 1].second, points[i].first,
                       points[i].second, radius);
    // A single point forms no segment, so it is drawn as a disc; an empty list leaves the mask
    // empty.
    if (points.size() == 1)
        out |= capsule(w, h, points[0].first, points[0].second, points[0].first, points[0].second,
                       radius);
    return out;
}

Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(std::size_t(width) * std::size_t(height))
{}

Rgba Canvas::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return clearPixel;
    return m_pixels[std::size_t(y) * m_width + x];
}

void Canvas::set(int x, int y, Rgba colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    m_pixels[std::size_t(y) * m_width + x] = colour;
}

void Canvas::fill(const Mask &mask, Rgba colour)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (mask.has(x, y))
                set(x, y, colour);
}

void Canvas::part(const Mask &mask, Rgba colour, Rgba ink)
{
    // The ring lies outside the mask, so an outlined shape is one pixel larger on each side.
    fill(mask.ring(), ink);
    fill(mask, colour);
}

void Canvas::over(const Canvas &src, int dx, int dy)
{
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const Rgba p = src.at(x, y);
            if (!p.isClear())
                set(x + dx, y + dy, p);
        }
}

void Canvas::stamp(int x, int y, const std::vector<std::string> &rows, const Legend &legend)
{
    for (std::size_t row = 0; row < rows.size(); ++row)
        for (std::size_t col = 0; col < rows[row].size(); ++col) {
            const char c = rows[row][col];
            if (c == '.' || c == ' ')
                continue;
            const auto found = legend.find(c);
            if (found != legend.end())
                set(x + int(col), y + int(row), found->second);
        }
}

Mask Canvas::opaque() const
{
    Mask out(m_width, m_height);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (!at(x, y).isClear())
                out.add(x, y);
    return out;
}

Canvas Canvas::scaled(int factor) const
{
    Canvas out(m_width * factor, m_height * factor);
    // Integer division repeats source pixels: with factor 3, output columns 0 to 2 read source
    // column 0.
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.set(x, y, at(x / factor, y / factor));
    return out;
}

} // namespace pomelet::artgen
