/*
 * Lays out the room code with its copy button, a waiting line and a leave button, and keeps them
 * in step with the model's pairing code. The constructor builds both the code panel and the
 * waiting line once; refresh() then switches between them on each pairingCodeChanged. The copy
 * button's look depends on m_copied alone and has its own refresh.
 */
#include "app/windows/WaitingForPartnerView.h"

#include "app/controller/AppModel.h"
#include "app/windows/AppStyle.h"
#include "app/windows/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pomelet {

namespace {

// The destructive role's colour.
const QColor destructive(0xFF, 0x3B, 0x30);

// Bold monospaced 28 pt type with 4 px added between letters, so single characters of the code are
// easy to tell apart.
QFont codeFont()
{
    QFont font = AppStyle::monospaced();
    font.setPointSizeF(28);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    return font;
}

QLabel *callout(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(AppStyle::callout());
    return label;
}

} // namespace

WaitingForPartnerView::WaitingForPartnerView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_codePanel = new QWidget(this);
    auto *panel = new QVBoxLayout(m_codePanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(8);
    panel->addWidget(callout(QStringLiteral("Share this code with your partner:"), m_codePanel));
    auto *codeRow = new QHBoxLayout;
    m_code = new QLabel(m_codePanel);
    m_code->setFont(codeFont());
    // Lets the user select the code by mouse as another way to copy it.
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_copy = new QPushButton(m_codePanel);
    codeRow->addWidget(m_code);
    codeRow->addStretch(1);
    codeRow->addWidget(m_copy);
    panel->addLayout(codeRow);
    auto *note = new QLabel(QStringLiteral("The code works for 24 hours. Meanwhile, the pet on "
                                           "your screen is a preview of yours."),
                            m_codePanel);
    note->setWordWrap(true);
    note->setFont(AppStyle::caption());
    // The palette is copied, changed and set back, so just the text colour differs from the
    // inherited palette.
    QPalette secondary = note->palette();
    secondary.setColor(QPalette::WindowText, AppStyle::secondary());
    note->setPalette(secondary);
    panel->addWidget(note);
    column->addWidget(m_codePanel);
    connect(m_copy, &QPushButton::clicked, this, &WaitingForPartnerView::copy);

    m_waiting = callout(QStringLiteral("Waiting for your partner…"), this);
    column->addWidget(m_waiting);

    m_leave = new QToolButton(this);
    m_leave->setAutoRaise(true);
    m_leave->setText(QStringLiteral("Leave room"));
    m_leave->setFont(AppStyle::caption());
    QPalette red = m_leave->palette();
    red.setColor(QPalette::ButtonText, destructive);
    m_leave->setPalette(red);
    column->addWidget(m_leave, 0, Qt::AlignLeft);
    // The model is the context object, so the connection ends when either the button or the model
    // is destroyed.
    connect(m_leave, &QToolButton::clicked, &m_model, [this] { m_model.leaveRoom(); });

    connect(&m_model, &AppModel::pairingCodeChanged, this, &WaitingForPartnerView::refresh);
    // The copy button was created without text or icon, and refresh() does not touch it, so both
    // calls are needed for a complete first state.
    refreshCopyButton();
    refresh();
}

void WaitingForPartnerView::copy()
{
    // The code is read from the model at the click, not from the label, and a click without a code
    // leaves the clipboard and m_copied unchanged.
    const std::optional<QString> &code = m_model.pairingCode();
    if (!code)
        return;
    m_model.environment().clipboard->setText(*code);
    m_copied = true;
    refreshCopyButton();
}

void WaitingForPartnerView::refresh()
{
    const std::optional<QString> &code = m_model.pairingCode();
    // The two conditions are opposites, so exactly one of the panel and the waiting line is set
    // visible. The leave button stays in both cases.
    m_codePanel->setVisible(code.has_value());
    m_waiting->setVisible(!code.has_value());
    // Without a code the label is emptied, so an old code does not linger in the hidden panel.
    m_code->setText(code.value_or(QString()));
}

void WaitingForPartnerView::refreshCopyButton()
{
    m_copy->setText(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    m_copy->setIcon(
        Icons::symbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
}

} // namespace pomelet
