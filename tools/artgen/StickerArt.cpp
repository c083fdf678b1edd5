/*
 * Draws the animated stickers and pack covers as pixel art, one function for each sticker. Each
 * function takes an empty square canvas and a frame number, and picks positions and sizes from
 * small tables or from arithmetic on that number. packs() ties the functions to their ids,
 * captions and frame counts; strip() calls one once for each frame and lays the results side by
 * side, and cover() runs a pack's own drawing. Since painting overwrites, the order of calls
 * inside a function decides what lies in front.
 */
#include "artgen/StickerArt.h"

#include "artgen/Colours.h"

#include <cmath>

namespace pomelet::artgen::StickerArt {

namespace {

// The drawings use literal coordinates, many centred on 32, so a different frameSize would change
// the canvas without scaling the art.
constexpr int F = frameSize;

// Sticker colours: fixed, bright enough to read on any desktop.
constexpr Rgba pink = rgb(0xFF8FAB);
constexpr Rgba pinkShade = rgb(0xE86A8C);
constexpr Rgba peach = rgb(0xFFC99A);
constexpr Rgba peachShade = rgb(0xEFA877);
constexpr Rgba cream = rgb(0xFFF6E8);
constexpr Rgba creamShade = rgb(0xEAD9C0);
constexpr Rgba cloud = rgb(0xF4F6FB);
constexpr Rgba cloudShade = rgb(0xC9D2E3);
constexpr Rgba sky = rgb(0x8EC9F7);
constexpr Rgba moon = rgb(0xFFE38A);
constexpr Rgba moonShade = rgb(0xF0C14E);
constexpr Rgba sun = rgb(0xFFC94A);
constexpr Rgba sunShade = rgb(0xF59E2E);
constexpr Rgba lips = rgb(0xF0506E);
constexpr Rgba lipsShade = rgb(0xC93A58);
constexpr Rgba cup = rgb(0x9FD8CB);
constexpr Rgba cupShade = rgb(0x6FB8A8);
constexpr Rgba glass = rgb(0xE3F1FF);
constexpr Rgba sand = rgb(0xF7C56B);
constexpr Rgba wood = rgb(0xB07A4F);
constexpr Rgba woodShade = rgb(0x8A5A36);
constexpr Rgba ghost = rgb(0xFBFAFF);
constexpr Rgba ghostShade = rgb(0xD9D4EC);
constexpr Rgba lilac = rgb(0xC8B6FF);
constexpr Rgba pad = rgb(0xFF9DB5);

using Map = std::vector<std::string>;

// Characters for the text maps below. stamp() skips a character that is not listed, so a new one
// has to be added here before it shows.
const Legend &legend()
{
    static const Legend l{
        {'k', ink},          {'w', white},       {'p', pink}, {'P', pinkShade}, {'y', sparkle},
        {'Y', sparkleShade}, {'r', mouthInside}, {'b', tear}, {'B', tearShade}, {'c', cream}};
    return l;
}

void stampCentred(Canvas &c, double cx, double cy, const Map &m)
{
    // The width comes from the first row, so a map needs at least one row. Odd sizes centre
    // exactly: width 5 at 32 covers columns 30 to 34. Even sizes extend one pixel further left:
    // width 4 at 20 covers 18 to 21.
    const int w = int(m.front().size()), h = int(m.size());
    c.stamp(int(std::lround(cx)) - w / 2, int(std::lround(cy)) - h / 2, m, legend());
}

Mask heart(double cx, double cy, double s)
{
    // Two round lobes sit over a triangle that points down. s is roughly half the width: for s =
    // 10 the lobes reach 10.3 to either side and 7.4 above the centre, and the tip lies 10.5 below
    // it.
    const double r = s * 0.56;
    Mask m = Mask::ellipse(F, F, cx - s * 0.47, cy - s * 0.18, r, r) |
             Mask::ellipse(F, F, cx + s * 0.47, cy - s * 0.18, r, r);
    m |= Mask::polygon(
        F, F, {{cx - s * 1.0, cy + s * 0.02}, {cx + s * 1.0, cy + s * 0.02}, {cx, cy + s * 1.05}});
    return m;
}

void drawHeart(Canvas &c, double cx, double cy, double s, Rgba fill = heartRed,
               Rgba shade = heartShade)
{
    const Mask m = heart(cx, cy, s);
    c.part(m, fill, ink);
    // Shades the lower right edge, so the light seems to come from the upper left, where the
    // highlight goes.
    c.fill(m.rim(-1, -2), shade);
    // Below size 6 an elliptical highlight would shrink to about a pixel, so a single one is set
    // instead. A heart of size 5 at (16, 16) gets it at (13, 14).
    if (s >= 6) {
        const Mask shine = Mask::ellipse(F, F, cx - s * 0.5, cy - s * 0.3, s * 0.22, s * 0.16);
        c.fill(shine & m, white);
    } else {
        c.set(int(cx - s * 0.5), int(cy - s * 0.3), white);
    }
}

void sparkleAt(Canvas &c, double cx, double cy, bool big)
{
    static const Map small = {".k.", "kyk", ".k."};
    static const Map large = {"...k...", "..kyk..", ".kyyyk.", "kyywyyk",
                              ".kyyyk.", "..kyk..", "...k..."};
    stampCentred(c, cx, cy, big ? large : small);
}

// Eyes and mouth of the little faces.
void happyFace(Canvas &c, double cx, double cy, bool closed, bool open)
{
    if (closed) {
        stampCentred(c, cx - 6, cy, Map{".kk.", "k..k"});
        stampCentred(c, cx + 6, cy, Map{".kk.", "k..k"});
    } else {
        stampCentred(c, cx - 6, cy, Map{"kw", "kk", "kk"});
        stampCentred(c, cx + 6, cy, Map{"kw", "kk", "kk"});
    }
    if (open)
        stampCentred(c, cx, cy + 4, Map{"kkkkk", "krrrk", ".kkk."});
    else
        stampCentred(c, cx, cy + 4, Map{"k...k", ".kkk."});
    c.fill(Mask::ellipse(F, F, cx - 10, cy + 3.5, 2.5, 1.5), pink);
    c.fill(Mask::ellipse(F, F, cx + 10.5, cy + 3.5, 2.5, 1.5), pink);
}

// ---- Sweethearts ----

void bigHeart(Canvas &c, int f)
{
    // One size for each of the six frames, so the frame count in packs() must not exceed the
    // table. The heart swells twice, at frames 1 and 3, and ends at its starting size so that the
    // loop joins up.
    static const double size[] = {17, 21, 18, 22, 19, 17};
    drawHeart(c, 32, 30, size[f]);
    if (f == 1 || f == 3) {
        sparkleAt(c, 10, 12, true);
        sparkleAt(c, 54, 14, false);
        sparkleAt(c, 52, 52, true);
    } else if (f == 2 || f == 4) {
        sparkleAt(c, 12, 50, false);
        sparkleAt(c, 55, 40, false);
    }
}

void heartRain(Canvas &c, int f)
{
    static const double dx[] = {-2, 0, 2, 0};
    static const double s[] = {11, 12, 11, 10};
    // The small hearts use the opposite sign of dx, so they sway against the large one.
    drawHeart(c, 32 + dx[f], 32, s[f], pink, pinkShade);
    drawHeart(c, 16 - dx[f], 16, 5);
    drawHeart(c, 48 - dx[f], 48, 5);
}

void hug(Canvas &c, int f)
{
    // Two friends leaning into each other, arms around each other's backs.
    static const double squeeze[] = {0, 1, 2, 1};
    // q moves both bodies inward: their centres are 24 apart at rest and 20 at frame 2, less than
    // the two radii together, so they overlap throughout.
    const double q = squeeze[f];
    const Mask left = Mask::ellipse(F, F, 20 + q, 41, 14, 14.5);
    const Mask right = Mask::ellipse(F, F, 44 - q, 41, 14, 14.5);
    c.part(left, peach, ink);
    c.fill(left.rim(1, -2), peachShade);
    c.part(right, pink, ink);
    c.fill(right.rim(-1, -2), pinkShade);
    // The arms are painted after both bodies, each in its owner's colour and reaching across to
    // the other. Their ends move with q, so they follow the squeeze.
    const Mask armOverRight = Mask::capsule(F, F, 31 + q, 45, 41 - q, 43, 2.4);
    const Mask armOverLeft = Mask::capsule(F, F, 33 - q, 49, 24 + q, 48, 2.4);
    c.part(armOverLeft, pink, ink);
    c.part(armOverRight, peach, ink);
    stampCentred(c, 15 + q, 37, Map{".kk.", "k..k"});
    stampCentred(c, 24 + q, 37, Map{".kk.", "k..k"});
    stampCentred(c, 40 - q, 37, Map{".kk.", "k..k"});
    stampCentred(c, 49 - q, 37, Map{".kk.", "k..k"});
    stampCentred(c, 19.5 + q, 41, Map{"k.k", ".k."});
    stampCentred(c, 44.5 - q, 41, Map{"k.k", ".k."});
    c.fill(Mask::ellipse(F, F, 11 + q, 41, 2.2, 1.3), pinkShade);
    c.fill(Mask::ellipse(F, F, 28 + q, 41, 2.2, 1.3) & left, pinkShade);
    c.fill(Mask::ellipse(F, F, 36 - q, 41, 2.2, 1.3) & right, peachShade);
    c.fill(Mask::ellipse(F, F, 53 - q, 41, 2.2, 1.3), peachShade);
    static const double hy[] = {18, 14, 11, 14};
    // The heart is highest and largest at frame 2, when the squeeze peaks.
    drawHeart(c, 32, hy[f], f == 2 ? 7 : 6);
}

void kiss(Canvas &c, int f)
{
    // A face blowing a kiss: puckered lips and hearts floating away.
    const Mask face = Mask::ellipse(F, F, 28, 36, 21, 20);
    c.part(face, peach, ink);
    c.fill(face.rim(1, -2), peachShade);
    stampCentred(c, 20, 32, Map{".kk.", "k..k"});
    // Winks on frames 2 and 5 by swapping the open right eye for a closed one.
    if (f % 3 == 2)
        stampCentred(c, 33, 32, Map{".kk.", "k..k"});
    else
        stampCentred(c, 33, 31, Map{"kw", "kk", "kk"});
    c.fill(Mask::ellipse(F, F, 15, 38, 3, 1.8), pink);
    c.fill(Mask::ellipse(F, F, 38.5, 38, 3, 1.8), pink);
    static const Map pucker = {".kk.", "krrk", ".kk.", "krrk", ".kk."};
    static const Map pucker2 = {".kk", "krk", ".kk", "krk", ".kk"};
    stampCentred(c, 28, 41, f % 2 ? pucker2 : pucker);
    static const double hx[] = {44, 47, 50, 53, 55, 57};
    static const double hy[] = {36, 31, 26, 21, 16, 11};
    // The heart grows from size 4 to 7 as it climbs away from the face.
    drawHeart(c, hx[f], hy[f], 4 + f * 0.6);
    // A second heart follows the same path three frames late, slightly offset: at frame 3 it is at
    // (46, 38), taken from entry 0.
    if (f >= 3)
        drawHeart(c, hx[f - 3] + 2, hy[f - 3] + 2, 4);
}

void cloudShape(Canvas &c, double cx, double cy, Rgba fill, Rgba shade)
{
    // The three ellipses are joined before outlining, so no ink line runs through the inside of
    // the cloud.
    const Mask m = Mask::ellipse(F, F, cx, cy, 18, 9) | Mask::ellipse(F, F, cx - 9, cy - 4, 9, 8) |
                   Mask::ellipse(F, F, cx + 6, cy - 7, 10, 9);
    c.part(m, fill, ink);
    c.fill(m.rim(0, -2), shade);
}

void missYou(Canvas &c, int f)
{
    cloudShape(c, 32, 28, cloud, cloudShade);
    stampCentred(c, 26, 28, Map{"..kk", "kk.."});
    stampCentred(c, 38, 28, Map{"kk..", "..kk"});
    stampCentred(c, 26, 31, Map{"kw", "kk"});
    stampCentred(c, 38, 31, Map{"kw", "kk"});
    stampCentred(c, 32, 35, Map{".kkk.", "k...k"});
    static const Map drop = {"..k..", ".kbk.", "kbbbk", "kbBbk", ".kkk."};
    for (int i = 0; i < 3; ++i) {
        // Each drop falls 4 pixels a frame within a 16-pixel range, so four frames bring it back
        // to its start. The i * 6 staggers them: at frame 0 they are at 44, 50 and 56, and at
        // frame 1 the third wraps to 44.
        const int y = 44 + ((f * 4 + i * 6) % 16);
        stampCentred(c, 21 + i * 11, y, drop);
    }
}

void blush(Canvas &c, int f)
{
    const double wob = (f % 2 == 0) ? 0 : 1;
    // Odd frames make the face one pixel narrower and one taller in radius, a small squash that
    // reads as a wobble.
    const Mask face = Mask::ellipse(F, F, 32, 34, 22 - wob, 20 + wob);
    c.part(face, peach, ink);
    c.fill(face.rim(1, -2), peachShade);
    happyFace(c, 32, 32, true, false);
    c.fill(Mask::ellipse(F, F, 19, 37, 5, 3) & face, pink);
    c.fill(Mask::ellipse(F, F, 45, 37, 5, 3) & face, pink);
    for (int i = 0; i < 3; ++i) {
        c.set(17 + i * 2, 36 + (i % 2), pinkShade);
        c.set(43 + i * 2, 36 + (i % 2), pinkShade);
    }
    if (f >= 2) {
        drawHeart(c, 54, 12 - (f - 2) * 2, 5);
        sparkleAt(c, 9, 14, f == 3);
    }
}

void loveLetter(Canvas &c, int f)
{
    // The flap opens (frames 1–2) and the heart rises out of the envelope (3–5).
    const Mask body = Mask::rect(F, F, 12, 30, 51, 54);
    const Mask openFlap = Mask::polygon(F, F, {{12, 30.5}, {52, 30.5}, {32, 16}});
    // Painting runs from back to front: raised flap, heart, then envelope body. The body hides the
    // heart's lower part at frame 3, which makes it seem to come out from inside.
    if (f >= 2) {
        c.part(openFlap, creamShade, ink);
        c.fill(openFlap.rim(0, 1), cream);
    }
    if (f >= 3) {
        // Indexed by frame number; the first three entries are padding, because the heart is drawn
        // from frame 3 on.
        static const double hy[] = {0, 0, 0, 27, 19, 13};
        drawHeart(c, 32, hy[f], 9);
    }
    c.part(body, cream, ink);
    c.fill(body.rim(0, -2), creamShade);
    const Mask fold = Mask::polygon(F, F, {{12, 54.5}, {32, 40}, {51.9, 54.5}});
    // Taking the ring of the triangle gives thin crease lines without a filled shape, and the
    // intersection keeps them off the outline.
    c.fill(fold.ring() & body, creamShade);
    // The closed flap reaches down to 45 and carries a small heart as a seal. At frame 1 it
    // reaches 37, as if lifting, and from frame 2 the raised flap above takes over.
    if (f == 0) {
        const Mask flap = Mask::polygon(F, F, {{12, 30}, {52, 30}, {32, 45}});
        c.part(flap, cream, ink);
        drawHeart(c, 32, 38, 4);
    } else if (f == 1) {
        const Mask flap = Mask::polygon(F, F, {{12, 30}, {52, 30}, {32, 37}});
        c.part(flap, creamShade, ink);
    }
    if (f == 5) {
        sparkleAt(c, 12, 14, true);
        sparkleAt(c, 53, 20, false);
    }
}

// ---- Cozy Days ----

void coffeeCup(Canvas &c, int f)
{
    const Mask body = Mask::polygon(F, F, {{16, 30}, {46, 30}, {43, 54}, {19, 54}});
    // Subtracting the inner disc leaves a hoop, and part() inks the hole's edge too. The handle
    // goes first so that the cup covers the side where they join.
    const Mask handle = Mask::ellipse(F, F, 47, 40, 6.5, 6.5) - Mask::ellipse(F, F, 47, 40, 3, 3);
    c.part(handle, cup, ink);
    c.part(body, cup, ink);
    c.fill(body.rim(-1, -2), cupShade);
    const Mask top = Mask::ellipse(F, F, 31, 30, 15, 3.5);
    c.part(top, coffee, ink);
    drawHeart(c, 31, 42, 5, cream, creamShade);
    // Steam wiggles through a fixed table, so no libm rounding can move a pixel.
    static const double wiggle[] = {0, 2, 2.5, 1, -1, -2.5, -2, -0.5};
    for (int i = 0; i < 2; ++i) {
        std::vector<std::pair<double, double>> pts;
        for (int k = 0; k <= 6; ++k)
            pts.push_back({25 + i * 12 + wiggle[(k + f * 2 + i * 4) % 8], 24 - k * 2.6});
        c.fill(Mask::polyline(F, F, pts, 1.1), rgb(0xD8DEEA));
    }
}

void sparkles(Canvas &c, int f)
{
    static const double s[] = {12, 16, 12, 9};
    const double r = s[f];
    // The four tips move with r while the inner corners stay 3 pixels from the centre, so the star
    // sharpens as it grows.
    const Mask star = Mask::polygon(F, F,
                                    {{32, 32 - r},
                                     {35, 29},
                                     {32 + r, 32},
                                     {35, 35},
                                     {32, 32 + r},
                                     {29, 35},
                                     {32 - r, 32},
                                     {29, 29}});
    c.part(star, sparkle, ink);
    c.fill(star.rim(-1, -1), sparkleShade);
    c.set(31, 30, white);
    c.set(32, 30, white);
    c.set(31, 31, white);
    sparkleAt(c, 14, 16, f % 2 == 0);
    sparkleAt(c, 50, 48, f % 2 == 1);
}

void goodNight(Canvas &c, int f)
{
    // A second disc, shifted up and to the right, cuts the crescent out of the first.
    const Mask moonMask = Mask::ellipse(F, F, 30, 34, 19, 19) - Mask::ellipse(F, F, 40, 28, 16, 16);
    c.part(moonMask, moon, ink);
    c.fill(moonMask.rim(1, -2), moonShade);
    stampCentred(c, 20, 36, Map{"k..k", ".kk."});
    c.fill(Mask::ellipse(F, F, 19, 41, 2.2, 1.3), pink);
    static const Map z = {"kkkk", "..k.", ".k..", "kkkk"};
    static const Map zBig = {"kkkkk", "...k.", "..k..", ".k...", "kkkkk"};
    stampCentred(c, 42 + f, 30 - f * 2, z);
    // Integer division makes the larger letter drift right by one pixel every two frames, while it
    // rises two pixels a frame like the smaller one.
    stampCentred(c, 50 + f / 2, 16 - f * 2 + 2, zBig);
    sparkleAt(c, 52, 52, f % 2 == 0);
}

void sunshine(Canvas &c, int f)
{
    const Mask core = Mask::ellipse(F, F, 32, 32, 15, 15);
    // Ray directions every 22.5 degrees (cosine, sine), written out rather than computed.
    static const double dirs[16][2] = {
        {1, 0},  {0.92388, 0.38268},   {0.70711, 0.70711},   {0.38268, 0.92388},
        {0, 1},  {-0.38268, 0.92388},  {-0.70711, 0.70711},  {-0.92388, 0.38268},
        {-1, 0}, {-0.92388, -0.38268}, {-0.70711, -0.70711}, {-0.38268, -0.92388},
        {0, -1}, {0.38268, -0.92388},  {0.70711, -0.70711},  {0.92388, -0.38268}};
    for (int i = 0; i < 8; ++i) {
        // Each frame uses every second direction, and odd frames take the ones between, so the
        // rays appear to turn by 22.5 degrees. Frame 1 with i = 3 reads entry 7 and, as 3 + 1 is
        // even, gets the short length.
        const double *d = dirs[i * 2 + f % 2];
        const double len = (i + f) % 2 ? 26 : 23;
        // Rays start 18 from the centre with radius 2.2, so they come no nearer than 15.8 and
        // clear the core's radius of 15.
        c.part(Mask::capsule(F, F, 32 + 18 * d[0], 32 + 18 * d[1], 32 + len * d[0], 32 + len * d[1],
                             2.2),
               sun, ink);
    }
    c.part(core, sun, ink);
    c.fill(core.rim(1, -2), sunShade);
    happyFace(c, 32, 31, f == 3, f != 3);
}

void highFive(Canvas &c, int f)
{
    const double tilt = (f % 2 == 0) ? -1 : 1;
    const Mask palm = Mask::ellipse(F, F, 32, 40, 13, 11);
    c.part(palm, peach, ink);
    c.fill(palm.rim(1, -2), peachShade);
    c.fill(Mask::ellipse(F, F, 32, 42, 7, 5.5), pad);
    for (int i = 0; i < 4; ++i) {
        // The tilt shifts the toes while the palm stays still. The outer two sit 4 pixels lower
        // than the inner ones, which gives the paw its arc.
        const double x = 17.5 + i * 9.5 + tilt;
        const double y = i == 0 || i == 3 ? 25 : 21;
        const Mask toe = Mask::ellipse(F, F, x, y, 4.5, 5);
        c.part(toe, peach, ink);
        c.fill(Mask::ellipse(F, F, x, y + 0.5, 2.3, 2.5), pad);
    }
    // Motion marks on the side it swings from.
    const int side = tilt < 0 ? 0 : 1;
    for (int i = 0; i < 3; ++i) {
        const int x = side ? 54 + i % 2 : 6 + i % 2;
        for (int y = 28 + i * 6; y < 31 + i * 6; ++y)
            c.set(x, y, ink);
    }
    // The sparkle appears on odd frames, when side is 1, so it lands at x = 10, across from the
    // marks.
    if (f == 1 || f == 3)
        sparkleAt(c, side ? 10 : 54, 12, true);
}

void focusTime(Canvas &c, int f)
{
    // An hourglass whose sand runs down over the strip.
    const Mask frameTop = Mask::rect(F, F, 18, 8, 45, 11);
    const Mask frameBottom = Mask::rect(F, F, 18, 53, 45, 56);
    const Mask bulbTop =
        Mask::polygon(F, F, {{22, 12}, {42, 12}, {42, 18}, {33.5, 32}, {30.5, 32}, {22, 18}});
    const Mask bulbBottom =
        Mask::polygon(F, F, {{30.5, 33}, {33.5, 33}, {42, 46}, {42, 52}, {22, 52}, {22, 46}});
    c.part(bulbTop | bulbBottom, glass, ink);
    // Runs from 0 at frame 0 to 1 at frame 5, so this drawing expects six frames.
    const double level = f / 5.0;
    // The upper surface sinks from row 16 to 30 while the lower one climbs from 50 to 40; at frame
    // 2 they are at 21 and 46. Intersecting with the bulbs gives the sand the shape of the glass.
    // F is one past the last column, and add() ignores it.
    const Mask sandTop = bulbTop & Mask::rect(F, F, 0, int(16 + level * 14), F, 31);
    const Mask sandBottom = bulbBottom & Mask::rect(F, F, 0, int(50 - level * 10), F, F);
    c.fill(sandTop, sand);
    c.fill(sandBottom, sand);
    // The falling stream stops at the lower surface and leaves out every third pixel. Adding f
    // moves the gaps, so the grains seem to fall; the last frame has no stream.
    if (f < 5)
        for (int y = 31; y < 50 - int(level * 10); ++y)
            if ((y + f) % 3 != 0)
                c.set(32, y, sand);
    for (const Mask &bar : {frameTop, frameBottom}) {
        c.part(bar, wood, ink);
        c.fill(bar.rim(0, -1), woodShade);
    }
    c.part(Mask::rect(F, F, 19, 12, 20, 52), wood, ink);
    c.part(Mask::rect(F, F, 43, 12, 44, 52), wood, ink);
}

void boo(Canvas &c, int f)
{
    static const double bob[] = {0, -2, -3, -1};
    const double y = 30 + bob[f];
    // The bob values are whole numbers, so int(y) loses nothing and the rectangle stays aligned
    // with the round head.
    Mask body = Mask::ellipse(F, F, 32, y, 16, 16) | Mask::rect(F, F, 16, int(y), 47, int(y) + 16);
    for (int i = 0; i < 4; ++i) {
        // Odd frames move the notches by 4, half their spacing, so the hem ripples. Each one bites
        // into the bottom row of the body.
        const double cx = 20 + i * 8 + (f % 2 ? 4 : 0);
        body -= Mask::ellipse(F, F, cx, y + 18.5, 2.6, 3);
    }
    c.part(body, ghost, ink);
    c.fill(body.rim(1, -2), ghostShade);
    stampCentred(c, 26, y - 2, Map{".kk.", "kkkk", "kkkk", ".kk."});
    stampCentred(c, 38, y - 2, Map{".kk.", "kkkk", "kkkk", ".kk."});
    stampCentred(c, 32, y + 6, Map{".kk.", "krrk", ".kk."});
    c.fill(Mask::ellipse(F, F, 21, y + 3, 2.4, 1.4), pink);
    c.fill(Mask::ellipse(F, F, 43, y + 3, 2.4, 1.4), pink);
    const Mask armL = Mask::ellipse(F, F, 14, y + 6 - (f % 2), 3.5, 2.5);
    // The arms use opposite parities, so one is a pixel higher while the other is down.
    const Mask armR = Mask::ellipse(F, F, 50, y + 6 - ((f + 1) % 2), 3.5, 2.5);
    c.part(armL, ghost, ink);
    c.part(armR, ghost, ink);
    if (f == 1 || f == 2)
        sparkleAt(c, 54, 10, f == 2);
}

void roundedSquare(Canvas &c, Rgba fill, Rgba shade)
{
    const Mask m = Mask::rect(F, F, 6, 2, 57, 61) | Mask::rect(F, F, 2, 6, 61, 57) |
                   Mask::ellipse(F, F, 6, 6, 4, 4) | Mask::ellipse(F, F, 58, 6, 4, 4) |
                   Mask::ellipse(F, F, 6, 58, 4, 4) | Mask::ellipse(F, F, 58, 58, 4, 4);
    // Peels one pixel off each side, so that the ring part() adds falls inside the original shape
    // and the outline does not make it larger.
    const Mask inner = m - m.ring() - m.rim(1, 0) - m.rim(-1, 0) - m.rim(0, 1) - m.rim(0, -1);
    c.part(inner, fill, ink);
    c.fill(inner.rim(0, -2), shade);
}

} // namespace

const std::vector<Pack> &packs()
{
    // The first number of each entry is the frame count. It has to fit the tables in its drawing
    // function, which index by frame without a check; bigHeart, for example, holds six sizes.
    static const std::vector<Pack> all = {
        {"sweethearts",
         "Sweethearts",
         1,
         {
             {"big-heart", "Love you!", "pop", "happy", 6, 10, 1, bigHeart},
             {"heart-rain", std::nullopt, "rain", "happy", 4, 8, 1, heartRain},
             {"hug", "Hug!", "stick", "cuddle", 4, 6, 0, hug},
             {"kiss", "Mwah", "float", "happy", 6, 8, 1, kiss},
             {"miss-you", "Miss you", "float", "sad", 4, 6, 1, missYou},
             {"blush", "Hehe", "shake", "poked", 4, 8, 1, blush},
             {"love-letter", "For you", "pop", "wave", 6, 8, 1, loveLetter},
         },
         [](Canvas &c) {
             roundedSquare(c, rgb(0xFFE1EA), rgb(0xFFC7D6));
             drawHeart(c, 32, 30, 17);
             sparkleAt(c, 13, 13, true);
             sparkleAt(c, 51, 50, false);
         }},
        {"cozy-days",
         "Cozy Days",
         1,
         {
             {"coffee", "Coffee break?", "float", "focus", 4, 6, 1, coffeeCup},
             {"sparkles", std::nullopt, "rain", "happy", 4, 8, 1, sparkles},
             {"good-night", "Good night", "float", "sleep", 4, 4, 1, goodNight},
             {"sunshine", "Good morning!", "stick", "wave", 4, 6, 3, sunshine},
             {"high-five", "High five!", "shake", "happy", 4, 10, 1, highFive},
             {"focus-time", "Focus time", "stick", "focus", 6, 4, 0, focusTime},
             {"boo", "Boo!", "pop", "poked", 4, 8, 1, boo},
         },
         [](Canvas &c) {
             roundedSquare(c, rgb(0xE5F4EF), rgb(0xCBE7DE));
             // coffeeCup() draws at fixed coordinates, so the mug gets its own canvas and is then
             // copied two pixels lower onto the background.
             Canvas mug(F, F);
             coffeeCup(mug, 0);
             c.over(mug, 0, 2);
         }},
    };
    return all;
}

Canvas strip(const Sticker &sticker)
{
    Canvas out(frameSize * sticker.frames, frameSize);
    for (int f = 0; f < sticker.frames; ++f) {
        // A fresh canvas for each frame keeps earlier frames out of the picture and cuts off
        // anything drawn past its edge, which would otherwise spill into the next cell. Frame f
        // starts at x = f * frameSize.
        Canvas cell(frameSize, frameSize);
        sticker.draw(cell, f);
        out.over(cell, f * frameSize, 0);
    }
    return out;
}

Canvas cover(const Pack &pack)
{
    Canvas out(frameSize, frameSize);
    pack.cover(out);
    return out;
}

} // namespace pomelet::artgen::StickerArt
