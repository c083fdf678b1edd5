/*
 * Turns raw feed bytes into an UpdateFeed and checks Ed25519 signatures over such bytes. The two
 * halves don't call each other: the parser takes its input as already verified, so a caller must
 * run UpdateSignature::verify on the exact bytes before handing them to fromVerifiedBytes. Bad
 * input of any expected kind gives an empty optional or false, with no reason attached.
 */
#include "app/controller/UpdateFeed.h"

#include "core/records/PomeletJSON.h"

#include <QHostAddress>

#include <openssl/evp.h>

#include <cctype>
#include <memory>

namespace pomelet {
namespace {

constexpr int ed25519KeyBytes = 32;
constexpr int ed25519SignatureBytes = 64;

// Surrounding blanks, such as a trailing newline, are trimmed first. The abort flag matters: by
// default Qt skips characters outside the alphabet and would decode damaged text to something.
std::optional<QByteArray> strictBase64(const QByteArray &text)
{
    const auto result = QByteArray::fromBase64Encoding(
        text.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

// 64 hex digits become 32 raw bytes. The digits are checked one by one because fromHex skips
// invalid characters, which would give a shorter digest instead of a failure.
std::optional<QByteArray> hexDigest(const std::string &text)
{
    if (text.size() != 64)
        return std::nullopt;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return QByteArray::fromHex(QByteArray::fromStdString(text));
}

struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::optional<UpdateFeed> UpdateFeed::fromVerifiedBytes(const QByteArray &bytes)
{
    try {
        const Json document = PomeletJSON::parse(std::string_view(bytes.data(), bytes.size()));
        const JsonObject object = JsonValue(document).asObject();
        UpdateFeed feed;
        feed.version = object.requiredString("version");
        feed.url = QUrl(QString::fromStdString(object.requiredString("url")), QUrl::StrictMode);
        feed.size = object.requiredInt("size");
        const std::optional<QByteArray> digest = hexDigest(object.requiredString("sha256"));
        // One bad field rejects the whole feed. The size must lie in 1 to 1073741824, so the later
        // download always has a positive bound.
        if (!SemVer::parse(feed.version) || !isAllowedURL(feed.url) || feed.size <= 0 ||
            feed.size > maxSize || !digest)
            return std::nullopt;
        feed.sha256 = *digest;
        return feed;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

bool UpdateFeed::isAllowedURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && QHostAddress(url.host()).isLoopback();
}

namespace UpdateSignature {

std::optional<QByteArray> publicKeyFromBase64(const std::string &text)
{
    const std::optional<QByteArray> key = strictBase64(QByteArray::fromStdString(text));
    if (!key || key->size() != ed25519KeyBytes)
        return std::nullopt;
    return key;
}

bool verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signatureText)
{
    const std::optional<QByteArray> signature = strictBase64(signatureText);
    if (publicKey.size() != ed25519KeyBytes || !signature ||
        signature->size() != ed25519SignatureBytes)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.data()),
        publicKey.size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Ed25519 does its own hashing, so the init above gets no digest and the message goes in as a
    // whole in one call. Only 1 means a match; 0 and negative error results both count as not
    // verified.
    return EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char *>(signature->data()),
               signature->size(), reinterpret_cast<const unsigned char *>(message.data()),
               message.size()) == 1;
}

} // namespace UpdateSignature

} // namespace pomelet
