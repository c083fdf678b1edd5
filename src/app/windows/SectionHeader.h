// A Pet Studio section title: the title in the headline font and an optional detail in the
// secondary caption style beside it, on one text baseline.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace pomelet {

QWidget *sectionHeader(const QString &title, const std::optional<QString> &detail = std::nullopt,
                       QWidget *parent = nullptr);

} // namespace pomelet
