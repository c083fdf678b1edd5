/*
 * Sorts packs in two passes: the catalog pass splits entries into current and to download while
 * noting their ids, and the installed pass reports ids that were not noted.
 */
#include "core/stickers/CatalogDiff.h"

#include <QByteArray>

#include <set>

namespace pomelet {
namespace {

// Applied to the catalog's digest only, so a stored digest has to be in lower case already to
// match.
std::string lowered(const std::string &text)
{
    return QByteArray::fromStdString(text).toLower().toStdString();
}

} // namespace

CatalogDiff
CatalogDiff::compute(const std::vector<CatalogEntry> &catalog,
                     const std::map<std::string, std::int64_t> &installed,
                     const std::optional<std::map<std::string, std::string>> &installedSHA256)
{
    CatalogDiff diff;
    std::set<std::string> listed;
    for (const CatalogEntry &entry : catalog) {
        listed.insert(entry.id);
        const auto version = installed.find(entry.id);
        const bool versionMatches = version != installed.end() && version->second == entry.version;
        bool current = versionMatches;
        // Version 3 on both sides with no stored digest is downloaded again; without a digest map,
        // the same pack counts as current.
        if (installedSHA256) {
            const auto digest = installedSHA256->find(entry.id);
            current = digest != installedSHA256->end() && versionMatches &&
                      digest->second == lowered(entry.sha256);
        }
        if (current)
            diff.upToDate.push_back(entry.id);
        else
            diff.toDownload.push_back(entry);
    }
    for (const auto &[id, version] : installed) {
        if (!listed.count(id))
            diff.removed.push_back(id); // a std::map walks in ascending order
    }
    return diff;
}

} // namespace pomelet
