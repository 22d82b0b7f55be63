#pragma once
// SHA-256 of sounds, as the content store names them and pack manifests give them: 64
// lower-case hexadecimal digits. Computed by libcrypto (EVP); sounds are read in blocks, never
// whole.
#include "platform/files.hpp"
#include "sound/wavimage.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace yp::mods {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const void* bytes, std::size_t n);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The digest in hex; the object is spent.
    std::string hex();

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};

std::string sha256Of(std::string_view bytes);
// Of `length` bytes of `file` from `offset` (throws IoError for a range it cannot read).
std::string sha256Of(const File& file, std::int64_t offset, std::int64_t length);
// Of the bytes a WAV file puts into a fast file: its consistent image (sound/wavimage.hpp).
std::string sha256OfImage(const File& wav, const wavimage::WavImage& image);

// 64 lower-case hex digits.
bool isSha256(std::string_view text);

// The first digits of a hash as messages show it: "1f3a9c…".
std::string shortHash(const std::string& sha);

} // namespace yp::mods
