/*
 * Builds a label whose icon is as tall as its font's line, rendered for the label's device pixel
 * ratio so it stays sharp.
 */
#include "app/windows/SymbolLabel.h"

#include "app/windows/Icons.h"

#include <QFontMetrics>

namespace pomelet {

QLabel *symbolLabel(const QString &name, std::optional<QColor> tint, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const int side = QFontMetrics(label->font()).height();
    label->setPixmap(
        Icons::symbol(name, tint).pixmap(QSize(side, side), label->devicePixelRatioF()));
    label->setObjectName(name);
    return label;
}

} // namespace pomelet
