// Puts the pets on the desktop: a frameless, translucent window over the visible frame of the
// chosen display that floats above ordinary windows on every desktop and never takes the
// focus. It presents the pet scene at 30 frames per second while shown, composes the pets
// from their recipes, shows stickers (with a second window for the rain), cuts the windows to
// what is drawn when no compositor runs, and hides or shows everything on request. Where the
// window stands is WindowPlacement's job, which clicks it takes ClickThrough's. Hidden, it
// runs no timer at all. Main thread only.
#pragma once

#include "app/overlay/ClickThrough.h"
#include "app/overlay/OverlayPlatform.h"
#include "app/overlay/ScreenSource.h"
#include "app/overlay/WindowPlacement.h"
#include "app/pets/ComposedPet.h"
#include "app/pets/PetScene.h"
#include "app/pets/RainScene.h"
#include "app/scene/SceneView.h"

#include <QObject>
#include <QPointer>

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
        // The watchdog's timer; none: the controller's own on Qt's event loop.
        Scheduler *scheduler = nullptr;

        static Environment system();
    };

    explicit OverlayController(Environment environment = Environment::system(),
                               QObject *parent = nullptr);
    ~OverlayController() override;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    const std::optional<QString> &displayUUID() const { return m_placement->displayUUID(); }
    void setDisplay(const std::optional<QString> &uuid) { m_placement->setDisplay(uuid); }
    PetScale petScale() const { return m_petScale; }
    void setPetScale(PetScale scale);
    // While the screen is locked the overlay never raises itself.
    void setScreenLocked(bool locked) { m_placement->setScreenLocked(locked); }

    void setRecipe(const Recipe &recipe, PetSide side);
    void showSticker(const StickerShow &show, PetSide side);
    void showFallbackSticker(const std::optional<QString> &caption, PetSide side);

    PetScene &scene() { return *m_scene; }
    SceneView &view() { return *m_view; }
    // The rain's window while a rain runs.
    SceneView *rainView() const;
    const WindowPlacement &placement() const { return *m_placement; }
    const ClickThrough &clickThrough() const { return *m_clickThrough; }

    // The visible frame of the chosen display, or 1440 × 900 at the origin without a screen.
    QRect targetFrame() const { return m_placement->visibleFrame(); }
    // Room above the pets' reach for what rises over them: a popped sticker with its caption
    // above a bubble of a few lines, a floating sticker at the end of its rise, emotes, hearts.
    static constexpr int effectHeadroom = 300;

    struct Stats
    {
        std::uint64_t mouseTicks = 0;
        std::uint64_t watchdogTicks = 0;
        std::uint64_t compositions = 0;
    };
    Stats stats() const;

Q_SIGNALS:
    void partnerPetClicked();
    void ownPetClicked();
    void pairPositionReleased(const pomelet::PairPosition &position);

private:
    class RainLayer;

    void startRain(const StickerShow &show);
    void endRain();
    void followCompositor();
    // The pets' window covers only the band, the taller pet and the headroom.
    void followContentHeight();
    void followDrawnShape(SceneView &view);
    void prepareWindow(SceneView &view);

    Environment m_env;
    std::unique_ptr<Scheduler> m_ownScheduler;
    std::unique_ptr<PetScene> m_scene;
    std::unique_ptr<SceneView> m_view;
    std::unique_ptr<WindowPlacement> m_placement;
    std::unique_ptr<ClickThrough> m_clickThrough;
    QPointer<RainLayer> m_rain;
    std::map<PetSide, Recipe> m_recipes;
    bool m_visible = false;
    PetScale m_petScale = PetScale::Automatic;
    bool m_compositor = true;
    std::optional<QRegion> m_drawnRegion;
    std::uint64_t m_compositions = 0;
};

} // namespace pomelet
