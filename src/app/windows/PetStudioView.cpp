/*
 * Runs the pet editor around one draft recipe, which goes through setDraft whatever changes it:
 * section edits, presets, typed names, Shuffle or Revert. setDraft stores the draft, pushes it
 * back into the name field, the sections and the preview, and compares it with the model's recipe
 * to set the buttons. The first show event loads the draft; until then setDraft leaves the
 * sections and the preview alone. Save goes the other way and hands the draft to the model.
 */
#include "app/windows/PetStudioView.h"

#include "app/windows/AppStyle.h"
#include "app/windows/Icons.h"
#include "app/windows/RecipeEdits.h"
#include "app/windows/RecipeShuffle.h"
#include "app/windows/StudioPreview.h"
#include "app/windows/StudioSections.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pomelet {

namespace {

constexpr int previewColumnWidth = 250;

// Falls back to the shared system clock when the environment has none. The view keeps the result
// as a reference, so a clock from the environment must outlive the view.
const Clock &clockOf(const AppModel &model)
{
    const Clock *clock = model.environment().clock;
    return clock ? *clock : SystemClock::shared();
}

// "idle" → "Idle".
QString animationTitle(PetAnimation animation)
{
    // The length is passed along, so the raw value needs no terminating null.
    QString title =
        QString::fromLatin1(rawValue(animation).data(), qsizetype(rawValue(animation).size()));
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    return title;
}

// The platform's prominent button: the accent colour behind light text, while enabled.
void makeProminent(QPushButton *button)
{
    // Works on a copy of the button's palette and leaves the Disabled group as it was, so a
    // disabled button loses the accent look.
    QPalette palette = button->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, AppStyle::accent());
        palette.setColor(group, QPalette::ButtonText,
                         palette.color(group, QPalette::HighlightedText));
    }
    button->setPalette(palette);
}

} // namespace

PetStudioView::PetStudioView(AppModel &model, PetAssets &assets, PetRenderer &renderer,
                             AnyRandom random, QWidget *parent)
    : QWidget(parent), m_model(model), m_assets(assets), m_renderer(renderer),
      m_random(std::move(random)), m_clock(clockOf(model))
{
    setFixedSize(fixedSize);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Has to run before the updates at the end of the constructor: it creates the buttons and the
    // caption they write to.
    row->addWidget(previewColumn(), 0, Qt::AlignTop);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    row->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidgetResizable(true);
    // Made without a parent because setWidget takes ownership of it.
    m_sections = new StudioSections(assets, renderer);
    scroll->setWidget(m_sections);
    row->addWidget(scroll, 1);

    // An edit makes a round trip: the sections report a changed draft, and setDraft shows it in
    // them again.
    connect(m_sections, &StudioSections::draftEdited, this, &PetStudioView::setDraft);
    // The saved name is read at the click, so a preset is judged against the recipe as last saved,
    // not as it was when the window was built.
    connect(m_sections, &StudioSections::presetChosen, this, [this](const Recipe &preset) {
        setDraft(RecipeEdits::applyPreset(m_draft, preset, m_model.myRecipe().name));
    });
    // A change of the saved recipe only refreshes the buttons; the user's draft is not
    // overwritten.
    connect(&m_model, &AppModel::myRecipeChanged, this, &PetStudioView::updateButtons);
    connect(&m_model, &AppModel::partnerChanged, this, &PetStudioView::updateCaption);
    updateButtons();
    updateCaption();
}

QWidget *PetStudioView::previewColumn()
{
    auto *column = new QWidget(this);
    column->setFixedSize(previewColumnWidth, fixedSize.height());
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);

    m_preview = new StudioPreview(m_assets, m_renderer, m_clock, column);
    stack->addWidget(m_preview, 0, Qt::AlignHCenter);
    stack->addLayout(animationRow(column));

    m_nameField = new QLineEdit(column);
    m_nameField->setPlaceholderText(QStringLiteral("Name"));
    stack->addWidget(m_nameField);
    // textEdited fires for typing but not for setText, so the setText call in setDraft does not
    // come back here.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &name) {
        Recipe edited = m_draft;
        edited.name = name.toStdString();
        setDraft(edited);
    });

    stack->addLayout(editButtons(column));

    m_save = new QPushButton(Icons::symbol(QStringLiteral("checkmark.circle.fill"),
                                           palette().color(QPalette::HighlightedText)),
                             QStringLiteral("Save"), column);
    m_save->setShortcut(QKeySequence::Save);
    makeProminent(m_save);
    stack->addWidget(m_save);
    // The buttons are compared again right here, whether or not saveRecipe emitted
    // myRecipeChanged.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_model.saveRecipe(m_draft);
        updateButtons();
    });

    m_caption = new QLabel(column);
    m_caption->setFont(AppStyle::caption());
    m_caption->setWordWrap(true);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, AppStyle::secondary());
    m_caption->setPalette(captionPalette);
    stack->addWidget(m_caption);
    stack->addStretch(1);
    return column;
}

QLayout *PetStudioView::animationRow(QWidget *column)
{
    // Needs no parent: previewColumn adds it to its stack, which takes it over. The widgets get
    // the column as parent directly.
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Animation"), column);
    m_animationPicker = new QComboBox(column);
    // Items are added in the order of allPetAnimations, because animationActivated uses the item
    // index as an index into that array.
    for (const PetAnimation animation : allPetAnimations)
        m_animationPicker->addItem(animationTitle(animation));
    label->setBuddy(m_animationPicker);
    row->addWidget(label);
    row->addWidget(m_animationPicker, 1);
    connect(m_animationPicker, &QComboBox::activated, this, &PetStudioView::animationActivated);
    return row;
}

QLayout *PetStudioView::editButtons(QWidget *column)
{
    auto *row = new QHBoxLayout;
    m_shuffle = new QPushButton(Icons::symbol(QStringLiteral("shuffle")), QStringLiteral("Shuffle"),
                                column);
    m_revert = new QPushButton(QStringLiteral("Revert"), column);
    row->addStretch(1);
    row->addWidget(m_shuffle);
    row->addWidget(m_revert);
    row->addStretch(1);
    connect(m_shuffle, &QPushButton::clicked, this,
            [this] { setDraft(shuffledRecipe(m_draft, m_assets.catalog(), m_random)); });
    // Takes back the name as well, since the whole saved recipe becomes the draft.
    connect(m_revert, &QPushButton::clicked, this, [this] { setDraft(m_model.myRecipe()); });
    return row;
}

std::unique_ptr<PetStudioView> PetStudioView::makeWindow(AppModel &model)
{
    auto window = std::make_unique<PetStudioView>(model, PetAssets::shared(), PetRenderer::shared(),
                                                  AnyRandom::system());
    // CustomizeWindowHint turns off the default title bar hints, so only the listed ones apply.
    // Maximize is left out, in keeping with the fixed size.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window->setWindowTitle(QStringLiteral("Pet Studio"));
    return window;
}

// The factory holds the model by reference, so the model must outlive it. Each call builds a new
// window, whose draft is loaded at its first show.
WindowRouter::Factory PetStudioView::windowFactory(AppModel &model)
{
    return [&model]() -> std::unique_ptr<QWidget> { return makeWindow(model); };
}

void PetStudioView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again at each reopening; returning here is what preserves unsaved edits.
    if (m_loaded)
        return;
    // Must be set before setDraft, which would otherwise skip the sections and the preview and
    // leave them without the loaded recipe.
    m_loaded = true;
    setDraft(m_model.myRecipe());
}

void PetStudioView::setDraft(const Recipe &draft)
{
    m_draft = draft;
    const QString name = QString::fromStdString(m_draft.name);
    // setText moves the cursor to the end of the field. Skipping it when the text already matches
    // keeps the cursor in place while the user types in the middle of the name.
    if (m_nameField->text() != name)
        m_nameField->setText(name);
    if (m_loaded) {
        m_sections->showDraft(m_draft);
        // The preview gets the recipe with its name cleared, so typing a name passes it an equal
        // look each time.
        m_preview->setLook(RecipeEdits::look(m_draft));
    }
    updateButtons();
}

void PetStudioView::updateButtons()
{
    // Compares whole recipes, so an edit that is undone by hand disables both buttons again.
    const bool changed = m_draft != m_model.myRecipe();
    m_revert->setEnabled(changed);
    m_save->setEnabled(changed);
}

void PetStudioView::updateCaption()
{
    m_caption->setText(m_model.hasPartner()
                           ? QStringLiteral("Saving sends your new look to your partner.")
                           : QStringLiteral("Your partner will see this pet."));
}

void PetStudioView::animationActivated(int index)
{
    // Rejects -1, Qt's index for no item, before the cast to an unsigned type would turn it into a
    // huge number.
    if (index < 0 || std::size_t(index) >= allPetAnimations.size())
        return;
    const PetAnimation chosen = allPetAnimations[std::size_t(index)];
    // activated also fires when the user picks the entry already selected; without this check that
    // would set the same animation again with a new start time.
    if (chosen == m_preview->animation())
        return;
    m_preview->setAnimation(chosen, m_clock.now());
}

} // namespace pomelet
