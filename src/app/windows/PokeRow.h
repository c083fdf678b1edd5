// The menu's row of poke buttons, "Pat", "Poke" and "Boop", sharing the row's width. Each
// sends its poke through the controller and is enabled only while the live connection is up.
#pragma once

#include "core/records/PokeKind.h"

#include <QWidget>

class QPushButton;

namespace pomelet {

class AppModel;

class PokeRow : public QWidget
{
    Q_OBJECT

public:
    // The controller must outlive the row.
    explicit PokeRow(AppModel &model, QWidget *parent = nullptr);

    QPushButton *button(PokeKind kind) const;

private:
    QPushButton *pokeButton(const QString &title, const QString &symbol, PokeKind kind);
    void refresh();

    AppModel &m_model;
    QPushButton *m_buttons[allPokeKinds.size()] = {};
};

} // namespace pomelet
