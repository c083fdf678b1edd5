// Pictures of the menu in each pairing state, for looking at: written only when
// POMELET_SCREENSHOT_DIR names a folder (run this program on an X server for real fonts).
#include "app/windows/MenuView.h"
#include "app/windows/ToastCapsule.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

// A failed assertion here returns from this function only, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void save(MenuView &menu, const QString &name)
{
    // The size has to follow the present content first; handling events then lets pending layout
    // work finish before the picture is taken.
    menu.adjustSize();
    QApplication::processEvents();
    const QPixmap picture = menu.grab();
    // The picture is measured in device pixels and the column in logical ones: at a ratio of 2, a
    // column of 340 gives 680.
    ASSERT_EQ(picture.width(), MenuView::columnWidth * picture.devicePixelRatio());
    const QString path = QDir(qEnvironmentVariable("POMELET_SCREENSHOT_DIR")).filePath(name);
    ASSERT_TRUE(picture.save(path)) << path.toStdString();
}

} // namespace

TEST(MenuScreenshot, inEveryPairingState)
{
    // An ordinary test run has no folder set and skips before any server or model is made.
    if (qEnvironmentVariableIsEmpty("POMELET_SCREENSHOT_DIR"))
        GTEST_SKIP() << "POMELET_SCREENSHOT_DIR is not set";
    test::TestPairingServer server;
    ASSERT_TRUE(server.listen());
    test::AppModelHarness ann;
    // Both harnesses get the address of this one server, which is how the two models can meet; it
    // must be listening before the address is asked for.
    ann.variables["POMELET_SERVER"] = server.baseURL();
    std::unique_ptr<AppModel> model = ann.make();
    model->start();
    model->setMyName(QStringLiteral("Ann"));
    MenuView menu(*model);
    menu.show();
    ASSERT_NO_FATAL_FAILURE(save(menu, QStringLiteral("menu-unpaired.png")));

    model->createRoom();
    // The code comes from the server's reply, so it appears only after events have run, and the
    // partner needs it to join.
    ASSERT_TRUE(test::waitUntil([&] { return model->pairingCode().has_value(); }));
    ASSERT_EQ(menu.state(), MenuState::Waiting);
    ASSERT_NO_FATAL_FAILURE(save(menu, QStringLiteral("menu-waiting.png")));

    test::AppModelHarness bo;
    bo.variables["POMELET_SERVER"] = server.baseURL();
    bo.fullName = std::string("Bo Example");
    std::unique_ptr<AppModel> partner = bo.make();
    partner->start();
    partner->setMyName(QStringLiteral("Bo"));
    partner->join(*model->pairingCode());
    // The one who joins learns the partner from the welcome.
    ASSERT_TRUE(test::waitUntil([&] { return partner->hasPartner(); }, 10000));
    MenuView together(*partner);
    together.show();
    ASSERT_EQ(together.state(), MenuState::Together);
    ASSERT_NO_FATAL_FAILURE(save(together, QStringLiteral("menu-paired.png")));

    // The probe sets the toast directly, without an action that would cause one. The long message
    // beside it makes the error banner wrap, so both show in one picture.
    AppModelProbe(*model).setToast(QStringLiteral("Copied!"));
    model->setErrorMessage(
        QStringLiteral("Couldn't save your pet: ") +
        QStringLiteral("the disk is full and nothing more can be written. ").repeated(3));
    // Let the toast finish fading in.
    QElapsedTimer fading;
    fading.start();
    // The fade advances through events, so the loop handles them, up to 20 ms at a time, until 100
    // ms past its length.
    while (fading.elapsed() < ToastCapsule::fadeMs + 100)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NO_FATAL_FAILURE(save(menu, QStringLiteral("menu-banners.png")));
}
