#include "core/stickers/StickerIndex.h"

#include "core/records/PlainFileName.h"
#include "core/records/PomeletJSON.h"
#include "core/stickers/StickerFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>

namespace pomelet::StickerIndex {
namespace {

// A version folder name: an optional sign and ASCII digits, within 64 bits.
std::optional<std::int64_t> versionNumber(const std::string &name)
{
    const char *first = name.data();
    const char *last = name.data() + name.size();
    const char *digits = first != last && (*first == '+' || *first == '-') ? first + 1 : first;
    if (digits == last || !std::all_of(digits, last, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars reads a minus sign but no plus sign.
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(*first == '+' ? digits : first, last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// The highest version in the pack folder whose plain-named folder holds a pack.json.
std::optional<std::int64_t> highestVersion(const std::string &folder)
{
    std::optional<std::int64_t> best;
    for (const std::string &candidate :
         StickerFiles::list(folder).value_or(std::vector<std::string>{})) {
        const std::optional<std::int64_t> number = versionNumber(candidate);
        if (!number || (best && *number <= *best))
            continue;
        const std::string version = StickerFiles::join(folder, std::to_string(*number));
        if (StickerFiles::isDirectory(version) &&
            StickerFiles::isRegularFile(StickerFiles::join(version, manifestName)))
            best = number;
    }
    return best;
}

// The pack whose pack.json the folder holds, marked as downloaded.
std::optional<LoadedPack> loadPack(const std::string &folder, const SemVer &appVersion)
{
    std::optional<StickerPack> manifest = readManifest(folder);
    if (!manifest)
        return std::nullopt;
    const bool compatible = manifest->isCompatible(appVersion);
    return LoadedPack{std::move(*manifest), folder, false, compatible};
}

} // namespace

std::string packFolder(const std::string &directory, const std::string &id)
{
    return StickerFiles::join(directory, id);
}

std::string versionFolder(const std::string &directory, const std::string &id, std::int64_t version)
{
    return StickerFiles::join(packFolder(directory, id), std::to_string(version));
}

std::optional<StickerPack> readManifest(const std::string &folder)
{
    const std::optional<std::string> text =
        StickerFiles::readRegularFile(StickerFiles::join(folder, manifestName));
    if (!text)
        return std::nullopt;
    try {
        return PomeletJSON::decode<StickerPack>(*text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::map<std::string, std::int64_t> installedVersions(const std::string &directory)
{
    std::map<std::string, std::int64_t> result;
    const std::optional<std::vector<std::string>> names = StickerFiles::list(directory);
    if (!names)
        return result;
    for (const std::string &name : *names) {
        // Only names this store can have made; a link in place of a pack folder is not one.
        if (name.front() == '.' || !isPlainFileName(name))
            continue;
        const std::string folder = packFolder(directory, name);
        if (!StickerFiles::isDirectory(folder))
            continue;
        if (const std::optional<std::int64_t> best = highestVersion(folder))
            result.emplace(name, *best);
    }
    return result;
}

std::map<std::string, std::string> installedChecksums(const std::string &directory)
{
    std::map<std::string, std::string> result;
    for (const auto &[id, version] : installedVersions(directory)) {
        const std::optional<std::string> bytes = StickerFiles::readRegularFile(
            StickerFiles::join(versionFolder(directory, id, version), digestName));
        if (!bytes)
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(QByteArray::fromStdString(*bytes));
        if (utf8.hasError())
            continue;
        result.emplace(id, text.trimmed().toStdString());
    }
    return result;
}

Packs read(const std::string &directory, const std::vector<std::string> &bundledDirectories,
           const SemVer &appVersion)
{
    Packs packs;
    for (const std::string &folder : bundledDirectories) {
        if (std::optional<LoadedPack> pack = loadPack(folder, appVersion)) {
            pack->isBundled = true;
            const std::string id = pack->id();
            packs.insert_or_assign(id, std::move(*pack));
        }
    }
    for (const auto &[id, version] : installedVersions(directory)) {
        if (std::optional<LoadedPack> pack =
                loadPack(versionFolder(directory, id, version), appVersion))
            packs.insert_or_assign(id, std::move(*pack));
    }
    return packs;
}

std::vector<LoadedPack> ordered(const Packs &packs, const std::vector<std::string> &catalogOrder,
                                bool includeIncompatible)
{
    struct Ranked
    {
        std::size_t position;
        std::string name; // NFC, UTF-8: byte order is code point order
        const LoadedPack *pack;
    };
    std::map<std::string, std::size_t> positions;
    for (std::size_t i = 0; i < catalogOrder.size(); ++i)
        positions.emplace(catalogOrder[i], i); // a repeated id keeps its first place
    std::vector<Ranked> ranked;
    for (const auto &[key, pack] : packs) {
        if (!includeIncompatible && !pack.isCompatible)
            continue;
        const auto found = positions.find(pack.manifest.id);
        const std::size_t position =
            found == positions.end() ? std::numeric_limits<std::size_t>::max() : found->second;
        ranked.push_back({position,
                          QString::fromStdString(pack.manifest.name)
                              .normalized(QString::NormalizationForm_C)
                              .toStdString(),
                          &pack});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.position != b.position)
            return a.position < b.position;
        return a.name < b.name;
    });
    std::vector<LoadedPack> result;
    result.reserve(ranked.size());
    for (const Ranked &r : ranked)
        result.push_back(*r.pack);
    return result;
}

} // namespace pomelet::StickerIndex
