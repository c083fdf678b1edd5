// The sticker packs the picker shows: the catalog refresh (REST, then one sync on the sticker
// store's queue), the Recents tab, and the upload of the user's own picture to the couple's
// pack.
//
// A refresh belongs to the session it started with. A newer refresh replaces it: the older
// catalog answer is dropped. Its sync starts only while that session is still current, so
// after leaving no sync is queued in front of the removal of the couple's pack, and its result
// is published only while the session is current. An upload is likewise dropped, unsent, when
// its room was left while the picture was chosen or converted.
#include "app/controller/AppModel.h"

#include "app/stickers/StickerImages.h"
#include "support/Log.h"

#include <QFutureWatcher>
#include <QPointer>

namespace pomelet {

namespace {

std::string joined(const std::vector<std::string> &ids)
{
    std::string out;
    for (const std::string &id : ids)
        out += (out.empty() ? "" : ", ") + Log::outside(id);
    return out;
}

std::string summary(const std::vector<CatalogEntry> &catalog, const StickerSyncReport &report)
{
    std::string entries;
    for (const CatalogEntry &entry : catalog)
        entries += (entries.empty() ? "" : ", ") + Log::outside(entry.id) + "@" +
                   std::to_string(entry.version);
    return "catalog: " + entries + "; installed [" + joined(report.installed) + "], removed [" +
           joined(report.removed) + "]";
}

} // namespace

void AppModel::refreshCatalog()
{
    if (!m_session)
        return;
    m_catalogRequest.cancel();
    const Session asked = *m_session;
    const std::uint64_t refresh = ++m_catalogRefresh;
    m_catalogRequest = restClient(asked).catalog(
        this, [this, asked, refresh](APIResult<std::vector<CatalogEntry>> result) {
            catalogArrived(asked, refresh, std::move(result));
        });
}

void AppModel::catalogArrived(const Session &asked, std::uint64_t refresh,
                              APIResult<std::vector<CatalogEntry>> result)
{
    if (refresh != m_catalogRefresh)
        return; // replaced by a newer refresh
    m_catalogRequest = APIRequest();
    if (!result.ok()) {
        const APIError &error = result.error();
        if (!error.isUnauthorized())
            Log::error("catalog: " + Log::outside(error.errorDescription()));
        else if (m_session == asked)
            sessionRevoked();
        return;
    }
    if (m_session != asked)
        return;
    std::vector<CatalogEntry> catalog = std::move(result).value();
    m_stickerCache->sync(catalog, restClient(asked), this,
                         [this, asked, catalog](StickerSyncReport report) {
                             catalogSynced(asked, catalog, report);
                         });
}

void AppModel::catalogSynced(const Session &asked, const std::vector<CatalogEntry> &catalog,
                             const StickerSyncReport &report)
{
    for (const auto &[pack, message] : report.failures)
        Log::error("sticker pack " + Log::outside(pack) + ": " + Log::outside(message));
    Log::info(summary(catalog, report));
    if (report.changed())
        StickerImages::clearCaches();
    if (m_session == asked)
        publishPacks();
}

void AppModel::publishPacks()
{
    publish(m_packs, m_stickerCache->packs(false), &AppModel::packsChanged);
}

std::vector<std::pair<LoadedPack, Sticker>> AppModel::recentStickers() const
{
    std::vector<std::pair<LoadedPack, Sticker>> out;
    for (const StickerRef &ref : m_recents) {
        std::optional<LoadedPack> pack = m_stickerCache->pack(ref.pack);
        if (!pack || !pack->isCompatible)
            continue;
        if (std::optional<Sticker> sticker = pack->manifest.sticker(ref.id))
            out.emplace_back(std::move(*pack), std::move(*sticker));
    }
    return out;
}

void AppModel::importSticker()
{
    if (!m_session) {
        setErrorMessage(QStringLiteral("Pair with your partner first to add custom stickers."));
        return;
    }
    if (m_uploading)
        return;
    const Session asked = *m_session;
    const QPointer self(this);
    const std::optional<QString> path = m_env.fileChooser->choosePicture(
        QStringLiteral("Choose a PNG or GIF to add to your shared sticker pack"));
    // The dialog runs its own event loop: the room may have been left meanwhile.
    if (!self || !path || path->isEmpty() || m_session != asked)
        return;
    uploadPicture(asked, *path);
}

void AppModel::uploadPicture(const Session &asked, const QString &path)
{
    publish(m_uploading, true, &AppModel::uploadingChanged);
    auto *watcher = new QFutureWatcher<StickerImport::Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, asked, watcher] {
        watcher->deleteLater();
        uploadPrepared(asked, watcher->result());
    });
    watcher->setFuture(StickerImport::prepareInBackground(path));
}

void AppModel::uploadPrepared(const Session &asked, const StickerImport::Outcome &outcome)
{
    if (m_session != asked)
        return publish(m_uploading, false, &AppModel::uploadingChanged);
    if (const auto *error = std::get_if<StickerImport::ImportError>(&outcome))
        return uploadFinished(asked, error->description());
    const StickerImport::Prepared &prepared = std::get<StickerImport::Prepared>(outcome);
    restClient(asked).uploadSticker(
        prepared.png, "sticker.png", "image/png", std::nullopt, prepared.frames, prepared.fps, this,
        [this, asked](APIResult<UploadStickerResponse> result) {
            uploadFinished(asked, result.ok() ? std::nullopt
                                              : std::optional(QString::fromStdString(
                                                    result.error().errorDescription())));
        });
}

void AppModel::uploadFinished(const Session &asked, const std::optional<QString> &failure)
{
    if (m_session == asked) {
        if (failure) {
            setErrorMessage(QStringLiteral("Couldn't add sticker: ") + *failure);
        } else {
            flash(QStringLiteral("Sticker added"));
            refreshCatalog();
        }
    }
    publish(m_uploading, false, &AppModel::uploadingChanged);
}

} // namespace pomelet
