// The Pet Studio ("studio"): the user designs their own pet on a draft, a private copy of the
// controller's recipe taken on the window's first appearance, watches it in the animated
// preview and hands it to the controller only with Save (Ctrl+S). Revert and Save are enabled
// while the draft differs from the saved look, the name included. Closing the window keeps
// the draft for the next opening; nothing here is stored. Main thread only.
#pragma once

#include "app/controller/AppModel.h"
#include "app/pets/PetAssets.h"
#include "app/pets/PetRenderer.h"
#include "app/windows/WindowRouter.h"
#include "core/records/AnyRandom.h"
#include "core/records/Recipe.h"

#include <QWidget>

class QComboBox;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pomelet {

class StudioPreview;
class StudioSections;

class PetStudioView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize fixedSize{860, 620};

    // The model, assets and renderer must outlive the view; Shuffle draws from `random`.
    PetStudioView(AppModel &model, PetAssets &assets, PetRenderer &renderer, AnyRandom random,
                  QWidget *parent = nullptr);

    // The "Pet Studio" window of the shared assets, drawing from the system's random source.
    static std::unique_ptr<PetStudioView> makeWindow(AppModel &model);
    // What the shell registers with the window router under "studio".
    static WindowRouter::Factory windowFactory(AppModel &model);

    const Recipe &draft() const { return m_draft; }
    bool isDraftLoaded() const { return m_loaded; }

    StudioPreview *preview() const { return m_preview; }
    StudioSections *sections() const { return m_sections; }
    QComboBox *animationPicker() const { return m_animationPicker; }
    QLineEdit *nameField() const { return m_nameField; }
    QPushButton *shuffleButton() const { return m_shuffle; }
    QPushButton *revertButton() const { return m_revert; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *caption() const { return m_caption; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *previewColumn();
    QLayout *animationRow(QWidget *column);
    QLayout *editButtons(QWidget *column);
    void setDraft(const Recipe &draft);
    void updateButtons();
    void updateCaption();
    void animationActivated(int index);

    AppModel &m_model;
    PetAssets &m_assets;
    PetRenderer &m_renderer;
    AnyRandom m_random;
    const Clock &m_clock;
    Recipe m_draft = Recipe::defaultRecipe();
    bool m_loaded = false;

    StudioPreview *m_preview = nullptr;
    StudioSections *m_sections = nullptr;
    QComboBox *m_animationPicker = nullptr;
    QLineEdit *m_nameField = nullptr;
    QPushButton *m_shuffle = nullptr;
    QPushButton *m_revert = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_caption = nullptr;
};

} // namespace pomelet
