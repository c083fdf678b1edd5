// Puts the pets on the desktop: a frameless, translucent window over the visible frame of the
// chosen display that floats above ordinary windows on every desktop, never takes the focus,
// and lets every click through except over a pet or a stuck sticker or during a press. It
// presents the pet scene at 30 frames per second while shown, keeps the window on its display
// when screens change, repairs its position when the window server has it elsewhere, composes
// the pets from their recipes, shows stickers (with a second window for the rain) and hides
// or shows everything on request. Hidden, it runs no timer at all. Main thread only.
#pragma once

#include "app/overlay/OverlayPlatform.h"
#include "app/overlay/ScreenSource.h"
#include "app/pets/ComposedPet.h"
#include "app/pets/PetScene.h"
#include "app/pets/RainScene.h"
#include "app/scene/SceneView.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pomelet {

class OverlayController : public QObject
{
    Q_OBJECT

public:
    // Everything the overlay reads from outside; system() is the running desktop.
    struct Environment
    {
        const ScreenSource *screens;
        OverlayPlatform platform;
        const Clock *clock;
        AnyRandom random;
        std::function<ComposedPet(const Recipe &)> compose;
        AnimsFile anims;

        static Environment system();
    };

    static constexpr int watchdogInterval = 2000; // ms
    // Corrections of the window's place in a row that the window server undoes before the
    // overlay stops fighting it.
    static constexpr int repairLimit = 3;

    explicit OverlayController(Environment environment = Environment::system(),
                               QObject *parent = nullptr);
    ~OverlayController() override;

    void setOnPoke(std::function<void()> callback);
    void setOnSelfPoke(std::function<void()> callback);
    void setOnPairPosition(std::function<void(const PairPosition &)> callback);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    const std::optional<QString> &displayUUID() const { return m_displayUUID; }
    void setDisplay(const std::optional<QString> &uuid);
    PetScale petScale() const { return m_petScale; }
    void setPetScale(PetScale scale);
    // While the screen is locked the overlay never raises itself.
    void setScreenLocked(bool locked) { m_screenLocked = locked; }

    void setRecipe(const Recipe &recipe, PetSide side);
    void showSticker(const StickerShow &show, PetSide side);
    void showFallbackSticker(const std::optional<QString> &caption, PetSide side);

    PetScene &scene() { return *m_scene; }
    SceneView &view() { return *m_view; }
    // The rain's window while a rain runs.
    SceneView *rainView() const;

    // The visible frame of the chosen display, or 1440 × 900 at the origin without a screen.
    QRect targetFrame() const;
    bool isTakingClicks() const { return m_takingClicks; }
    bool isTracking() const { return m_tracking; }
    bool isWatching() const { return m_watchdog.isActive(); }
    const QRegion &inputRegion() const { return m_inputRegion; }

    // Run by the screen observers, every frame (the click-through check shares the frame's
    // 30 Hz tick, so that the process wakes once per frame) and the watchdog; public so that
    // tests can step them.
    void layout(bool force);
    void updateMousePassThrough();
    void checkServerFrame();

    struct Stats
    {
        std::uint64_t mouseTicks = 0;
        std::uint64_t watchdogTicks = 0;
        std::uint64_t compositions = 0;
    };
    const Stats &stats() const { return m_stats; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class RainLayer;

    std::optional<ScreenEntry> targetScreen() const;
    double screenHeight() const;
    void applyGeometry(const QRect &frame);
    void raisePanel();
    bool mayRepair(const QRect &actual, const QRect &target);
    void watchScreens();
    void startMouseTracking();
    void stopMouseTracking();
    void startWatchdog();
    void startRain(const StickerShow &show);
    void endRain();
    void followDrawnShape(SceneView &view);
    void prepareWindow(SceneView &view);

    Environment m_env;
    std::unique_ptr<PetScene> m_scene;
    std::unique_ptr<SceneView> m_view;
    QPointer<RainLayer> m_rain;
    bool m_tracking = false;
    QTimer m_watchdog;
    std::map<PetSide, Recipe> m_recipes;
    bool m_visible = false;
    std::optional<QString> m_displayUUID;
    PetScale m_petScale = PetScale::Automatic;
    bool m_screenLocked = false;
    bool m_applyingGeometry = false;
    std::optional<QRect> m_nudge;
    QElapsedTimer m_nudgeAge;
    int m_repairs = 0;
    bool m_gaveUpLogged = false;
    bool m_takingClicks = false;
    int m_buttonUpTicks = 0;
    QRegion m_inputRegion;
    bool m_compositor = true;
    std::optional<QRegion> m_drawnRegion;
    Stats m_stats;
};

} // namespace pomelet
