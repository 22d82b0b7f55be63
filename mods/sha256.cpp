/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, behind a context struct that keeps
 * OpenSSL types out of the header. A file range is hashed by reading it in blocks through one
 * buffer of at most 1 MiB. sha256OfImage hashes a WAV as the bytes its consistent image would put
 * into a fast file, without building those bytes.
 */
#include "mods/sha256.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <vector>

namespace yp::mods {

struct Sha256::Context {
    EVP_MD_CTX* md = nullptr;
};

Sha256::Sha256() : ctx_(std::make_unique<Context>()) {
    ctx_->md = EVP_MD_CTX_new();
    // EVP_MD_CTX_free accepts null, so one path frees either failure before reporting bad_alloc.
    if (!ctx_->md || EVP_DigestInit_ex(ctx_->md, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx_->md);
        throw std::bad_alloc();
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_->md); }

void Sha256::update(const void* bytes, std::size_t n) {
    // Zero-length input is skipped, so a null pointer with n == 0 is never passed on.
    if (n > 0) EVP_DigestUpdate(ctx_->md, bytes, n);
}

std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // For SHA-256 the digest is 32 bytes, which become 64 hex digits.
    EVP_DigestFinal_ex(ctx_->md, digest, &size);
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        // High nibble first: the byte 0x1f gives "1f".
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 15];
    }
    return out;
}

std::string sha256Of(std::string_view bytes) {
    Sha256 h;
    h.update(bytes);
    return h.hex();
}

namespace {

void hashRange(Sha256& h, const File& file, std::int64_t offset, std::int64_t length) {
    // The buffer is the length clamped to between 1 byte and 1 MiB: a length of 300 gives a
    // 300-byte buffer, while 5 MiB gives five 1 MiB reads. A zero or negative length reads
    // nothing, and the result is the hash of empty input.
    std::vector<char> buf(std::size_t(std::min<std::int64_t>(std::max<std::int64_t>(length, 1), 1 << 20)));
    while (length > 0) {
        const std::size_t n = std::size_t(std::min<std::int64_t>(length, std::int64_t(buf.size())));
        file.readAt(offset, buf.data(), n);
        h.update(buf.data(), n);
        offset += std::int64_t(n);
        length -= std::int64_t(n);
    }
}

} // namespace

std::string sha256Of(const File& file, std::int64_t offset, std::int64_t length) {
    Sha256 h;
    hashRange(h, file, offset, length);
    return h.hex();
}

std::string sha256OfImage(const File& wav, const wavimage::WavImage& image) {
    // An unchanged image is simply the file's first `length` bytes.
    if (image.unchanged()) return sha256Of(wav, 0, image.length);
    // As appendImage writes it: "RIFF", the size mended to the image's, then the file's bytes.
    Sha256 h;
    unsigned char head[8] = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    // The RIFF size field is the image length minus the 8 header bytes, little-endian: a 1000-byte
    // image gets 992. Hashing then continues from offset 8, so a file whose stored size field is
    // wrong hashes as if it were mended.
    writeLE32(head + 4, static_cast<std::int32_t>(static_cast<std::uint32_t>(image.length - 8)));
    h.update(head, sizeof head);
    hashRange(h, wav, 8, image.length - 8);
    return h.hex();
}

bool isSha256(std::string_view text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Six characters and an ellipsis; a shorter string is kept whole by substr.
std::string shortHash(const std::string& sha) { return sha.substr(0, 6) + "\u2026"; }

} // namespace yp::mods
