/*
 * Creates the line as a child of the given parent, which owns it.
 */
#include "app/windows/Divider.h"

namespace pomelet {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace pomelet
