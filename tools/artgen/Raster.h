// Small pixel-art raster for the art generator: straight-alpha RGBA canvases, pixel masks
// built from simple shapes, one-pixel ink outlines and text pixel maps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pomelet::artgen {

struct Rgba
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const Rgba &) const = default;
    bool isClear() const { return a == 0; }
};

constexpr Rgba rgb(std::uint32_t hex)
{
    return {std::uint8_t(hex >> 16), std::uint8_t(hex >> 8), std::uint8_t(hex), 255};
}

inline constexpr Rgba clearPixel{};

// Which pixels of a fixed-size grid belong to a shape. Shapes test pixel centres.
class Mask
{
public:
    Mask(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool has(int x, int y) const;
    void add(int x, int y);
    bool empty() const;
    int count() const;

    Mask &operator|=(const Mask &other);
    Mask &operator-=(const Mask &other);
    Mask &operator&=(const Mask &other);
    friend Mask operator|(Mask a, const Mask &b) { return a |= b; }
    friend Mask operator-(Mask a, const Mask &b) { return a -= b; }
    friend Mask operator&(Mask a, const Mask &b) { return a &= b; }

    Mask shifted(int dx, int dy) const;
    // Pixels outside the mask that touch it on a side: the outline ring.
    Mask ring() const;
    // Pixels of the mask whose neighbour at (-dx, -dy) lies outside: a rim for shading.
    Mask rim(int dx, int dy) const;

    static Mask ellipse(int w, int h, double cx, double cy, double rx, double ry);
    static Mask rect(int w, int h, int x0, int y0, int x1, int y1);
    static Mask polygon(int w, int h, const std::vector<std::pair<double, double>> &points);
    static Mask capsule(int w, int h, double x0, double y0, double x1, double y1, double radius);
    static Mask polyline(int w, int h, const std::vector<std::pair<double, double>> &points,
                         double radius);

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_bits;
};

// Colours of a text pixel map by character; '.' and ' ' are transparent.
using Legend = std::map<char, Rgba>;

class Canvas
{
public:
    Canvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba colour);

    void fill(const Mask &mask, Rgba colour);
    // Ink ring first, then the fill: a shape with a one-pixel outline.
    void part(const Mask &mask, Rgba colour, Rgba ink);
    // Copies every pixel of src that is not transparent, moved by (dx, dy).
    void over(const Canvas &src, int dx, int dy);
    void stamp(int x, int y, const std::vector<std::string> &rows, const Legend &legend);
    Mask opaque() const;
    Canvas scaled(int factor) const;

    const std::vector<Rgba> &pixels() const { return m_pixels; }

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

} // namespace pomelet::artgen
