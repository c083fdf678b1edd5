/*
 * Fills a column with sections of clickable thumbnails for presets, layers and accessories, and
 * with rows for the palette colours. Each thumbnail is an Option with two functions of the draft:
 * one gives the recipe to picture, the other tells whether it is selected. showDraft runs them
 * over m_options, so the thumbnails get their pictures only once it is called. Clicks emit
 * presetChosen or draftEdited with a finished recipe and leave m_draft alone; an edit shows here
 * when the new draft comes back through showDraft.
 */
#include "app/windows/StudioSections.h"

#include "app/windows/AdaptiveGridLayout.h"
#include "app/windows/AppStyle.h"
#include "app/windows/RecipeEdits.h"
#include "app/windows/SectionHeader.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace pomelet {

namespace {

// The least column width of a grid and its gap, which is used both across and down.
struct GridMetrics
{
    int minimumColumn;
    int spacing;
};
constexpr GridMetrics coupleGrid{170, 10};
constexpr GridMetrics presetGrid{72, 8};
constexpr GridMetrics optionGrid{64, 8};

// Each thumb is narrower than its column: 60 in 72 and 56 in 64. A couple card with two members
// needs 2 × 64 + 2 + 2 × 6 = 142 of its 170 pixels.
constexpr int coupleThumbSide = 64;
constexpr int presetThumbSide = 60;
constexpr int optionThumbSide = 56;

// Both the header's text and the section name recorded with each preset's option.
const QString presetsTitle = QStringLiteral("Presets");

QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

QWidget *grid(const GridMetrics &metrics, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    // Handing the widget to the layout installs it there; callers add their cells through the
    // widget's layout().
    new AdaptiveGridLayout(metrics.minimumColumn, metrics.spacing, metrics.spacing, widget);
    return widget;
}

// A couple set's card: its members side by side over a faint pink rounded backing.
class CoupleCard : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, AppStyle::withOpacity(QColor(255, 45, 85), 0.07));
    }
};

} // namespace

StudioSections::StudioSections(PetAssets &assets, PetRenderer &renderer, QWidget *parent)
    : QWidget(parent), m_assets(assets), m_renderer(renderer), m_draft(Recipe::defaultRecipe())
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(18);
    // m_column must exist by now, as each of these calls appends to it. Their order is the order
    // on screen, in sectionTitles and in choices.
    addPresets();
    addLayerSection(QStringLiteral("Base"), LayerKind::Bases, NoneChoice::NotOffered);
    addLayerSection(QStringLiteral("Eyes"), LayerKind::Eyes, NoneChoice::Offered);
    addLayerSection(QStringLiteral("Mouth"), LayerKind::Mouths, NoneChoice::Offered);
    addLayerSection(QStringLiteral("Outfit"), LayerKind::Outfits, NoneChoice::Offered);
    addAccessories();
    addLayerSection(QStringLiteral("Held item"), LayerKind::Held, NoneChoice::Offered);
    addColours();
    m_column->addStretch(1);
}

void StudioSections::showDraft(const Recipe &draft)
{
    m_draft = draft;
    for (Option &option : m_options) {
        // The mark is refreshed for each draft, before the early way out below, since it can
        // change while the picture stays the same.
        option.thumb->setSelected(option.selected(draft));
        // The look decides whether to render. A preset's picture ignores the draft, so it is
        // rendered on the first call only; a layer's picture is built on the draft and is rendered
        // again when its look changes.
        Recipe look = RecipeEdits::look(option.picture(draft));
        if (option.shownLook == look)
            continue;
        // Counts what is asked of the renderer, whether or not an image comes back; looks skipped
        // above do not count.
        ++m_thumbnailRequests;
        option.thumb->setImage(m_renderer.thumbnail(look, "idle", 0).value_or(QImage()));
        // Stored even when no image came back, so the same look is not asked for again on the next
        // draft.
        option.shownLook = std::move(look);
    }
    for (PaletteRow *row : m_paletteRows)
        row->showColour(RecipeEdits::colour(draft.palette, row->slot()));
}

// Lists the options in the order they were added. The thumbs are lent: they belong to their parent
// widgets, so the pointers last only as long as those.
std::vector<StudioSections::Choice> StudioSections::choices() const
{
    std::vector<Choice> list;
    for (const Option &option : m_options)
        list.push_back({option.section, option.name, option.thumb});
    return list;
}

QStringList StudioSections::sectionTitles() const
{
    return m_titles;
}

void StudioSections::addHeader(const QString &title, const std::optional<QString> &detail)
{
    // Noted together with the header, so sectionTitles names just the sections that were added:
    // the callers return before this when they have nothing to show.
    m_titles.append(title);
    m_column->addWidget(sectionHeader(title, detail, this));
}

void StudioSections::addPresets()
{
    const PresetsFile &file = m_assets.presets();
    const std::vector<Preset> singles = file.singles();
    // Leaves out the whole section, header included, when there are no presets or neither a couple
    // set nor a single one to show.
    if (file.presets.empty() || (file.couples.empty() && singles.empty()))
        return;
    addHeader(presetsTitle);
    if (!file.couples.empty()) {
        QWidget *cards = grid(coupleGrid, this);
        for (const CoupleSet &set : file.couples)
            cards->layout()->addWidget(coupleCard(set, cards));
        m_column->addWidget(cards);
    }
    if (!singles.empty()) {
        QWidget *cells = grid(presetGrid, this);
        for (const Preset &preset : singles) {
            // Made without a parent, because optionCell adopts it in the next statement.
            StudioThumb *thumb = presetThumb(preset, presetThumbSide, nullptr);
            cells->layout()->addWidget(
                optionCell(text(preset.name), thumb, presetGrid.minimumColumn));
        }
        m_column->addWidget(cells);
    }
}

QWidget *StudioSections::coupleCard(const CoupleSet &set, QWidget *parent)
{
    auto *card = new CoupleCard(parent);
    auto *stack = new QVBoxLayout(card);
    stack->setContentsMargins(6, 6, 6, 6);
    stack->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->addStretch(1);
    for (const Preset &preset : m_assets.presets().members(set)) {
        StudioThumb *thumb = presetThumb(preset, coupleThumbSide, card);
        // The card prints only the set's name, so a member's own name goes into its tooltip.
        thumb->setToolTip(text(preset.name));
        row->addWidget(thumb);
    }
    row->addStretch(1);
    stack->addLayout(row);
    auto *name = new QLabel(text(set.name), card);
    name->setFont(AppStyle::caption());
    name->setAlignment(Qt::AlignCenter);
    stack->addWidget(name);
    return card;
}

// Makes the thumb for a preset, in a couple card or in a cell of its own. It is marked only while
// the draft equals the whole recipe, so changing one colour of a chosen preset takes the mark
// away.
StudioThumb *StudioSections::presetThumb(const Preset &preset, int side, QWidget *parent)
{
    // Only a reference, but the lambdas below each capture a copy: the list of singles in
    // addPresets is gone before a click can come.
    const Recipe &recipe = preset.recipe;
    StudioThumb *thumb =
        addOption({presetsTitle, text(preset.name), new StudioThumb(side, parent),
                   [recipe](const Recipe &) { return recipe; },
                   [recipe](const Recipe &d) { return d == recipe; }, std::nullopt});
    // A preset replaces the whole draft, so it has its own signal and does not go through
    // connectEdit.
    connect(thumb, &QAbstractButton::clicked, this,
            [this, recipe] { Q_EMIT presetChosen(recipe); });
    return thumb;
}

void StudioSections::addLayerSection(const QString &title, LayerKind kind, NoneChoice none)
{
    const std::vector<LayerItem> &items = m_assets.catalog().items(kind);
    // A kind without items gets no section, not even one with None alone.
    if (items.empty())
        return;
    addHeader(title);
    QWidget *cells = grid(optionGrid, this);
    // One id serves all three functions: the picture puts it on the draft, the mark compares it
    // with the draft's layer of that kind, and the click emits the same edit that the picture
    // shows.
    auto add = [&](const QString &name, const std::optional<std::string> &id) {
        auto *thumb =
            addOption({title, name, new StudioThumb(optionThumbSide),
                       [kind, id](const Recipe &d) { return RecipeEdits::withLayer(d, kind, id); },
                       [kind, id](const Recipe &d) { return RecipeEdits::layer(d, kind) == id; },
                       std::nullopt});
        connectEdit(thumb,
                    [kind, id](const Recipe &d) { return RecipeEdits::withLayer(d, kind, id); });
        cells->layout()->addWidget(optionCell(name, thumb, optionGrid.minimumColumn));
    };
    // None comes first and is an option like the rest, with an empty id in place of an item's.
    // Three items then make four cells.
    if (none == NoneChoice::Offered)
        add(QStringLiteral("None"), std::nullopt);
    for (const LayerItem &item : items)
        add(text(item.name), item.id);
    m_column->addWidget(cells);
}

void StudioSections::addAccessories()
{
    const std::vector<LayerItem> &items = m_assets.catalog().accessories;
    if (items.empty())
        return;
    const QString title = QStringLiteral("Accessories");
    addHeader(title, QStringLiteral("stack as many as you like"));
    QWidget *cells = grid(optionGrid, this);
    for (const LayerItem &item : items) {
        const std::string id = item.id;
        // The draft holds a list of accessories, so several thumbs can be marked at once, where a
        // layer section compares a single id.
        auto contains = [id](const Recipe &d) {
            return std::find(d.accessory.begin(), d.accessory.end(), id) != d.accessory.end();
        };
        auto *thumb =
            addOption({title, text(item.name), new StudioThumb(optionThumbSide),
                       [id](const Recipe &d) { return RecipeEdits::withAccessory(d, id); },
                       contains, std::nullopt});
        // The click toggles while the picture above adds, so the thumbnail of an accessory already
        // worn still shows it on.
        connectEdit(thumb, [id](const Recipe &d) { return RecipeEdits::toggledAccessory(d, id); });
        cells->layout()->addWidget(optionCell(text(item.name), thumb, optionGrid.minimumColumn));
    }
    m_column->addWidget(cells);
}

void StudioSections::addColours()
{
    addHeader(QStringLiteral("Colours"));
    auto *rows = new QWidget(this);
    auto *stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    const std::pair<const char *, RecipeEdits::PaletteSlot> slots[] = {
        {"Body", RecipeEdits::PaletteSlot::Body},
        {"Belly", RecipeEdits::PaletteSlot::Belly},
        {"Accent", RecipeEdits::PaletteSlot::Accent},
        {"Blush", RecipeEdits::PaletteSlot::Blush}};
    for (const auto &[title, slot] : slots) {
        auto *row = new PaletteRow(QString::fromLatin1(title), slot, rows);
        // The signal brings the slot along, so the same handler does for each row.
        connect(row, &PaletteRow::colourChosen, this,
                [this](RecipeEdits::PaletteSlot chosen, const RGBColor &colour) {
                    Q_EMIT draftEdited(RecipeEdits::withColour(m_draft, chosen, colour));
                });
        stack->addWidget(row);
        // Kept so that showDraft can give the row its slot's colour from the draft.
        m_paletteRows.push_back(row);
    }
    m_column->addWidget(rows);
}

StudioThumb *StudioSections::addOption(Option option)
{
    // Read before the option is moved into the list.
    StudioThumb *thumb = option.thumb;
    // Gives assistive tools a name for what is otherwise only a picture.
    thumb->setAccessibleName(option.name);
    m_options.push_back(std::move(option));
    return thumb;
}

QWidget *StudioSections::optionCell(const QString &name, StudioThumb *thumb, int width)
{
    // Has no parent yet; adding it to the grid's layout gives it one, and with that an owner.
    auto *cell = new QWidget;
    cell->setFixedWidth(width);
    auto *stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    // Here a thumb that was made without a parent gets its owner.
    thumb->setParent(cell);
    stack->addWidget(thumb, 0, Qt::AlignHCenter);
    auto *label = new QLabel(cell);
    label->setFont(AppStyle::caption2());
    label->setAlignment(Qt::AlignHCenter);
    // A name wider than the cell is cut and ends in an ellipsis, so that it cannot widen the
    // column.
    label->setText(QFontMetrics(label->font()).elidedText(name, Qt::ElideRight, width));
    // The texts differ only when the name was cut, and then the tooltip holds it in full.
    if (label->text() != name)
        label->setToolTip(name);
    stack->addWidget(label);
    return cell;
}

// Applies the edit to m_draft as it is at the click, not as it was when the thumb was made, so one
// connection does for later drafts too.
void StudioSections::connectEdit(StudioThumb *thumb, Edit edit)
{
    connect(thumb, &QAbstractButton::clicked, this,
            [this, edit = std::move(edit)] { Q_EMIT draftEdited(edit(m_draft)); });
}

} // namespace pomelet
