/*
 * Runs the scene's frame loop and passes Qt's events on to it. Each step, whether from the timer,
 * a direct call or a posted request, advances the scene to the clock's time, asks it for the
 * changed region and invalidates just that. Qt later calls paintEvent, where the scene draws the
 * region Qt asks for. Mouse positions go through the scene's fromDevice before its mouse hooks see
 * them.
 */
#include "app/scene/SceneView.h"

#include "support/Log.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <exception>

namespace pomelet {

namespace {

// QRegion's rectangles do not overlap, so no point is counted twice. The cast comes before the
// product, which is then computed as a double and cannot overflow an int.
double areaOf(const QRegion &region)
{
    double area = 0;
    for (const QRect &r : region)
        area += static_cast<double>(r.width()) * r.height();
    return area;
}

template <class F>
void guarded(F &&step)
{
    try {
        step();
    } catch (const std::exception &e) {
        Log::error(std::string("overlay: mouse event failed: ") + e.what());
    }
}

} // namespace

SceneView::SceneView(Scene &scene, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_scene(scene), m_clock(clock)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(false);
    // Integer division gives 33 ms, so the timer aims slightly above 30 ticks a second.
    m_timer.setInterval(1000 / framesPerSecond);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SceneView::stepFrame);
}

void SceneView::setPaused(bool paused)
{
    // Without this return, a repeated setPaused(false) would start the running timer again and put
    // off its next tick.
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (paused) {
        m_timer.stop();
        m_scene.resetClock();
    } else {
        m_timer.start();
    }
}

void SceneView::stepSoon()
{
    if (m_paused || m_stepPending)
        return;
    m_stepPending = true;
    // Posted rather than stepped here: the caller is still in the middle of its change.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the step, so that a stepSoon made during the frame posts another one
            // instead of being swallowed. The pause is tested again because the view may have been
            // paused since the call was posted.
            m_stepPending = false;
            if (!m_paused)
                stepFrame();
        },
        Qt::QueuedConnection);
}

void SceneView::stepFrame()
{
    try {
        m_scene.advance(m_clock.now());
        const QRegion dirty = m_scene.prepareFrame();
        ++m_stats.frames;
        m_stats.paintedArea += areaOf(dirty);
        // A frame that changed nothing is still counted and signalled, but schedules no repaint.
        if (!dirty.isEmpty()) {
            ++m_stats.paintedFrames;
            update(dirty);
        }
        Q_EMIT frameStepped(dirty);
    } catch (const std::exception &e) {
        Log::error(std::string("overlay: frame failed: ") + e.what());
    }
}

void SceneView::paintEvent(QPaintEvent *event)
{
    // The backing store of a translucent window clears the region to transparent before this.
    QPainter painter(this);
    m_scene.paint(painter, event->region());
}

void SceneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scene.setSize(QSizeF(size()));
}

// The scene's mouse hooks call out to the controller; nothing may escape the event handler.
void SceneView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        guarded([&] { m_scene.mouseDown(m_scene.fromDevice(event->position())); });
}

void SceneView::mouseMoveEvent(QMouseEvent *event)
{
    // For a move event Qt reports no single button, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton)
        guarded([&] { m_scene.mouseDragged(m_scene.fromDevice(event->position())); });
}

void SceneView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        guarded([&] { m_scene.mouseUp(m_scene.fromDevice(event->position())); });
}

} // namespace pomelet
