// The consistent image of any bytes offered as a WAV: either a FormatError (nothing written),
// or an image that lies inside the file, holds at least a RIFF header, a sound format and a
// data chunk header, is the file's own bytes after its RIFF size, carries a RIFF size that
// matches its length, and is game-ready as it stands when examined again.
#include "sound/wavimage.hpp"
#include "tests/fuzz/fuzzfile.hpp"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const yp::fuzz::MemoryFile in(data, size);
    const yp::File wav(in.path(), yp::File::Mode::Read);
    yp::wavimage::WavImage image;
    try {
        image = yp::wavimage::examine(wav);
    } catch (const yp::FormatError&) {
        return 0;
    }
    if (image.fileSize != std::int64_t(size) || image.length > image.fileSize || image.length < 12 + 8 + 16 + 8)
        __builtin_trap();

    const yp::fuzz::MemoryFile outFile(nullptr, 0);
    yp::File out(outFile.path(), yp::File::Mode::ReadWrite);
    yp::wavimage::appendImage(out, wav, image);
    if (out.size() != image.length) __builtin_trap();
    std::string bytes(std::size_t(image.length), '\0');
    out.readAt(0, bytes.data(), bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(b, "RIFF", 4) != 0 || std::int64_t(std::uint32_t(yp::readLE32(b + 4))) != image.length - 8 ||
        std::memcmp(b + 8, data + 8, bytes.size() - 8) != 0)
        __builtin_trap();

    const yp::wavimage::WavImage again = yp::wavimage::examine(out);
    if (!again.unchanged() || again.length != image.length) __builtin_trap();
    return 0;
}
