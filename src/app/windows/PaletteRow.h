// One colour row of the Pet Studio: the slot's title, the eighteen swatches and a colour well
// that opens the colour dialog (no alpha). A swatch click, or the dialog's final choice,
// reports the new colour; the colours shown while the dialog is open change nothing.
#pragma once

#include "app/windows/ColourSwatch.h"
#include "app/windows/RecipeEdits.h"
#include "core/records/RGBColor.h"

#include <QColorDialog>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace pomelet {

class PaletteRow : public QWidget
{
    Q_OBJECT

public:
    PaletteRow(const QString &title, RecipeEdits::PaletteSlot slot, QWidget *parent = nullptr);

    RecipeEdits::PaletteSlot slot() const { return m_slot; }
    // Shows the slot's colour; reports nothing.
    void showColour(const RGBColor &colour);

    const std::vector<SwatchButton *> &swatches() const { return m_swatches; }
    ColourWell *well() const { return m_well; }
    // The colour dialog while it is open (or was opened), else null.
    QColorDialog *dialog() const { return m_dialog; }

Q_SIGNALS:
    void colourChosen(RecipeEdits::PaletteSlot slot, const RGBColor &colour);

private:
    void openDialog();

    RecipeEdits::PaletteSlot m_slot;
    QString m_title;
    RGBColor m_colour;
    std::vector<SwatchButton *> m_swatches;
    ColourWell *m_well = nullptr;
    QPointer<QColorDialog> m_dialog;
};

} // namespace pomelet
