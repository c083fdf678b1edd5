/*
 * Stacks the partner widgets in one column and hands each the same model; the block keeps no
 * reference to the model itself, and as the widgets' parent it deletes them when it goes.
 */
#include "app/windows/PartnerControls.h"

#include "app/windows/Divider.h"
#include "app/windows/FocusTimerView.h"
#include "app/windows/NoteField.h"
#include "app/windows/PokeRow.h"
#include "app/windows/StickerPickerView.h"

#include <QVBoxLayout>

namespace pomelet {

PartnerControls::PartnerControls(AppModel &model, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    m_pokes = new PokeRow(model, this);
    m_picker = new StickerPickerView(model, this);
    m_note = new NoteField(model, this);
    m_timer = new FocusTimerView(model, this);
    column->addWidget(m_pokes);
    column->addWidget(divider(this));
    column->addWidget(m_picker);
    column->addWidget(m_note);
    column->addWidget(divider(this));
    column->addWidget(m_timer);
}

} // namespace pomelet
