// The Pet Studio's editing column: presets (couple cards, then single presets), one section
// per layer kind, the accessory toggles and the four colour rows. Each choice shows the whole
// pet as it would look with it; sections whose lists are empty are left out. The column only
// shows a draft and reports what the user picked; it never edits anything itself.
#pragma once

#include "app/pets/PetAssets.h"
#include "app/pets/PetRenderer.h"
#include "app/windows/PaletteRow.h"
#include "app/windows/StudioThumb.h"
#include "core/records/Recipe.h"

#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace pomelet {

class StudioSections : public QWidget
{
    Q_OBJECT

public:
    // The assets and the renderer must outlive the column.
    StudioSections(PetAssets &assets, PetRenderer &renderer, QWidget *parent = nullptr);

    // Marks the draft's choices and draws the pictures whose look changed.
    void showDraft(const Recipe &draft);

    // One choice on screen, for tests and tools.
    struct Choice
    {
        QString section;
        QString name;
        StudioThumb *thumb = nullptr;
    };
    std::vector<Choice> choices() const;
    // The section titles in their order.
    QStringList sectionTitles() const;
    const std::vector<PaletteRow *> &paletteRows() const { return m_paletteRows; }
    // How many pictures were asked of the renderer so far.
    std::size_t thumbnailRequests() const { return m_thumbnailRequests; }

Q_SIGNALS:
    // A preset's recipe was clicked; the name rule is the owner's.
    void presetChosen(const Recipe &preset);
    // Any other choice, as the whole new draft.
    void draftEdited(const Recipe &draft);

private:
    struct Option
    {
        QString section;
        QString name;
        StudioThumb *thumb = nullptr;
        std::function<Recipe(const Recipe &)> picture;
        std::function<bool(const Recipe &)> selected;
        std::optional<Recipe> shownLook;
    };
    using Edit = std::function<Recipe(const Recipe &)>;

    void addPresets();
    enum class NoneChoice { Offered, NotOffered };

    void addLayerSection(const QString &title, LayerKind kind, NoneChoice none);
    void addAccessories();
    void addColours();
    void addHeader(const QString &title, const std::optional<QString> &detail = std::nullopt);

    StudioThumb *addOption(Option option);
    QWidget *optionCell(const QString &name, StudioThumb *thumb, int width);
    void connectEdit(StudioThumb *thumb, Edit edit);
    QWidget *coupleCard(const CoupleSet &set, QWidget *parent);
    StudioThumb *presetThumb(const Preset &preset, int side, QWidget *parent);

    PetAssets &m_assets;
    PetRenderer &m_renderer;
    QVBoxLayout *m_column = nullptr;
    QStringList m_titles;
    std::vector<Option> m_options;
    std::vector<PaletteRow *> m_paletteRows;
    Recipe m_draft;
    std::size_t m_thumbnailRequests = 0;
};

} // namespace pomelet
