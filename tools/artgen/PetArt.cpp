/*
 * Draws the pet layers pixel by pixel, for every animation and frame. poseFor() turns an animation
 * and a frame number into a Pose, and the bodies, faces, clothes and held items take their
 * geometry or expression from it, which is how separately drawn layers fit together. makeItems()
 * binds each id to a drawing function, and sheet() calls that function once per frame and places
 * the cells in a grid. Bases are drawn where they stand in the frame, while the other layers are
 * drawn at their resting place. headOffset() and bodyOffset() report the movement from the same
 * Pose, so drawing and offsets must keep using poseFor().
 */
#include "artgen/PetArt.h"

#include "artgen/Colours.h"

#include "core/pets/AnimsFile.h"

#include <algorithm>
#include <cmath>

namespace pomelet::artgen::PetArt {

namespace {

// Masks and cell canvases here share this side length, so a coordinate means the same pixel in
// each of them.
constexpr int S = cellSize;

// The order is the row order of the sheet: sheet() passes the row index as the animation number.
// Reordering these without the rows of animRows() would draw the wrong pose in a row.
enum Anim { Idle, Walk, Sit, Sleep, Focus, Happy, Poked, Sad, Wave, Cuddle };

enum class Shape { Stand, Squash, Stretch, Sit, Loaf };
enum class Ears { Up, Down, Twitch, Flap };
// Wrap also changes the paint order: drawBase() puts the long cat and mouse tails in front of the
// body for it.
enum class Tail { Up, Low, Wrap };
// Sad and the three Tear values share one lowered eye shape. Sad adds brows, and each Tear value
// adds a later stage of the falling drop.
enum class Eyes { Open, Down, Closed, Happy, Squeeze, Sad, Tear1, Tear2, Tear3 };
enum class Mouth { Rest, Open, Frown, Oh, Sleepy, Snore };
// Paw makes the held item follow the left paw. The ground values put it at a fixed spot beside the
// pet, for poses where the paws are busy or resting.
enum class Hold { Paw, GroundLeft, GroundRight };

struct Point
{
    double x = 0;
    double y = 0;
};

struct Ellipse
{
    double cx, cy, rx, ry;
    Mask mask() const { return Mask::ellipse(S, S, cx, cy, rx, ry); }
};

// Everything the art of one frame depends on. Coordinates are cell pixels, y down.
struct Pose
{
    // Displacement of the body from its resting place. Clothes and held items are stored with it
    // subtracted.
    Offset body;
    // Measured from the head's own resting place, not from the body, so a jump has to move both:
    // the third Happy frame sets -4 for each.
    Offset head;
    Shape shape = Shape::Stand;
    double breathe = 0; // widens and flattens the body a little
    Point footL, footR; // feet displacement (walk steps, lifts)
    // Concerns height only. Standing feet take over the sideways movement of the body in any case.
    bool feetFollowBody = false;
    // Counted from the paw's place beside the body, so the paws also move when the body does. The
    // Loaf shape ignores both values.
    Point pawL, pawR; // paw displacement from the resting paw
    // Paints both arms after the head, so raised paws are not hidden behind it.
    bool armsOverHead = false;
    // Paints just the left arm after the head, while the right one stays underneath.
    bool armLOver = false;
    double tailSway = 0;
    Tail tail = Tail::Up;
    Ears ears = Ears::Up;
    Eyes eyes = Eyes::Open;
    Mouth mouth = Mouth::Rest;
    Hold hold = Hold::Paw;
    // -1 means that the extra is absent. Any other value is its animation step, which poseFor()
    // takes from the frame number.
    int zzz = -1, heart = -1, sparkle = -1, impact = -1, book = -1;
};

// The frame number indexes the tables directly, without a range check. It must stay below the
// table length, which is 4 for idle, sit, sleep, sad and cuddle and 6 for walk, happy, poked and
// wave. Fields that a case does not set keep the resting values of Pose.
Pose poseFor(int anim, int f)
{
    Pose p;
    switch (anim) {
    case Idle: {
        static const int headDy[] = {0, 0, 1, 1};
        static const double sway[] = {0, 1, 0, -1};
        p.head = {0, headDy[f]};
        p.breathe = (f >= 2) ? 0.6 : 0;
        p.tailSway = sway[f];
        p.ears = f == 3 ? Ears::Twitch : Ears::Up;
        break;
    }
    case Walk: {
        // Two steps: each foot pushes back on the ground, then swings forward lifted; the
        // body rises as a foot passes under it and the head follows a frame later.
        static const int bob[] = {0, -1, -1, 0, -1, -1};
        static const int headBob[] = {0, 0, -1, 0, 0, -1};
        // The left foot slides from 3 to -3 on the ground during frames 0 to 3 and returns lifted
        // by 2 in frames 4 and 5. The right foot's tables are the same cycle shifted by three
        // frames, so an edit to one foot needs the matching edit to the other.
        static const double lx[] = {3, 1.5, -1.5, -3, -1, 1.5};
        static const double ly[] = {0, 0, 0, 0, -2, -2};
        static const double rx[] = {-3, -1, 1.5, 3, 1.5, -1.5};
        static const double ry[] = {0, -2, -2, 0, 0, 0};
        static const double sway[] = {0, 1, 1.5, 0, -1, -1.5};
        p.body = {0, bob[f]};
        p.head = {1, headBob[f]};
        p.footL = {lx[f], ly[f]};
        p.footR = {rx[f], ry[f]};
        // Each paw swings with the opposite foot, at 80 percent of its stride. In frame 3 the
        // right foot is at 3, so the left paw is at 2.4 and raised by 1.
        p.pawL = {rx[f] * 0.8, rx[f] > 0 ? -1.0 : 0.0};
        p.pawR = {lx[f] * 0.8, lx[f] > 0 ? -1.0 : 0.0};
        p.tailSway = sway[f];
        p.ears = f == 2 || f == 5 ? Ears::Flap : Ears::Up;
        break;
    }
    case Sit: {
        static const int headDy[] = {3, 3, 4, 4};
        p.shape = Shape::Sit;
        p.body = {0, 1};
        p.head = {0, headDy[f]};
        p.breathe = (f >= 2) ? 0.5 : 0;
        // Brings the paws together in front of the body: the resting distance of 9.5 from the
        // centre becomes 6 on each side.
        p.pawL = {3.5, 2.5};
        p.pawR = {-3.5, 2.5};
        p.tail = Tail::Low;
        p.tailSway = f == 1 || f == 2 ? 1 : 0;
        p.ears = f == 3 ? Ears::Twitch : Ears::Up;
        break;
    }
    case Sleep: {
        static const int headDy[] = {7, 7, 8, 8};
        p.shape = Shape::Loaf;
        p.body = {0, 2};
        // The head moves right and far down so that it lies on the loaf-shaped body, with the paws
        // painted in front of it.
        p.head = {3, headDy[f]};
        p.breathe = (f >= 2) ? 0.6 : 0;
        p.armsOverHead = true;
        p.tail = Tail::Wrap;
        p.ears = Ears::Down;
        p.eyes = Eyes::Closed;
        p.mouth = f >= 2 ? Mouth::Snore : Mouth::Sleepy;
        p.hold = Hold::GroundLeft;
        p.zzz = f;
        break;
    }
    case Focus: {
        p.shape = Shape::Sit;
        p.body = {0, 1};
        p.head = {1, f == 2 ? 4 : 3};
        // Lifts the paws to the sides of the book. drawBase() paints the paw tips again after the
        // book so that they appear to grip it.
        p.pawL = {-0.5, -1};
        p.pawR = {0.5, -1};
        p.tail = Tail::Low;
        p.tailSway = f >= 2 ? 1 : 0;
        p.ears = f == 1 ? Ears::Twitch : Ears::Up;
        p.eyes = Eyes::Down;
        // Both paws hold the book, so the pet's own held item is put down on the right.
        p.hold = Hold::GroundRight;
        p.book = f;
        break;
    }
    case Happy: {
        static const int bodyDy[] = {1, -2, -4, -4, -2, 1};
        // Crouch, leap and landing. The head rises one pixel further than the body in frame 1 and
        // sinks one pixel deeper at both ends, which stretches and squeezes the figure.
        static const int headDy[] = {2, -3, -4, -4, -2, 2};
        static const Shape shape[] = {Shape::Squash, Shape::Stretch, Shape::Stretch,
                                      Shape::Stand,  Shape::Stand,   Shape::Squash};
        static const double sway[] = {0, 1, -1, 1, -1, 0};
        p.shape = shape[f];
        p.body = {0, bodyDy[f]};
        p.head = {0, headDy[f]};
        // Without this the feet would stay on the ground while the body leaves it.
        p.feetFollowBody = true;
        // Frames 1 to 4 are in the air. The crouching frames 0 and 5 keep the arms at the sides
        // and show no sparkles.
        if (f >= 1 && f <= 4) {
            p.pawR = {2.5, -11};
            p.pawL = {-2.5, -6};
            p.armsOverHead = true;
            p.ears = Ears::Flap;
            p.sparkle = f;
        }
        p.tailSway = sway[f];
        p.eyes = Eyes::Happy;
        p.mouth = Mouth::Open;
        break;
    }
    case Poked: {
        // The head is pushed down first, thrown back to the left, and then returns step by step to
        // exactly zero in the last frame.
        static const Offset head[] = {{0, 3}, {-2, -1}, {-3, -1}, {-2, 0}, {-1, 0}, {0, 0}};
        static const Offset body[] = {{0, 1}, {-1, 0}, {-1, 0}, {0, 0}, {0, 0}, {0, 0}};
        static const double sway[] = {-1, 1, 1, 0, 0, 0};
        p.head = head[f];
        p.body = body[f];
        p.shape = f == 0 ? Shape::Squash : (f <= 2 ? Shape::Stretch : Shape::Stand);
        if (f >= 1 && f <= 3) {
            p.pawL = {-2, -7};
            p.pawR = {2, -7};
            p.armsOverHead = true;
        }
        p.ears = f <= 1 ? Ears::Down : Ears::Up;
        p.tailSway = sway[f];
        p.eyes = f <= 2 ? Eyes::Squeeze : Eyes::Open;
        p.mouth = f <= 3 ? Mouth::Oh : Mouth::Rest;
        // The impact marks last for the first three frames; -1 switches them off afterwards.
        p.impact = f <= 2 ? f : -1;
        break;
    }
    case Sad: {
        static const int headDy[] = {1, 2, 3, 3};
        static const Eyes eyes[] = {Eyes::Sad, Eyes::Tear1, Eyes::Tear2, Eyes::Tear3};
        p.head = {0, headDy[f]};
        p.body = {0, f == 0 ? 0 : 1};
        p.breathe = 0.4;
        p.pawL = {1.5, 0.5};
        p.pawR = {-1.5, 0.5};
        p.tail = Tail::Low;
        p.ears = f == 0 ? Ears::Up : Ears::Down;
        p.eyes = eyes[f];
        p.mouth = Mouth::Frown;
        break;
    }
    case Wave: {
        // Frame 0 raises the right paw halfway, and the later frames alternate between an outer
        // and a higher inner position.
        static const Point paw[] = {{4, -6},  {7, -10},     {4.5, -13.5},
                                    {7, -10}, {4.5, -13.5}, {7, -10}};
        static const int headDy[] = {0, 0, 1, 0, 1, 0};
        static const double sway[] = {0, 1, 0, -1, 0, 1};
        p.head = {1, headDy[f]};
        p.pawR = paw[f];
        p.armsOverHead = true;
        p.tailSway = sway[f];
        p.eyes = f == 0 ? Eyes::Open : Eyes::Happy;
        p.mouth = Mouth::Open;
        break;
    }
    case Cuddle: {
        static const Offset head[] = {{3, 1}, {3, 2}, {4, 2}, {3, 1}};
        static const double sway[] = {0, 1, 1, 0};
        p.head = head[f];
        p.body = {1, 0};
        // The left paw reaches across the body: -9.5 + 12.5 puts it 3 pixels to the right of the
        // body's centre. It is painted last so that the head does not cover it.
        p.pawL = {12.5, -0.5};
        p.pawR = {4.5, -4};
        p.armLOver = true;
        p.tailSway = sway[f];
        p.eyes = Eyes::Happy;
        p.heart = f;
        p.hold = Hold::GroundLeft; // both paws are busy hugging
        break;
    }
    // An unknown animation number gives the plain standing pose.
    default:
        break;
    }
    return p;
}

// ---- shared geometry ----

Ellipse bodyEllipse(const Pose &p)
{
    // Stand, Squash, Stretch and Sit keep the same bottom edge at cy + ry = 45, so a change of
    // shape does not lift the pet off the ground. A new upright shape should keep that sum.
    Ellipse e{24.5, 37.5, 9.5, 7.5};
    switch (p.shape) {
    case Shape::Stand:
        break;
    case Shape::Squash:
        e = {24.5, 38.5, 11, 6.5};
        break;
    case Shape::Stretch:
        e = {24.5, 37, 8.5, 8};
        break;
    case Shape::Sit:
        e = {24.5, 38.5, 10.5, 6.5};
        break;
    case Shape::Loaf:
        e = {22, 38.5, 14.5, 5};
        break;
    }
    // Flattening by half the amount and lowering the centre by the same half leaves the bottom
    // edge in place. With breathe 0.6 the standing body goes from ry 7.5, cy 37.5 to ry 7.2, cy
    // 37.8, and both end at 45.
    e.rx += p.breathe;
    e.ry -= p.breathe * 0.5;
    e.cy += p.breathe * 0.5;
    e.cx += p.body.dx;
    e.cy += p.body.dy;
    return e;
}

Ellipse headEllipse(const Pose &p)
{
    // The body's position plays no part here; only the head offset moves the head.
    return {24.5 + p.head.dx, 22.0 + p.head.dy, 14, 11.5};
}

// Moves a point given for the resting head along with the head, so details on ears and face can
// use fixed coordinates.
Point headPoint(const Pose &p, double x, double y)
{
    return {x + p.head.dx, y + p.head.dy};
}

struct Feet
{
    Mask left, right;
};

Feet feetMasks(const Pose &p)
{
    const double follow = p.feetFollowBody ? p.body.dy : 0;
    // A lying pet shows no feet. Empty masks let callers subtract or skip them without a special
    // case.
    if (p.shape == Shape::Loaf)
        return {Mask(S, S), Mask(S, S)};
    if (p.shape == Shape::Sit) {
        const Ellipse b = bodyEllipse(p);
        // Seated feet sit at a fixed height and follow only the body's centre, so the foot
        // displacements of the pose have no effect.
        return {Mask::ellipse(S, S, b.cx - 4.5, 44.8, 3, 1.8),
                Mask::ellipse(S, S, b.cx + 5, 44.8, 3, 1.8)};
    }
    return {Mask::ellipse(S, S, 20 + p.footL.x + p.body.dx, 44 + p.footL.y + follow, 3.2, 1.9),
            Mask::ellipse(S, S, 29.5 + p.footR.x + p.body.dx, 44 + p.footR.y + follow, 3.2, 1.9)};
}

struct Arm
{
    // Both points are in frame coordinates. The paw disc is slightly wider than the arm, with
    // radius 2.4 against 2.3.
    Point shoulder, paw;
    Mask mask() const { return Mask::capsule(S, S, shoulder.x, shoulder.y, paw.x, paw.y, 2.3); }
    Mask pawTip() const { return Mask::ellipse(S, S, paw.x, paw.y, 2.4, 2.4); }
};

Arm armL(const Pose &p)
{
    const Ellipse b = bodyEllipse(p);
    // When lying down, both forelegs stick out to the right under the chin. With the sleeping body
    // at cx 22 and dy 2, this paw is at x 32.5, y 43.5.
    if (p.shape == Shape::Loaf)
        return {{b.cx + 9, 42.5}, {b.cx + 10.5, 43.5 + p.body.dy - 2}};
    // The shoulder stays fixed to the body and only the paw takes the displacement, so the arm
    // stretches and turns as the paw moves.
    return {{b.cx - 6.5, b.cy - 3.5}, {b.cx - 9.5 + p.pawL.x, b.cy + 1.5 + p.pawL.y}};
}

Arm armR(const Pose &p)
{
    const Ellipse b = bodyEllipse(p);
    if (p.shape == Shape::Loaf)
        return {{b.cx + 15, 42.5}, {b.cx + 16.5, 43.5 + p.body.dy - 2}};
    return {{b.cx + 6.5, b.cy - 3.5}, {b.cx + 9.5 + p.pawR.x, b.cy + 1.5 + p.pawR.y}};
}

Mask ringed(const Mask &m)
{
    // Clothes subtract this larger shape, so they leave the ink outline of the base visible as
    // well as its fur.
    return m | m.ring();
}

// ---- base bodies ----

enum class Animal { Cat, Bunny, Bear, Pup, Mouse };

void shadeBody(Canvas &c, const Mask &m, int dx, int dy)
{
    c.fill(m.rim(dx, dy), Key::bodyShade);
}

void drawTail(Canvas &c, Animal s, const Pose &p)
{
    const Ellipse b = bodyEllipse(p);
    const double sw = p.tailSway;
    switch (s) {
    case Animal::Cat:
    case Animal::Mouse: {
        std::vector<std::pair<double, double>> pts;
        // Points run from the root to the tip. In the Up and Low forms only the last point sways,
        // so the tail bends at its end while the root stays on the body; the wrapped tail does not
        // sway.
        if (p.tail == Tail::Up)
            pts = {{b.cx - 7, b.cy + 3},
                   {b.cx - 13, b.cy + 1},
                   {b.cx - 16, b.cy - 4},
                   {b.cx - 16 + sw * 1.5, b.cy - 9}};
        else if (p.tail == Tail::Low)
            pts = {{b.cx - 8, b.cy + 4},
                   {b.cx - 14, b.cy + 5.5},
                   {b.cx - 18, b.cy + 4},
                   {b.cx - 19 + sw, b.cy + 0.5}};
        else
            pts = {{b.cx - 12, b.cy + 2},
                   {b.cx - 15.5, b.cy + 4},
                   {b.cx - 13, b.cy + 5.5},
                   {b.cx - 5, b.cy + 5.5}};
        const double r = s == Animal::Cat ? 1.7 : 1.1;
        const Mask tail = Mask::polyline(S, S, pts, r);
        c.part(tail, s == Animal::Cat ? Key::body : Key::bodyShade, ink);
        if (s == Animal::Cat) {
            const auto tip = pts.back();
            // Intersecting with the tail keeps the coloured tip inside the outline.
            c.fill(tail & Mask::ellipse(S, S, tip.first, tip.second, 2.6, 2.6), Key::accent);
        }
        break;
    }
    case Animal::Bunny: {
        const bool loaf = p.shape == Shape::Loaf;
        // The lying body is much wider, so the puff is placed from its left edge: 22 - 14.5 + 1 =
        // 8.5. Upright, it is placed from the centre.
        const Mask puff = Mask::ellipse(S, S, loaf ? b.cx - b.rx + 1 : b.cx - 9.5 + sw * 0.5,
                                        loaf ? b.cy - 1.5 : b.cy + 3, 3, 3);
        c.part(puff, Key::belly, ink);
        break;
    }
    case Animal::Bear: {
        const bool loaf = p.shape == Shape::Loaf;
        const Mask nub = Mask::ellipse(S, S, loaf ? b.cx - b.rx + 0.5 : b.cx - 9.2,
                                       loaf ? b.cy - 1.5 : b.cy + 2.5, 2.2, 2.2);
        c.part(nub, Key::bodyShade, ink);
        break;
    }
    case Animal::Pup: {
        const double up = p.tail == Tail::Up ? -5 : -1;
        const bool loaf = p.shape == Shape::Loaf;
        // The tip is computed from the root, so both move together; the sway and the raised or
        // lowered position act on the tip alone.
        const Point root{loaf ? b.cx - b.rx + 4 : b.cx - 7, loaf ? b.cy - 1 : b.cy + 1};
        const Point tip{root.x - 4 + sw * 1.5, root.y + up - (loaf ? 2 : 0)};
        const Mask tail = Mask::polyline(S, S, {{root.x, root.y}, {tip.x, tip.y}}, 1.8);
        c.part(tail, Key::body, ink);
        c.fill(tail & Mask::ellipse(S, S, tip.x, tip.y, 1.8, 1.8), Key::belly);
        break;
    }
    }
}

void drawEarsBehind(Canvas &c, Animal s, const Pose &p)
{
    // Adapts headPoint() to the pair type that the polygon lists take.
    auto pt = [&](double x, double y) {
        const Point q = headPoint(p, x, y);
        return std::pair<double, double>{q.x, q.y};
    };
    switch (s) {
    case Animal::Cat: {
        // Only the ear tips change between ear states. The two base corners stay in place, where
        // the head drawn later covers them.
        double ltx = 13.5, lty = 4.5, rtx = 35.5, rty = 4.5;
        if (p.ears == Ears::Down) {
            ltx = 9.5, lty = 9, rtx = 39.5, rty = 9;
        } else if (p.ears == Ears::Twitch) {
            rtx = 37, rty = 6;
        } else if (p.ears == Ears::Flap) {
            lty = 3.5, rty = 3.5;
        }
        const Mask left = Mask::polygon(S, S, {pt(11.5, 17), pt(ltx, lty), pt(21.5, 11)});
        const Mask right = Mask::polygon(S, S, {pt(27.5, 11), pt(rtx, rty), pt(37.5, 17)});
        c.part(left, Key::body, ink);
        c.part(right, Key::body, ink);
        // The inner ear follows the tip at about half its movement. For the upright left ear the
        // middle corner is at (13.5 + 13.5) / 2 + 1 = 14.5 and (4.5 + 14) / 2 + 1 = 10.25.
        c.fill(
            Mask::polygon(
                S, S, {pt(13.5, 14), pt((ltx + 13.5) / 2 + 1, (lty + 14) / 2 + 1), pt(18.5, 12)}),
            Key::blush);
        c.fill(
            Mask::polygon(
                S, S, {pt(30.5, 12), pt((rtx + 35.5) / 2 - 1, (rty + 14) / 2 + 1), pt(35.5, 14)}),
            Key::blush);
        break;
    }
    case Animal::Bunny: {
        Point lt{16, 4}, rt{33, 4};
        if (p.ears == Ears::Down) {
            lt = {8.5, 8.5};
            rt = {40.5, 8.5};
        } else if (p.ears == Ears::Twitch) {
            rt = {37.5, 3.5};
        } else if (p.ears == Ears::Flap) {
            lt = {15, 4.5};
            rt = {34, 4.5};
        }
        const Point lb = headPoint(p, 18.5, 14), rb = headPoint(p, 30.5, 14);
        const Point ltp = headPoint(p, lt.x, lt.y), rtp = headPoint(p, rt.x, rt.y);
        const Mask left = Mask::capsule(S, S, lb.x, lb.y, ltp.x, ltp.y, 3.3);
        const Mask right = Mask::capsule(S, S, rb.x, rb.y, rtp.x, rtp.y, 3.3);
        c.part(left, Key::body, ink);
        c.part(right, Key::body, ink);
        // Runs from 25 to 85 percent of the ear's length, leaving fur at the root and the tip.
        // From (18.5, 14) to (16, 4) that is (17.875, 11.5) to (16.375, 5.5).
        auto inner = [&](Point a, Point b) {
            const Point m{a.x + (b.x - a.x) * 0.25, a.y + (b.y - a.y) * 0.25};
            const Point n{a.x + (b.x - a.x) * 0.85, a.y + (b.y - a.y) * 0.85};
            return Mask::capsule(S, S, m.x, m.y, n.x, n.y, 1.3);
        };
        c.fill(inner(lb, ltp) & left, Key::blush);
        c.fill(inner(rb, rtp) & right, Key::blush);
        break;
    }
    case Animal::Bear:
    case Animal::Mouse: {
        // Bear and mouse share round ears and differ in size, position and inner colour; only the
        // bear's inner ear gets a shade.
        const bool mouse = s == Animal::Mouse;
        const double r = mouse ? 6 : 4.4;
        double ly = mouse ? 11 : 12.5, ry = ly;
        double lx = mouse ? 11.5 : 13.5, rx = mouse ? 37.5 : 35.5;
        if (p.ears == Ears::Down) {
            ly += 2;
            ry += 2;
            lx -= 1;
            rx += 1;
        } else if (p.ears == Ears::Twitch) {
            ry -= 1;
            rx += 0.5;
        } else if (p.ears == Ears::Flap) {
            ly -= 1;
            ry -= 1;
        }
        const Point l = headPoint(p, lx, ly), rr = headPoint(p, rx, ry);
        const Mask left = Mask::ellipse(S, S, l.x, l.y, r, r);
        const Mask right = Mask::ellipse(S, S, rr.x, rr.y, r, r);
        c.part(left, Key::body, ink);
        c.part(right, Key::body, ink);
        const Rgba innerColour = mouse ? Key::blush : Key::accent;
        const double ir = mouse ? 3.6 : 2.3;
        c.fill(Mask::ellipse(S, S, l.x + 0.5, l.y + 0.5, ir, ir), innerColour);
        c.fill(Mask::ellipse(S, S, rr.x - 0.5, rr.y + 0.5, ir, ir), innerColour);
        if (!mouse) {
            c.fill(Mask::ellipse(S, S, l.x + 0.5, l.y + 0.5, ir, ir).rim(1, -1), Key::accentShade);
            c.fill(Mask::ellipse(S, S, rr.x - 0.5, rr.y + 0.5, ir, ir).rim(1, -1),
                   Key::accentShade);
        }
        break;
    }
    // The pup's ears hang over the face, so drawEarsFront() paints them after the head.
    case Animal::Pup:
        break;
    }
}

void drawEarsFront(Canvas &c, Animal s, const Pose &p)
{
    if (s != Animal::Pup)
        return;
    // A positive tilt moves both ears inward and a negative one outward, because it is added on
    // the left and subtracted on the right. Lowered ears are at x 11.5 and 37.5, before the head
    // offset is added.
    double ly = 20, lry = 7, tilt = 0;
    if (p.ears == Ears::Flap) {
        ly = 16;
        lry = 6;
    } else if (p.ears == Ears::Down) {
        ly = 22;
        tilt = 1;
    } else if (p.ears == Ears::Twitch) {
        tilt = -1;
    }
    const Point l = headPoint(p, 10.5 + tilt, ly), r = headPoint(p, 38.5 - tilt, ly);
    const Mask left = Mask::ellipse(S, S, l.x, l.y, 3.4, lry);
    const Mask right = Mask::ellipse(S, S, r.x, r.y, 3.4, lry);
    for (const Mask &ear : {left, right}) {
        c.part(ear, Key::accent, ink);
        c.fill(ear.rim(0, -2), Key::accentShade);
    }
}

void drawHead(Canvas &c, Animal s, const Pose &p)
{
    const Ellipse h = headEllipse(p);
    const Mask head = h.mask();
    c.part(head, Key::body, ink);
    c.fill(head.rim(1, -1), Key::bodyShade);
    // Adds a wider band of shade on the lower part of the head only. The rectangle removes what
    // lies above; for a resting head it ends at int(22 + 3) = 25.
    c.fill(head.rim(2, -2) - head.rim(1, -1) - Mask::rect(S, S, 0, 0, S, int(h.cy + 3)),
           Key::bodyShade);

    const double muzzleRx = s == Animal::Bear ? 5 : (s == Animal::Pup ? 5 : 4.2);
    const double muzzleRy = s == Animal::Bear ? 3.3 : 2.8;
    const Point mz = headPoint(p, 25.5, 26.8);
    // Face patches are cut to the head so that they cannot paint outside its outline.
    c.fill(Mask::ellipse(S, S, mz.x, mz.y, muzzleRx, muzzleRy) & head, Key::belly);

    const Point cl = headPoint(p, 16.5, 26), cr = headPoint(p, 34.5, 26);
    c.fill(Mask::ellipse(S, S, cl.x, cl.y, 2, 1.2) & head, Key::blush);
    c.fill(Mask::ellipse(S, S, cr.x, cr.y, 2, 1.2) & head, Key::blush);

    if (s == Animal::Cat) {
        for (const auto &[x, y0, y1] :
             {std::tuple{23, 11, 13}, std::tuple{26, 11, 14}, std::tuple{29, 11, 13}}) {
            for (int y = y0; y <= y1; ++y)
                if (head.has(x + p.head.dx, y + p.head.dy))
                    c.set(x + p.head.dx, y + p.head.dy, Key::accent);
        }
    } else if (s == Animal::Bunny) {
        const Point t = headPoint(p, 25.5, 12.5);
        c.fill(Mask::ellipse(S, S, t.x, t.y, 2.2, 1.4) & head, Key::accent);
    } else if (s == Animal::Pup) {
        const Point t = headPoint(p, 21, 14.5);
        c.fill(Mask::ellipse(S, S, t.x, t.y, 4, 3) & head, Key::accent);
        c.fill((Mask::ellipse(S, S, t.x, t.y, 4, 3) & head).rim(1, -1), Key::accentShade);
    } else if (s == Animal::Bear) {
        const Point t = headPoint(p, 25.5, 24.2);
        c.fill(Mask::ellipse(S, S, t.x, t.y, 1.6, 1.0), Key::accentShade);
    } else if (s == Animal::Mouse) {
        const Point t = headPoint(p, 25.5, 24.4);
        c.fill(Mask::ellipse(S, S, t.x, t.y, 1.5, 1.0), Key::accent);
    }
}

void drawArm(Canvas &c, const Arm &arm)
{
    const Mask m = arm.mask();
    c.part(m, Key::body, ink);
    c.fill(m.rim(1, -1), Key::bodyShade);
}

void drawBody(Canvas &c, Animal s, const Pose &p)
{
    const Ellipse b = bodyEllipse(p);
    const Mask body = b.mask();
    c.part(body, Key::body, ink);
    shadeBody(c, body, 1, -2);
    // A lying body has a narrower belly patch, moved 6 pixels to the right, on the side where the
    // head and the forelegs are.
    const double bellyRx = p.shape == Shape::Loaf ? b.rx * 0.45 : b.rx * 0.55;
    const double bellyCx = p.shape == Shape::Loaf ? b.cx + 6 : b.cx + 0.5;
    c.fill(Mask::ellipse(S, S, bellyCx, b.cy + 1.5, bellyRx, b.ry * 0.6) & body, Key::belly);
    if (s == Animal::Cat && p.shape == Shape::Loaf) {
        for (int i = 0; i < 3; ++i) {
            // Three short back stripes, at x 13, 16 and 19 for a body centred at 22. They are on
            // the left because the head covers the right part of the back.
            const int x = int(b.cx) - 9 + i * 3;
            for (int y = int(b.cy - b.ry) + 1; y <= int(b.cy - b.ry) + 2; ++y)
                if (body.has(x, y))
                    c.set(x, y, Key::accent);
        }
    }
}

void drawFeet(Canvas &c, Animal s, const Pose &p)
{
    const Feet feet = feetMasks(p);
    for (const Mask &foot : {feet.left, feet.right}) {
        // Happens for the Loaf shape, which has no visible feet.
        if (foot.empty())
            continue;
        c.part(foot, Key::body, ink);
        c.fill(foot.rim(1, -1), Key::bodyShade);
        if (s == Animal::Bunny || s == Animal::Bear)
            c.fill(foot.rim(0, -1), Key::accent);
    }
}

// Small pixel maps shared by the extras.
const Legend &extrasLegend()
{
    // Maps a character in the pixel maps below to a colour. The dot has no entry and marks an
    // empty pixel.
    static const Legend legend{{'k', ink},        {'w', white},          {'h', heartRed},
                               {'H', heartShade}, {'y', sparkle},        {'Y', sparkleShade},
                               {'c', bookCover},  {'C', bookCoverShade}, {'p', page},
                               {'P', pageShade}};
    return legend;
}

const std::vector<std::string> smallHeart = {
    ".kk.kk.", "khhkhhk", "khwhhhk", "kHhhhHk", ".kHhHk.", "..kHk..", "...k...",
};
const std::vector<std::string> tinyHeart = {".k.k.", "khkhk", "khhhk", ".khk.", "..k.."};
const std::vector<std::string> bigSparkle = {
    "...k...", "..kyk..", ".kyyyk.", "kyywyyk", ".kyyyk.", "..kyk..", "...k...",
};
const std::vector<std::string> smallSparkle = {".k.", "kyk", ".k."};
const std::vector<std::string> zSmall = {"kkk", "..k", ".k.", "kkk"};
const std::vector<std::string> zBig = {"kkkk", "..k.", ".k..", "kkkk"};
const std::vector<std::string> bang = {"kk", "kk", "kk", "..", "kk"};

void drawExtras(Canvas &c, const Pose &p)
{
    const Legend &L = extrasLegend();
    if (p.zzz >= 0) {
        // Two letters drifting up and to the right, the big one behind the small one.
        static const int sx[] = {40, 41, 41, 42};
        static const int sy[] = {14, 12, 10, 8};
        c.stamp(sx[p.zzz], sy[p.zzz], zSmall, L);
        c.stamp(43, 5 - p.zzz, zBig, L);
    }
    if (p.heart >= 0) {
        // The heart rises from y 12 to 1 over four steps and is replaced by the tiny one in the
        // last step, as if it faded away.
        static const int hx[] = {38, 39, 40, 40};
        static const int hy[] = {12, 8, 4, 1};
        if (p.heart == 3)
            c.stamp(hx[3] + 1, hy[3], tinyHeart, L);
        else
            c.stamp(hx[p.heart], hy[p.heart], smallHeart, L);
    }
    if (p.sparkle >= 0) {
        // Large and small sparkles swap sides on each frame, which makes them twinkle.
        if (p.sparkle % 2 == 1) {
            c.stamp(3, 14, bigSparkle, L);
            c.stamp(41, 24, smallSparkle, L);
        } else {
            c.stamp(5, 24, smallSparkle, L);
            c.stamp(39, 6, bigSparkle, L);
        }
    }
    if (p.impact >= 0) {
        if (p.impact == 0) {
            c.stamp(39, 3, bigSparkle, L);
        } else {
            // The mark drifts up and outward: (42, 3) in step 1 and (43, 2) in step 2.
            c.stamp(41 + p.impact, 4 - p.impact, bang, L);
            if (p.impact == 1)
                c.stamp(37, 2, smallSparkle, L);
        }
    }
}

void drawBook(Canvas &c, const Pose &p)
{
    // An open book held up in both paws, pages towards the pet, one page turning per cycle.
    const Ellipse b = bodyEllipse(p);
    // For the focusing body, centred at (24.5, 39.5), the spine is at x 25, the pages reach from
    // 15 to 35, and the height runs from 35.5 to 43.
    const double mid = b.cx + 0.5, x0 = mid - 10, x1 = mid + 10;
    const double top = b.cy - 4, bottom = b.cy + 3.5;
    const Mask cover = Mask::polygon(S, S,
                                     {{x0 - 1, top + 1},
                                      {mid, top + 3},
                                      {x1 + 1, top + 1},
                                      {x1 + 1, bottom + 1},
                                      {mid, bottom + 3},
                                      {x0 - 1, bottom + 1}});
    c.part(cover, bookCover, ink);
    c.fill(cover.rim(0, -1), bookCoverShade);
    const Mask left =
        Mask::polygon(S, S, {{x0, top}, {mid, top + 2}, {mid, bottom + 1}, {x0, bottom - 1}});
    const Mask right =
        Mask::polygon(S, S, {{mid, top + 2}, {x1, top}, {x1, bottom - 1}, {mid, bottom + 1}});
    c.fill(left, page);
    c.fill(right, page);
    // Lines of text on every second row, at y 37, 39 and 41 in that example. Pixels next to the
    // spine stay blank, and those less than 5 away drop by one to follow the sag of the page.
    for (int y = int(top) + 2; y < int(bottom); y += 2)
        for (int x = int(x0) + 2; x < int(x1) - 1; ++x)
            if ((left.has(x, y) || right.has(x, y)) && std::abs(x - int(mid)) > 1)
                c.set(x, y + (std::abs(x - int(mid)) < 5 ? 1 : 0), pageShade);
    for (int y = int(top) + 2; y <= int(bottom) + 1; ++y)
        c.set(int(mid), y, pageShade);
    // The turning page stands to the right, then upright, then to the left in steps 1 to 3. Step 0
    // shows the book lying open, so the cycle closes.
    if (p.book == 1) {
        const Mask turn = Mask::polygon(
            S, S, {{mid, top + 2}, {x1 - 3, top - 3}, {x1 - 3, bottom - 3}, {mid, bottom + 1}});
        c.part(turn, page, ink);
    } else if (p.book == 2) {
        const Mask turn = Mask::polygon(
            S, S, {{mid - 1, top - 3}, {mid + 2, top - 3}, {mid + 2, bottom}, {mid - 1, bottom}});
        c.part(turn, page, ink);
    } else if (p.book == 3) {
        const Mask turn = Mask::polygon(
            S, S, {{mid, top + 2}, {x0 + 3, top - 3}, {x0 + 3, bottom - 3}, {mid, bottom + 1}});
        c.part(turn, page, ink);
    }
}

void drawBase(Canvas &c, Animal s, int anim, int frame)
{
    const Pose p = poseFor(anim, frame);
    // The order of the calls below decides what hides what: body, feet, lowered arms, ears, head,
    // raised arms, book and finally the extras.
    const Arm al = armL(p), ar = armR(p);
    // Long tails curl round the front of a sleeping pet; short ones stay behind.
    const bool tailInFront = p.tail == Tail::Wrap && (s == Animal::Cat || s == Animal::Mouse);
    if (!tailInFront)
        drawTail(c, s, p);
    drawBody(c, s, p);
    if (tailInFront)
        drawTail(c, s, p);
    drawFeet(c, s, p);
    if (!p.armsOverHead) {
        drawArm(c, ar);
        // This arm is left for the step after the head. Painting it here too would leave a second
        // outline below.
        if (!p.armLOver)
            drawArm(c, al);
    }
    drawEarsBehind(c, s, p);
    drawHead(c, s, p);
    drawEarsFront(c, s, p);
    if (p.armsOverHead) {
        drawArm(c, al);
        drawArm(c, ar);
    }
    if (p.armLOver)
        drawArm(c, al);
    if (p.book >= 0) {
        drawBook(c, p);
        // The book has just covered the paws, so their tips are painted again on top of it.
        c.part(al.pawTip(), Key::body, ink);
        c.part(ar.pawTip(), Key::body, ink);
    }
    drawExtras(c, p);
}

// ---- eyes ----

using Map = std::vector<std::string>;

struct EyeStyle
{
    Map open; // the left eye; the right one is the same unless given
    Map openR;
    bool narrow; // closed and happy eyes three pixels wide instead of four
};

void stampCentred(Canvas &c, int cx, int cy, const Map &m, const Legend &legend)
{
    // The width comes from the first row, so a map must have at least one row. Halves round down:
    // a map 5 wide at x 25 covers 23 to 27, and one 4 wide at x 20 covers 18 to 21, one pixel
    // further to the left.
    const int w = int(m.front().size());
    const int h = int(m.size());
    c.stamp(cx - w / 2, cy - h / 2, m, legend);
}

const Legend &faceLegend()
{
    static const Legend legend{{'k', ink},       {'w', white},       {'t', tear},
                               {'T', tearShade}, {'r', mouthInside}, {'p', tongue},
                               {'b', Key::blush}};
    return legend;
}

// Places on the resting head. The head movement is deliberately not added when drawing faces,
// since headOffset() reports it separately and adding it here would move the face twice.
constexpr int eyeLX = 20, eyeRX = 30, eyeY = 21;

void drawEyes(Canvas &c, const EyeStyle &style, int anim, int frame)
{
    const Pose p = poseFor(anim, frame);
    const Legend &L = faceLegend();
    const Map openL = style.open;
    // An empty right map means that the eye is not mirrored and the left one serves for both.
    const Map openR = style.openR.empty() ? style.open : style.openR;
    auto both = [&](const Map &l, const Map &r, int dy = 0) {
        stampCentred(c, eyeLX, eyeY + dy, l, L);
        stampCentred(c, eyeRX, eyeY + dy, r, L);
    };
    // Blanks the top third of the eye, rounded up: 2 of 5 rows, or 1 of 3 or 2. The map keeps its
    // size, so the remaining part is centred as before and looks like a drooping lid.
    auto lowered = [](const Map &m) {
        Map out = m;
        const std::size_t cut = (m.size() + 2) / 3;
        for (std::size_t i = 0; i < cut; ++i)
            out[i] = std::string(m[i].size(), '.');
        return out;
    };
    const Map closed = style.narrow ? Map{"k.k", ".k."} : Map{"k..k", ".kk."};
    const Map happy = style.narrow ? Map{".k.", "k.k"} : Map{".kk.", "k..k"};
    switch (p.eyes) {
    case Eyes::Open:
        both(openL, openR);
        break;
    case Eyes::Down:
    case Eyes::Sad:
    case Eyes::Tear1:
    case Eyes::Tear2:
    case Eyes::Tear3:
        both(lowered(openL), lowered(openR), 1);
        break;
    case Eyes::Closed:
        both(closed, closed, 1);
        break;
    case Eyes::Happy:
        both(happy, happy);
        break;
    case Eyes::Squeeze:
        // The same for every eye style; the two arrows point towards each other.
        both(Map{"k..", ".kk", "k.."}, Map{"..k", "kk.", "..k"});
        break;
    }
    if (p.eyes == Eyes::Sad) {
        c.stamp(eyeLX - 3, eyeY - 3, Map{"..kk", "kk.."}, L);
        c.stamp(eyeRX, eyeY - 3, Map{"kk..", "..kk"}, L);
    }
    // The tear forms under the right eye, grows in the next step, then falls while a new small
    // drop appears above it.
    if (p.eyes == Eyes::Tear1)
        c.stamp(eyeRX + 1, eyeY + 3, Map{"t"}, L);
    if (p.eyes == Eyes::Tear2)
        c.stamp(eyeRX + 1, eyeY + 3, Map{".t.", "tTt", ".t."}, L);
    if (p.eyes == Eyes::Tear3) {
        c.stamp(eyeRX + 2, eyeY + 5, Map{".t.", "twt", "tTt", ".t."}, L);
        c.stamp(eyeRX + 1, eyeY + 3, Map{"t"}, L);
    }
}

// ---- mouths ----

struct MouthStyle
{
    Map rest;
    Map open;
};

// The place on the resting head, for the same reason as the eyes.
constexpr int mouthX = 25, mouthY = 26;

void drawMouth(Canvas &c, const MouthStyle &style, int anim, int frame)
{
    const Pose p = poseFor(anim, frame);
    const Legend &L = faceLegend();
    // Only Rest and Open use the chosen style. The other expressions are shared by all mouths, so
    // they need no map per style.
    switch (p.mouth) {
    case Mouth::Rest:
        stampCentred(c, mouthX, mouthY, style.rest, L);
        break;
    case Mouth::Open:
        stampCentred(c, mouthX, mouthY, style.open, L);
        break;
    case Mouth::Frown:
        stampCentred(c, mouthX, mouthY + 1, Map{".kkk.", "k...k"}, L);
        break;
    case Mouth::Oh:
        stampCentred(c, mouthX, mouthY, Map{".kk.", "krrk", "krrk", ".kk."}, L);
        break;
    case Mouth::Sleepy:
        stampCentred(c, mouthX, mouthY, Map{"k.k", ".k."}, L);
        break;
    case Mouth::Snore:
        stampCentred(c, mouthX, mouthY, Map{".k.", "krk", ".k."}, L);
        break;
    }
}

// ---- outfits ----

// The visible parts of the shared body geometry in one frame, for clothes to cover.
struct BodyParts
{
    Mask torso{S, S};   // body fur not hidden by the head, feet or arms
    Mask sleeves{S, S}; // arms without the paws
    Mask paws{S, S};
    Mask head{S, S}; // head with its outline
    Ellipse body{};
};

BodyParts bodyParts(const Pose &p)
{
    BodyParts parts;
    parts.body = bodyEllipse(p);
    const Mask body = parts.body.mask();
    const Feet feet = feetMasks(p);
    const Arm al = armL(p), ar = armR(p);
    parts.head = ringed(headEllipse(p).mask());
    const Mask arms = al.mask() | ar.mask();
    parts.paws = al.pawTip() | ar.pawTip();
    // The outlines of arms, feet and head are removed along with the shapes, so cloth painted on
    // the torso never covers those lines.
    parts.torso = body - ringed(arms) - ringed(feet.left) - ringed(feet.right) - parts.head;
    // Sorts the arms in the same way as drawBase(): under the head, over it, or one of each while
    // cuddling. The two places have to change together.
    const Mask underArms = p.armsOverHead ? Mask(S, S) : (p.armLOver ? ar.mask() : arms);
    const Mask overArms = p.armsOverHead ? arms : (p.armLOver ? al.mask() : Mask(S, S));
    // An arm under the head loses what the head and an upper arm cover; an arm above the head
    // stays whole.
    parts.sleeves = (underArms - parts.head - ringed(overArms)) | overArms;
    parts.sleeves -= ringed(parts.paws) & (underArms | overArms);
    parts.sleeves -= parts.paws;
    // The forelegs of a lying pet are little more than paws, so they stay bare.
    if (p.shape == Shape::Loaf)
        parts.sleeves = Mask(S, S);
    return parts;
}

void drawSweater(Canvas &c, const Pose &p)
{
    const BodyParts parts = bodyParts(p);
    const Mask sweater = parts.torso | parts.sleeves;
    c.fill(sweater, Key::accent);
    // No ink is drawn here: the outline of the base below stays visible around the cloth.
    c.fill(sweater.rim(1, -1), Key::accentShade);
    // Ribbed hem along the bottom of the torso and cuffs next to the paws.
    const Mask hem = parts.torso - parts.torso.shifted(0, -1);
    c.fill(hem, Key::accentShade);
    c.fill(parts.sleeves & ringed(parts.paws).shifted(0, 0) & parts.paws.ring(), Key::accentShade);
    const Ellipse b = parts.body;
    const int hx = int(b.cx) - 1, hy = int(b.cy);
    const Map heart{"b.b", "bbb", ".b."};
    // Tested pixel by pixel, so an arm or the head in front of the chest hides that part of the
    // heart.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (heart[y][x] == 'b' && parts.torso.has(hx + x, hy + y))
                c.set(hx + x, hy + y, Key::blush);
}

void drawOveralls(Canvas &c, const Pose &p)
{
    const BodyParts parts = bodyParts(p);
    const Ellipse b = parts.body;
    // A whole pixel row, since rectangles are cut at it. The standing body gives 37.5 + 0.5 = 38.
    const int waist = int(std::lround(b.cy + (p.shape == Shape::Loaf ? -1 : 0.5)));
    Mask pants = parts.torso & Mask::rect(S, S, 0, waist, S, S);
    Mask bib = parts.torso & Mask::rect(S, S, int(b.cx) - 3, waist - 4, int(b.cx) + 3, waist);
    Mask straps = parts.torso & (Mask::rect(S, S, int(b.cx) - 6, 0, int(b.cx) - 5, waist) |
                                 Mask::rect(S, S, int(b.cx) + 5, 0, int(b.cx) + 6, waist));
    // Only the trouser part is kept when lying down, where chest and shoulders are not seen from
    // the front.
    if (p.shape == Shape::Loaf) {
        bib = Mask(S, S);
        straps = Mask(S, S);
    }
    const Mask cloth = pants | bib | straps;
    // A seam where the cloth meets fur.
    c.fill(cloth.ring() & (parts.torso - cloth), ink);
    c.fill(cloth, Key::accent);
    c.fill(cloth.rim(1, -1), Key::accentShade);
    const int pocketY = waist + 1;
    for (int x = int(b.cx) - 1; x <= int(b.cx) + 1; ++x)
        if (pants.has(x, pocketY + 1))
            c.set(x, pocketY + 1, Key::accentShade);
    if (!bib.empty()) {
        c.set(int(b.cx) - 5, waist - 3, button);
        c.set(int(b.cx) + 6, waist - 3, button);
        // A button whose place is hidden by an arm or the head is taken out again, so that it does
        // not float in front of them.
        if (!parts.torso.has(int(b.cx) - 5, waist - 3))
            c.set(int(b.cx) - 5, waist - 3, clearPixel);
        if (!parts.torso.has(int(b.cx) + 6, waist - 3))
            c.set(int(b.cx) + 6, waist - 3, clearPixel);
    }
}

void drawScarf(Canvas &c, const Pose &p)
{
    // Wrapped where the head meets the body, also when the head leans or lies down.
    const Ellipse h = headEllipse(p);
    const Ellipse b = bodyEllipse(p);
    // One pixel above the chin, which is 22 + 11.5 - 1 = 32.5 at rest. The centre lies halfway
    // between head and body, so the scarf still joins them when the head leans.
    const double neck = h.cy + h.ry - 1;
    const double cx = (h.cx + b.cx) / 2;
    const Mask band = Mask::ellipse(S, S, cx, neck, 9.5, 2.6);
    const double sway = p.tailSway * 0.8;
    const Mask end = Mask::polyline(S, S, {{cx + 5, neck + 1}, {cx + 6.5 + sway, neck + 7}}, 1.6);
    const Mask scarf = band | end;
    c.part(scarf, Key::accent, ink);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x)
            if (scarf.has(x, y) && ((x + (end.has(x, y) ? y : 0)) / 2) % 2 == 0)
                c.set(x, y, Key::accentShade);
    c.fill(band.rim(0, -1) - end, Key::accentShade);
}

// Clothes are worked out where the body stands in the frame, then stored where it rests: the
// renderer moves this layer by the body offset.
void drawClothes(Canvas &c, int anim, int frame, void (*draw)(Canvas &, const Pose &))
{
    const Pose p = poseFor(anim, frame);
    // Drawing goes to a separate canvas first, so the finished layer can be moved back as a whole.
    // In the third Happy frame the body is at dy -4, and the cloth is stored 4 pixels lower.
    Canvas placed(S, S);
    draw(placed, p);
    c.over(placed, -p.body.dx, -p.body.dy);
}

// ---- accessories ----

const Legend &accessoryLegend()
{
    static const Legend legend{{'k', ink},
                               {'w', white},
                               {'b', Key::blush},
                               {'a', Key::accent},
                               {'A', Key::accentShade},
                               {'g', gold},
                               {'G', goldShade},
                               {'r', ruby},
                               {'s', sapphire},
                               {'y', sparkle},
                               {'f', petal},
                               {'F', petalShade},
                               {'l', lens}};
    return legend;
}

const Map bowMap = {
    ".kk...kk.", "kbbk.kbbk", "kbbbkbbbk", "kbbkbkbbk", "kbbbkbbbk", "kbbk.kbbk", ".kk...kk.",
};
const Map flowerMap = {
    "..kkk..", ".kfffk.", "kffkffk", "kfkykfk", "kffkffk", ".kfffk.", "..kkk..",
};
const Map flowerMap2 = {
    ".kk.kk.", "kffkffk", "kfkykfk", ".kyyyk.", "kfkykfk", "kffkffk", ".kk.kk.",
};
const Map crownMap = {
    "k....k....k", "kk..kgk..kk", "kgk.kgk.kgk", "kggkgggkggk",
    "kgggrgsgggk", "kGGGGGGGGGk", "kkkkkkkkkkk",
};

void drawGlasses(Canvas &c)
{
    // Placed from the eye constants, so the glasses follow if the eyes are moved. Only the rings
    // are painted, which leaves the eyes visible through the lenses.
    const Mask left = Mask::ellipse(S, S, eyeLX + 0.5, eyeY + 0.5, 3.6, 3.3);
    const Mask right = Mask::ellipse(S, S, eyeRX + 0.5, eyeY + 0.5, 3.6, 3.3);
    c.fill(left.ring(), ink);
    c.fill(right.ring(), ink);
    // The bridge, x 24 to 26; the single pixels after it are the side arms.
    for (int x = eyeLX + 4; x <= eyeRX - 4; ++x)
        c.set(x, eyeY - 1, ink);
    c.set(eyeLX - 4, eyeY - 1, ink);
    c.set(eyeLX - 5, eyeY - 2, ink);
    c.set(eyeRX + 5, eyeY - 1, ink);
    c.set(eyeRX + 6, eyeY - 2, ink);
    // A glint on each lens.
    c.set(eyeLX + 2, eyeY - 2, white);
    c.set(eyeRX + 2, eyeY - 2, white);
}

void drawBeanie(Canvas &c)
{
    // The ellipse is cut off near y 12 so that the cap ends flat at the brim.
    const Mask cap = Mask::ellipse(S, S, 24.5, 12.5, 12, 7.5) & Mask::rect(S, S, 0, 0, S, 12);
    const Mask brim = Mask::rect(S, S, 13, 11, 36, 13);
    const Mask pom = Mask::ellipse(S, S, 24.5, 4.5, 2.6, 2.6);
    // Cap and brim are joined first, so that one outline runs round both and none between them.
    c.part(cap | brim, Key::accent, ink);
    for (int x = 14; x <= 35; x += 2)
        for (int y = 11; y <= 13; ++y)
            c.set(x, y, Key::accentShade);
    for (int x = 15; x <= 34; x += 4)
        for (int y = 6; y <= 10; ++y)
            if (cap.has(x, y))
                c.set(x, y, Key::accentShade);
    // White is a fixed colour, so the bobble stays white under every palette.
    c.part(pom, white, ink);
    c.set(23, 4, petalShade);
}

// ---- held items ----

const Legend &heldLegend()
{
    static const Legend legend{{'k', ink},        {'w', white},       {'m', mug},
                               {'M', mugShade},   {'c', coffee},      {'h', heartRed},
                               {'H', heartShade}, {'s', steam},       {'g', leaf},
                               {'G', leafShade},  {'t', tulipRed},    {'T', tulipShade},
                               {'e', Key::belly}, {'a', Key::accent}, {'A', Key::accentShade}};
    return legend;
}

void drawHeld(Canvas &c, const std::string &id, int anim, int frame)
{
    const Pose p = poseFor(anim, frame);
    const Legend &L = heldLegend();
    // Where the item sits, in the frame's own coordinates.
    Point at;
    // Ground spots are fixed points in the cell and do not follow the body. The body offset is
    // still subtracted below, because it is added again when the layer is placed.
    if (p.hold == Hold::GroundLeft)
        at = {5, 42};
    else if (p.hold == Hold::GroundRight)
        at = {39, 42};
    else
        at = armL(p).paw;
    // The renderer moves this layer by the body offset.
    const double ox = -p.body.dx, oy = -p.body.dy;
    const bool onGround = p.hold != Hold::Paw;
    if (id == "mug") {
        static const Map mugShape = {
            "..kkkkkkk", "..kmcccmk", "kkkmmmmmk", "k.kmhmhmk",
            "k.kmhhhmk", "kkkmmhmmk", "..kMMMMMk", "...kkkkk.",
        };
        const int x = int(std::lround(at.x + ox)) - 1;
        const int y = int(std::lround(at.y + oy)) - (onGround ? 4 : 4);
        c.stamp(x, y, mugShape, L);
        static const Map steamA = {".s.", "s..", ".s.", "..s"};
        static const Map steamB = {"s..", ".s.", "..s", ".s."};
        // Two wavy maps alternate between odd and even frames, with the two plumes in opposite
        // phase.
        c.stamp(x + 3, y - 5, frame % 2 ? steamA : steamB, L);
        c.stamp(x + 6, y - 4 - (frame % 2), frame % 2 ? steamB : steamA, L);
    } else if (id == "balloon") {
        const Point paw{at.x + ox, at.y + oy};
        const int bob = (frame % 4 == 1 || frame % 4 == 2) ? -1 : 0;
        // The balloon floats up and to the left of the paw. The lower limit stands for y 8 in the
        // finished frame, before the bob, and keeps a raised paw from pushing the balloon out at
        // the top.
        Point top{paw.x - 7, std::max(8.0 + oy, paw.y - 19) + bob};
        if (onGround)
            top = {paw.x + 1, paw.y - 22 + bob};
        const int bx = int(std::lround(top.x)) - 4, by = int(std::lround(top.y)) - 4;
        static const Map heartBalloon = {
            ".kkk.kkk.", "khhhkhhhk", "khwwhhhhk", "khwhhhhhk", "kHhhhhhHk",
            ".kHhhhHk.", "..kHhHk..", "...kHk...", "....k....",
        };
        // String from the knot down to the paw.
        const Mask string = Mask::polyline(S, S,
                                           {{bx + 4.5, by + 9.5},
                                            {(bx + 4.5 + paw.x) / 2 + 1, (by + 9.5 + paw.y) / 2},
                                            {paw.x, paw.y - 1}},
                                           0.5);
        c.fill(string, ink);
        c.stamp(bx, by, heartBalloon, L);
    } else if (id == "tulip") {
        const int x = int(std::lround(at.x + ox));
        const int y = int(std::lround(at.y + oy));
        // The flower nods only while walking, on odd frames. The lower four stem pixels stay still
        // and just the upper three move with the bloom.
        const int sway = (frame % 2 == 1 && anim == Walk) ? 1 : 0;
        static const Map bloom = {"k.k.k", "ktktk", "kttTk", "kTTTk", ".kkk."};
        static const Map leafMap = {"kk...", "kgk..", ".kgk.", "..kk."};
        for (int i = 1; i <= 7; ++i) {
            c.set(x + (i > 4 ? sway : 0), y - i, leaf);
            c.set(x + 1 + (i > 4 ? sway : 0), y - i, leafShade);
        }
        c.stamp(x - 4, y - 6, leafMap, L);
        c.stamp(x - 1 + sway, y - 12, bloom, L);
    }
}

// ---- items ----

const Map dotEye = {"kw", "kk", "kk"};
const Map shinyEye = {".kk.", "kwkk", "kkkk", "kkwk", ".kk."};
const Map sleepyEye = {"kkkk", ".kk."};
const Map lashEyeL = {"..kw", "kkkk", "..kk"};
const Map lashEyeR = {"kw..", "kkkk", "kk.."};
const Map buttonEye = {".kkk.", "kwwkk", "kwkkk", "kkkkk", ".kkk."};

// Builds the catalogue for one layer kind. ContactSheet looks up files by these ids, so renaming
// an id also renames the PNG it expects.
std::vector<Item> makeItems(LayerKind kind)
{
    std::vector<Item> out;
    auto add = [&](std::string id, std::string name, auto draw) {
        out.push_back({std::move(id), std::move(name), draw});
    };
    switch (kind) {
    case LayerKind::Bases:
        add("cat", "Cat", [](Canvas &c, int a, int f) { drawBase(c, Animal::Cat, a, f); });
        add("bunny", "Bunny", [](Canvas &c, int a, int f) { drawBase(c, Animal::Bunny, a, f); });
        add("bear", "Bear", [](Canvas &c, int a, int f) { drawBase(c, Animal::Bear, a, f); });
        add("pup", "Pup", [](Canvas &c, int a, int f) { drawBase(c, Animal::Pup, a, f); });
        add("mouse", "Mouse", [](Canvas &c, int a, int f) { drawBase(c, Animal::Mouse, a, f); });
        break;
    case LayerKind::Eyes: {
        auto eyes = [&](std::string id, std::string name, EyeStyle style) {
            // The style is captured by value because the drawing function is stored in the item
            // and runs long after this call has returned.
            add(std::move(id), std::move(name),
                [style](Canvas &c, int a, int f) { drawEyes(c, style, a, f); });
        };
        // The last value selects the three-pixel closed and happy eyes, which suit the narrow dot.
        eyes("dot", "Dot", {dotEye, {}, true});
        eyes("shiny", "Shiny", {shinyEye, {}, false});
        eyes("sleepy", "Sleepy", {sleepyEye, {}, false});
        eyes("lashes", "Lashes", {lashEyeL, lashEyeR, true});
        eyes("button", "Button", {buttonEye, {}, false});
        break;
    }
    case LayerKind::Mouths: {
        auto mouth = [&](std::string id, std::string name, MouthStyle style) {
            add(std::move(id), std::move(name),
                [style](Canvas &c, int a, int f) { drawMouth(c, style, a, f); });
        };
        const Map openSmile = {"kkkkk", "krrrk", ".kpk."};
        mouth("smile", "Smile", {{"k...k", ".kkk."}, openSmile});
        mouth("cat", "Kitty", {{"k.k.k", ".k.k."}, {"k.k.k", "krrrk", ".kkk."}});
        mouth("grin", "Grin", {{"kkkkk", "kwwwk", ".kkk."}, {"kkkkk", "kwwwk", "krprk", ".kkk."}});
        mouth("blep", "Blep", {{"k...k", ".kkk.", ".kpk.", "..k.."}, openSmile});
        break;
    }
    case LayerKind::Outfits:
        add("scarf", "Scarf", [](Canvas &c, int a, int f) { drawClothes(c, a, f, drawScarf); });
        add("sweater", "Sweater",
            [](Canvas &c, int a, int f) { drawClothes(c, a, f, drawSweater); });
        add("overalls", "Overalls",
            [](Canvas &c, int a, int f) { drawClothes(c, a, f, drawOveralls); });
        break;
    case LayerKind::Accessories:
        add("bow", "Bow", [](Canvas &c, int, int) { c.stamp(29, 7, bowMap, accessoryLegend()); });
        add("flower", "Flower",
            [](Canvas &c, int, int) { c.stamp(11, 8, flowerMap2, accessoryLegend()); });
        add("crown", "Crown",
            [](Canvas &c, int, int) { c.stamp(19, 4, crownMap, accessoryLegend()); });
        add("glasses", "Glasses", [](Canvas &c, int, int) { drawGlasses(c); });
        add("beanie", "Beanie", [](Canvas &c, int, int) { drawBeanie(c); });
        break;
    case LayerKind::Held:
        for (const auto &[id, name] :
             {std::pair{"mug", "Cocoa mug"}, std::pair{"balloon", "Balloon"},
              std::pair{"tulip", "Tulip"}})
            add(id, name,
                [id = std::string(id)](Canvas &c, int a, int f) { drawHeld(c, id, a, f); });
        break;
    }
    return out;
}

} // namespace

const std::vector<AnimSpec> &animRows()
{
    // This table sets both the row order and the frame counts. poseFor() has to know each row
    // under the same number and for at least that many frames.
    return AnimsFile::builtIn().anims();
}

const std::vector<Item> &items(LayerKind kind)
{
    // Built once, on the first call, and kept until the program ends, so returned references stay
    // valid. The entries must be in the order of the LayerKind values, because the kind is used as
    // the index.
    static const std::vector<Item> all[] = {
        makeItems(LayerKind::Bases),       makeItems(LayerKind::Eyes),
        makeItems(LayerKind::Mouths),      makeItems(LayerKind::Outfits),
        makeItems(LayerKind::Accessories), makeItems(LayerKind::Held)};
    return all[int(kind)];
}

// Renders one item into a grid with a row per animation. Unused columns after a short animation
// stay empty.
Canvas sheet(const Item &item)
{
    const auto &rows = animRows();
    Canvas out(columns * cellSize, int(rows.size()) * cellSize);
    for (int row = 0; row < int(rows.size()); ++row)
        for (int frame = 0; frame < int(rows[row].frames); ++frame) {
            // A new canvas for each frame means that nothing from the previous frame remains and
            // drawing code can use coordinates within a single cell.
            Canvas cell(cellSize, cellSize);
            item.draw(cell, row, frame);
            out.over(cell, frame * cellSize, row * cellSize);
        }
    return out;
}

Offset headOffset(int anim, int frame)
{
    // Comes from the same pose that the base was drawn with, so the reported movement cannot drift
    // away from the picture.
    return poseFor(anim, frame).head;
}

Offset bodyOffset(int anim, int frame)
{
    // The counterpart of the subtraction in drawClothes() and drawHeld(): adding this offset puts
    // their layers back where the body stands.
    return poseFor(anim, frame).body;
}

} // namespace pomelet::artgen::PetArt
