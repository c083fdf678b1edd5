// What the user sends the partner from the menu and the sticker picker: pokes, notes, stickers
// and their recents, and the toast that confirms them.
#include "app/controller/AppModel.h"

#include "app/pets/DisplayText.h"

#include <QPointer>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace pomelet {

namespace {

// An action is sent over the live connection first, and a send that is refused ends in the offline
// toast with nothing else shown or stored. Without a partner a poke does nothing, while a note or
// sticker still plays on the user's own pet. A sticker sent to a partner is confirmed only by the
// toast, and either way it moves to the front of the recents.
const QString offline = QStringLiteral("Offline, not sent");

// The first `limit` user-perceived characters of a text.
QString firstCharacters(const QString &text, qsizetype limit)
{
    // Cutting at grapheme boundaries keeps an emoji made of several code units in one piece. With
    // limit 2, "abc" stops at position 2 and gives "ab"; "a" runs out of boundaries at count 1 and
    // comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (count < limit && finder.toNextBoundary() != -1)
        ++count;
    return count < limit ? text : text.left(finder.position());
}

QString pokeConfirmation(PokeKind kind)
{
    switch (kind) {
    case PokeKind::Pat:
        return QStringLiteral("Pat sent 💕");
    case PokeKind::Poke:
        return QStringLiteral("Poked ❗️");
    case PokeKind::Boop:
        return QStringLiteral("Boop! ✨");
    }
    return QString();
}

} // namespace

void AppModel::poke(PokeKind kind)
{
    if (!m_partner)
        return;
    if (!isConnected() || !send(WireMessage::Poke{kind}))
        return flash(offline);
    showPoke(kind, PokeDirection::Outgoing);
    flash(pokeConfirmation(kind));
}

void AppModel::sendNote(const QString &input)
{
    const QString note = firstCharacters(input.trimmed(), noteLimit);
    if (note.isEmpty())
        return;
    if (m_partner) {
        if (!isConnected() || !send(WireMessage::Note{note.toStdString()}))
            return flash(offline);
        flash(QStringLiteral("Note sent"));
    }
    if (m_overlay->isVisible())
        m_overlay->scene().showBubble(note, PetSide::Mine, noteBubbleSeconds);
}

void AppModel::sendSticker(const LoadedPack &pack, const Sticker &sticker)
{
    if (m_partner) {
        if (!isConnected() ||
            !send(WireMessage::Sticker{pack.manifest.id, sticker.id, std::nullopt}))
            return flash(offline);
        const QString name = QString::fromStdString(sticker.caption.value_or(sticker.id));
        flash(QStringLiteral("Sent ") + DisplayText::cut(name, bannerLimit));
    } else {
        receiveSticker(pack.manifest.id, sticker.id, std::nullopt, PetSide::Mine);
    }
    addRecent(StickerRef{pack.manifest.id, sticker.id});
}

void AppModel::addRecent(const StickerRef &ref)
{
    // The new entry goes first and its old copy is skipped: choosing C from A, B, C gives C, A, B.
    // Over the limit, the entries at the end, used longest ago, drop off.
    std::vector<StickerRef> recents{ref};
    std::copy_if(m_recents.begin(), m_recents.end(), std::back_inserter(recents),
                 [&](const StickerRef &entry) { return entry != ref; });
    if (recents.size() > recentsLimit)
        recents.resize(recentsLimit);
    storeRecents(std::move(recents));
    preferencesChanged();
}

void AppModel::flash(const QString &text)
{
    publish(m_toast, std::optional(text), &AppModel::toastChanged);
    // Without this, the task of an earlier toast would clear the new text too soon.
    m_env.scheduler->cancel(m_toastTask);
    m_toastTask = m_env.scheduler->scheduleOnce(toastDuration, [self = QPointer(this)] {
        if (!self)
            return;
        self->m_toastTask = Scheduler::noHandle;
        self->m_toast.reset();
        Q_EMIT self->toastChanged();
    });
}

} // namespace pomelet
