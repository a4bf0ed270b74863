// The digests, Base64, AES-CBC and the secure generator over OpenSSL's EVP interface.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

#include "platform/crypto.h"

namespace tf::crypto {
namespace {

// Returns an empty result when OpenSSL fails, which no successful digest can be.
Bytes Digest(std::string_view data, const EVP_MD* md) {
    Bytes out(static_cast<std::size_t>(EVP_MD_get_size(md)));
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &length, md, nullptr) != 1) return {};
    out.resize(length);
    return out;
}

bool IsBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Whole quartets of the alphabet, with "=" only as the last one or two characters. OpenSSL's
// block decoder would otherwise skip blanks and read a stray "=" as a zero.
std::optional<std::size_t> Base64Padding(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least 4 characters here, so looking two from the end is in range.
    // "TQ==" gives 2 and "TWE=" gives 1; in "A===" the third "=" falls among the letters checked
    // below and is refused.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (!IsBase64Letter(text[i])) return std::nullopt;
    return padding;
}

// The key's size in bytes picks the AES variant; any other size gives null, which AesCbc turns
// into nullopt.
const EVP_CIPHER* AesCbcFor(std::size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

// Lets unique_ptr release the context on each early return of AesCbc.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One whole CBC pass with PKCS#7 padding; ENCRYPT 1 seals, 0 opens.
std::optional<Bytes> AesCbc(const Bytes& key, const Bytes& iv, const Bytes& input, int encrypt) {
    const EVP_CIPHER* cipher = AesCbcFor(key.size());
    // The IV must be one 16-byte AES block. The size limit keeps the input length, and the output
    // length with its padding, within OpenSSL's int.
    if (!cipher || iv.size() != 16 || input.size() > static_cast<std::size_t>(INT_MAX - 32))
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data(), encrypt) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so one extra block is enough: 16 bytes seal to 32.
    Bytes out(input.size() + 16);
    int written = 0;
    int last = 0;
    // Update handles whole blocks and Final finishes after them. Sealing 20 bytes writes 16, then
    // 16 more with the padding; opening those 32 writes 16, then the remaining 4. When opening,
    // Final fails on bad padding or a partial block, and the output so far is discarded.
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

Bytes Sha1(std::string_view data) {
    return Digest(data, EVP_sha1());
}

Bytes Md5(std::string_view data) {
    return Digest(data, EVP_md5());
}

// Differing lengths answer at once; for equal lengths, the time taken does not depend on where the
// contents differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Base64Encode(const Bytes& bytes) {
    if (bytes.empty()) return {};
    // Four characters for each started group of 3 bytes, plus the terminating zero EVP_EncodeBlock
    // writes: 4 bytes need 9. The returned length leaves that zero out, so the resize below drops
    // it.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    out.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    const std::optional<std::size_t> padding = Base64Padding(text);
    if (!padding || text.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    // Empty text is valid and decodes to no bytes, unlike nullopt, which means malformed.
    if (text.empty()) return Bytes{};
    Bytes out(text.size() / 4 * 3);
    const int length =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (length < 0 || static_cast<std::size_t>(length) != out.size()) return std::nullopt;
    // "TQ==" decodes to 3 bytes, of which 1 is kept.
    out.resize(out.size() - *padding);  // the block decoder counts the padding as zero bytes
    return out;
}

std::optional<Bytes> AesCbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain) {
    return AesCbc(key, iv, plain, 1);
}

std::optional<Bytes> AesCbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher) {
    return AesCbc(key, iv, cipher, 0);
}

// A failed generator gives nullopt, so a caller never gets the zero-filled buffer as if it were
// random; a count of 0 gives an empty result without asking the generator.
std::optional<Bytes> RandomBytes(std::size_t count) {
    if (count > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    Bytes out(count);
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) return std::nullopt;
    return out;
}

}  // namespace tf::crypto
