// The partners' actions end to end: two controllers with their own profiles, paired on one test
// pairing server, sending pokes, notes, stickers, the timer and the pair position both ways;
// the toasts, the recents and what is sent while offline.
#include "app/controller/AppModel.h"

#include "app/scene/LabelNode.h"
#include "support/AppModelHarness.h"
#include "support/AppModelProbe.h"
#include "support/StandardErrorCapture.h"
#include "support/TestPairingServer.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>

using namespace pomelet;
using pomelet::test::AppModelHarness;

namespace {

bool showsLabel(const SceneNode &node, const QString &text)
{
    if (auto label = dynamic_cast<const LabelNode *>(&node); label && label->text() == text)
        return true;
    return std::any_of(node.children().begin(), node.children().end(),
                       [&](const SceneNode::Ptr &child) { return showsLabel(*child, text); });
}

bool isConnected(const AppModel &m)
{
    return m.connection().is<ConnectionState::Connected>();
}

class AppModelPairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        for (AppModelHarness *h : {&annH, &boH})
            h->variables["POMELET_SERVER"] = server.baseURL();
        boH.arguments = {"pomelet", "--profile", "bo"};
        boH.fullName = "Bo Example";
        ann = annH.make();
        bo = boH.make();
        ann->start();
        bo->start();
        ann->createRoom();
        ASSERT_TRUE(test::waitUntil([&] { return ann->pairingCode().has_value(); }));
        bo->join(*ann->pairingCode());
        ASSERT_TRUE(test::waitUntil([&] {
            return isConnected(*bo) && isConnected(*ann) && ann->hasPartner() && bo->hasPartner() &&
                   ann->partner()->online && bo->partner()->online;
        }));
    }

    PetAnimation animation(AppModel &m, PetSide side)
    {
        return m.overlay().scene().node(side).brain.update().animation;
    }
    std::vector<test::Json> framesTo(AppModel &m, const char *tag)
    {
        std::vector<test::Json> out;
        for (const test::RecordedFrame &f : server.framesTo(m.session()->memberID))
            if (f.json().value("t", "") == tag)
                out.push_back(f.json());
        return out;
    }

    test::TestPairingServer server;
    AppModelHarness annH;
    AppModelHarness boH;
    std::unique_ptr<AppModel> ann;
    std::unique_ptr<AppModel> bo;
};

TEST_F(AppModelPairTest, pokesGoBothWaysWithTheirReactionsEmotesAndToasts)
{
    ann->poke(PokeKind::Pat);
    EXPECT_EQ(ann->toast(), QStringLiteral("Pat sent 💕"));
    EXPECT_EQ(animation(*ann, PetSide::Theirs), PetAnimation::Happy);
    EXPECT_TRUE(showsLabel(ann->overlay().scene().root(), QStringLiteral("💕")));
    ASSERT_TRUE(test::waitUntil([&] { return framesTo(*bo, "poke").size() == 1; }));
    ASSERT_TRUE(
        test::waitUntil([&] { return animation(*bo, PetSide::Mine) == PetAnimation::Happy; }));

    bo->poke(PokeKind::Boop);
    EXPECT_EQ(bo->toast(), QStringLiteral("Boop! ✨"));
    EXPECT_EQ(animation(*bo, PetSide::Mine), PetAnimation::Wave); // the booping pet waves
    ASSERT_TRUE(test::waitUntil([&] { return framesTo(*ann, "poke").size() == 1; }));
    ASSERT_TRUE(
        test::waitUntil([&] { return animation(*ann, PetSide::Mine) == PetAnimation::Poked; }));
    EXPECT_EQ(animation(*ann, PetSide::Theirs), PetAnimation::Wave);

    // The toast clears 1.8 s after the last one, never earlier.
    annH.scheduler->advance(std::chrono::milliseconds(1000));
    ann->poke(PokeKind::Poke);
    EXPECT_EQ(ann->toast(), QStringLiteral("Poked ❗️"));
    annH.scheduler->advance(std::chrono::milliseconds(1799));
    EXPECT_TRUE(ann->toast());
    annH.scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(ann->toast());
}

TEST_F(AppModelPairTest, notesAreTrimmedCutToGraphemesAndShownOnBothScreens)
{
    // 139 letters and a family emoji of seven code points: 140 characters, then more.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    const QString note =
        QStringLiteral("  \n") + QString(139, u'a') + family + QStringLiteral("zzz\n");
    ann->sendNote(note);
    EXPECT_EQ(ann->toast(), QStringLiteral("Note sent"));
    const QString expected = QString(139, u'a') + family;
    ASSERT_TRUE(test::waitUntil([&] { return framesTo(*bo, "note").size() == 1; }));
    EXPECT_EQ(framesTo(*bo, "note")[0].value("text", ""), expected.toStdString());
    ASSERT_TRUE(ann->overlay().scene().bubble());
    EXPECT_TRUE(showsLabel(*ann->overlay().scene().bubble(), expected));
    ASSERT_TRUE(test::waitUntil([&] {
        const SceneNode::Ptr &bubble = bo->overlay().scene().bubble();
        return bubble && showsLabel(*bubble, expected);
    }));

    ann->sendNote(QStringLiteral(" \n\t "));
    EXPECT_EQ(ann->toast(), QStringLiteral("Note sent")); // nothing new
    annH.scheduler->advance(std::chrono::seconds(2));
    ann->sendNote(QStringLiteral("\n  "));
    EXPECT_FALSE(ann->toast());

    bo->sendNote(QStringLiteral("back at you"));
    ASSERT_TRUE(test::waitUntil([&] { return framesTo(*ann, "note").size() == 1; }));
}

TEST_F(AppModelPairTest, stickersGoOutAndEnterTheRecentsOnce)
{
    const std::optional<LoadedPack> pack = ann->stickerCache().pack("sweethearts");
    ASSERT_TRUE(pack);
    const Sticker first = pack->manifest.stickers.at(0);
    ann->sendSticker(*pack, first);
    EXPECT_EQ(ann->toast(), QStringLiteral("Sent ") + QString::fromStdString(*first.caption));
    ASSERT_TRUE(test::waitUntil([&] { return framesTo(*bo, "sticker").size() == 1; }));
    EXPECT_EQ(framesTo(*bo, "sticker")[0]["pack"], "sweethearts");
    EXPECT_EQ(framesTo(*bo, "sticker")[0]["id"], first.id);
    EXPECT_FALSE(framesTo(*bo, "sticker")[0].contains("caption"));
    ASSERT_TRUE(test::waitUntil([&] {
        return showsLabel(bo->overlay().scene().root(), QString::fromStdString(*first.caption));
    }));

    const Sticker second = pack->manifest.stickers.at(1);
    ann->sendSticker(*pack, second);
    ann->sendSticker(*pack, first);
    const std::vector<StickerRef> recents{{"sweethearts", first.id}, {"sweethearts", second.id}};
    EXPECT_EQ(ann->recents(), recents);
    EXPECT_EQ(
        annH.settings->text(ann->settingsKey("recents")),
        QStringLiteral(R"([{"id":"%1","pack":"sweethearts"},{"id":"%2","pack":"sweethearts"}])")
            .arg(QString::fromStdString(first.id), QString::fromStdString(second.id)));
    ASSERT_EQ(ann->recentStickers().size(), 2u);
    EXPECT_EQ(ann->recentStickers()[0].second, first);
}

TEST_F(AppModelPairTest, theTimerAndThePairPositionReachThePartner)
{
    annH.clock.advance(0.75);
    const std::int64_t now = std::int64_t(std::floor(annH.clock.now()));
    ann->startTimer(25);
    ASSERT_TRUE(test::waitUntil([&] { return framesTo(*bo, "timer").size() == 1; }));
    const test::Json start = framesTo(*bo, "timer")[0];
    EXPECT_EQ(start["action"], "start");
    EXPECT_EQ(start["duration"], 1500);
    EXPECT_EQ(start["ends_at"], now + 1500);
    ASSERT_TRUE(test::waitUntil([&] { return bo->timer().state.has_value(); }));
    EXPECT_EQ(bo->timer().state->startedBy, ann->session()->memberID);
    EXPECT_EQ(bo->timer().state->endsAt, now + 1500);

    bo->stopTimer();
    ASSERT_TRUE(test::waitUntil([&] { return !ann->timer().state.has_value(); }));
    const test::Json stop = framesTo(*ann, "timer").at(0);
    EXPECT_EQ(stop, (test::Json{{"t", "timer"},
                                {"action", "stop"},
                                {"from", bo->session()->memberID},
                                {"ts", stop["ts"]}}));

    Q_EMIT ann->overlay().pairPositionReleased(PairPosition{0.9, 0.5});
    ASSERT_TRUE(test::waitUntil([&] { return framesTo(*bo, "pairpos").size() == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return bo->overlay().scene().pair().update().isMoving; }));
    Q_EMIT bo->overlay().pairPositionReleased(PairPosition{0.1, 0.5});
    ASSERT_TRUE(test::waitUntil([&] { return framesTo(*ann, "pairpos").size() == 1; }));
}

TEST_F(AppModelPairTest, offlineNothingIsSentAndTheToastSaysSo)
{
    const std::optional<LoadedPack> pack = ann->stickerCache().pack("sweethearts");
    ASSERT_TRUE(pack);
    for (const ConnectionState &state :
         {ConnectionState(ConnectionState::Connecting{}),
          ConnectionState(ConnectionState::WaitingToReconnect{2, 1.5})}) {
        AppModelProbe(*ann).setConnection(state);
        annH.scheduler->advance(std::chrono::seconds(2));
        ann->poke(PokeKind::Pat);
        EXPECT_EQ(ann->toast(), QStringLiteral("Offline, not sent"));
        annH.scheduler->advance(std::chrono::seconds(2));
        ann->sendNote(QStringLiteral("hi"));
        EXPECT_EQ(ann->toast(), QStringLiteral("Offline, not sent"));
        EXPECT_EQ(ann->overlay().scene().bubble(), nullptr);
        annH.scheduler->advance(std::chrono::seconds(2));
        ann->sendSticker(*pack, pack->manifest.stickers.at(0));
        EXPECT_EQ(ann->toast(), QStringLiteral("Offline, not sent"));
        EXPECT_TRUE(ann->recents().empty());
    }
    // Connected as far as the controller knows, but the client is gone: not confirmed.
    AppModelProbe probe(*ann);
    probe.setConnection(ConnectionState::Connected{});
    probe.attachLiveClient(annH.environment().live(*ann->session())); // never started
    test::StandardErrorCapture capture;
    ann->poke(PokeKind::Boop);
    EXPECT_EQ(ann->toast(), QStringLiteral("Offline, not sent"));
    EXPECT_EQ(capture.logLines(), QStringLiteral("[pomelet] not connected; dropped poke\n"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(framesTo(*bo, "poke").empty());
}

TEST(AppModelAlone, withoutAPartnerNotesAndStickersShowOnOnesOwnPetOnly)
{
    AppModelHarness harness;
    const auto model = harness.make();
    model->start();
    model->poke(PokeKind::Pat);
    EXPECT_FALSE(model->toast());

    model->sendNote(QStringLiteral("  just me  "));
    EXPECT_FALSE(model->toast());
    const SceneNode::Ptr bubble = model->overlay().scene().bubble();
    ASSERT_TRUE(bubble);
    EXPECT_TRUE(showsLabel(*bubble, QStringLiteral("just me")));
    harness.scheduler->advance(std::chrono::seconds(7));

    const LoadedPack pack = *model->stickerCache().pack("sweethearts");
    const Sticker &sticker = pack.manifest.stickers.at(0);
    model->sendSticker(pack, sticker);
    EXPECT_FALSE(model->toast());
    EXPECT_TRUE(
        showsLabel(model->overlay().scene().root(), QString::fromStdString(*sticker.caption)));
    EXPECT_EQ(model->overlay().scene().mine().brain.update().animation, PetAnimation::Happy);

    // Hidden: nothing on screen, the recents all the same.
    model->setShowPet(false);
    model->sendNote(QStringLiteral("unseen"));
    EXPECT_FALSE(showsLabel(model->overlay().scene().root(), QStringLiteral("unseen")));
    EXPECT_EQ(model->recents().size(), 1u);
}

} // namespace
