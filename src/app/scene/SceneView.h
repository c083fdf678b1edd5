// The widget that presents a scene: it steps the scene on a 30 frames-per-second timer while it
// runs, repaints only the areas that changed, and hands mouse presses, drags and releases to
// the scene in scene points. It starts paused: a paused view has no timer at all. A change
// from outside the frame loop (a received poke) can ask for a frame at once instead of waiting
// up to a tick for it.
#pragma once

#include "app/scene/Scene.h"
#include "core/records/Clock.h"

#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>

namespace pomelet {

class SceneView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int framesPerSecond = 30;

    // The scene and the clock must outlive the view.
    SceneView(Scene &scene, const Clock &clock, QWidget *parent = nullptr);

    Scene &scene() { return m_scene; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    // One frame now, as the timer would run it.
    void stepFrame();
    // One frame as soon as the event loop is back, once however often asked; none while paused.
    void stepSoon();

    // Counters for the benchmark and the tests.
    struct Stats
    {
        std::uint64_t frames = 0;
        std::uint64_t paintedFrames = 0; // frames whose changed area was not empty
        double paintedArea = 0;          // device points repainted, summed over frames
    };
    const Stats &stats() const { return m_stats; }

Q_SIGNALS:
    // After each frame, with the area that changed.
    void frameStepped(const QRegion &dirty);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Scene &m_scene;
    const Clock &m_clock;
    QTimer m_timer;
    bool m_paused = true;
    bool m_stepPending = false;
    Stats m_stats;
};

} // namespace pomelet
