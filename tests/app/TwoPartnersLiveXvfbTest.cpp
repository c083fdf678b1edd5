// Two partners end to end, started already paired: stickers of every effect sent from A's menu,
// a drag of A's pets and a pet saved in A's Pet Studio, each seen on B's screen in what B's
// program draws and in the server's records of what A sent. Screenshots of both screens at
// each step go to build/e2e-shots/live/.
#include "core/stickers/StickerIndex.h"
#include "support/TwoPartnersDesktop.h"
#include "support/WaitUntil.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

using namespace pomelet;
using namespace pomelet::test;

#ifdef POMELET_BINARY_PATH

namespace {

constexpr int screenWidth = TwoPartnersDesktop::screenSize.width();
// The sticker grid of the paired menu window: the centre of its first cell, and the distance
// from one cell's centre to the next, across and down.
constexpr QPoint firstStickerCell{50, 160};
constexpr int stickerCellPitch = 60;
constexpr int stickerGridColumns = 5;
constexpr int stickerCellHalf = 24;
// The footer's "Pet Studio" button, from the menu window's bottom left corner.
constexpr QPoint studioButtonFromBottom{60, -26};

// Colours are compared after the overlay's alpha is taken out again.
constexpr int colourTolerance = 6;

bool near(QRgb l, QRgb r)
{
    return std::abs(qRed(l) - qRed(r)) <= colourTolerance &&
           std::abs(qGreen(l) - qGreen(r)) <= colourTolerance &&
           std::abs(qBlue(l) - qBlue(r)) <= colourTolerance;
}

// The colours of an image's opaque pixels, each with how often it shows.
std::map<QRgb, int> opaqueColours(const QImage &image, QRect area = {})
{
    std::map<QRgb, int> found;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const QRect within = area.isNull() ? argb.rect() : (area & argb.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qAlpha(line[x]) >= 200)
                ++found[qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]))];
        }
    }
    return found;
}

// An image as big as the given one, opaque where it shows one of the colours.
QImage maskOf(const QImage &image, const std::vector<QRgb> &colours)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage mask(argb.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 200)
                continue;
            if (std::any_of(colours.begin(), colours.end(),
                            [&](QRgb c) { return near(line[x], c); }))
                out[x] = qRgba(0, 0, 0, 255);
        }
    }
    return mask;
}

// How much of a mask is marked, and where.
struct Shown
{
    int pixels = 0;
    QRect bounds;
};

Shown shownIn(const QImage &mask)
{
    Shown shown;
    for (int y = 0; y < mask.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                ++shown.pixels;
                shown.bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return shown;
}

// A sticker of the built-in pack and the colours of its whole strip.
struct StickerArt
{
    Sticker sticker;
    QImage sheet;
    std::map<QRgb, int> colours;

    // Its colours that the image does not show anywhere, and no near-white one (the caption's
    // bubble).
    std::vector<QRgb> coloursNotIn(const QImage &image) const
    {
        const std::map<QRgb, int> there = opaqueColours(image);
        std::vector<QRgb> kept;
        for (const auto &[c, count] : colours) {
            if (qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235)
                continue;
            if (std::none_of(there.begin(), there.end(),
                             [&](const auto &seen) { return near(seen.first, c); }))
                kept.push_back(c);
        }
        return kept;
    }

    // How many pixels of those colours one frame holds at the size the overlay shows it.
    int shownPixels(const std::vector<QRgb> &of) const
    {
        const QRect frame(0, 0, int(sticker.frameWidth), int(sticker.frameHeight));
        const Shown one = shownIn(maskOf(sheet.copy(frame), of));
        const double scale = std::min(128.0 / std::max(frame.width(), frame.height()), 2.0);
        return int(one.pixels * scale * scale);
    }
};

const char *const builtInPack = "cozy-days";

std::optional<StickerArt> stickerWith(StickerEffect effect)
{
    const std::string folder =
        std::string(POMELET_SOURCE_DIR) + "/resources/stickers/" + builtInPack;
    const std::optional<StickerPack> pack = StickerIndex::readManifest(folder);
    if (!pack)
        return std::nullopt;
    for (const Sticker &s : pack->stickers) {
        if (s.effect != effect)
            continue;
        StickerArt art{s, QImage(QString::fromStdString(folder + "/" + s.sheet)), {}};
        if (art.sheet.isNull())
            return std::nullopt;
        art.colours = opaqueColours(art.sheet);
        return art;
    }
    return std::nullopt;
}

// The middle between the outer edges of the pair.
int centreOf(const std::vector<Blob> &pets)
{
    return (pets.front().left + pets.back().right) / 2;
}

class TwoPartnersLiveXvfbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(desktop.setUpError(), QString());
        ASSERT_TRUE(desktop.launchPaired()) << desktop.error.toStdString();
        for (Partner *p : {&a, &b}) {
            ASSERT_TRUE(menuToTop(*p))
                << p->name.toStdString() << ": " << desktop.error.toStdString();
        }
        // The member whose id sorts first stands on the left on both screens.
        aOnTheLeft = desktop.idA < desktop.idB;
        ASSERT_GT(b.petWidth, 20);
        ASSERT_LT(b.petWidth, 160);
        for (const Blob &pet : b.pets())
            petHeight = std::max(petHeight, pet.height());
        ASSERT_GT(petHeight, 20);
    }

    // The menu window to the top of the screen, out of the band where the pets walk.
    bool menuToTop(Partner &p)
    {
        if (!waitUntil([&] { return p.menu().has_value(); }, 10000)) {
            desktop.error = QStringLiteral("no menu window");
            return false;
        }
        if (!desktop.xdotool(p, {QStringLiteral("windowmove"), QString::number(p.menu()->id),
                                 QStringLiteral("470"), QStringLiteral("0")}))
            return false;
        if (!waitUntil([&] { return p.menu() && p.menu()->frame.top() == 0; }, 5000)) {
            desktop.error = QStringLiteral("the menu window did not move");
            return false;
        }
        spin(300);
        return true;
    }

    // A's pet on B's screen.
    const Blob &petOfA(const std::vector<Blob> &pets) const
    {
        return aOnTheLeft ? pets.front() : pets.back();
    }

    // The cell of A's sticker grid that looks most like the sticker: most pixels of its colours
    // and fewest of others.
    std::optional<QPoint> stickerCell(const StickerArt &art)
    {
        const QRect menu = a.menu()->frame;
        // Away from the grid, so that no cell shows the pointer's hover.
        if (!a.pointer->moveTo(menu.topLeft() + QPoint(4, 4)))
            return std::nullopt;
        spin(150);
        const QImage shown = a.display->grab().copy(menu).convertToFormat(QImage::Format_RGB32);
        // A thumbnail is the first frame at 48 points: its colours keep their shares.
        const QRect first(0, 0, int(art.sticker.frameWidth), int(art.sticker.frameHeight));
        const std::map<QRgb, int> wanted = opaqueColours(art.sheet, first);
        const double shrink = std::pow(2.0 * stickerCellHalf / std::max(first.width(), 1), 2);
        std::optional<QPoint> best;
        int bestScore = 0;
        for (int i = 0; i < 2 * stickerGridColumns; ++i) {
            const QPoint centre =
                firstStickerCell +
                QPoint(i % stickerGridColumns, i / stickerGridColumns) * stickerCellPitch;
            const QRect cell(centre - QPoint(stickerCellHalf, stickerCellHalf),
                             QSize(2 * stickerCellHalf, 2 * stickerCellHalf));
            const QRgb background = shown.pixel(cell.topLeft());
            std::map<QRgb, int> there = opaqueColours(shown, cell);
            there.erase(background | 0xff000000u);
            int score = 0;
            for (const auto &[c, count] : there) {
                const auto w = wanted.find(c);
                const int matched =
                    w == wanted.end() ? 0 : std::min(count, int(w->second * shrink));
                score += matched - (count - matched);
            }
            if (score > bestScore) {
                bestScore = score;
                best = menu.topLeft() + centre;
            }
        }
        if (bestScore < 100) {
            desktop.error = QStringLiteral("no cell of the sticker grid shows %1")
                                .arg(QString::fromStdString(art.sticker.id));
            return std::nullopt;
        }
        return best;
    }

    // Sends the sticker from A's grid and waits until the server relayed it.
    bool sendSticker(const StickerArt &art)
    {
        const std::optional<QPoint> cell = stickerCell(art);
        if (!cell)
            return false;
        const std::size_t before = desktop.framesFrom(desktop.idA, "sticker").size();
        if (!desktop.click(a, *cell))
            return false;
        if (!waitUntil([&] { return desktop.framesFrom(desktop.idA, "sticker").size() > before; },
                       5000)) {
            desktop.error = QStringLiteral("A sent no sticker");
            return false;
        }
        const Json sent = desktop.framesFrom(desktop.idA, "sticker").back();
        if (sent.value("pack", "") != builtInPack || sent.value("id", "") != art.sticker.id) {
            desktop.error = QString::fromStdString("A sent " + sent.dump());
            return false;
        }
        return true;
    }

    // B's screen just before a sticker goes: A's pet standing there, the sticker's colours
    // that B's overlay does not show yet and how many pixels of them the sticker brings.
    struct Look
    {
        Blob pet;
        std::vector<QRgb> colours;
        int expected = 0;
    };
    std::optional<Look> lookBeforeSending(const StickerArt &art)
    {
        // Nothing but the pets: the last sticker's caption and fading rest gone too.
        // A wander may take a while.
        std::optional<std::vector<Blob>> pets;
        const bool quiet = waitUntil(
            [&] {
                pets = settledPets(b, 1000);
                return pets && std::all_of(pets->begin(), pets->end(), [&](const Blob &pet) {
                           return pet.height() <= petHeight + 12;
                       });
            },
            25000);
        if (!quiet) {
            desktop.error = QStringLiteral("B's pets never stood still with nothing over them");
            return std::nullopt;
        }
        Look look;
        look.pet = petOfA(*pets);
        look.colours = art.coloursNotIn(b.overlayImage());
        look.expected = art.shownPixels(look.colours);
        if (look.expected < 200) {
            desktop.error = QStringLiteral("B's screen already shows the colours of %1")
                                .arg(QString::fromStdString(art.sticker.id));
            return std::nullopt;
        }
        return look;
    }

    // Takes B's look, then sends the sticker from A's grid.
    std::optional<Look> lookAndSend(const StickerArt &art)
    {
        std::optional<Look> look = lookBeforeSending(art);
        if (look && !sendSticker(art))
            return std::nullopt;
        return look;
    }

    static std::string describe(const Look &look, const Shown &most)
    {
        return "expected " + std::to_string(look.expected) + " pixels above A's pet at " +
               std::to_string(look.pet.left) + "-" + std::to_string(look.pet.right) + ", top " +
               std::to_string(look.pet.top) + "; most seen " + std::to_string(most.pixels);
    }

    // Two pets whose pair stays within a few pixels for 400 ms: not walking, not even slowly
    // (40 points a second), whatever their tails do.
    std::optional<std::vector<Blob>> settledPets(const Partner &p, int timeoutMs)
    {
        std::optional<std::vector<Blob>> settled;
        int first = -1000;
        QElapsedTimer since;
        since.start();
        waitUntil(
            [&] {
                std::vector<Blob> now = p.pets();
                if (now.size() != 2 || std::abs(centreOf(now) - first) > 3) {
                    first = now.size() == 2 ? centreOf(now) : -1000;
                    since.restart();
                } else if (since.elapsed() >= 400) {
                    settled = std::move(now);
                }
                return settled.has_value();
            },
            timeoutMs);
        if (!settled) {
            QString seen;
            for (const Blob &pet : p.pets())
                seen += QStringLiteral(" %1-%2 (%3 high)")
                            .arg(pet.left)
                            .arg(pet.right)
                            .arg(pet.height());
            desktop.error = QStringLiteral("%1's pets never stood still; now:%2, a pet %3 wide")
                                .arg(p.name, seen)
                                .arg(p.petWidth);
        }
        return settled;
    }

    // Above a pet: where a sticker pops or floats.
    static QRect above(const Blob &pet)
    {
        return QRect(QPoint(pet.left - 2 * pet.width(), 0),
                     QPoint(pet.right + 2 * pet.width(), pet.top - 1));
    }

    // Where one of B's two pets stands, with a margin on its outer side only: two pets standing
    // close are cut in the middle.
    QRect areaOf(const std::vector<Blob> &pets, bool ofA) const
    {
        const bool left = ofA == aOnTheLeft;
        const Blob &pet = left ? pets.front() : pets.back();
        return QRect(QPoint(pet.left - (left ? 8 : 0), pet.top - 8),
                     QPoint(pet.right + (left ? 0 : 8), pet.bottom));
    }

    struct Seen
    {
        QImage image;
        Shown shown;
    };
    // Waits until B's overlay shows, in that area, a third of the sticker's pixels (and
    // whatever else is asked of them).
    std::optional<Seen> waitForSticker(const Look &look, QRect area, int timeoutMs = 5000,
                                       const std::function<bool(const Shown &)> &also = {})
    {
        std::optional<Seen> seen;
        mostSeen = {};
        waitUntil(
            [&] {
                const QImage image = b.overlayImage();
                QImage mask = maskOf(image, look.colours);
                const Shown shown = shownIn(mask.copy(area));
                if (shown.pixels > mostSeen.pixels)
                    mostSeen = shown;
                if (shown.pixels >= std::max(look.expected / 3, 60) && (!also || also(shown))) {
                    Shown placed = shown;
                    placed.bounds.translate(area.topLeft());
                    seen = Seen{image, placed};
                }
                return seen.has_value();
            },
            timeoutMs);
        return seen;
    }

    // Waits until B's overlay shows none of those colours any more.
    bool waitUntilGone(const std::vector<QRgb> &colours, int timeoutMs)
    {
        return waitUntil([&] { return shownIn(maskOf(b.overlayImage(), colours)).pixels < 50; },
                         timeoutMs);
    }

    static void expectOver(const Blob &pet, const Shown &shown, const StickerArt &art)
    {
        EXPECT_NEAR(shown.bounds.center().x(), pet.centre().x(), pet.width())
            << art.sticker.id << " is not over A's pet";
        EXPECT_LT(shown.bounds.center().y(), pet.top) << art.sticker.id << " is not above A's pet";
    }

    // How far the outer edge of A's pet on B's screen stands out from where it stood (towards
    // the screen's side), each change of it while looked at as often as the X server allows for
    // that long.
    std::vector<int> outerEdges(const Blob &pet, int forMs)
    {
        std::vector<int> edges;
        const std::optional<XWindow> overlay = b.overlay();
        if (!overlay)
            return edges;
        // Below a sticker popped over the pet, low enough to keep a hopping pet in view.
        const int margin = 24;
        const QRect strip(QPoint(pet.left - margin, pet.top + pet.height() / 4),
                          QPoint(pet.right + margin, pet.bottom));
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < forMs) {
            const QImage image =
                b.display->grabWindow(overlay->id, strip.translated(-overlay->frame.topLeft()))
                    .convertToFormat(QImage::Format_ARGB32);
            const std::optional<int> column = outerColumn(image, aOnTheLeft);
            if (!column)
                continue;
            const int out = aOnTheLeft ? margin - *column : *column - (strip.width() - 1 - margin);
            // Farther off it is another pet or a sticker.
            if (std::abs(out) <= 14 && (edges.empty() || edges.back() != out))
                edges.push_back(out);
            QCoreApplication::processEvents();
        }
        return edges;
    }

    // The first column from the left (or the right) that holds an opaque pixel.
    static std::optional<int> outerColumn(const QImage &image, bool fromTheLeft)
    {
        for (int i = 0; i < image.width(); ++i) {
            const int x = fromTheLeft ? i : image.width() - 1 - i;
            for (int y = 0; y < image.height(); ++y) {
                if (qAlpha(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x]) >= 200)
                    return x;
            }
        }
        return std::nullopt;
    }

    // How often a series turns back after going at least that far one way.
    static int swings(const std::vector<int> &series, int least)
    {
        int count = 0;
        int direction = 0;
        int extreme = series.empty() ? 0 : series.front();
        for (const int v : series) {
            if (direction == 0) {
                if (std::abs(v - extreme) >= least) {
                    direction = v > extreme ? 1 : -1;
                    extreme = v;
                }
            } else if ((v - extreme) * direction > 0) {
                extreme = v;
            } else if ((extreme - v) * direction >= least) {
                ++count;
                direction = -direction;
                extreme = v;
            }
        }
        return count;
    }

    // The body row's swatch of that colour: of the swatches of that colour, one above the
    // other in the palette rows, the topmost; in the image's coordinates.
    static std::optional<QPoint> bodySwatch(const QImage &studio, QRgb colour)
    {
        const QImage rgb = studio.convertToFormat(QImage::Format_RGB32);
        std::map<int, std::vector<int>> rowsByColumn;
        for (int y = 0; y < rgb.height(); ++y) {
            for (int x = 0; x < rgb.width(); ++x) {
                if ((rgb.pixel(x, y) & 0xffffffu) == (colour & 0xffffffu))
                    rowsByColumn[x].push_back(y);
            }
        }
        // A swatch is a round 18-point button: its middle column runs 14 or more rows.
        for (const auto &[x, rows] : rowsByColumn) {
            std::vector<std::pair<int, int>> runs;
            for (int y : rows) {
                if (!runs.empty() && runs.back().second == y - 1)
                    runs.back().second = y;
                else
                    runs.push_back({y, y});
            }
            std::erase_if(runs, [](const auto &r) { return r.second - r.first < 13; });
            if (runs.size() == 4)
                return QPoint(x, (runs.front().first + runs.front().second) / 2);
        }
        return std::nullopt;
    }

    // The middle of the accent-coloured button in the Studio's preview column.
    static std::optional<QPoint> prominentButton(const QImage &studio)
    {
        QRect button;
        for (int y = studio.height() / 3; y < studio.height(); ++y) {
            for (int x = 0; x < 250 && x < studio.width(); ++x) {
                const QRgb c = studio.pixel(x, y);
                if (qBlue(c) > 180 && qRed(c) < 140 && qBlue(c) - qRed(c) > 80)
                    button |= QRect(x, y, 1, 1);
            }
        }
        if (button.width() < 100 || button.height() < 12)
            return std::nullopt;
        return button.center();
    }

    // Waits until B shows the sticker above A's pet, checks that it stands over the pet, and
    // keeps pictures of it under that name.
    void seeAbove(const Look &look, const StickerArt &art, const QString &name,
                  std::optional<Seen> &seen)
    {
        seen = waitForSticker(look, above(look.pet));
        ASSERT_TRUE(seen) << "B showed no " << art.sticker.id << ": " << describe(look, mostSeen);
        expectOver(look.pet, seen->shown, art);
        const QStringList parts = name.split(QLatin1Char('-'));
        desktop.save(
            seen->image,
            QStringLiteral("%1-b-%2-%3").arg(parts.front(), parts.back(), art.sticker.id.c_str()));
        desktop.shoot(name);
    }

    TwoPartnersDesktop desktop{QStringLiteral(POMELET_BINARY_PATH),
                               QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/../../e2e-shots/live")};
    Partner &a = desktop.a;
    Partner &b = desktop.b;
    bool aOnTheLeft = true;
    // A pet's height on B's screen with nothing over it.
    int petHeight = 0;
    // The most of a sticker the last wait for one saw.
    Shown mostSeen;
};

} // namespace

TEST_F(TwoPartnersLiveXvfbTest, stickersOfEveryEffectFromAsMenuShowOnBsScreen)
{
    desktop.shoot(QStringLiteral("s0-paired"));
    std::optional<StickerArt> arts[5];
    const StickerEffect effects[5] = {StickerEffect::Pop, StickerEffect::Float,
                                      StickerEffect::Shake, StickerEffect::Rain,
                                      StickerEffect::Stick};
    for (int i = 0; i < 5; ++i) {
        arts[i] = stickerWith(effects[i]);
        ASSERT_TRUE(arts[i]) << "the built-in pack has no sticker of effect " << i;
    }

    // Popped: above A's pet on B's screen for a moment, then gone.
    {
        const StickerArt &art = *arts[0];
        const std::optional<Look> looked = lookAndSend(art);
        ASSERT_TRUE(looked) << desktop.error.toStdString();
        const Look &look = *looked;
        std::optional<Seen> seen;
        ASSERT_NO_FATAL_FAILURE(seeAbove(look, art, QStringLiteral("s1-pop"), seen));
        EXPECT_TRUE(waitUntilGone(look.colours, 4000)) << art.sticker.id << " stayed";
    }

    // Floating: above A's pet, rising.
    {
        const StickerArt &art = *arts[1];
        const std::optional<Look> looked = lookAndSend(art);
        ASSERT_TRUE(looked) << desktop.error.toStdString();
        const Look &look = *looked;
        std::optional<Seen> seen;
        ASSERT_NO_FATAL_FAILURE(seeAbove(look, art, QStringLiteral("s2-float"), seen));
        const std::optional<Seen> higher =
            waitForSticker(look, above(look.pet), 1500, [&](const Shown &now) {
                return now.bounds.top() <= seen->shown.bounds.top() - 8;
            });
        EXPECT_TRUE(higher) << art.sticker.id << " did not rise from " << seen->shown.bounds.top();
        EXPECT_TRUE(waitUntilGone(look.colours, 5000)) << art.sticker.id << " stayed";
    }

    // Shaking: A's pet on B's screen jumps from side to side, the sticker pops above it. The
    // shake lasts less than half a second: a loaded machine may draw too few of its frames to
    // tell, so it is sent again, at most three times.
    {
        const StickerArt &art = *arts[2];
        std::optional<Look> looked;
        std::vector<int> edges;
        bool shook = false;
        for (int attempt = 0; attempt < 3 && !shook; ++attempt) {
            looked = lookAndSend(art);
            ASSERT_TRUE(looked) << desktop.error.toStdString();
            // Its outer edge, from where it stood: a shake takes it back and forth quicker and
            // farther than a walk or a reaction's pose, which go one way or turn back once.
            edges = outerEdges(looked->pet, 1000);
            const auto [in, out] = std::minmax_element(edges.begin(), edges.end());
            shook = (!edges.empty() && *out >= 5 && *in <= -5) || swings(edges, 5) >= 2;
            if (!shook) {
                ASSERT_TRUE(waitUntilGone(looked->colours, 4000)) << art.sticker.id << " stayed";
            }
        }
        EXPECT_TRUE(shook) << "A's pet did not shake on B's screen: "
                           << ::testing::PrintToString(edges);
        const Look &look = *looked;
        std::optional<Seen> seen;
        ASSERT_NO_FATAL_FAILURE(seeAbove(look, art, QStringLiteral("s3-shake"), seen));
        EXPECT_TRUE(waitUntilGone(look.colours, 4000)) << art.sticker.id << " stayed";
    }

    // Rain: a window of its own over B's screen with many copies falling, none on A's.
    {
        const StickerArt &art = *arts[3];
        const std::optional<Look> looked = lookAndSend(art);
        ASSERT_TRUE(looked) << desktop.error.toStdString();
        const Look &look = *looked;
        ASSERT_TRUE(waitUntil([&] { return b.rain().has_value(); }, 5000))
            << "B showed no rain window";
        std::size_t mostDrops = 0;
        QRect fell;
        QImage busiest;
        QElapsedTimer watched;
        watched.start();
        while (b.rain() && watched.elapsed() < 8000) {
            const QImage rain = b.rainImage();
            const QImage mask = maskOf(rain, look.colours);
            const std::vector<Blob> drops = blobs(mask, 0, 40);
            if (drops.size() > mostDrops) {
                mostDrops = drops.size();
                busiest = rain;
            }
            fell |= shownIn(mask).bounds;
            spin(100);
        }
        EXPECT_FALSE(b.rain()) << "the rain never ended";
        EXPECT_FALSE(a.rain()) << "A shows the rain it sent";
        EXPECT_GE(mostDrops, 3u) << "the rain showed at most " << mostDrops << " drops at once";
        EXPECT_GE(fell.width(), screenWidth / 2) << "the rain fell only across " << fell.width();
        EXPECT_LT(fell.top(), 200) << "the rain did not start at the top";
        EXPECT_GT(fell.bottom(), 600) << "the rain did not reach the bottom";
        if (!busiest.isNull())
            desktop.save(busiest, QStringLiteral("s4-b-rain-%1").arg(art.sticker.id.c_str()));
        EXPECT_TRUE(waitUntilGone(look.colours, 4000)) << art.sticker.id << " stayed";
    }

    // Stuck: beside A's pet at its feet, still there after a popped sticker would have gone,
    // until B clicks it away.
    {
        const StickerArt &art = *arts[4];
        const std::optional<Look> looked = lookAndSend(art);
        ASSERT_TRUE(looked) << desktop.error.toStdString();
        const Look &look = *looked;
        const Blob &pet = look.pet;
        const QRect band(QPoint(0, pet.top - pet.height()), QPoint(screenWidth - 1, pet.bottom));
        const std::optional<Seen> seen = waitForSticker(look, band);
        ASSERT_TRUE(seen) << "B showed no " << art.sticker.id << ": " << describe(look, mostSeen);
        // Where it lands: it may still be on its way down when first seen. Only its own
        // columns count: the pets may wander by, and a few of their colours are near its own.
        const auto stickerInColumns = [&](const QRect &from) {
            QRect found = from;
            int most = 0;
            for (const Blob &blob : blobs(maskOf(b.overlayImage(), look.colours), 0, 60)) {
                if (blob.right >= from.left() && blob.left <= from.right() && blob.pixels > most) {
                    most = blob.pixels;
                    found = QRect(QPoint(blob.left, blob.top), QPoint(blob.right, blob.bottom));
                }
            }
            return found;
        };
        QRect stuck = seen->shown.bounds.translated(band.topLeft());
        waitUntil(
            [&] {
                spin(150);
                const QRect now = stickerInColumns(stuck);
                return std::exchange(stuck, now) == now;
            },
            3000);
        desktop.save(b.overlayImage(), QStringLiteral("s5-b-stick-%1").arg(art.sticker.id.c_str()));
        SCOPED_TRACE(::testing::Message()
                     << "A's pet at " << pet.left << "-" << pet.right << ", " << pet.top << "-"
                     << pet.bottom << "; the sticker at " << stuck.left() << "-" << stuck.right()
                     << ", " << stuck.top() << "-" << stuck.bottom());
        EXPECT_GE(std::abs(stuck.center().x() - pet.centre().x()), pet.width() / 2 + 16)
            << "not beside the pet";
        EXPECT_LT(std::abs(stuck.center().x() - pet.centre().x()), 3 * pet.width())
            << "not beside the pet";
        EXPECT_GT(stuck.bottom(), pet.top + pet.height() / 3) << "not at the pet's feet";
        spin(3500);
        EXPECT_GE(shownIn(maskOf(b.overlayImage(), look.colours)).pixels, look.expected / 3)
            << art.sticker.id << " did not stay";
        desktop.shoot(QStringLiteral("s5-stick"));
        ASSERT_TRUE(desktop.click(b, stuck.center())) << desktop.error.toStdString();
        EXPECT_TRUE(waitUntilGone(look.colours, 3000)) << "B's click left the stuck sticker";
        spin(300);
        desktop.shoot(QStringLiteral("s6-stick-dismissed"));
    }
}

TEST_F(TwoPartnersLiveXvfbTest, aDragOnAMovesThePairOnBsScreen)
{
    const std::optional<std::vector<Blob>> before = settledPets(a, 25000);
    ASSERT_TRUE(before) << desktop.error.toStdString();
    const int startCentre = centreOf(*before);
    // A's own pet, towards the wider side of the screen; far enough to see, near enough for B's
    // pets to walk there (40 points a second) before the leader's next wander.
    const Blob &pet = aOnTheLeft ? before->front() : before->back();
    const int direction = startCentre < screenWidth / 2 ? 1 : -1;
    const int distance = 200;
    desktop.shoot(QStringLiteral("d1-before"));

    const std::size_t sentBefore = desktop.framesFrom(desktop.idA, "pairpos").size();
    ASSERT_TRUE(desktop.drag(a, pet.body(), pet.body() + QPoint(direction * distance, 0), 10))
        << desktop.error.toStdString();
    QElapsedTimer released;
    released.start();

    // The server relayed the positions of the drag, one after the other along it.
    ASSERT_TRUE(waitUntil(
        [&] { return desktop.framesFrom(desktop.idA, "pairpos").size() >= sentBefore + 3; }, 3000))
        << "A sent " << desktop.framesFrom(desktop.idA, "pairpos").size() - sentBefore
        << " positions";
    // The one that ends the drag leaves after the release: none comes for a while.
    std::size_t count = 0;
    QElapsedTimer quiet;
    quiet.start();
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::size_t now = desktop.framesFrom(desktop.idA, "pairpos").size();
            if (now != count) {
                count = now;
                quiet.restart();
            }
            return quiet.elapsed() > 600;
        },
        5000));
    const std::vector<Json> sent = desktop.framesFrom(desktop.idA, "pairpos");
    double last = sent[sentBefore].value("x", -1.0);
    for (std::size_t i = sentBefore; i < sent.size(); ++i) {
        const double x = sent[i].value("x", -1.0);
        EXPECT_GE((x - last) * direction, -0.001) << "the positions went back: " << sent[i];
        last = x;
    }
    const int target = int(std::lround(last * screenWidth));
    EXPECT_NEAR(target, startCentre + direction * distance, a.petWidth)
        << "the pair did not follow the pointer";
    EXPECT_NEAR(desktop.server.roomPair(desktop.idA).value("x", -1.0), last, 0.001)
        << desktop.server.roomPair(desktop.idA);

    // A's pets where the drag left them.
    const std::optional<std::vector<Blob>> onA = settledPets(a, 3000);
    ASSERT_TRUE(onA) << desktop.error.toStdString();
    EXPECT_NEAR(centreOf(*onA), target, a.petWidth / 2) << "A's pair is not where A sent it";
    desktop.shoot(QStringLiteral("d2-a-dragged"));

    // B's pair walks there and stands, soon after the release (before a wander of the leader).
    std::optional<std::vector<Blob>> onB;
    waitUntil(
        [&] {
            onB = settledPets(b, 1000);
            return onB && std::abs(centreOf(*onB) - target) <= b.petWidth / 2;
        },
        8000);
    desktop.shoot(QStringLiteral("d3-b-followed"));
    ASSERT_TRUE(onB && std::abs(centreOf(*onB) - target) <= b.petWidth / 2)
        << "B's pair stands at " << (onB ? centreOf(*onB) : -1) << ", A's at " << target
        << " (started at " << startCentre << ")";
    const std::int64_t arrivedMs = released.elapsed();
    spin(500);
    const std::optional<std::vector<Blob>> stayed = settledPets(b, 1000);
    ASSERT_TRUE(stayed) << desktop.error.toStdString();
    EXPECT_NEAR(centreOf(*stayed), target, b.petWidth / 2)
        << "B's pair went on after arriving " << arrivedMs << " ms after the release";
}

TEST_F(TwoPartnersLiveXvfbTest, aPetSavedInAsStudioChangesHowBSeesIt)
{
    // The new body colour: a swatch of the Studio's palette rows.
    const QRgb newBody = qRgb(0xa0, 0xc4, 0xff);
    const std::optional<std::vector<Blob>> before = settledPets(b, 25000);
    ASSERT_TRUE(before) << desktop.error.toStdString();
    const QImage beforeImage = b.overlayImage();
    const std::vector<QRgb> blue{newBody};
    ASSERT_LT(shownIn(maskOf(beforeImage, blue)).pixels, 20) << "B already shows the new colour";
    const QRgb oldBody =
        qRgb(0, 0, 0) | QColor(QString::fromStdString(desktop.server.storedRecipe(desktop.idA)
                                                          .value("palette", Json::object())
                                                          .value("body", "#000000")))
                            .rgb();
    const std::vector<QRgb> orange{oldBody};
    const int oldOnA = shownIn(maskOf(beforeImage.copy(areaOf(*before, true)), orange)).pixels;
    const int oldOnB = shownIn(maskOf(beforeImage.copy(areaOf(*before, false)), orange)).pixels;
    ASSERT_GT(oldOnA, 200) << "A's pet on B shows little of its body colour";
    ASSERT_GT(oldOnB, 200) << "B's pet shows little of its body colour";

    // The "Pet Studio" button of A's menu window opens the Studio.
    const QRect menu = a.menu()->frame;
    ASSERT_TRUE(desktop.click(a, QPoint(menu.left(), menu.bottom()) + studioButtonFromBottom));
    std::optional<XWindow> studio;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (studio = a.window(
                        [](const XWindow &w) { return w.name == QStringLiteral("Pet Studio"); }))
                .has_value();
        },
        5000))
        << "no Pet Studio window";
    spin(300);
    desktop.shoot(QStringLiteral("r1-studio"));

    // Down the editing column to the Colours rows; the Body row is the first.
    ASSERT_TRUE(a.pointer->moveTo(
        QPoint(studio->frame.left() + studio->frame.width() * 2 / 3, studio->frame.center().y())));
    std::optional<QPoint> swatch;
    waitUntil(
        [&] {
            for (int notch = 0; notch < 5; ++notch)
                a.pointer->click(5); // the wheel, down
            swatch = bodySwatch(a.display->grab().copy(studio->frame), newBody);
            return swatch.has_value();
        },
        5000);
    ASSERT_TRUE(swatch) << "no palette rows in the Studio";
    ASSERT_TRUE(desktop.click(a, studio->frame.topLeft() + *swatch));

    // Save, now enabled: the prominent button of the preview column.
    std::optional<QPoint> save;
    ASSERT_TRUE(waitUntil(
        [&] {
            save = prominentButton(a.display->grab().copy(studio->frame));
            return save.has_value();
        },
        3000))
        << "Save never became enabled";
    const QImage edited = a.display->grab().copy(studio->frame);
    desktop.save(edited, QStringLiteral("r2-studio-edited"));
    const std::size_t recipesBefore = desktop.framesFrom(desktop.idA, "recipe").size();
    ASSERT_TRUE(desktop.click(a, studio->frame.topLeft() + *save));

    // The server got the new look and keeps it.
    ASSERT_TRUE(waitUntil(
        [&] { return desktop.framesFrom(desktop.idA, "recipe").size() > recipesBefore; }, 5000))
        << "A sent no recipe";
    const Json sent = desktop.framesFrom(desktop.idA, "recipe").back();
    const Json recipe = sent.value("recipe", Json::object());
    EXPECT_EQ(
        QColor(QString::fromStdString(recipe.value("palette", Json::object()).value("body", "")))
            .rgb(),
        newBody)
        << sent;
    EXPECT_TRUE(waitUntil([&] { return desktop.server.storedRecipe(desktop.idA) == recipe; }))
        << desktop.server.storedRecipe(desktop.idA);

    // On B: A's pet in the new colour, B's own as it was.
    std::optional<std::vector<Blob>> after;
    QImage afterImage;
    waitUntil(
        [&] {
            after = settledPets(b, 1000);
            if (!after)
                return false;
            afterImage = b.overlayImage();
            return shownIn(maskOf(afterImage.copy(areaOf(*after, true)), blue)).pixels > 200;
        },
        10000);
    desktop.shoot(QStringLiteral("r3-saved"));
    ASSERT_TRUE(after) << desktop.error.toStdString() << " " << b.pets().size();
    desktop.save(afterImage, QStringLiteral("r3-b-overlay"));
    const QImage petA = afterImage.copy(areaOf(*after, true));
    const QImage petB = afterImage.copy(areaOf(*after, false));
    EXPECT_GT(shownIn(maskOf(petA, blue)).pixels, oldOnA / 2) << "A's pet not in its new colour";
    EXPECT_LT(shownIn(maskOf(petA, orange)).pixels, oldOnA / 4) << "A's pet kept its old colour";
    // Two pets cuddling may lean over into each other's half.
    EXPECT_LT(shownIn(maskOf(petB, blue)).pixels,
              std::max(20, shownIn(maskOf(petA, blue)).pixels / 10))
        << "B's own pet changed colour";
    EXPECT_NEAR(shownIn(maskOf(petB, orange)).pixels, oldOnB, oldOnB / 4) << "B's own pet changed";
}

#endif
