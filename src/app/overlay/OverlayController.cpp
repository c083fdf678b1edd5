/*
 * Wires the pet scene, its view, the window placement and click-through into one window, and adds
 * a short-lived second one for sticker rain. Frames drive the cutting of the windows, while the
 * placement's watchdog tick notices a compositor that comes or goes. Scale and geometry changes in
 * the scene become a content height, from which the placement derives the window's frame.
 * setVisible() starts and stops the parts in a fixed order; stickers requested while hidden are
 * dropped, but recipes and scale are kept.
 */
#include "app/overlay/OverlayController.h"

#include "app/overlay/Displays.h"
#include "app/pets/PetAssets.h"
#include "app/pets/PetRenderer.h"

#include <cmath>

namespace pomelet {

// The temporary window of a sticker rain; the scene outlives its view.
class OverlayController::RainLayer : public QObject
{
public:
    RainLayer(QSizeF size, const StickerShow &show, const Clock &clock, AnyRandom random)
        : scene(std::make_unique<RainScene>(size, show, std::move(random))),
          view(std::make_unique<SceneView>(*scene, clock))
    {}
    // Must stay declared above the view, which holds a reference to it: members are built in this
    // order and destroyed in reverse.
    std::unique_ptr<RainScene> scene;
    std::unique_ptr<SceneView> view;
};

OverlayController::Environment OverlayController::Environment::system()
{
    return {&ScreenSource::system(),
            OverlayPlatform::system(),
            &SystemClock::shared(),
            AnyRandom::system(),
            [](const Recipe &recipe) {
                ComposedPet pet = PetRenderer::shared().compose(recipe);
                PetRenderer::shared().releaseSheets();
                return pet;
            },
            PetAssets::shared().anims()};
}

OverlayController::OverlayController(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
    const std::optional<ScreenEntry> main = Displays::main(*m_env.screens);
    // Without a screen the scene still needs a size to start with.
    const QRect frame = main ? main->availableGeometry : QRect(0, 0, 1440, 900);
    m_scene = std::make_unique<PetScene>(QSizeF(frame.size()), m_env.anims, PetScale::Automatic, 0,
                                         *m_env.clock, m_env.random);
    connect(m_scene.get(), &PetScene::partnerPetClicked, this,
            &OverlayController::partnerPetClicked);
    connect(m_scene.get(), &PetScene::ownPetClicked, this, &OverlayController::ownPetClicked);
    connect(m_scene.get(), &PetScene::pairPositionReleased, this,
            &OverlayController::pairPositionReleased);
    m_view = std::make_unique<SceneView>(*m_scene, *m_env.clock);
    // A received poke shows at once rather than on the next tick, up to 33 ms later.
    connect(m_scene.get(), &PetScene::effectStarted, m_view.get(), &SceneView::stepSoon);
    prepareWindow(*m_view);
    followDrawnShape(*m_view);

    m_clickThrough = std::make_unique<ClickThrough>(*m_view, *m_scene, *m_env.platform.shape,
                                                    *m_env.platform.pointer);
    // Has to be settled before the placement is built, which takes the scheduler by reference. The
    // controller owns only the one it makes itself.
    if (!m_env.scheduler) {
        m_ownScheduler = Scheduler::system();
        m_env.scheduler = m_ownScheduler.get();
    }
    m_placement = std::make_unique<WindowPlacement>(*m_view, *m_env.screens, *m_env.platform.server,
                                                    *m_env.scheduler);
    // The height goes in before the first targetFrame(), so the window does not start with a frame
    // that ignores the pets' size.
    followContentHeight();
    m_view->setGeometry(m_placement->targetFrame());
    connect(m_placement.get(), &WindowPlacement::laidOut, this,
            [this](const QRect &, double screenHeight) {
                // The rain covers the whole visible frame, unlike the pets' window, so it is given
                // its geometry separately.
                if (m_rain)
                    m_rain->view->setGeometry(m_placement->visibleFrame());
                // The scale may depend on the screen's height, so a new layout can change the
                // pets' size and with it the height the window needs.
                m_scene->setScale(m_petScale, screenHeight);
                followContentHeight();
            });
    connect(m_scene.get(), &PetScene::geometryChanged, this,
            &OverlayController::followContentHeight);
    connect(m_placement.get(), &WindowPlacement::watchdogTicked, this,
            &OverlayController::followCompositor);
}

OverlayController::~OverlayController()
{
    // The layer is a child of this object and would be deleted only by QObject's destructor, after
    // the members here are gone. Its frames are stopped while those members still exist.
    endRain();
}

void OverlayController::prepareWindow(SceneView &view)
{
    view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                        Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    view.setAttribute(Qt::WA_TranslucentBackground);
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.setAttribute(Qt::WA_X11DoNotAcceptFocus);
    view.setFocusPolicy(Qt::NoFocus);
    view.setWindowTitle(QStringLiteral("Pomelet"));
}

OverlayController::Stats OverlayController::stats() const
{
    return {m_clickThrough->ticks(), m_placement->watchdogTicks(), m_compositions};
}

void OverlayController::setPetScale(PetScale scale)
{
    m_petScale = scale;
    m_scene->setScale(scale, m_placement->screenHeight());
    followContentHeight();
}

void OverlayController::followContentHeight()
{
    // The scale the scene has, or will have once laid out on its screen: the window must not
    // first take one height and then another.
    const auto scale = static_cast<double>(
        multiplier(m_petScale, m_placement->screenHeight(), PetScene::spriteHeight));
    // Rounded up to whole points: a reach of 212.4 gives 213 + 300 = 513.
    m_placement->setContentHeight(static_cast<int>(std::ceil(m_scene->reachAt(scale))) +
                                  effectHeadroom);
}

void OverlayController::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (visible) {
        // Everything up to show() prepares the window while it is still hidden, so it appears in
        // its place, click-through and already marked as an overlay. Frames start last.
        m_placement->start();
        m_clickThrough->start();
        m_env.platform.server->markAsOverlay(*m_view);
        m_compositor = m_env.platform.shape->compositorRunning();
        m_drawnRegion.reset();
        // Without a compositor the window starts cut to nothing, or its undrawn area would show as
        // a solid rectangle until the first frame. With one, an absent region means no cut, which
        // also lifts one left from an earlier showing.
        m_env.platform.shape->setDrawnRegion(*m_view, m_compositor ? std::nullopt
                                                                   : std::optional(QRegion()));
        if (!m_compositor)
            m_drawnRegion = QRegion();
        m_view->show();
        m_placement->raise();
        m_view->setPaused(false);
    } else {
        m_view->hide();
        endRain();
        m_view->setPaused(true);
        // Once the view is paused no tick can end a lost press, so it is ended here.
        m_scene->cancelPress();
        m_clickThrough->stop();
        m_placement->stop();
    }
}

void OverlayController::followCompositor()
{
    const bool compositor = m_env.platform.shape->compositorRunning();
    if (compositor == m_compositor)
        return;
    m_compositor = compositor;
    // After a compositor stops, the cut is made at once from what is drawn now, because the next
    // frame may change nothing and would then be skipped by followDrawnShape().
    m_drawnRegion = compositor ? std::nullopt : std::optional(m_scene->drawnRegion());
    m_env.platform.shape->setDrawnRegion(*m_view, m_drawnRegion);
}

void OverlayController::followDrawnShape(SceneView &view)
{
    // Serves both windows. The connection ends with the view that sends the signal, so the
    // captured reference does not outlive a rain's view.
    connect(&view, &SceneView::frameStepped, this, [this, &view](const QRegion &dirty) {
        if (m_compositor || dirty.isEmpty())
            return;
        const QRegion drawn = view.scene().drawnRegion();
        // Only the pets' window has its last region remembered, which saves sending an equal shape
        // again; the rain's is sent after each frame that changed something.
        if (&view == m_view.get()) {
            if (m_drawnRegion == drawn)
                return;
            m_drawnRegion = drawn;
        }
        m_env.platform.shape->setDrawnRegion(view, drawn);
    });
}

void OverlayController::setRecipe(const Recipe &recipe, PetSide side)
{
    // An equal recipe is skipped because composing is the costly part; m_compositions therefore
    // counts real compositions, not calls.
    const auto it = m_recipes.find(side);
    if (it != m_recipes.end() && it->second == recipe)
        return;
    m_recipes[side] = recipe;
    ++m_compositions;
    const ComposedPet composed = m_env.compose(recipe);
    m_scene->node(side).setPet(composed);
    m_scene->updateGeometry();
}

void OverlayController::showSticker(const StickerShow &show, PetSide side)
{
    if (!m_visible)
        return;
    if (show.effect == StickerEffect::Rain) {
        startRain(show);
        // The rain has its own window, and the same sticker also pops over the pet in the pets'
        // scene. Only the copy's effect is changed.
        StickerShow popped = show;
        popped.effect = StickerEffect::Pop;
        m_scene->showSticker(popped, side);
        return;
    }
    m_scene->showSticker(show, side);
}

void OverlayController::showFallbackSticker(const std::optional<QString> &caption, PetSide side)
{
    if (!m_visible)
        return;
    // A caption of blanks counts as none: "  hi " shows as "💌 hi", while "   " shows the emoji
    // alone.
    const QString trimmed = caption ? caption->trimmed() : QString();
    const QString text = trimmed.isEmpty() ? QStringLiteral("💌") : QStringLiteral("💌 ") + trimmed;
    m_scene->showBubble(text, side, 4);
}

SceneView *OverlayController::rainView() const
{
    return m_rain ? m_rain->view.get() : nullptr;
}

void OverlayController::startRain(const StickerShow &show)
{
    const QRect target = m_placement->visibleFrame();
    // At most one rain runs at a time; a new one replaces the old.
    endRain();
    auto *layer = new RainLayer(QSizeF(target.size()), show, *m_env.clock, m_env.random);
    layer->setParent(this);
    m_rain = layer;
    SceneView &view = *layer->view;
    prepareWindow(view);
    view.setGeometry(target);
    m_env.platform.shape->setInputRegion(view, QRegion()); // the rain never takes a click
    m_env.platform.server->markAsOverlay(view);
    // As with the pets' window, nothing may show before the first frame has drawn something.
    if (!m_compositor)
        m_env.platform.shape->setDrawnRegion(view, QRegion());
    followDrawnShape(view);
    connect(layer->scene.get(), &RainScene::finished, layer, [this, layer] {
        layer->view->hide();
        // The rain's own frame is still running: let it finish before the layer goes.
        layer->deleteLater();
        // A newer rain may have taken the place of this one by now, and its pointer must be kept.
        if (m_rain == layer)
            m_rain = nullptr;
    });
    view.show();
    m_placement->raise();
    // Raised after the pets' window so that the rain falls in front of it. This call does not go
    // through the placement, so the screen lock is checked here.
    if (!m_placement->isScreenLocked())
        view.raise();
    view.setPaused(false);
}

void OverlayController::endRain()
{
    if (!m_rain)
        return;
    RainLayer *layer = m_rain;
    // Cleared at once, although the layer lives on until the event loop deletes it, so rainView()
    // is null from here on and a new rain can start straight away.
    m_rain = nullptr;
    layer->view->hide();
    layer->view->setPaused(true);
    layer->deleteLater();
}

} // namespace pomelet
