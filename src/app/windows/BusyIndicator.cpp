/*
 * Draws an open ring and turns it with a timer that starts on show and stops on hide. Each tick
 * advances the angle and asks for a repaint.
 */
#include "app/windows/BusyIndicator.h"

#include "app/windows/AppStyle.h"

#include <QPainter>
#include <QTimerEvent>

namespace pomelet {

namespace {

constexpr int stepMs = 50;
constexpr int stepDegrees = 30;
constexpr int arcDegrees = 270;

} // namespace

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer.start(stepMs, this);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void BusyIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QWidget::timerEvent(event);
    // Twelve steps of 30 degrees at 50 ms make one turn in about 600 ms.
    m_angle = (m_angle + stepDegrees) % 360;
    update();
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(AppStyle::secondary(), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The 2-pixel pen reaches 1 pixel beyond its path, so the inset keeps the stroke inside the
    // widget.
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // drawArc counts in sixteenths of a degree, counter-clockwise; the minus sign makes the arc
    // turn clockwise.
    painter.drawArc(ring, -m_angle * 16, arcDegrees * 16);
}

} // namespace pomelet
