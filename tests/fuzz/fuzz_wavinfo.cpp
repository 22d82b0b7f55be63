// The WAV header lines and the sound range check on any bytes and any offset/length: every
// failure is an IoError, the lines keep their order, and no read goes outside the file.
#include "sound/extract.hpp"
#include "sound/wavinfo.hpp"
#include "tests/fuzz/fuzzfile.hpp"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::int32_t offset, length;
    std::memcpy(&offset, data, 4);
    std::memcpy(&length, data + 4, 4);
    const yp::fuzz::MemoryFile f(data + 8, size - 8);

    std::vector<std::string> lines;
    try {
        lines = yp::wavinfo::readWavInfo(f.path(), offset);
        if (lines.size() != 4) __builtin_trap();
    } catch (const yp::wavinfo::WavInfoError& e) {
        lines = e.lines;
        if (lines.size() >= 4) __builtin_trap();
    }
    if (!lines.empty() && lines[0] != "YES" && lines[0] != "NO") __builtin_trap();

    try {
        const std::string bytes = yp::extract::readSound(f.path(), offset, length);
        if (bytes.size() != std::size_t(length) || std::memcmp(bytes.data(), data + 8 + offset, bytes.size()) != 0)
            __builtin_trap();
    } catch (const yp::IoError&) {
        if (offset >= 0 && length >= 0 && std::int64_t(offset) + length <= std::int64_t(size - 8)) __builtin_trap();
    }
    return 0;
}
