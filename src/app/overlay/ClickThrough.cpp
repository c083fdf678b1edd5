/*
 * Recomputes the overlay's input shape on each stepped frame while tracking is on. Every update
 * first settles a lost press, then tests the pointer against the scene, and hands the window a new
 * region only when it differs from the last one. Since that comparison trusts m_inputRegion, all
 * changes to the shape must keep the field in step.
 */
#include "app/overlay/ClickThrough.h"

#include "app/overlay/GuardedStep.h"
#include "support/Log.h"

namespace pomelet {

ClickThrough::ClickThrough(SceneView &view, PetScene &scene, WindowShape &shape,
                           PointerSource &pointer, QObject *parent)
    : QObject(parent), m_view(view), m_scene(scene), m_shape(shape), m_pointer(pointer)
{
    connect(&m_view, &SceneView::frameStepped, this, [this] {
        if (m_tracking)
            guardedStep("click-through", [this] { update(); });
    });
}

void ClickThrough::start()
{
    m_inputRegion = QRegion();
    m_takingClicks = false;
    // Sent even though the field may already be empty: update() skips equal regions, so a window
    // never given a shape would otherwise keep taking clicks.
    m_shape.setInputRegion(m_view, m_inputRegion);
    m_buttonUpTicks = 0;
    m_tracking = true;
}

void ClickThrough::stop()
{
    m_tracking = false;
    if (!m_inputRegion.isEmpty())
        setInputRegion(QRegion());
    m_takingClicks = false;
}

void ClickThrough::setInputRegion(const QRegion &region)
{
    m_inputRegion = region;
    m_shape.setInputRegion(m_view, region);
}

void ClickThrough::endLostPress(bool leftButtonDown)
{
    // A press whose release never came (the grab was taken away) ends without a click. Two
    // ticks with the button up, so that a release still queued is handled first.
    if (m_scene.hasPress() && !leftButtonDown) {
        if (++m_buttonUpTicks >= 2) {
            m_scene.cancelPress();
            m_buttonUpTicks = 0;
        }
    } else {
        m_buttonUpTicks = 0;
    }
}

void ClickThrough::update()
{
    ++m_ticks;
    const PointerState pointer = m_pointer.state();
    // Runs before the press is looked at below, so a press cancelled in this tick no longer keeps
    // the window interactive.
    endLostPress(pointer.leftButtonDown);
    const QRect frame = m_view.geometry();
    bool interactive = m_scene.hasPress();
    if (!interactive && frame.contains(pointer.position)) {
        const QPoint local = pointer.position - frame.topLeft();
        // The scene's y axis points up: in a frame 800 high, a pointer 100 below the top edge is
        // at y 700.
        interactive = m_scene.isInteractive(QPointF(local.x(), frame.height() - local.y()));
    }
    QRegion region;
    // With y pointing up, bottomLeft() holds the largest y and so is the upper left corner on
    // screen.
    if (interactive)
        for (const QRectF &area : m_scene.interactiveAreas())
            region += QRectF(m_scene.toDevice(area.bottomLeft()), area.size()).toAlignedRect();
    if (region != m_inputRegion)
        setInputRegion(region);
    if (interactive != m_takingClicks) {
        m_takingClicks = interactive;
        Log::info(interactive ? "overlay: taking clicks (pet under the cursor)"
                              : "overlay: click-through");
    }
}

} // namespace pomelet
