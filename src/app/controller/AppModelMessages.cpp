// The received live messages: each kind applied to the published state, the pets and the
// notifications. The welcome and the partner leaving are in AppModelLive.cpp.
#include "app/controller/AppModel.h"

#include "app/stickers/StickerImages.h"
#include "support/Log.h"
#include "support/Overloaded.h"

#include <algorithm>
#include <variant>

namespace pomelet {

namespace {

// Each live message is routed by its kind to one handler, which updates the published state first
// and then the pets, the notifications or the log. Handlers that change the partner edit a copy
// and publish it whole, and they leave an absent partner absent; only a joining partner is created
// here. Stickers from the partner and the user's own unpaired ones share one display path, told
// apart by the side.
QString text(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// The shown size of a sticker: its largest side at 128 points, never more than doubled. A
// manifest side of 0 or less takes the decoded frame's.
QSizeF stickerSize(const Sticker &sticker, const QImage &frame)
{
    // Worked sizes: 256x128 has scale 0.5 and shows at 128x64, while 16x16 would need scale 8 but
    // is held to 2 and shows at 32x32. The floor of 1.0 keeps the division valid when both sides
    // are 0.
    const double width = sticker.frameWidth > 0 ? double(sticker.frameWidth) : frame.width();
    const double height = sticker.frameHeight > 0 ? double(sticker.frameHeight) : frame.height();
    const double largest = std::max({width, height, 1.0});
    const double scale = std::min(128.0 / largest, 2.0);
    return QSizeF(width * scale, height * scale);
}

} // namespace

void AppModel::handle(const WireMessage &message, const std::optional<std::string> &from)
{
    // The exact lambdas win over the generic one, which picks the receive overload for its kind,
    // so a new kind without an overload or a lambda of its own does not compile. Welcome,
    // PartnerLeft and Timer pass the whole message because FocusTimer::apply takes it in that
    // form. Prefs, Ping, Pong and Unknown are dropped on purpose.
    std::visit(Overloaded{[&](const WireMessage::Welcome &) { welcome(message); },
                          [&](const WireMessage::PartnerLeft &) { partnerLeft(message); },
                          [&](const WireMessage::Timer &) { receiveTimer(message, from); },
                          [](const WireMessage::Prefs &) {}, [](const WireMessage::Ping &) {},
                          [](const WireMessage::Pong &) {}, [](const WireMessage::Unknown &) {},
                          [&](const auto &kind) { receive(kind); }},
               message.kind);
}

void AppModel::receive(const WireMessage::Presence &message)
{
    // A presence message also proves the partner is connected, so it sets online without waiting
    // for a PartnerOnline.
    if (m_partner) {
        Partner partner = *m_partner;
        partner.presence = message.presence;
        partner.online = true;
        publish(m_partner, std::optional(std::move(partner)), &AppModel::partnerChanged);
    }
    applyPetDisplay();
}

void AppModel::receive(const WireMessage::Recipe &message)
{
    if (m_partner) {
        Partner partner = *m_partner;
        partner.recipe = message.recipe;
        publish(m_partner, std::optional(std::move(partner)), &AppModel::partnerChanged);
    }
    applyPetDisplay();
}

void AppModel::receive(const WireMessage::Poke &message)
{
    showPoke(message.kind, PokeDirection::Incoming);
}

void AppModel::receive(const WireMessage::Sticker &message)
{
    receiveSticker(message.pack, message.id, message.caption, PetSide::Theirs);
}

void AppModel::receive(const WireMessage::Note &message)
{
    const QString note = text(message.text);
    // The bubble needs a visible overlay, but the pet's reaction is passed to the scene either
    // way. When the pet is switched off, a notification carries the note instead, titled with the
    // partner's name if there is one.
    if (m_overlay->isVisible())
        m_overlay->scene().showBubble(note, PetSide::Theirs, noteBubbleSeconds);
    m_overlay->scene().react(PetEvent::note(), PetSide::Theirs);
    if (!m_showPet)
        m_env.notifications->post(m_partner ? text(m_partner->name) : QStringLiteral("Pomelet"),
                                  note);
}

void AppModel::receiveTimer(const WireMessage &message, const std::optional<std::string> &from)
{
    FocusTimer timer = m_timer;
    (void)timer.apply(message, from);
    // The new timer has to be stored before the presence monitor and the hearts are brought up to
    // date.
    setTimer(std::move(timer));
    m_presenceMonitor->evaluate();
    updateHearts();

    const WireMessage::Timer &received = *message.as<WireMessage::Timer>();
    // While paired, a message without a sender differs from the own member id and so counts as the
    // partner's; without a session, a missing sender counts as the user. Only a start by someone
    // else goes on to the notification.
    const bool fromMe = m_session ? from == m_session->memberID : !from.has_value();
    if (received.action != TimerAction::Start || fromMe)
        return;
    // Whole minutes, rounded down: 1500 seconds gives 25, 90 gives 1, and a missing duration gives
    // 0.
    const std::int64_t minutes = received.duration.value_or(0) / 60;
    const QString who = m_partner ? text(m_partner->name) : QStringLiteral("Your partner");
    // The minutes are filled in before the name is joined on, so a "%1" inside a partner's name
    // stays as it is.
    m_env.notifications->post(
        QStringLiteral("Focus time"),
        who + QStringLiteral(" started a %1-minute focus session.").arg(minutes));
}

void AppModel::receive(const WireMessage::PairPos &message)
{
    m_overlay->scene().pair().receive(message.position);
}

void AppModel::receive(const WireMessage::PartnerJoined &message)
{
    publish(m_partner, std::optional(message.partner), &AppModel::partnerChanged);
    // The room now has its partner, so the pairing code is no longer offered.
    publish(m_pairingCode, std::optional<QString>(), &AppModel::pairingCodeChanged);
    applyPetDisplay();
    m_overlay->scene().react(PetEvent::partnerCameOnline(), PetSide::Theirs);
    m_env.notifications->post(QStringLiteral("Pomelet"),
                              text(message.partner.name) + QStringLiteral(" joined your room!"));
}

void AppModel::receive(const WireMessage::PartnerOnline &)
{
    if (m_partner) {
        Partner partner = *m_partner;
        partner.online = true;
        publish(m_partner, std::optional(std::move(partner)), &AppModel::partnerChanged);
    }
    applyPetDisplay();
    // The pet greets only a known partner, though the display above is refreshed in both cases.
    if (m_partner)
        m_overlay->scene().react(PetEvent::partnerCameOnline(), PetSide::Theirs);
}

void AppModel::receive(const WireMessage::PartnerOffline &)
{
    if (m_partner) {
        Partner partner = *m_partner;
        partner.online = false;
        publish(m_partner, std::optional(std::move(partner)), &AppModel::partnerChanged);
    }
    applyPetDisplay();
}

void AppModel::receive(const WireMessage::CatalogUpdated &)
{
    Log::info("catalog_updated received; refreshing stickers");
    refreshCatalog();
}

void AppModel::receive(const WireMessage::UpdateAvailable &message)
{
    Log::info("update available: " + Log::outside(message.version));
    m_updater->checkInBackground();
}

void AppModel::receive(const WireMessage::Error &message)
{
    Log::error("server: " + Log::outside(message.message));
}

void AppModel::receiveSticker(const std::string &pack, const std::string &id,
                              const std::optional<std::string> &caption, PetSide side)
{
    const StickerLookup lookup = m_stickerCache->lookup(pack, id);
    const std::optional<QString> given = caption ? std::optional(text(*caption)) : std::nullopt;
    const StickerLookup::Found *found = lookup.as<StickerLookup::Found>();
    std::vector<QImage> frames;
    // The frames stay empty when the sticker is not found, has no sheet on disk or its sheet
    // yields no pictures. All three cases end in the fallback below.
    if (found && found->sheetPath)
        frames = StickerImages::frames(found->sticker, *found->sheetPath);
    if (!frames.empty()) {
        const Sticker &sticker = found->sticker;
        StickerShow show;
        // The size is read from the first frame, so it must be worked out before the frames are
        // moved away on the next line.
        show.size = stickerSize(sticker, frames.front());
        show.frames = std::move(frames);
        show.fps = sticker.fps;
        show.loop = sticker.loop;
        // A caption that came with the message wins over the one in the manifest; with neither,
        // none is shown.
        show.caption =
            given ? given
                  : (sticker.caption ? std::optional(text(*sticker.caption)) : std::nullopt);
        show.effect = sticker.effect;
        m_overlay->showSticker(show, side);
        m_overlay->scene().react(PetEvent::sticker(sticker.petReaction), side);
        return;
    }
    // The fallback knows only the caption from the message, and the pet reacts without a
    // sticker-specific reaction. The lookup decides whether a catalog refresh could help, so a
    // later showing may find the sticker.
    m_overlay->showFallbackSticker(given, side);
    m_overlay->scene().react(PetEvent::sticker(std::nullopt), side);
    if (lookup.shouldRefreshCatalog())
        refreshCatalog();
}

} // namespace pomelet
