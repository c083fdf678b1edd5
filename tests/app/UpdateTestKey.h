// An Ed25519 key pair made by the test with OpenSSL, for signing update feeds.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <string>

namespace pomelet::test {

class UpdateTestKey
{
public:
    UpdateTestKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY *key = nullptr;
        if (context && EVP_PKEY_keygen_init(context) == 1)
            EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
        m_key.reset(key);
    }

    bool isValid() const { return m_key != nullptr; }

    // Base64 of the 32 raw bytes, as the build setting takes it.
    std::string publicKeyBase64() const
    {
        unsigned char raw[32];
        std::size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key.get(), raw, &size);
        return QByteArray(reinterpret_cast<const char *>(raw), qsizetype(size))
            .toBase64()
            .toStdString();
    }

    // Base64 of the signature over `message`.
    QByteArray sign(const QByteArray &message) const
    {
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        unsigned char signature[64];
        std::size_t size = sizeof signature;
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key.get());
        EVP_DigestSign(context, signature, &size,
                       reinterpret_cast<const unsigned char *>(message.data()),
                       std::size_t(message.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char *>(signature), qsizetype(size)).toBase64();
    }

    // Writes the private key as PKCS#8 PEM.
    bool writePrivateKey(const QString &path) const
    {
        FILE *file = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (!file)
            return false;
        const bool ok =
            PEM_write_PrivateKey(file, m_key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
        std::fclose(file);
        return ok;
    }

private:
    struct KeyFree
    {
        void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, KeyFree> m_key;
};

} // namespace pomelet::test
