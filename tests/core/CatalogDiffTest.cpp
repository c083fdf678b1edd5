/*
 * Checks how a catalog is split against the packs already installed. Each test hands catalog
 * entries, a map of installed versions and optionally a map of stored digests to
 * CatalogDiff::compute, then compares the lists it returns. Packs to download come back as whole
 * entries, while up-to-date and removed packs are reported by id only.
 */
#include "core/stickers/CatalogDiff.h"

#include <gtest/gtest.h>

using namespace pomelet;

namespace {

CatalogEntry entry(const std::string &id, std::int64_t version, const std::string &sha256)
{
    return {id, id, version, sha256, "/packs/" + id + ".zip", false};
}

} // namespace

TEST(CatalogDiff, comparesEachEntryWithTheInstalledVersionAndDigest)
{
    const std::map<std::string, std::int64_t> installed{{"same", 2},     {"older", 3}, {"newer", 1},
                                                        {"nodigest", 1}, {"upper", 1}, {"gone", 1},
                                                        {"alsogone", 4}};
    const std::map<std::string, std::string> digests{
        {"same", "abc"}, {"older", "abc"}, {"newer", "abc"}, {"upper", "ABC"}, {"gone", "x"}};
    // With digests, only "same" passes both checks. "nodigest" has the right version but no stored
    // digest, and "upper" compares "abc" with the stored "ABC", so both are fetched again; "fresh"
    // and "changed" are not installed at all.
    const std::vector<CatalogEntry> catalog{entry("newer", 2, "abc"),  entry("same", 2, "abc"),
                                            entry("older", 2, "abc"),  entry("nodigest", 1, "abc"),
                                            entry("upper", 1, "ABC"),  entry("fresh", 1, "abc"),
                                            entry("changed", 1, "def")};

    const CatalogDiff withDigests = CatalogDiff::compute(catalog, installed, digests);
    // A lower catalog version is as stale as a higher one; a stored digest is compared as it
    // stands against the entry's lower-cased one.
    EXPECT_EQ(withDigests.upToDate, std::vector<std::string>{"same"});
    std::vector<std::string> toDownload;
    for (const CatalogEntry &e : withDigests.toDownload)
        toDownload.push_back(e.id);
    // Downloads keep the order of the catalog, not that of the ids.
    EXPECT_EQ(toDownload, (std::vector<std::string>{"newer", "older", "nodigest", "upper", "fresh",
                                                    "changed"}));
    EXPECT_EQ(withDigests.toDownload.front(), catalog.front());
    EXPECT_EQ(withDigests.removed, (std::vector<std::string>{"alsogone", "gone"}));

    // Without digests only the versions count.
    const CatalogDiff versionsOnly = CatalogDiff::compute(catalog, installed);
    EXPECT_EQ(versionsOnly.upToDate, (std::vector<std::string>{"same", "nodigest", "upper"}));
    // A pack is removed because its id is not in the catalog, so leaving out the digests changes
    // nothing here.
    EXPECT_EQ(versionsOnly.removed, withDigests.removed);
}

TEST(CatalogDiff, anEmptyCatalogRemovesEveryInstalledPack)
{
    // "b" is given before "a", yet the removed ids come out in id order.
    const CatalogDiff diff = CatalogDiff::compute({}, {{"b", 1}, {"a", 1}}, std::nullopt);
    EXPECT_EQ(diff, (CatalogDiff{{}, {}, {"a", "b"}}));
}
