// Decides, once per frame of the overlay window, whether the overlay takes clicks: only over
// a pet or a stuck sticker, or while a press is in progress. It sets the window's input shape
// to the areas that take clicks (empty lets every click through to the windows below) and
// ends a press whose release never came. It shares the frame's tick so that the process
// wakes once per frame. Main thread only.
#pragma once

#include "app/overlay/OverlayPlatform.h"
#include "app/pets/PetScene.h"
#include "app/scene/SceneView.h"

#include <QObject>
#include <QRegion>

#include <cstdint>

namespace pomelet {

class ClickThrough : public QObject
{
    Q_OBJECT

public:
    // The view, its scene, the shape and the pointer must outlive the object.
    ClickThrough(SceneView &view, PetScene &scene, WindowShape &shape, PointerSource &pointer,
                 QObject *parent = nullptr);

    // Starts click-through (an empty input shape) and follows the pointer from the next frame.
    void start();
    // Stops following the pointer and lets every click through.
    void stop();
    bool isTracking() const { return m_tracking; }
    bool isTakingClicks() const { return m_takingClicks; }
    // The window's input shape, in window points.
    const QRegion &inputRegion() const { return m_inputRegion; }
    std::uint64_t ticks() const { return m_ticks; }

private:
    void update();
    void endLostPress(bool leftButtonDown);
    void setInputRegion(const QRegion &region);

    SceneView &m_view;
    PetScene &m_scene;
    WindowShape &m_shape;
    PointerSource &m_pointer;
    bool m_tracking = false;
    bool m_takingClicks = false;
    int m_buttonUpTicks = 0;
    QRegion m_inputRegion;
    std::uint64_t m_ticks = 0;
};

} // namespace pomelet
