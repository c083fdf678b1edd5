// The update feed: one JSON object {"version","url","size","sha256"} naming the newest release,
// published beside a detached Ed25519 signature (the feed's URL + ".sig", base64 of the 64
// signature bytes over the feed's exact bytes). Nothing of the feed is read before its
// signature has been checked against the build's key.
#pragma once

#include "core/records/SemVer.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>

namespace pomelet {

struct UpdateFeed
{
    std::string version; // as the feed gives it; it parses as a SemVer
    QUrl url;            // the release file, https (http only to a loopback address)
    std::int64_t size = 0;
    QByteArray sha256; // 32 raw bytes

    // Largest release file accepted.
    static constexpr std::int64_t maxSize = std::int64_t(1) << 30;
    // Largest feed or signature document read.
    static constexpr std::int64_t maxDocumentBytes = 64 * 1024;

    // The feed's fields, or none when the document is not a well-formed feed.
    static std::optional<UpdateFeed> fromVerifiedBytes(const QByteArray &bytes);

    // Updates are fetched over https; plain http only from this computer (for tests).
    static bool isAllowedURL(const QUrl &url);

    bool operator==(const UpdateFeed &) const = default;
};

namespace UpdateSignature {

// The 32 raw bytes of an Ed25519 public key given in base64, or none.
std::optional<QByteArray> publicKeyFromBase64(const std::string &text);

// Whether `signatureText` (base64, blanks around it allowed) is the key's Ed25519 signature of
// `message`.
bool verify(const QByteArray &publicKey, const QByteArray &message,
            const QByteArray &signatureText);

} // namespace UpdateSignature

} // namespace pomelet
