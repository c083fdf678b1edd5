/*
 * Builds a plain widget with one or two labels in a row, the second only when a detail is given.
 */
#include "app/windows/SectionHeader.h"

#include "app/windows/AppStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pomelet {

QWidget *sectionHeader(const QString &title, const std::optional<QString> &detail, QWidget *parent)
{
    // The labels and the layout belong to this widget, and without a parent the caller owns it.
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("sectionHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titleLabel = new QLabel(title, header);
    titleLabel->setFont(AppStyle::headline());
    row->addWidget(titleLabel, 0, Qt::AlignBaseline);
    if (detail) {
        auto *detailLabel = new QLabel(*detail, header);
        detailLabel->setFont(AppStyle::caption());
        QPalette palette = detailLabel->palette();
        palette.setColor(QPalette::WindowText, AppStyle::secondary());
        detailLabel->setPalette(palette);
        row->addWidget(detailLabel, 0, Qt::AlignBaseline);
    }
    // The stretch takes the spare width, so the labels stay together at the left.
    row->addStretch(1);
    return header;
}

} // namespace pomelet
