/*
 * Plays a composed pet's animation by asking the clock, at each timer tick, which frame is due,
 * and paints that frame on a rounded gradient panel. setLook, setAnimation and the timer all lead
 * to step, which stores its choice in m_shownIndex and m_shownImage; paintEvent draws those two
 * and chooses nothing itself. Show, hide and window state events meet in updateTimer, which alone
 * starts and stops the timer.
 */
#include "app/windows/StudioPreview.h"

#include "app/windows/AppStyle.h"
#include "app/windows/PreviewFrame.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pomelet {

namespace {

constexpr qreal cornerRadius = 16;

} // namespace

StudioPreview::StudioPreview(PetAssets &assets, PetRenderer &renderer, const Clock &clock,
                             QWidget *parent)
    : QWidget(parent), m_assets(assets), m_renderer(renderer), m_clock(clock), m_start(clock.now())
{
    setFixedSize(side, side);
    // Qt's default coarse timer may be off by 5 percent; the precise one keeps to the 34 ms, about
    // 29 steps a second.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(stepInterval);
    connect(&m_timer, &QTimer::timeout, this, &StudioPreview::step);
}

void StudioPreview::setLook(const Recipe &look)
{
    // Compares with the recipe kept in the composed pet. Before the first look m_pet is empty, so
    // composing goes ahead.
    if (m_pet && m_pet->recipe == look)
        return;
    m_pet = m_renderer.compose(look);
    step();
}

void StudioPreview::setAnimation(PetAnimation animation, TimePoint start)
{
    m_animation = animation;
    m_start = start;
    step();
}

void StudioPreview::step()
{
    if (!m_pet)
        return;
    const std::vector<QImage> &frames = m_pet->framesFor(m_animation);
    const AnimSpec anim = m_assets.anims().animSpec(m_animation);
    // The time since m_start decides, not a count of ticks, so a late tick skips ahead instead of
    // slowing the animation.
    const auto index =
        PreviewFrame::shown(PreviewFrame::index(anim, m_clock.now() - m_start), frames.size());
    // QImage shares its pixels, so this copy is cheap and has the same cacheKey as the frame it
    // came from, which the comparison below needs. Without an index the image is null.
    const QImage image = index ? frames[*index] : QImage();
    // The same picture again (a frame held, or a new look drawn alike) needs no repaint.
    if (index == m_shownIndex && image.cacheKey() == m_shownImage.cacheKey())
        return;
    m_shownIndex = index;
    m_shownImage = image;
    update();
}

void StudioPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF panel = rect();
    QPainterPath shape;
    shape.addRoundedRect(panel, cornerRadius, cornerRadius);
    QLinearGradient gradient(panel.topLeft(), panel.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(1.0f, 0.96f, 0.93f));
    gradient.setColorAt(1, QColor::fromRgbF(0.93f, 0.95f, 1.0f));
    painter.fillPath(shape, gradient);
    const QColor primary = palette().color(QPalette::WindowText);
    painter.setPen(QPen(AppStyle::withOpacity(primary, 0.1), 1));
    // The half pixel inset centres the 1 pixel line on the edge pixels, and the radius shrinks
    // with it so that the corners stay parallel to the panel's.
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5,
                            cornerRadius - 0.5);

    if (m_shownIndex) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        // Centred: (216 - 192) / 2 = 12 pixels from each side.
        const QRect target((side - imageSide) / 2, (side - imageSide) / 2, imageSide, imageSide);
        painter.drawImage(target, m_shownImage);
    } else {
        painter.setPen(AppStyle::secondary());
        painter.setFont(AppStyle::body());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No art found"));
    }
}

void StudioPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The preview may have moved to another window since it was last shown, so the filter moves
    // with it. The QPointer turns null if the old window was destroyed, and then there is nothing
    // to remove it from.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    updateTimer();
}

void StudioPreview::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

bool StudioPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        updateTimer();
    return QWidget::eventFilter(watched, event);
}

void StudioPreview::updateTimer()
{
    const bool minimised = m_watchedWindow && m_watchedWindow->isMinimized();
    if (isVisible() && !minimised) {
        // A running timer is left alone, since starting it again would restart its interval.
        if (!m_timer.isActive()) {
            // Brings the picture up to the present at once; otherwise the frame from before the
            // pause would stay for another interval.
            step();
            m_timer.start();
        }
    } else {
        m_timer.stop();
    }
}

} // namespace pomelet
