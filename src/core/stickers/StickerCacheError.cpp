/*
 * Turns a reason for refusing a pack into an exception: a factory wraps its arguments in one
 * alternative of Case, and the constructor builds the text from it once, so that the noexcept
 * what() only hands out a stored string.
 */
#include "core/stickers/StickerCacheError.h"

namespace pomelet {
namespace {

std::string describe(const StickerCacheError::Case &value)
{
    struct Describe
    {
        std::string operator()(const StickerCacheError::ChecksumMismatch &e) const
        {
            // `expected` is the catalog's own spelling, though PackInstaller compares it in lower
            // case: a catalog digest AB12 against ab13 reads "expected AB12, got ab13".
            return "Sticker pack " + e.pack + ": checksum mismatch (expected " + e.expected +
                   ", got " + e.actual + ")";
        }
        std::string operator()(const StickerCacheError::UnzipFailed &e) const
        {
            return "Sticker pack " + e.pack + ": unzip failed (ditto exit " +
                   std::to_string(e.status) + ")";
        }
        std::string operator()(const StickerCacheError::BadPack &e) const
        {
            return "Sticker pack " + e.pack + ": " + e.reason;
        }
        std::string operator()(const StickerCacheError::MissingChecksum &e) const
        {
            return "Sticker pack " + e.pack + ": catalog entry has no sha256";
        }
    };
    // Visiting needs an overload for each alternative, so a new one in Case without its text does
    // not compile.
    return std::visit(Describe{}, value);
}

} // namespace

// describe must read m_value, as `value` has been moved from, so m_value has to stay declared
// before m_description.
StickerCacheError::StickerCacheError(Case value)
    : m_value(std::move(value)), m_description(describe(m_value))
{}

StickerCacheError StickerCacheError::checksumMismatch(std::string pack, std::string expected,
                                                      std::string actual)
{
    return StickerCacheError(
        ChecksumMismatch{std::move(pack), std::move(expected), std::move(actual)});
}

StickerCacheError StickerCacheError::unzipFailed(std::string pack, std::int32_t status)
{
    return StickerCacheError(UnzipFailed{std::move(pack), status});
}

StickerCacheError StickerCacheError::badPack(std::string pack, std::string reason)
{
    return StickerCacheError(BadPack{std::move(pack), std::move(reason)});
}

StickerCacheError StickerCacheError::missingChecksum(std::string pack)
{
    return StickerCacheError(MissingChecksum{std::move(pack)});
}

} // namespace pomelet
