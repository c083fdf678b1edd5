// The menu's block while a partner is there, top to bottom 12 points apart: the poke row, a
// divider, the sticker picker, the note field, a divider and the focus timer. Built afresh each
// time a partner comes, so a half-typed note goes with the partner.
#pragma once

#include <QWidget>

namespace pomelet {

class AppModel;
class FocusTimerView;
class NoteField;
class PokeRow;
class StickerPickerView;

class PartnerControls : public QWidget
{
    Q_OBJECT

public:
    static constexpr int spacing = 12;

    // The controller must outlive the block.
    explicit PartnerControls(AppModel &model, QWidget *parent = nullptr);

    PokeRow *pokeRow() const { return m_pokes; }
    StickerPickerView *stickerPicker() const { return m_picker; }
    NoteField *noteField() const { return m_note; }
    FocusTimerView *focusTimer() const { return m_timer; }

private:
    PokeRow *m_pokes = nullptr;
    StickerPickerView *m_picker = nullptr;
    NoteField *m_note = nullptr;
    FocusTimerView *m_timer = nullptr;
};

} // namespace pomelet
