// Pictures of the paired menu (partner controls and sticker picker) and of the settings
// window, drawn by the real widgets over a real controller. With POMELET_SCREENSHOT_DIR set
// (run under Xvfb with QT_QPA_PLATFORM=xcb for the desktop's own style and fonts) the PNGs are
// written there for review.
#include "TogetherFixture.h"
#include "app/windows/MenuView.h"
#include "app/windows/PartnerControls.h"
#include "app/windows/SettingsView.h"
#include "app/windows/StickerCell.h"
#include "app/windows/StickerPickerView.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include <set>

using namespace pomelet;

namespace {

// The number of distinct colours, up to a bound: a drawn window has many, a blank one one.
int coloursIn(const QImage &image, int bound = 16)
{
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width() && int(seen.size()) < bound; x += 2)
            seen.insert(image.pixel(x, y));
    return int(seen.size());
}

// Lets posted layout requests run, as they would before the window is painted.
QImage grabbed(QWidget &widget)
{
    widget.adjustSize();
    (void)test::waitUntil([] { return false; }, 100);
    return widget.grab().toImage();
}

void keep(const QImage &image, const char *name)
{
    const QString folder = qEnvironmentVariable("POMELET_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name)));
}

class WindowsScreenshotTest : public test::TogetherFixture
{};

} // namespace

TEST_F(WindowsScreenshotTest, thePairedMenuShowsThePartnerControlsAndThePicker)
{
    harness.settings->setText(QStringLiteral("pomelet.default.name"), QStringLiteral("Ann"));
    model = harness.make();
    ASSERT_NO_FATAL_FAILURE(startTogether());
    const LoadedPack sweet = *model->stickerCache().pack("sweethearts");
    for (std::size_t i = 0; i < 7; ++i)
        model->sendSticker(sweet, sweet.manifest.stickers[i]);
    model->startTimer(25);
    harness.scheduler->advance(std::chrono::seconds(5 * 60 + 13));

    MenuView menu(*model);
    menu.show();
    auto *block = qobject_cast<PartnerControls *>(menu.stateBlock());
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->stickerPicker()->cells().size(), 7u);
    for (const StickerCell *cell : block->stickerPicker()->cells())
        EXPECT_TRUE(cell->hasThumbnail()) << cell->item().id();
    const QImage image = grabbed(menu);
    EXPECT_EQ(image.size(), menu.size() * menu.devicePixelRatio());
    EXPECT_GE(coloursIn(image), 8);
    keep(image, "menu-together.png");

    block->stickerPicker()->selectTab(PickerTab::pack("cozy-days"));
    keep(grabbed(*block), "partner-controls-cozy-days.png");
}

TEST_F(WindowsScreenshotTest, theSettingsWindowShowsItsFourSections)
{
    harness.settings->setText(QStringLiteral("pomelet.default.petDisplay"),
                              QStringLiteral("edid:DEL/U2720Q/4K1"));
    model = harness.make();
    ASSERT_NO_FATAL_FAILURE(startTogether());
    SettingsView view(*model);
    view.show();
    const QImage image = grabbed(view);
    EXPECT_GE(view.width(), SettingsView::formWidth);
    EXPECT_GE(coloursIn(image), 8);
    keep(image, "settings.png");

    auto *field = view.findChild<QLineEdit *>(QStringLiteral("serverField"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("ftp://x.example"));
    Q_EMIT field->returnPressed();
    ASSERT_TRUE(view.findChild<QWidget *>(QStringLiteral("serverError"))->isVisible());
    keep(grabbed(view), "settings-invalid-server.png");

    view.findChild<QPushButton *>(QStringLiteral("leaveRoom"))->click();
    ASSERT_NE(view.leaveConfirmation(), nullptr);
    keep(grabbed(*view.leaveConfirmation()), "leave-confirmation.png");
}
