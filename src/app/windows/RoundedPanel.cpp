/*
 * Fills the widget's whole rectangle with one rounded path in the colour given at construction;
 * child widgets are painted on top of it.
 */
#include "app/windows/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace pomelet {

RoundedPanel::RoundedPanel(QColor fill, QWidget *parent) : QWidget(parent), m_fill(fill)
{}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(path, m_fill);
}

} // namespace pomelet
