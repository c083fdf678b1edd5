/*
 * Lays out a warning symbol, a wrapping text and a close button in one row on a tinted panel. The
 * banner does not hide itself: a click on the button only emits dismissRequested, and the receiver
 * decides what follows.
 */
#include "app/windows/ErrorBanner.h"

#include "app/pets/DisplayText.h"
#include "app/windows/AppStyle.h"
#include "app/windows/Icons.h"
#include "app/windows/SymbolLabel.h"
#include "app/windows/WrappingLabel.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace pomelet {

ErrorBanner::ErrorBanner(QWidget *parent)
    : RoundedPanel(AppStyle::withOpacity(AppStyle::orange(), 0.12), parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->addWidget(
        symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), AppStyle::orange(), this), 0,
        Qt::AlignTop);
    m_text = new WrappingLabel(this);
    m_text->setFont(AppStyle::callout());
    // The stretch of 1 gives the text all spare width; top alignment keeps symbol and button
    // beside the first line when the message wraps.
    row->addWidget(m_text, 1, Qt::AlignTop);
    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setIcon(Icons::symbol(QStringLiteral("xmark")));
    row->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, &ErrorBanner::dismissRequested);
}

void ErrorBanner::setText(const QString &text)
{
    // Only the label gets the cut text, so shownText() can be shorter than what was passed in.
    m_text->setText(DisplayText::cut(text, shownLimit));
    setToolTip(text);
}

QString ErrorBanner::shownText() const
{
    return m_text->text();
}

} // namespace pomelet
