/*
 * Offers a colour as fixed swatches plus a dialog behind the well, and reports a pick through
 * colourChosen without changing its own display. A swatch click and the dialog's accepted colour
 * both end in that signal. The marked swatch, the well and the dialog's starting colour move only
 * when showColour is called, so the receiver of the signal has to call it for the pick to appear.
 */
#include "app/windows/PaletteRow.h"

#include "app/windows/AppStyle.h"
#include "app/windows/ColourConversion.h"
#include "app/windows/StudioSwatches.h"

#include <QHBoxLayout>
#include <QLabel>

namespace pomelet {

PaletteRow::PaletteRow(const QString &title, RecipeEdits::PaletteSlot slot, QWidget *parent)
    : QWidget(parent), m_slot(slot), m_title(title)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *label = new QLabel(title, this);
    label->setFont(AppStyle::callout());
    label->setFixedWidth(52);
    row->addWidget(label, 0, Qt::AlignVCenter);
    for (const std::string_view text : studioSwatches) {
        // A text that does not parse becomes the default colour, so the row still gets a button
        // for it.
        const RGBColor colour = RGBColor::fromHex(text).value_or(RGBColor{});
        auto *swatch = new SwatchButton(ColourConversion::qColour(colour), this);
        connect(swatch, &QAbstractButton::clicked, this,
                [this, colour] { Q_EMIT colourChosen(m_slot, colour); });
        row->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches.push_back(swatch);
    }
    m_well = new ColourWell(this);
    m_well->setAccessibleName(title);
    connect(m_well, &QAbstractButton::clicked, this, &PaletteRow::openDialog);
    row->addWidget(m_well, 0, Qt::AlignVCenter);
    row->addStretch(1);
    showColour(m_colour);
}

void PaletteRow::showColour(const RGBColor &colour)
{
    m_colour = colour;
    const QColor shown = ColourConversion::qColour(colour);
    // A colour that equals none of the swatches passes false to them all, and only the well shows
    // it.
    for (SwatchButton *swatch : m_swatches)
        swatch->setCurrent(swatch->colour() == shown);
    m_well->setColour(shown);
}

void PaletteRow::openDialog()
{
    if (!m_dialog) {
        m_dialog = new QColorDialog(this);
        m_dialog->setWindowTitle(m_title);
        m_dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        connect(m_dialog, &QColorDialog::colorSelected, this, [this](const QColor &picked) {
            if (const auto colour = ColourConversion::rgbColour(picked))
                Q_EMIT colourChosen(m_slot, *colour);
        });
    }
    // The dialog is kept between openings and may still hold an earlier pick, so the current
    // colour is set each time.
    m_dialog->setCurrentColor(ColourConversion::qColour(m_colour));
    m_dialog->open();
}

} // namespace pomelet
