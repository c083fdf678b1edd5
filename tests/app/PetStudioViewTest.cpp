// The Pet Studio on the offscreen platform with a real controller: the draft's life, Save and
// Revert, the editing sections, the preview's timer and the colour dialog.
#include "app/windows/PetStudioView.h"

#include "PetFixture.h"
#include "app/windows/AppStyle.h"
#include "app/windows/ColourConversion.h"
#include "app/windows/PaletteRow.h"
#include "app/windows/RecipeShuffle.h"
#include "app/windows/StudioPreview.h"
#include "app/windows/StudioSections.h"
#include "core/records/SeededRandom.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace pomelet;
using pomelet::test::AppModelHarness;

namespace {

// The two string literals are joined at compile time, so POMELET_SOURCE_DIR must be defined as a
// quoted string. The art comes from the source tree, whatever the working directory is.
QString resourcesFolder()
{
    return QStringLiteral(POMELET_SOURCE_DIR "/resources");
}

// A controller, the real art and a studio on them, shown.
class Studio
{
public:
    // Passing nullopt for the folder gives a studio without art, and the seed fixes what Shuffle
    // draws. The window is built but not shown, so a test can look at its state before the first
    // appearance.
    explicit Studio(std::optional<QString> folder = resourcesFolder(), std::uint64_t seed = 1)
        : assets(std::move(folder)), renderer(assets), model(harness.make()),
          view(std::make_unique<PetStudioView>(*model, assets, renderer,
                                               AnyRandom(SeededRandom(seed))))
    {}

    void show()
    {
        view->show();
        view->activateWindow();
    }

    // Keyboard shortcuts fire only in the active window, and activation arrives later from the
    // window system. This waits up to three seconds and returns false on a timeout, so callers
    // assert on the result.
    bool activate()
    {
        show();
        return test::waitUntil([&] { return view->isActiveWindow(); }, 3000);
    }

    // Returns the first choice with this section and name. A miss is recorded as a failure but
    // doesn't stop the test, so callers still have to check the thumb of the default Choice they
    // get back.
    StudioSections::Choice choice(const QString &section, const QString &name) const
    {
        for (const auto &c : view->sections()->choices())
            if (c.section == section && c.name == name)
                return c;
        ADD_FAILURE() << "no choice " << section.toStdString() << " / " << name.toStdString();
        return {};
    }
    void click(const QString &section, const QString &name) const
    {
        if (StudioThumb *thumb = choice(section, name).thumb)
            thumb->click();
    }
    // A missing choice reads as not selected, but an EXPECT_FALSE can't pass quietly on a misspelt
    // name because choice() has already recorded a failure.
    bool selected(const QString &section, const QString &name) const
    {
        const StudioThumb *thumb = choice(section, name).thumb;
        return thumb && thumb->isSelected();
    }

    // Each character goes to the field as its own key press, and the field inserts the event's
    // text, so the key code doesn't matter. sendEvent delivers at once, so the draft can be
    // checked on the next line. Like real typing, the first character replaces any selection.
    void type(const QString &text) const
    {
        QLineEdit *field = view->nameField();
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
    // Deletes the selection if there is one, otherwise the character before the cursor. After
    // selectAll() a single call therefore empties the name.
    void backspace() const
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(view->nameField(), &press);
    }

    bool canSave() const { return view->saveButton()->isEnabled(); }
    bool canRevert() const { return view->revertButton()->isEnabled(); }

    // The declaration order matters: members are built from top to bottom, and the renderer needs
    // the assets while the view needs the model, assets and renderer. Destruction runs the other
    // way, so the view goes before everything it was given.
    AppModelHarness harness;
    PetAssets assets;
    PetRenderer renderer;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<PetStudioView> view;
};

// An unknown id is recorded as a failure and yields an empty Preset. ASSERT_TRUE would not compile
// here, since it returns without a value.
Preset preset(const PetAssets &assets, const char *id)
{
    const auto found = assets.presets().preset(id);
    EXPECT_TRUE(found) << id;
    return found.value_or(Preset{});
}

} // namespace

TEST(PetStudioView, opensOnTheSavedLookWithSaveAndRevertDisabled)
{
    Studio s;
    EXPECT_FALSE(s.view->isDraftLoaded()) << "nothing is taken before the first appearance";
    s.show();
    EXPECT_TRUE(s.view->isDraftLoaded());
    EXPECT_EQ(s.view->draft(), s.model->myRecipe());
    EXPECT_EQ(s.view->nameField()->text(), QString::fromStdString(s.model->myRecipe().name));
    EXPECT_FALSE(s.canSave());
    EXPECT_FALSE(s.canRevert());
    EXPECT_EQ(s.view->size(), QSize(860, 620));
}

// Save and Revert depend on comparing the draft with the saved recipe, not on whether an edit took
// place: typing "x" and deleting it makes the two equal again, and both buttons go grey.
TEST(PetStudioView, aNameOnlyChangeEnablesSaveAndRevertAndUndoingItDisablesThem)
{
    Studio s;
    s.show();
    s.type(QStringLiteral("x"));
    EXPECT_EQ(s.view->draft().name, s.model->myRecipe().name + "x");
    EXPECT_TRUE(s.canSave());
    EXPECT_TRUE(s.canRevert());
    s.backspace();
    EXPECT_EQ(s.view->draft(), s.model->myRecipe());
    EXPECT_FALSE(s.canSave());
    EXPECT_FALSE(s.canRevert());
}

TEST(PetStudioView, ctrlSSavesTheDraftThroughTheController)
{
    Studio s;
    // Without an active window the shortcut below would not reach the button.
    ASSERT_TRUE(s.activate());
    s.click(QStringLiteral("Eyes"), QStringLiteral("None"));
    s.type(QStringLiteral("!"));
    // A copy of the edited look, kept to compare with what the controller holds and what the store
    // reads back.
    const Recipe edited = s.view->draft();
    ASSERT_NE(edited, s.model->myRecipe());

    EXPECT_EQ(s.view->saveButton()->shortcut(), QKeySequence(QKeySequence::Save));
    // The event is addressed to the name field because that is where a user's focus would be while
    // typing; the shortcut has to work from there too.
    QKeyEvent save(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
    QApplication::sendEvent(s.view->nameField(), &save);
    // A button's shortcut shows the press briefly before it clicks.
    ASSERT_TRUE(test::waitUntil([&] { return s.model->myRecipe() == edited; }, 3000));
    EXPECT_EQ(s.model->store().loadRecipe(), edited) << "the controller wrote recipe.json";
    EXPECT_FALSE(s.canSave());
    EXPECT_FALSE(s.canRevert());

    // Disabled, the shortcut does nothing: the saved look stays even when the file changes.
    QFile::remove(s.model->paths().recipePath());
    // A second save would write the same recipe and leave myRecipe() unchanged, so the reappearing
    // file is the evidence to watch for. When the test passes, the wait below runs its full 400
    // ms.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
    QApplication::sendEvent(s.view->nameField(), &again);
    EXPECT_FALSE(
        test::waitUntil([&] { return QFile::exists(s.model->paths().recipePath()); }, 400));
}

TEST(PetStudioView, saveHandsTheDraftOverAndRevertRestoresTheSavedLookWithItsName)
{
    Studio s;
    s.show();
    // Copied before the edits, so that the reverted draft is compared with the look from the start
    // of the test.
    const Recipe saved = s.model->myRecipe();
    s.click(QStringLiteral("Base"), QStringLiteral("Bear"));
    // Selecting first makes "Bo" replace the saved name instead of being added to it.
    s.view->nameField()->selectAll();
    s.type(QStringLiteral("Bo"));
    ASSERT_EQ(s.view->draft().base, "bear");
    s.view->revertButton()->click();
    EXPECT_EQ(s.view->draft(), saved);
    EXPECT_EQ(s.view->nameField()->text(), QString::fromStdString(saved.name));
    EXPECT_FALSE(s.canRevert());

    s.click(QStringLiteral("Base"), QStringLiteral("Bear"));
    // A direct click() runs the handler before it returns, so the model can be checked straight
    // away, unlike the shortcut, which needs a wait.
    s.view->saveButton()->click();
    EXPECT_EQ(s.model->myRecipe().base, "bear");
    EXPECT_FALSE(s.canSave()) << "a second Save needs another change";
}

// The window keeps two looks apart: the draft being edited and the saved one that Revert restores.
// A recipe saved elsewhere replaces the second and leaves the first alone.
TEST(PetStudioView, theControllersNewRecipeMovesOnlyWhatRevertRestores)
{
    Studio s;
    s.show();
    const Recipe draft = s.view->draft();
    Recipe other = draft;
    other.base = "pup";
    // Saved through the controller, not the window's button. The user has edited nothing, yet Save
    // becomes available because the draft now differs from the saved look.
    s.model->saveRecipe(other);
    EXPECT_EQ(s.view->draft(), draft) << "the draft stays";
    EXPECT_TRUE(s.canSave());
    // The draft is taken on the first appearance. Loading it on each show would throw away unsaved
    // edits whenever the window was hidden and reopened.
    s.view->hide();
    s.view->show();
    EXPECT_EQ(s.view->draft(), draft) << "a later appearance keeps the draft";
    s.view->revertButton()->click();
    EXPECT_EQ(s.view->draft(), other);
}

TEST(PetStudioView, showsTheSectionsInOrderWithNoneFirstExceptForTheBase)
{
    Studio s;
    s.show();
    EXPECT_EQ(s.view->sections()->sectionTitles(),
              (QStringList{"Presets", "Base", "Eyes", "Mouth", "Outfit", "Accessories", "Held item",
                           "Colours"}));
    // Groups the choices by section and keeps their order within each one, so front() below is the
    // first card shown.
    std::map<QString, QStringList> names;
    for (const auto &c : s.view->sections()->choices())
        names[c.section].append(c.name);
    EXPECT_EQ(names["Base"], (QStringList{"Cat", "Bunny", "Bear", "Pup", "Mouse"}));
    for (const char *section : {"Eyes", "Mouth", "Outfit", "Held item"}) {
        const QStringList list = names[section];
        // This has to be an ASSERT, because calling front() on an empty list is undefined.
        ASSERT_FALSE(list.isEmpty()) << section;
        EXPECT_EQ(list.front(), QStringLiteral("None")) << section;
        EXPECT_EQ(list.count(QStringLiteral("None")), 1) << section;
    }
    // Accessories are toggled one by one, so an empty list is reached by switching each off and no
    // None card is needed.
    EXPECT_FALSE(names["Accessories"].contains(QStringLiteral("None")));
    EXPECT_EQ(names["Presets"].size(), 10) << "six couple members and four singles";
}

// An empty slot is stored as nullopt, not as an id such as "none". The None card is marked from
// that state, and its click puts the slot back into it.
TEST(PetStudioView, noneIsMarkedWhileTheSlotIsEmptyAndClearsIt)
{
    Studio s;
    s.show();
    const QString eyes = QStringLiteral("Eyes");
    s.click(eyes, QStringLiteral("Shiny"));
    EXPECT_EQ(s.view->draft().eyes, "shiny");
    EXPECT_TRUE(s.selected(eyes, QStringLiteral("Shiny")));
    EXPECT_FALSE(s.selected(eyes, QStringLiteral("None")));

    s.click(eyes, QStringLiteral("None"));
    EXPECT_EQ(s.view->draft().eyes, std::nullopt);
    EXPECT_TRUE(s.selected(eyes, QStringLiteral("None")));
    EXPECT_FALSE(s.selected(eyes, QStringLiteral("Shiny")));

    for (const char *section : {"Mouth", "Outfit", "Held item"}) {
        s.click(section, QStringLiteral("None"));
        EXPECT_TRUE(s.selected(section, QStringLiteral("None"))) << section;
    }
    const Recipe &d = s.view->draft();
    EXPECT_EQ(d.mouth, std::nullopt);
    EXPECT_EQ(d.outfit, std::nullopt);
    EXPECT_EQ(d.held, std::nullopt);
    // The base is a plain string with no None card, so clearing the other slots must leave it
    // filled.
    EXPECT_FALSE(d.base.empty());
}

// A preset replaces the name when the draft still has the saved name or an empty one, and keeps a
// name the user typed. The three clicks below go through these cases in the order saved, typed,
// empty.
TEST(PetStudioView, presetsApplyWithTheNameRuleAndMarkOnlyAnExactMatch)
{
    Studio s;
    s.show();
    const QString presets = QStringLiteral("Presets");
    const Preset peach = preset(s.assets, "peach");
    const Preset plum = preset(s.assets, "plum");
    s.click(presets, QString::fromStdString(peach.name));
    EXPECT_EQ(s.view->draft(), peach.recipe) << "the saved name gives way to the preset's";
    EXPECT_TRUE(s.selected(presets, QString::fromStdString(peach.name)));

    s.view->nameField()->selectAll();
    s.type(QStringLiteral("Bean"));
    EXPECT_FALSE(s.selected(presets, QString::fromStdString(peach.name)))
        << "the name is part of the match";
    s.click(presets, QString::fromStdString(plum.name));
    // The whole recipe is compared, so everything except the name must come from the preset. With
    // "Bean" in place of the preset's name the match isn't exact, and the card stays unmarked.
    Recipe expected = plum.recipe;
    expected.name = "Bean";
    EXPECT_EQ(s.view->draft(), expected) << "a typed name survives";
    EXPECT_FALSE(s.selected(presets, QString::fromStdString(plum.name)));

    s.view->nameField()->selectAll();
    s.backspace();
    s.click(presets, QString::fromStdString(peach.name));
    EXPECT_EQ(s.view->draft(), peach.recipe) << "an empty name takes the preset's";
}

// The list keeps the order of the clicks: Crown then Bow gives crown, bow. Clicking Crown again
// removes it and leaves bow in place.
TEST(PetStudioView, accessoriesToggleInTheOrderPicked)
{
    Studio s;
    s.show();
    const QString section = QStringLiteral("Accessories");
    // This preset is a known starting point without accessories, so the lists below hold just what
    // the test picked.
    s.click(QStringLiteral("Presets"), QStringLiteral("Classic"));
    ASSERT_TRUE(s.view->draft().accessory.empty());
    s.click(section, QStringLiteral("Crown"));
    s.click(section, QStringLiteral("Bow"));
    EXPECT_EQ(s.view->draft().accessory, (std::vector<std::string>{"crown", "bow"}));
    EXPECT_TRUE(s.selected(section, QStringLiteral("Crown")));
    EXPECT_FALSE(s.selected(section, QStringLiteral("Glasses")));
    s.click(section, QStringLiteral("Crown"));
    EXPECT_EQ(s.view->draft().accessory, (std::vector<std::string>{"bow"}));
    EXPECT_FALSE(s.selected(section, QStringLiteral("Crown")));
}

TEST(PetStudioView, typingANameDrawsNoPictureAgain)
{
    Studio s;
    s.show();
    // Counts at three levels: pictures asked for by the sections, thumbnails held by the renderer,
    // and composed looks. An extra request shows up in the first even if the renderer answers it
    // from what it already has.
    const std::size_t requests = s.view->sections()->thumbnailRequests();
    const std::size_t thumbnails = s.renderer.thumbnailCount();
    const std::size_t composed = s.renderer.composedCount();
    ASSERT_GT(requests, 30u) << "every choice got its picture on opening";
    // Three letters less one leave "ab" added to the name, so the draft really is different while
    // the counts are compared.
    s.type(QStringLiteral("abc"));
    s.backspace();
    EXPECT_EQ(s.view->sections()->thumbnailRequests(), requests);
    EXPECT_EQ(s.renderer.thumbnailCount(), thumbnails);
    EXPECT_EQ(s.renderer.composedCount(), composed) << "the preview keeps its composed look";

    // The counterpart to the checks above: the request count does move when the look changes, so
    // its standing still while typing means something.
    s.click(QStringLiteral("Eyes"), QStringLiteral("None"));
    EXPECT_GT(s.view->sections()->thumbnailRequests(), requests) << "a look change redraws";
}

TEST(PetStudioView, everyChoiceShowsAPictureOfTheWholePet)
{
    Studio s;
    s.show();
    for (const auto &c : s.view->sections()->choices()) {
        ASSERT_NE(c.thumb, nullptr);
        EXPECT_FALSE(c.thumb->image().isNull())
            << c.section.toStdString() << " " << c.name.toStdString();
    }
}

TEST(PetStudioView, withoutArtOnlyTheColoursShowAndThePlaceholderPetIsPreviewed)
{
    // With no folder there is no art to choose from. The sections built from it are left out,
    // while the colours, which need none, keep their four rows.
    Studio s(std::nullopt);
    s.show();
    EXPECT_EQ(s.view->sections()->sectionTitles(), QStringList{QStringLiteral("Colours")});
    EXPECT_TRUE(s.view->sections()->choices().empty());
    EXPECT_EQ(s.view->sections()->paletteRows().size(), 4u);
    EXPECT_TRUE(s.view->preview()->shownFrame().has_value()) << "the placeholder body animates";
    // Shuffle has no parts to pick from here, so it must keep the base and leave the outfit empty.
    s.view->shuffleButton()->click();
    EXPECT_EQ(s.view->draft().base, s.model->myRecipe().base);
    EXPECT_EQ(s.view->draft().outfit, std::nullopt);
}

TEST(PetStudioView, theCaptionFollowsThePartner)
{
    Studio s;
    s.show();
    EXPECT_EQ(s.view->caption()->text(), QStringLiteral("Your partner will see this pet."));
    Partner partner;
    partner.memberID = "m-2";
    partner.name = "Bo";
    // The partner changes while the window stays open, so the caption has to follow the model
    // without a reopening or a refresh call.
    AppModelProbe(*s.model).setPartner(partner);
    EXPECT_EQ(s.view->caption()->text(),
              QStringLiteral("Saving sends your new look to your partner."));
    AppModelProbe(*s.model).setPartner(std::nullopt);
    EXPECT_EQ(s.view->caption()->text(), QStringLiteral("Your partner will see this pet."));
}

TEST(PetStudioView, shuffleDrawsFromTheInjectedSource)
{
    Studio s(resourcesFolder(), 2024);
    s.show();
    const Recipe before = s.view->draft();
    // A second generator with the studio's seed gives the same sequence. Both expected looks are
    // drawn from it in turn, the second starting from the first, just as two clicks do. A window
    // that drew extra numbers in between would fall out of step.
    AnyRandom same{SeededRandom(2024)};
    const Recipe first = shuffledRecipe(before, s.assets.catalog(), same);
    const Recipe second = shuffledRecipe(first, s.assets.catalog(), same);
    s.view->shuffleButton()->click();
    EXPECT_EQ(s.view->draft(), first);
    s.view->shuffleButton()->click();
    EXPECT_EQ(s.view->draft(), second);
    EXPECT_EQ(s.view->draft().name, before.name);
}

TEST(PetStudioView, thePreviewRunsOnlyWhileTheWindowShowsAndNotMinimised)
{
    Studio s;
    EXPECT_FALSE(s.view->preview()->isAnimating());
    s.show();
    EXPECT_TRUE(s.view->preview()->isAnimating());
    s.view->hide();
    EXPECT_FALSE(s.view->preview()->isAnimating());
    s.view->show();
    EXPECT_TRUE(s.view->preview()->isAnimating());
    // Qt still counts a minimised window as visible, so stopping the timer on hide alone would
    // leave it running here.
    s.view->setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(s.view->preview()->isAnimating());
    s.view->setWindowState(Qt::WindowNoState);
    s.view->show();
    EXPECT_TRUE(s.view->preview()->isAnimating());
}

TEST(PetStudioView, thePreviewFollowsTheClockAndThePickerRestartsIt)
{
    Studio s;
    s.show();
    StudioPreview *preview = s.view->preview();
    const AnimSpec idle = s.assets.anims().animSpec(PetAnimation::Idle);
    const TimePoint opened = preview->animationStart();
    // One frame lasts 1/fps seconds, and the extra 0.01 keeps rounding from landing just short of
    // the boundary. At 4 fps, for example, 0.26 s times 4 is 1.04, which is frame 1.
    s.harness.clock.advance(1.0 / idle.fps + 0.01);
    // The harness clock moves only when told to, so the test calls step() itself instead of
    // waiting for the timer.
    preview->step();
    EXPECT_EQ(preview->shownFrame(), std::optional<std::size_t>(1));

    QComboBox *picker = s.view->animationPicker();
    ASSERT_EQ(picker->count(), 10);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Idle"));
    EXPECT_EQ(picker->itemText(9), QStringLiteral("Cuddle"));
    // activated is the signal for a choice made by the user. The clock has moved on since opening,
    // so a restart would show as a later start time.
    Q_EMIT picker->activated(0);
    EXPECT_EQ(preview->animationStart(), opened) << "choosing the animation shown changes nothing";

    const int wave = picker->findText(QStringLiteral("Wave"));
    // setCurrentIndex changes the item displayed but doesn't emit activated, so the signal is sent
    // separately to complete the user's choice.
    picker->setCurrentIndex(wave);
    Q_EMIT picker->activated(wave);
    EXPECT_EQ(preview->animation(), PetAnimation::Wave);
    EXPECT_EQ(preview->animationStart(), s.harness.clock.now());
    EXPECT_EQ(preview->shownFrame(), std::optional<std::size_t>(0)) << "from its first frame";

    const Recipe before = s.view->draft();
    s.click(QStringLiteral("Eyes"), QStringLiteral("None"));
    EXPECT_EQ(preview->animation(), PetAnimation::Wave) << "edits leave the animation alone";
    EXPECT_EQ(preview->animationStart(), s.harness.clock.now());
    EXPECT_NE(s.view->draft(), before);
}

TEST(PetStudioView, swatchesSetTheSlotAndTheColourDialogCommitsOnlyItsFinalChoice)
{
    Studio s;
    s.show();
    PaletteRow *body = s.view->sections()->paletteRows().at(0);
    ASSERT_EQ(body->slot(), RecipeEdits::PaletteSlot::Body);
    SwatchButton *mint = body->swatches().at(3);
    mint->click();
    EXPECT_EQ(s.view->draft().palette.body.hex(), "#CAFFBF");
    EXPECT_TRUE(mint->isCurrent());
    EXPECT_FALSE(body->swatches().at(0)->isCurrent());

    body->well()->click();
    // The click returns with the dialog still open, which is what lets the test set a colour and
    // accept or reject it afterwards.
    QColorDialog *dialog = body->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(ColourConversion::rgbColour(dialog->currentColor()), (RGBColor{0xCA, 0xFF, 0xBF}));
    // Scaled to 255 and rounded, these parts become 128 (127.5), 64 (63.75) and 255, the values
    // expected after accept().
    dialog->setCurrentColor(QColor::fromRgbF(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(s.view->draft().palette.body.hex(), "#CAFFBF") << "nothing while choosing";
    dialog->accept();
    EXPECT_EQ(s.view->draft().palette.body, (RGBColor{128, 64, 255}));
    for (SwatchButton *swatch : body->swatches())
        EXPECT_FALSE(swatch->isCurrent()) << "a colour of no swatch rings none";

    // The pointer from the first opening is used again, so this relies on the row keeping its
    // dialog after it was accepted.
    body->well()->click();
    dialog->setCurrentColor(Qt::white);
    dialog->reject();
    EXPECT_EQ(s.view->draft().palette.body, (RGBColor{128, 64, 255})) << "cancel keeps the slot";
}

namespace {

// What the window looks like: grabbed from the X server when there is one (so the window
// manager's and the server's pixels count), else drawn by the widgets themselves.
QImage picture(QWidget &window)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window.screen())
        return window.screen()->grabWindow(window.winId()).toImage();
    return window.grab().toImage();
}

// Counts the pixels that match the colour exactly, with alpha masked out of both. Blended edge
// pixels don't count, so callers compare with a minimum well below the full area.
int pixelsOf(const QImage &image, const QRect &area, QRgb colour)
{
    int count = 0;
    // Clipping keeps pixel() within the image. An area wholly outside gives an empty rectangle,
    // and the result is 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

} // namespace

TEST(PetStudioView, drawsACoupleSetPetInThePreviewAndMarksItsCard)
{
    Studio s;
    ASSERT_TRUE(s.activate());
    const Preset peach = preset(s.assets, "peach");
    s.click(QStringLiteral("Presets"), QString::fromStdString(peach.name));
    ASSERT_EQ(s.view->draft(), peach.recipe);
    ASSERT_TRUE(test::waitUntil([&] { return s.view->preview()->shownFrame().has_value(); }));
    // Let the window system catch up with the last paint.
    test::waitUntil([] { return false; }, 300);
    // One fixed format without transparency makes pixel values comparable whether the picture came
    // from the screen or from the widgets.
    const QImage shot = picture(*s.view).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(860, 620) * s.view->devicePixelRatio());

    // The picture is written to disk only when this variable names a folder; an ordinary run
    // leaves no file.
    if (const QByteArray folder = qgetenv("POMELET_SCREENSHOT_DIR"); !folder.isEmpty())
        shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/pet-studio.png"));

    // The preview's corner is mapped into window coordinates, because the picture covers the whole
    // window.
    const QRect panel(s.view->preview()->mapTo(s.view.get(), QPoint(0, 0)), QSize(216, 216));
    // Sampled close to the panel's edges, away from the pet in the middle. The background goes
    // from a warm tint at the top to a bluish one at the bottom, and the tolerance of 3 allows for
    // small differences in drawing.
    const QRgb top = shot.pixel(panel.center().x(), panel.top() + 3);
    EXPECT_NEAR(qRed(top), 255, 3);
    EXPECT_NEAR(qGreen(top), 245, 3);
    EXPECT_NEAR(qBlue(top), 237, 3);
    const QRgb bottom = shot.pixel(panel.left() + 12, panel.bottom() - 3);
    EXPECT_NEAR(qRed(bottom), 237, 3);
    EXPECT_NEAR(qBlue(bottom), 255, 3);
    const QRgb body = ColourConversion::qColour(peach.recipe.palette.body).rgb();
    EXPECT_GT(pixelsOf(shot, panel, body), 500) << "the pet is drawn in its body colour, enlarged";

    const StudioThumb *thumb = s.choice(QStringLiteral("Presets"), QStringLiteral("Peach")).thumb;
    ASSERT_NE(thumb, nullptr);
    ASSERT_TRUE(thumb->isVisible());
    const QRect ring(thumb->mapTo(s.view.get(), QPoint(0, 0)), thumb->size());
    EXPECT_GT(pixelsOf(shot, ring, AppStyle::accent().rgb()), 40) << "the accent ring";
    EXPECT_GT(pixelsOf(shot, ring, body), 50) << "the thumbnail shows the pet";

    // The colour rows at the end of the column: the preset's body colour is a swatch.
    QScrollArea *scroll = s.view->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The condition is never true, so this is a plain pause of 300 ms that lets the scrolled
    // column be painted before the next picture.
    test::waitUntil([] { return false; }, 300);
    const QImage end = picture(*s.view).convertToFormat(QImage::Format_RGB32);
    if (const QByteArray folder = qgetenv("POMELET_SCREENSHOT_DIR"); !folder.isEmpty())
        end.save(QString::fromLocal8Bit(folder) + QStringLiteral("/pet-studio-colours.png"));
    SwatchButton *current = s.view->sections()->paletteRows().at(0)->swatches().at(1);
    ASSERT_TRUE(current->isCurrent());
    const QRect swatch(current->mapTo(s.view.get(), QPoint(0, 0)), current->size());
    // Colour pixels can be counted only where the picture reaches: an area outside the window
    // would be clipped away and look like a missing swatch.
    ASSERT_TRUE(s.view->rect().contains(swatch)) << "scrolled into view";
    EXPECT_GT(pixelsOf(end, swatch, body), 100);
}

// Wave has no entry in this file, so its built-in timing is used with the four idle frames. The
// frame shown is limited to the last one there is: a wave of six frames would show 0, 1, 2, 3, 3,
// 3.
TEST(PetStudioView, anAnimationFallingBackToShorterFramesHoldsTheLastInsteadOfBlinking)
{
    PetFixture art;
    // The file is written before the studio is built on the folder. The fixture is also declared
    // first, so it outlives the studio.
    art.write("pets/anims.json",
              R"([{"name": "idle", "row": 0, "frames": 4, "fps": 4, "loop": true}])");
    Studio s(art.folder());
    s.show();
    StudioPreview *preview = s.view->preview();
    const AnimSpec wave = s.assets.anims().animSpec(PetAnimation::Wave);
    ASSERT_GT(wave.frames, 4) << "the built-in wave is longer than the idle frames it falls to";
    const int index = s.view->animationPicker()->findText(QStringLiteral("Wave"));
    Q_EMIT s.view->animationPicker()->activated(index);
    // Each round steps first and then advances the clock by one frame, so round 0 checks the
    // moment the wave starts.
    for (std::int64_t frame = 0; frame < wave.frames; ++frame) {
        preview->step();
        EXPECT_EQ(preview->shownFrame(),
                  std::optional<std::size_t>(std::min<std::int64_t>(frame, 3)))
            << "frame " << frame;
        s.harness.clock.advance(1.0 / wave.fps);
    }
}

TEST(PetStudioView, aPetWithoutFramesShowsNoArtAndTheRestStillWorks)
{
    PetFixture art;
    art.write("pets/anims.json", "[]");
    Studio s(art.folder());
    s.show();
    StudioPreview *preview = s.view->preview();
    // Five steps of 0.3 s check that no frame turns up later either, not just that none is there
    // at the start.
    for (int i = 0; i < 5; ++i) {
        preview->step();
        EXPECT_EQ(preview->shownFrame(), std::nullopt);
        s.harness.clock.advance(0.3);
    }
    // The text "No art found" across the middle of the panel, and nothing above it.
    const QImage panel = preview->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Counts the dark pixels, grey below 200, in rows from top up to but not including bottom. The
    // columns leave out 20 pixels on each side of the 216-pixel panel.
    auto inked = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 20; x < 196; ++x)
                count += qGray(panel.pixel(x, y)) < 200;
        return count;
    };
    // The middle of a panel 216 high is row 108, so this band reaches ten rows to either side of
    // it.
    EXPECT_GT(inked(98, 118), 20);
    EXPECT_EQ(inked(20, 80), 0);
    // Colours can still be edited without a picture to show them on, and the change can be saved
    // as usual.
    s.view->sections()->paletteRows().at(0)->swatches().at(5)->click();
    EXPECT_EQ(s.view->draft().palette.body.hex(), "#9BF6FF");
    EXPECT_TRUE(s.canSave());
}

TEST(PetStudioView, theRoutersStudioIsOneFixedSizePetStudioWindow)
{
    AppModelHarness harness;
    auto model = harness.make();
    WindowRouter router;
    router.add(QStringLiteral("studio"), PetStudioView::windowFactory(*model));
    // The draft checked below is loaded on the first appearance, so open() must have shown the
    // window as well as created it.
    QWidget *window = router.open(QStringLiteral("studio"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pet Studio"));
    // An equal minimum and maximum size is what fixes the window's size in Qt.
    EXPECT_EQ(window->minimumSize(), QSize(860, 620));
    EXPECT_EQ(window->maximumSize(), QSize(860, 620)) << "it cannot be resized";
    auto *studio = qobject_cast<PetStudioView *>(window);
    ASSERT_NE(studio, nullptr);
    EXPECT_EQ(studio->draft(), model->myRecipe());
    window->close();
    // The same pointer comes back, so closing only hides the window. If close() destroyed it, the
    // draft would be lost with it.
    EXPECT_EQ(router.open(QStringLiteral("studio")), window) << "reopening keeps the draft";
}
