// pomelet-feedsign: signs an update feed for publishing, and prints the public key in the form
// the build setting POMELET_UPDATE_PUBLIC_KEY takes.
//
//   pomelet-feedsign sign KEY.pem FEED.json [SIGNATURE]   writes SIGNATURE (default FEED.json.sig)
//   pomelet-feedsign public-key KEY.pem                   prints the key, base64
//
// KEY.pem is an Ed25519 private key, e.g. from `openssl genpkey -algorithm ed25519 -out KEY.pem`.
// The signature file holds base64 of the 64 signature bytes over the feed's exact bytes.

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Signs a file with an Ed25519 key, or prints that key's public half, both as base64 text. main
// picks the action by the first word and the argument count, and both actions load the key through
// readPrivateKey before doing anything else. Results go to stdout and messages to stderr, with
// exit code 1 for a failed operation and 2 for wrong usage. OpenSSL objects are held in unique_ptr
// with deleters like this one, so early returns release them.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

struct ContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

int usage()
{
    std::cerr << "usage: pomelet-feedsign sign KEY.pem FEED.json [SIGNATURE]\n"
                 "       pomelet-feedsign public-key KEY.pem\n";
    return 2;
}

std::optional<std::string> readFile(const std::string &path)
{
    // Binary mode keeps the bytes exact, since the signature covers them without any newline
    // translation.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the fail bit on the output stream, not on this one, so it comes back as
    // an empty string rather than nullopt.
    if (in.bad())
        return std::nullopt;
    return bytes.str();
}

Key readPrivateKey(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    Key key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    // Other key types load from PEM just as well, so the type is checked here; returning null
    // frees the loaded key.
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

std::string base64(const unsigned char *data, std::size_t size)
{
    // Four characters for every three bytes started, plus the terminating NUL that EVP_EncodeBlock
    // writes: 64 bytes need 4 * 22 + 1 = 89. The returned length, 88, leaves the NUL out.
    std::vector<unsigned char> out(4 * ((size + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(out.data(), data, static_cast<int>(size));
    return std::string(reinterpret_cast<const char *>(out.data()),
                       static_cast<std::size_t>(length));
}

int printPublicKey(const std::string &keyPath)
{
    const Key key = readPrivateKey(keyPath);
    unsigned char raw[32];
    // Holds the buffer's capacity going in and the number of bytes written coming out.
    std::size_t size = sizeof raw;
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw, &size) != 1 || size != sizeof raw) {
        std::cerr << "pomelet-feedsign: " << keyPath << " is not an Ed25519 private key\n";
        return 1;
    }
    std::cout << base64(raw, size) << '\n';
    return 0;
}

int sign(const std::string &keyPath, const std::string &feedPath, const std::string &signaturePath)
{
    const Key key = readPrivateKey(keyPath);
    if (!key) {
        std::cerr << "pomelet-feedsign: " << keyPath << " is not an Ed25519 private key\n";
        return 1;
    }
    const std::optional<std::string> feed = readFile(feedPath);
    if (!feed) {
        std::cerr << "pomelet-feedsign: couldn't read " << feedPath << '\n';
        return 1;
    }
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    // The digest argument stays null because Ed25519 does its own hashing, and the whole message
    // goes in one EVP_DigestSign call because it has no incremental form.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &size,
                       reinterpret_cast<const unsigned char *>(feed->data()), feed->size()) != 1) {
        std::cerr << "pomelet-feedsign: signing failed\n";
        return 1;
    }
    std::ofstream out(signaturePath, std::ios::binary | std::ios::trunc);
    out << base64(signature, size) << '\n';
    // Closing flushes the buffered text, so the check below catches late write errors as well as a
    // failed open.
    out.close();
    if (!out) {
        std::cerr << "pomelet-feedsign: couldn't write " << signaturePath << '\n';
        return 1;
    }
    std::cout << signaturePath << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "public-key")
        return printPublicKey(args[1]);
    if ((args.size() == 3 || args.size() == 4) && args[0] == "sign")
        return sign(args[1], args[2], args.size() == 4 ? args[3] : args[2] + ".sig");
    return usage();
}
