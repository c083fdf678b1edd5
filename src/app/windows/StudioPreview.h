// The Pet Studio's animated preview: the composed look in a 216 × 216 rounded panel, one frame
// drawn 192 × 192 without smoothing, or "No art found" when the pet has no frames. It steps at
// most 30 times a second, each step taking the clock's own time, and repaints only when the
// shown frame changes. It runs no timer while it is not visible or its window is minimised.
#pragma once

#include "app/pets/PetAssets.h"
#include "app/pets/PetRenderer.h"
#include "core/pets/PetAnimation.h"
#include "core/records/Clock.h"
#include "core/records/Recipe.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace pomelet {

class StudioPreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr int side = 216;
    static constexpr int imageSide = 192;
    static constexpr std::chrono::milliseconds stepInterval{34};

    // The assets, the renderer and the clock must outlive the preview.
    StudioPreview(PetAssets &assets, PetRenderer &renderer, const Clock &clock,
                  QWidget *parent = nullptr);

    // The look to show; composing happens once per different look.
    void setLook(const Recipe &look);
    // Shows the animation from its first frame at `start`.
    void setAnimation(PetAnimation animation, TimePoint start);

    PetAnimation animation() const { return m_animation; }
    TimePoint animationStart() const { return m_start; }
    bool isAnimating() const { return m_timer.isActive(); }
    // The frame of the composed list shown now; none while "No art found" shows.
    std::optional<std::size_t> shownFrame() const { return m_shownIndex; }
    // Chooses the frame for the clock's current time; repaints when it changed.
    void step();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateTimer();

    PetAssets &m_assets;
    PetRenderer &m_renderer;
    const Clock &m_clock;
    std::optional<ComposedPet> m_pet;
    PetAnimation m_animation = PetAnimation::Idle;
    TimePoint m_start = 0;
    std::optional<std::size_t> m_shownIndex;
    QImage m_shownImage;
    QPointer<QWidget> m_watchedWindow;
    QTimer m_timer;
};

} // namespace pomelet
