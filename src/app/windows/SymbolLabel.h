// A label that shows one of our symbol icons at the size of a line of text.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include <optional>

namespace pomelet {

QLabel *symbolLabel(const QString &name, std::optional<QColor> tint, QWidget *parent = nullptr);

} // namespace pomelet
