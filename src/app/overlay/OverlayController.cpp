#include "app/overlay/OverlayController.h"

#include "app/overlay/Displays.h"
#include "app/pets/PetAssets.h"
#include "app/pets/PetRenderer.h"
#include "support/Log.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <charconv>
#include <cmath>
#include <exception>

namespace pomelet {

namespace {

const QRect fallbackFrame(0, 0, 1440, 900);

// A number as the log lines write them: "25.0", "957.5".
std::string decimal(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
        return buffer;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string rectText(const QRect &r)
{
    return "(" + decimal(r.x()) + ", " + decimal(r.y()) + ", " + decimal(r.width()) + ", " +
           decimal(r.height()) + ")";
}

bool isClose(const QRect &a, const QRect &b)
{
    return std::abs(a.x() - b.x()) < 1 && std::abs(a.y() - b.y()) < 1 &&
           std::abs(a.width() - b.width()) < 1 && std::abs(a.height() - b.height()) < 1;
}

void guarded(const char *what, const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        Log::error(std::string("overlay: ") + what + " failed: " + e.what());
    }
}

} // namespace

// The temporary window of a sticker rain; the scene outlives its view.
class OverlayController::RainLayer : public QObject
{
public:
    RainLayer(QSizeF size, const StickerShow &show, const Clock &clock, AnyRandom random)
        : scene(std::make_unique<RainScene>(size, show, std::move(random))),
          view(std::make_unique<SceneView>(*scene, clock))
    {}
    std::unique_ptr<RainScene> scene;
    std::unique_ptr<SceneView> view;
};

OverlayController::Environment OverlayController::Environment::system()
{
    return {&ScreenSource::system(),
            OverlayPlatform::system(),
            &SystemClock::shared(),
            AnyRandom::system(),
            [](const Recipe &recipe) { return PetRenderer::shared().compose(recipe); },
            PetAssets::shared().anims()};
}

OverlayController::OverlayController(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
    const std::optional<ScreenEntry> main = Displays::main(*m_env.screens);
    const QRect frame = main ? main->availableGeometry : fallbackFrame;
    m_scene = std::make_unique<PetScene>(QSizeF(frame.size()), m_env.anims, PetScale::Automatic, 0,
                                         *m_env.clock, m_env.random);
    m_view = std::make_unique<SceneView>(*m_scene, *m_env.clock);
    prepareWindow(*m_view);
    m_view->setGeometry(frame);
    m_view->installEventFilter(this);
    followDrawnShape(*m_view);

    connect(m_view.get(), &SceneView::frameStepped, this, [this] {
        if (m_tracking)
            guarded("click-through", [this] { updateMousePassThrough(); });
    });
    m_watchdog.setInterval(watchdogInterval);
    connect(&m_watchdog, &QTimer::timeout, this,
            [this] { guarded("watchdog", [this] { checkServerFrame(); }); });
    watchScreens();
}

OverlayController::~OverlayController()
{
    endRain();
    m_view->removeEventFilter(this);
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

void OverlayController::watchScreens()
{
    const auto relayout = [this] { guarded("layout", [this] { layout(true); }); };
    const auto follow = [this, relayout](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, relayout);
        connect(screen, &QScreen::availableGeometryChanged, this, relayout);
    };
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    auto *app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [relayout, follow](QScreen *screen) {
        follow(screen);
        relayout();
    });
    connect(app, &QGuiApplication::screenRemoved, this, relayout);
    connect(app, &QGuiApplication::primaryScreenChanged, this, relayout);
}

void OverlayController::setOnPoke(std::function<void()> callback)
{
    m_scene->onPoke = std::move(callback);
}

void OverlayController::setOnSelfPoke(std::function<void()> callback)
{
    m_scene->onSelfPoke = std::move(callback);
}

void OverlayController::setOnPairPosition(std::function<void(const PairPosition &)> callback)
{
    m_scene->onPairPosition = std::move(callback);
}

std::optional<ScreenEntry> OverlayController::targetScreen() const
{
    return Displays::screen(m_displayUUID, *m_env.screens);
}

QRect OverlayController::targetFrame() const
{
    const std::optional<ScreenEntry> screen = targetScreen();
    return screen ? screen->availableGeometry : fallbackFrame;
}

double OverlayController::screenHeight() const
{
    const std::optional<ScreenEntry> screen = targetScreen();
    return screen ? screen->geometry.height() : 900.0;
}

void OverlayController::setPetScale(PetScale scale)
{
    m_petScale = scale;
    m_scene->setScale(scale, screenHeight());
}

void OverlayController::applyGeometry(const QRect &frame)
{
    // The window's own move events must not start another layout.
    m_applyingGeometry = true;
    m_view->setGeometry(frame);
    m_applyingGeometry = false;
}

void OverlayController::raisePanel()
{
    if (!m_screenLocked)
        m_view->raise();
}

bool OverlayController::mayRepair(const QRect &actual, const QRect &target)
{
    if (m_repairs < repairLimit) {
        ++m_repairs;
        return true;
    }
    if (!m_gaveUpLogged) {
        m_gaveUpLogged = true;
        Log::info("overlay: window server keeps the panel at " + rectText(actual) + ", expected " +
                  rectText(target) + "; leaving it there");
    }
    return false;
}

void OverlayController::layout(bool force)
{
    const std::optional<ScreenEntry> screen = targetScreen();
    const QRect target = screen ? screen->availableGeometry : fallbackFrame;
    const QRect current = m_view->geometry();
    if (force) {
        m_repairs = 0;
        m_gaveUpLogged = false;
    }
    if (force || (current != target && mayRepair(current, target))) {
        if (current != target) {
            QString name = QStringLiteral("unknown display");
            if (screen) {
                const std::optional<QString> key = Displays::keyOf(*screen);
                for (const DisplayInfo &info : Displays::connected(*m_env.screens))
                    if (key && info.uuid == *key)
                        name = info.name;
            }
            Log::info("overlay: " + name.toStdString() + " " + rectText(target));
        }
        applyGeometry(target);
        if (m_visible)
            raisePanel();
    }
    if (m_rain)
        m_rain->view->setGeometry(target);
    m_scene->setScale(m_petScale, screen ? screen->geometry.height() : 900.0);
}

void OverlayController::setDisplay(const std::optional<QString> &uuid)
{
    if (uuid == m_displayUUID)
        return;
    m_displayUUID = uuid;
    layout(true);
}

void OverlayController::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (visible) {
        layout(true);
        m_inputRegion = QRegion();
        m_takingClicks = false;
        m_env.platform.shape->setInputRegion(*m_view, m_inputRegion);
        m_env.platform.server->markAsOverlay(*m_view);
        m_compositor = m_env.platform.shape->compositorRunning();
        m_drawnRegion.reset();
        m_env.platform.shape->setDrawnRegion(*m_view, m_compositor ? std::nullopt
                                                                   : std::optional(QRegion()));
        if (!m_compositor)
            m_drawnRegion = QRegion();
        m_view->show();
        raisePanel();
        m_view->setPaused(false);
        startMouseTracking();
        startWatchdog();
    } else {
        m_view->hide();
        endRain();
        m_view->setPaused(true);
        m_scene->cancelPress();
        stopMouseTracking();
        m_watchdog.stop();
    }
}

void OverlayController::followDrawnShape(SceneView &view)
{
    connect(&view, &SceneView::frameStepped, this, [this, &view](const QRegion &dirty) {
        if (m_compositor || dirty.isEmpty())
            return;
        const QRegion drawn = view.scene().drawnRegion();
        if (&view == m_view.get()) {
            if (m_drawnRegion == drawn)
                return;
            m_drawnRegion = drawn;
        }
        m_env.platform.shape->setDrawnRegion(view, drawn);
    });
}

void OverlayController::startMouseTracking()
{
    stopMouseTracking();
    m_buttonUpTicks = 0;
    m_tracking = true;
}

void OverlayController::stopMouseTracking()
{
    m_tracking = false;
    if (!m_inputRegion.isEmpty()) {
        m_inputRegion = QRegion();
        m_env.platform.shape->setInputRegion(*m_view, m_inputRegion);
    }
    m_takingClicks = false;
}

void OverlayController::updateMousePassThrough()
{
    ++m_stats.mouseTicks;
    const PointerState pointer = m_env.platform.pointer->state();
    // A press whose release never came (the grab was taken away) ends without a click. Two
    // ticks with the button up, so that a release still queued is handled first.
    if (m_scene->hasPress() && !pointer.leftButtonDown) {
        if (++m_buttonUpTicks >= 2) {
            m_scene->cancelPress();
            m_buttonUpTicks = 0;
        }
    } else {
        m_buttonUpTicks = 0;
    }
    const QRect frame = m_view->geometry();
    bool interactive = m_scene->hasPress();
    if (!interactive && frame.contains(pointer.position)) {
        const QPoint local = pointer.position - frame.topLeft();
        interactive = m_scene->isInteractive(QPointF(local.x(), frame.height() - local.y()));
    }
    QRegion region;
    if (interactive)
        for (const QRectF &area : m_scene->interactiveAreas())
            region += QRectF(m_scene->toDevice(area.bottomLeft()), area.size()).toAlignedRect();
    if (region != m_inputRegion) {
        m_inputRegion = region;
        m_env.platform.shape->setInputRegion(*m_view, region);
    }
    if (interactive != m_takingClicks) {
        m_takingClicks = interactive;
        Log::info(interactive ? "overlay: taking clicks (pet under the cursor)"
                              : "overlay: click-through");
    }
}

void OverlayController::startWatchdog()
{
    m_watchdog.stop();
    m_watchdog.start();
}

void OverlayController::checkServerFrame()
{
    ++m_stats.watchdogTicks;
    const bool compositor = m_env.platform.shape->compositorRunning();
    if (compositor != m_compositor) {
        m_compositor = compositor;
        m_drawnRegion = compositor ? std::nullopt : std::optional(m_scene->drawnRegion());
        m_env.platform.shape->setDrawnRegion(*m_view, m_drawnRegion);
    }
    if (m_screenLocked)
        return;
    const QRect target = targetFrame();
    const std::optional<QRect> actual = m_env.platform.server->frameOf(*m_view);
    if (!actual)
        return;
    if (isClose(*actual, target)) {
        m_repairs = 0;
        m_gaveUpLogged = false;
        return;
    }
    if (!mayRepair(*actual, target))
        return;
    Log::info("overlay: window server has the panel at " + rectText(*actual) + ", expected " +
              rectText(target) + "; moving it back");
    // Qt skips a geometry it believes the window already has: nudge it first. The server's
    // late confirmation of the nudge is the overlay's own doing, not a move to undo.
    if (m_view->geometry() == target) {
        m_nudge = target.translated(0, -1);
        m_nudgeAge.start();
        applyGeometry(*m_nudge);
    }
    applyGeometry(target);
    raisePanel();
}

bool OverlayController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view.get() && !m_applyingGeometry &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_visible) {
        const bool ownNudge =
            m_nudge && m_nudgeAge.elapsed() < 1000 && m_view->geometry() == *m_nudge;
        if (!ownNudge)
            guarded("layout", [this] { layout(false); });
    }
    return QObject::eventFilter(watched, event);
}

void OverlayController::setRecipe(const Recipe &recipe, PetSide side)
{
    const auto it = m_recipes.find(side);
    if (it != m_recipes.end() && it->second == recipe)
        return;
    m_recipes[side] = recipe;
    ++m_stats.compositions;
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
    const QRect target = targetFrame();
    endRain();
    auto *layer = new RainLayer(QSizeF(target.size()), show, *m_env.clock, m_env.random);
    layer->setParent(this);
    m_rain = layer;
    SceneView &view = *layer->view;
    prepareWindow(view);
    view.setGeometry(target);
    m_env.platform.shape->setInputRegion(view, QRegion()); // the rain never takes a click
    m_env.platform.server->markAsOverlay(view);
    if (!m_compositor)
        m_env.platform.shape->setDrawnRegion(view, QRegion());
    followDrawnShape(view);
    QPointer<RainLayer> weak = layer;
    layer->scene->onFinished = [this, weak] {
        if (!weak)
            return;
        weak->view->hide();
        // The rain's own frame is still running: let it finish before the layer goes.
        weak->deleteLater();
        if (m_rain == weak)
            m_rain = nullptr;
    };
    view.show();
    raisePanel();
    if (!m_screenLocked)
        view.raise();
    view.setPaused(false);
}

void OverlayController::endRain()
{
    if (!m_rain)
        return;
    RainLayer *layer = m_rain;
    m_rain = nullptr;
    layer->view->hide();
    layer->view->setPaused(true);
    layer->deleteLater();
}

} // namespace pomelet
