/*
 * Works out where the overlay window belongs and holds it there. Changed settings or screens run a
 * fresh layout, move and resize events from Qt run a repair layout, and a repeating task compares
 * the server's frame with the target. Both repair paths draw on one counter, which a fresh layout
 * or a matching server frame sets back to zero. Each layout ends by emitting laidOut.
 */
#include "app/overlay/WindowPlacement.h"

#include "app/overlay/Displays.h"
#include "app/overlay/GuardedStep.h"
#include "support/Log.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace pomelet {

namespace {

const QRect fallbackFrame(0, 0, 1440, 900);

// A number as the log lines write them: "25.0", "957.5".
std::string decimal(double value)
{
    // A whole number below 1e15 has at most 15 digits, so with sign and ".0" it fits the 32 bytes.
    // Other values, infinities included, get the shortest text that reads back the same.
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
    // The coordinates are integers, so a difference below 1 means equal: one point off already
    // counts as a mismatch.
    return std::abs(a.x() - b.x()) < 1 && std::abs(a.y() - b.y()) < 1 &&
           std::abs(a.width() - b.width()) < 1 && std::abs(a.height() - b.height()) < 1;
}

} // namespace

WindowPlacement::WindowPlacement(QWidget &window, const ScreenSource &screens, WindowServer &server,
                                 Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_window(window), m_screens(screens), m_server(server),
      m_scheduler(scheduler)
{
    m_window.installEventFilter(this);
    connect(&m_screens, &ScreenSource::changed, this,
            [this] { guardedStep("layout", [this] { layout(Relayout::Fresh); }); });
}

WindowPlacement::~WindowPlacement()
{
    // The window and scheduler outlive this object, and the repeating task captures this, so both
    // ties are cut here.
    m_scheduler.cancel(m_watchdog);
    m_window.removeEventFilter(this);
}

std::optional<ScreenEntry> WindowPlacement::targetScreen() const
{
    return Displays::screen(m_displayUUID, m_screens);
}

QRect WindowPlacement::visibleFrame() const
{
    const std::optional<ScreenEntry> screen = targetScreen();
    return screen ? screen->availableGeometry : fallbackFrame;
}

QRect WindowPlacement::windowFrameIn(const QRect &visible) const
{
    if (!m_contentHeight || *m_contentHeight >= visible.height())
        return visible;
    const int height = std::max(*m_contentHeight, 1);
    // QRect::bottom() is the last row inside, hence the + 1. In a visible frame of 1440 × 900 at
    // the origin, a content height of 200 gives a top of 899 + 1 - 200 = 700, so the window covers
    // rows 700 to 899. A height of zero or less still gets one row.
    return {visible.left(), visible.bottom() + 1 - height, visible.width(), height};
}

QRect WindowPlacement::targetFrame() const
{
    return windowFrameIn(visibleFrame());
}

void WindowPlacement::setContentHeight(std::optional<int> height)
{
    if (height == m_contentHeight)
        return;
    // Targets are compared, not heights: in a frame 900 high, going from 950 to 1000 leaves the
    // window as it is and keeps the repair count.
    const QRect before = targetFrame();
    m_contentHeight = height;
    if (targetFrame() != before)
        layout(Relayout::Fresh);
}

double WindowPlacement::screenHeight() const
{
    const std::optional<ScreenEntry> screen = targetScreen();
    return screen ? screen->geometry.height() : 900.0;
}

void WindowPlacement::setDisplay(const std::optional<QString> &uuid)
{
    if (uuid == m_displayUUID)
        return;
    m_displayUUID = uuid;
    layout(Relayout::Fresh);
}

void WindowPlacement::start()
{
    // Set before the layout, which raises the window only when it is shown.
    m_shown = true;
    layout(Relayout::Fresh);
    // A second start() would otherwise leave two watchdogs running.
    m_scheduler.cancel(m_watchdog);
    m_watchdog = m_scheduler.scheduleRepeating(std::chrono::milliseconds(watchdogInterval), [this] {
        guardedStep("watchdog", [this] { checkServerFrame(); });
    });
}

void WindowPlacement::stop()
{
    m_shown = false;
    m_scheduler.cancel(m_watchdog);
    // isWatching() compares the handle with noHandle, so cancelling alone would not be enough.
    m_watchdog = Scheduler::noHandle;
}

void WindowPlacement::raise()
{
    if (!m_screenLocked)
        m_window.raise();
}

void WindowPlacement::applyGeometry(const QRect &frame)
{
    // The window's own move events must not start another layout.
    m_applyingGeometry = true;
    m_window.setGeometry(frame);
    m_applyingGeometry = false;
}

void WindowPlacement::resetRepairs()
{
    m_repairs = 0;
    m_gaveUpLogged = false;
}

bool WindowPlacement::mayRepair(const QRect &actual, const QRect &target)
{
    // With a limit of 3, three calls in a row return true, the fourth logs and returns false, and
    // later ones return false silently until resetRepairs().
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

void WindowPlacement::layout(Relayout kind)
{
    const std::optional<ScreenEntry> screen = targetScreen();
    const QRect target = windowFrameIn(screen ? screen->availableGeometry : fallbackFrame);
    const QRect current = m_window.geometry();
    const bool fresh = kind == Relayout::Fresh;
    if (fresh)
        resetRepairs();
    // A fresh layout sets the geometry even if Qt already reports the target. In a repair,
    // mayRepair comes last so that an attempt is used up only when the window is really off.
    if (fresh || (current != target && mayRepair(current, target))) {
        if (current != target) {
            QString name = QStringLiteral("unknown display");
            if (screen) {
                const std::optional<QString> key = Displays::keyOf(*screen);
                for (const DisplayInfo &info : Displays::connected(m_screens))
                    if (key && info.uuid == *key)
                        name = info.name;
            }
            Log::info("overlay: " + name.toStdString() + " " + rectText(target));
        }
        applyGeometry(target);
        if (m_shown)
            raise();
    }
    // Sent even when nothing was moved or the repairs are used up; the frame is the target, not
    // necessarily where the window is.
    Q_EMIT laidOut(target, screen ? screen->geometry.height() : 900.0);
}

void WindowPlacement::checkServerFrame()
{
    ++m_watchdogTicks;
    Q_EMIT watchdogTicked();
    if (m_screenLocked)
        return;
    const QRect target = targetFrame();
    const std::optional<QRect> actual = m_server.frameOf(m_window);
    // An unknown frame is neither a match nor a mismatch, so the repair count stays as it is.
    if (!actual)
        return;
    if (isClose(*actual, target)) {
        resetRepairs();
        return;
    }
    if (!mayRepair(*actual, target))
        return;
    Log::info("overlay: window server has the panel at " + rectText(*actual) + ", expected " +
              rectText(target) + "; moving it back");
    // Qt skips a geometry it believes the window already has: nudge it first. The server's
    // late confirmation of the nudge is the overlay's own doing, not a move to undo.
    if (m_window.geometry() == target) {
        // One point up, so a target top of 700 becomes 699 for a moment. The frame and its time
        // are kept for eventFilter to recognise the late event.
        m_nudge = target.translated(0, -1);
        m_nudgeAge.start();
        applyGeometry(*m_nudge);
    }
    applyGeometry(target);
    raise();
}

bool WindowPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && !m_applyingGeometry &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_shown) {
        // Within a second of the nudge, an event that finds the window exactly at the nudged frame
        // is ignored; otherwise it would use up a repair.
        const bool ownNudge =
            m_nudge && m_nudgeAge.elapsed() < 1000 && m_window.geometry() == *m_nudge;
        if (!ownNudge)
            guardedStep("layout", [this] { layout(Relayout::Repair); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pomelet
