// Why one sticker pack could not be installed: a digest that does not match, an archive that
// could not be unpacked, a pack that is not usable, or a catalog entry without a digest. Its
// description is the text that the sync report carries for the pack.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <variant>

namespace pomelet {

class StickerCacheError : public std::exception
{
public:
    struct ChecksumMismatch
    {
        std::string pack;
        std::string expected;
        std::string actual;
        bool operator==(const ChecksumMismatch &) const = default;
    };
    struct UnzipFailed
    {
        std::string pack;
        std::int32_t status = 0;
        bool operator==(const UnzipFailed &) const = default;
    };
    struct BadPack
    {
        std::string pack;
        std::string reason;
        bool operator==(const BadPack &) const = default;
    };
    struct MissingChecksum
    {
        std::string pack;
        bool operator==(const MissingChecksum &) const = default;
    };
    using Case = std::variant<ChecksumMismatch, UnzipFailed, BadPack, MissingChecksum>;

    explicit StickerCacheError(Case value);

    static StickerCacheError checksumMismatch(std::string pack, std::string expected,
                                              std::string actual);
    static StickerCacheError unzipFailed(std::string pack, std::int32_t status);
    static StickerCacheError badPack(std::string pack, std::string reason);
    static StickerCacheError missingChecksum(std::string pack);

    // The reasons a pack is refused.
    static constexpr const char *noManifestReason = "zip has no pack.json at its root";
    static constexpr const char *unsafeIDReason = "unsafe pack id";

    const Case &value() const { return m_value; }
    // "Sticker pack <id>: …"
    const std::string &description() const { return m_description; }
    const char *what() const noexcept override { return m_description.c_str(); }

    bool operator==(const StickerCacheError &other) const { return m_value == other.m_value; }

private:
    Case m_value;
    std::string m_description;
};

} // namespace pomelet
