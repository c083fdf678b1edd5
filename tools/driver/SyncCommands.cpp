// pomelet-driver sync: one catalog refresh into a stickers folder through the real REST client,
// sticker store and job queue. Prints the sync report with the listed pack ids as one compact
// JSON object; a failed catalog request prints "error: " and its text and exits 1 without
// touching the folder.
#include "driver/DriverApplication.h"
#include "driver/DriverRegistry.h"

#include "core/net/APIClient.h"
#include "core/records/PomeletJSON.h"
#include "core/records/SemVer.h"
#include "core/stickers/StickerCache.h"
#include "core/stickers/StickerFiles.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QString>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace pomelet::driver {
namespace {

constexpr const char *usage = "--dir STICKERS --server URL --token T [--builtin DIR]";

int usageError()
{
    std::fprintf(stderr, "usage: pomelet-driver sync %s\n", usage);
    return 2;
}

// The built-in pack folders: the entries of DIR that hold a pack.json, in listing order.
std::vector<std::string> builtinPacks(const std::optional<std::string> &folder)
{
    std::vector<std::string> packs;
    if (!folder)
        return packs;
    for (const std::string &name :
         StickerFiles::list(*folder).value_or(std::vector<std::string>{})) {
        const std::string pack = StickerFiles::join(*folder, name);
        if (QFileInfo(QString::fromStdString(StickerFiles::join(pack, "pack.json"))).isFile())
            packs.push_back(pack);
    }
    return packs;
}

int syncCommand(const std::vector<std::string> &args)
{
    std::map<std::string, std::string> options;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string &name = args[i];
        if (i + 1 >= args.size() ||
            (name != "--dir" && name != "--server" && name != "--token" && name != "--builtin"))
            return usageError();
        options[name] = args[i + 1];
    }
    if (!options.count("--dir") || !options.count("--server") || !options.count("--token"))
        return usageError();
    const std::optional<std::string> builtin =
        options.count("--builtin") ? std::optional(options["--builtin"]) : std::nullopt;

    const std::unique_ptr<QCoreApplication> app = ensureApplication();
    QNetworkAccessManager network;
    const APIClient client(options["--server"], options["--token"], &network);

    QEventLoop loop;
    std::optional<APIResult<std::vector<CatalogEntry>>> catalog;
    client.catalog(nullptr, [&](APIResult<std::vector<CatalogEntry>> result) {
        catalog.emplace(std::move(result));
        loop.quit();
    });
    if (!catalog)
        loop.exec();
    if (!catalog->ok()) {
        std::fprintf(stderr, "error: %s\n", catalog->error().errorDescription().c_str());
        return 1;
    }

    StickerCache cache(options["--dir"], builtinPacks(builtin), SemVer::current());
    std::optional<StickerSyncReport> report;
    cache.sync(catalog->value(), client, nullptr, [&](StickerSyncReport r) {
        report = std::move(r);
        loop.quit();
    });
    if (!report)
        loop.exec();

    Json output = report->toJson();
    Json listed = Json::array();
    for (const LoadedPack &pack : cache.packs())
        listed.push_back(pack.id());
    output["packs"] = std::move(listed);
    std::printf("%s\n", PomeletJSON::encodeCompact(output).c_str());
    return 0;
}

const bool registered = registerCommand("sync", usage, syncCommand);

} // namespace
} // namespace pomelet::driver
