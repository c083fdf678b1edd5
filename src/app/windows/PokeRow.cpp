/*
 * Builds one button for each of three kinds of poke and stores it in an array under its enum
 * value. A click passes the kind to the model. The connectionChanged signal leads to refresh,
 * which reads the model's state afresh and enables or disables the buttons together.
 */
#include "app/windows/PokeRow.h"

#include "app/controller/AppModel.h"
#include "app/windows/Icons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace pomelet {

PokeRow::PokeRow(AppModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(
        pokeButton(QStringLiteral("Pat"), QStringLiteral("hand.raised.fill"), PokeKind::Pat));
    row->addWidget(pokeButton(QStringLiteral("Poke"), QStringLiteral("hand.point.up.left.fill"),
                              PokeKind::Poke));
    row->addWidget(pokeButton(QStringLiteral("Boop"), QStringLiteral("sparkles"), PokeKind::Boop));
    connect(&m_model, &AppModel::connectionChanged, this, &PokeRow::refresh);
    // The signal reports later changes only, so the starting state is read here. All the buttons
    // must exist by now, as refresh goes through the whole array without a null check.
    refresh();
}

QPushButton *PokeRow::button(PokeKind kind) const
{
    // Relies on the enum values running from zero without gaps, below the size of allPokeKinds.
    return m_buttons[std::size_t(kind)];
}

QPushButton *PokeRow::pokeButton(const QString &title, const QString &symbol, PokeKind kind)
{
    auto *button = new QPushButton(Icons::symbol(symbol), title, this);
    // The object name comes from the kind's raw value, so it does not depend on the visible title.
    button->setObjectName(
        QString::fromUtf8(rawValue(kind).data(), qsizetype(rawValue(kind).size())));
    // The three share the row's width equally.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QPushButton::clicked, this, [this, kind] { m_model.poke(kind); });
    m_buttons[std::size_t(kind)] = button;
    return button;
}

void PokeRow::refresh()
{
    const bool connected = m_model.connection().is<ConnectionState::Connected>();
    for (QPushButton *button : m_buttons)
        button->setEnabled(connected);
}

} // namespace pomelet
