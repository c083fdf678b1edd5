// `overlay`: the pets on the desktop until the application exists. Shows the default-look pet
// previewing; with --partner a simulated partner pet walks along, reacts to clicks, cuddles,
// shows stickers from the built-in packs and sends hearts. Clicks are printed on standard
// output ("click mine", "click theirs"); --report prints the pets' hit boxes in screen points,
// --seconds ends the run and prints the overlay's counters as one JSON line, --hide-after hides
// the pets part-way so that the counters show what runs while hidden, --still keeps the pair
// in place and --walking keeps it on the move; --plain leaves out the partner's stickers,
// notes and hearts.
#include "driver/DriverRegistry.h"

#include "app/overlay/OverlayController.h"
#include "app/pets/PetAssets.h"
#include "core/records/PomeletJSON.h"
#include "core/records/StickerPack.h"
#include "support/Log.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace pomelet::driver {

namespace {

// The parsed command line. Without seconds the run has no end of its own, and without hideAfter
// the pets stay visible. If still and walking are both set, runOverlay follows still.
struct Options
{
    bool partner = false;
    bool still = false;
    bool report = false;
    bool walking = false;
    bool plain = false;
    std::optional<double> seconds;
    std::optional<double> hideAfter;
};

// Reads the options from left to right and gives none for an unknown word or an unusable number,
// which makes runOverlay print its usage.
std::optional<Options> parse(const std::vector<std::string> &args)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Takes the word after the current option as a number. It advances the loop's own index,
        // so in "--seconds 5" the "5" is consumed here and is not read as an option on the next
        // round.
        const auto number = [&]() -> std::optional<double> {
            if (i + 1 >= args.size())
                return std::nullopt;
            char *end = nullptr;
            const double v = std::strtod(args[++i].c_str(), &end);
            // The whole word has to be a number: "5s" leaves end at the "s" and is refused.
            // Writing the check as !(v >= 0) also refuses NaN, for which v >= 0 is false.
            if (!end || *end != '\0' || !(v >= 0))
                return std::nullopt;
            return v;
        };
        if (a == "--partner") {
            options.partner = true;
        } else if (a == "--still") {
            options.still = true;
        } else if (a == "--plain") {
            options.plain = true;
        } else if (a == "--walking") {
            options.walking = true;
        } else if (a == "--report") {
            options.report = true;
        } else if (a == "--seconds") {
            if (!(options.seconds = number()))
                return std::nullopt;
        } else if (a == "--hide-after") {
            if (!(options.hideAfter = number()))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

void say(const std::string &line)
{
    // Flushed line by line, since output to a pipe is buffered in blocks and a reading program
    // would see clicks and boxes late.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The stickers of the built-in packs as shows, in pack order.
std::vector<StickerShow> bundledStickers()
{
    std::vector<StickerShow> shows;
    for (const QString &folder : PetAssets::shared().bundledStickerPackDirectories()) {
        QFile file(QDir(folder).filePath(QStringLiteral("pack.json")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        try {
            const StickerPack pack =
                StickerPack::fromJson(JsonValue(PomeletJSON::parse(file.readAll().toStdString())));
            for (const Sticker &sticker : pack.stickers) {
                const std::optional<std::string> name = sticker.sheetFileName();
                if (!name)
                    continue;
                const QImage sheet(QDir(folder).filePath(QString::fromStdString(*name)));
                if (sheet.isNull())
                    continue;
                StickerShow show;
                // Cuts the sheet into one image per frame; a frame count below 1 still gives one
                // image.
                for (std::int64_t i = 0; i < std::max<std::int64_t>(sticker.frames, 1); ++i) {
                    const PixelRect r = sticker.frameRect(i);
                    show.frames.push_back(
                        sheet.copy(int(r.x), int(r.y), int(r.width), int(r.height))
                            .convertToFormat(QImage::Format_RGBA8888_Premultiplied));
                }
                show.fps = sticker.fps;
                show.loop = sticker.loop;
                if (sticker.caption)
                    show.caption = QString::fromStdString(*sticker.caption);
                show.effect = sticker.effect;
                const double w = double(sticker.frameWidth), h = double(sticker.frameHeight);
                // Brings the longer side to 128 but enlarges at most twice: 256x128 gets factor
                // 0.5 and becomes 128x64, while 32x32 would need 4, is held at 2 and becomes
                // 64x64. The 1.0 avoids a division by zero.
                const double factor = std::min(128 / std::max({w, h, 1.0}), 2.0);
                show.size = QSizeF(w * factor, h * factor);
                shows.push_back(std::move(show));
            }
        } catch (const std::exception &e) {
            // A pack that cannot be parsed ends only its own round of the loop; the next folder is
            // still tried.
            Log::error(std::string("overlay: sticker pack skipped: ") + e.what());
        }
    }
    return shows;
}

// Gives "x y width height" of a box 0.7 of the pet's width and 0.8 of its height, centred on the
// feet and standing on them. Scene y grows upwards, so it is subtracted from the window's bottom
// edge. With a window at left 100, top 0, height 800, feet at (200, 50) and a 100x100 pet, the
// result is "265 670 70 80".
std::string boxText(OverlayController &overlay, PetNode &pet)
{
    const QRect frame = overlay.view().geometry();
    const QPointF feet = pet.root->position();
    const QSizeF size = pet.size();
    const QRect box = QRectF(frame.left() + feet.x() - 0.35 * size.width(),
                             frame.top() + frame.height() - feet.y() - 0.8 * size.height(),
                             0.7 * size.width(), 0.8 * size.height())
                          .toAlignedRect();
    return std::to_string(box.x()) + " " + std::to_string(box.y()) + " " +
           std::to_string(box.width()) + " " + std::to_string(box.height());
}

// Sets up the scene, arms a timer for each timed option and stays in the event loop. The lambdas
// below capture locals by reference, which holds because the loop runs inside this function.
int runOverlay(const std::vector<std::string> &args)
{
    const std::optional<Options> parsed = parse(args);
    if (!parsed) {
        std::fputs("usage: pomelet-driver overlay [--partner] [--still|--walking] [--plain] "
                   "[--report] [--seconds N] [--hide-after N]\n",
                   stderr);
        return 2;
    }
    const Options options = *parsed;
    OverlayPlatform::prepareProcess();
    // QApplication keeps references to argc and argv, so they have to outlive it. Only the program
    // name is passed on, which keeps the overlay's own options out of Qt's argument parsing.
    int argc = 1;
    char name[] = "pomelet-driver";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // The loop has to go on when no window is showing, because the hidden counters are read some
    // time after --hide-after has hidden the overlay.
    app.setQuitOnLastWindowClosed(false);

    OverlayController overlay;
    PetScene &scene = overlay.scene();
    // A huge idle pause keeps the pair from setting off during a run; the short range makes it
    // move again almost at once. With neither option the scene's own pause stays.
    if (options.still)
        scene.pair().setIdlePause({1e9, 1e9});
    else if (options.walking)
        scene.pair().setIdlePause({0.2, 0.6});
    QObject::connect(&overlay, &OverlayController::ownPetClicked, &overlay, [&] {
        say("click mine");
        scene.react(PetEvent::poke(PokeKind::Boop), PetSide::Theirs);
        scene.emote(QStringLiteral("✨"), PetSide::Theirs);
        scene.react(PetEvent::play(PetAnimation::Wave), PetSide::Mine);
    });
    QObject::connect(&overlay, &OverlayController::partnerPetClicked, &overlay, [&] {
        say("click theirs");
        scene.react(PetEvent::poke(PokeKind::Poke), PetSide::Theirs);
        scene.emote(QStringLiteral("❗️"), PetSide::Theirs);
    });
    overlay.setRecipe(Recipe::defaultRecipe(), PetSide::Mine);
    if (options.partner) {
        scene.setMe("me", PresenceState::Active);
        scene.setPartner("partner", PresenceState::Active, true);
        const auto &presets = PetAssets::shared().presets().presets;
        // Takes the second preset when there are at least two, otherwise the default look. A
        // recipe equal to the default is renamed.
        Recipe theirs = presets.size() > 1 ? presets[1].recipe : Recipe::defaultRecipe();
        if (theirs == Recipe::defaultRecipe())
            theirs.name = "Partner";
        overlay.setRecipe(theirs, PetSide::Theirs);
        if (!options.plain)
            scene.pair().setHearts(true);
    } else {
        scene.setMe("", PresenceState::Active);
    }
    overlay.setVisible(true);

    // The simulated partner: every few seconds a sticker of the built-in packs, now and then a
    // note; effects take turns.
    const std::vector<StickerShow> stickers =
        options.partner ? bundledStickers() : std::vector<StickerShow>{};
    std::size_t nextSticker = 0;
    QTimer partnerTimer;
    int beat = 0;
    QObject::connect(&partnerTimer, &QTimer::timeout, [&] {
        // Beats are counted even while hidden, but nothing is shown then. Every third beat is a
        // note and the others are stickers, so at 7 seconds a beat a note comes every 21 seconds.
        // The sticker index wraps: with two stickers the order is 0, 1, 0. With none loaded, only
        // the notes appear.
        ++beat;
        if (!overlay.isVisible())
            return;
        if (beat % 3 == 0) {
            scene.react(PetEvent::note(), PetSide::Theirs);
            scene.showBubble(QStringLiteral("thinking of you 💭"), PetSide::Theirs, 6);
        } else if (!stickers.empty()) {
            const StickerShow &show = stickers[nextSticker++ % stickers.size()];
            scene.react(PetEvent::sticker(std::nullopt), PetSide::Theirs);
            overlay.showSticker(show, PetSide::Theirs);
        }
    });
    if (options.partner && !options.plain)
        partnerTimer.start(7000);

    if (options.report)
        QTimer::singleShot(700, &app, [&] {
            say("box mine " + boxText(overlay, scene.mine()));
            if (options.partner)
                say("box theirs " + boxText(overlay, scene.theirs()));
        });

    // Counter values copied at the moment of hiding, before setVisible(false), so that the final
    // report can split the totals. With 300 frames at hiding and 302 at the end, "frames" is 300
    // and "hidden_frames" is 2.
    SceneView::Stats shownFrames;
    OverlayController::Stats shownTicks;
    if (options.hideAfter)
        QTimer::singleShot(int(*options.hideAfter * 1000), &app, [&] {
            shownFrames = overlay.view().stats();
            shownTicks = overlay.stats();
            overlay.setVisible(false);
            say("hidden");
        });
    if (options.seconds)
        QTimer::singleShot(int(*options.seconds * 1000), &app, [&] {
            const SceneView::Stats &frames = overlay.view().stats();
            const OverlayController::Stats &ticks = overlay.stats();
            // Without --hide-after no copy was taken, so the totals count as shown and the hidden
            // counters come out as 0.
            if (!options.hideAfter) {
                shownFrames = frames;
                shownTicks = ticks;
            }
            Json stats = Json::object();
            stats["frames"] = shownFrames.frames;
            stats["painted_frames"] = shownFrames.paintedFrames;
            stats["painted_area"] = shownFrames.paintedArea;
            stats["window_area"] = double(overlay.view().width()) * overlay.view().height();
            stats["mouse_ticks"] = shownTicks.mouseTicks;
            stats["watchdog_ticks"] = shownTicks.watchdogTicks;
            stats["hidden_frames"] = frames.frames - shownFrames.frames;
            stats["hidden_mouse_ticks"] = ticks.mouseTicks - shownTicks.mouseTicks;
            stats["hidden_watchdog_ticks"] = ticks.watchdogTicks - shownTicks.watchdogTicks;
            say(PomeletJSON::encodeCompact(stats));
            app.quit();
        });
    return app.exec();
}

const bool registered = registerCommand(
    "overlay",
    "[--partner] [--still|--walking] [--plain] [--report] [--seconds N] [--hide-after N]",
    runOverlay);

} // namespace

} // namespace pomelet::driver
