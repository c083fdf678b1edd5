// The thin sunken line between the menu window's sections.
#pragma once

#include <QFrame>

namespace pomelet {

QFrame *divider(QWidget *parent);

} // namespace pomelet
