// The game-ready check of any bytes: never a throw, the same verdict whether the bytes are in
// memory or a sound inside a larger file (nothing read outside the sound), and a sound called
// ready only when the facts read from its header are all ones the game plays.
#include "sound/gameready.hpp"
#include "tests/fuzz/fuzzfile.hpp"

#include <string>
#include <string_view>

namespace {

bool sameVerdict(const yp::gameready::Verdict& a, const yp::gameready::Verdict& b) {
    const auto& f = a.facts;
    const auto& g = b.facts;
    return a.reasons == b.reasons && f.firstChunk == g.firstChunk && f.fmtSize == g.fmtSize &&
           f.formatTag == g.formatTag && f.subFormatTag == g.subFormatTag && f.channels == g.channels &&
           f.rate == g.rate && f.bits == g.bits && f.dataBytes == g.dataBytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace yp::gameready;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Verdict v = checkBytes(bytes);

    std::string joined;
    for (const auto& r : v.reasons) {
        if (r.empty()) __builtin_trap();
        joined += (joined.empty() ? "" : ". ") + r;
    }
    if (v.text() != joined) __builtin_trap();

    if (v.ready()) {
        const HeaderFacts& f = v.facts;
        if (f.firstChunk != "fmt " || (f.fmtSize != 16 && f.fmtSize != 18) || f.formatTag != 1 ||
            (f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16) || f.rate < kMinRate ||
            f.rate > kMaxRate || f.dataBytes < 0 || f.dataBytes > kMaxDataBytes)
            __builtin_trap();
    }

    // The same bytes as the middle sound of a file, with other bytes on both sides.
    const std::string before(7, 'R'), after = "RIFF\xff\xff\xff\x7f" "WAVEdata";
    const std::string whole = before + std::string(bytes) + after;
    const yp::fuzz::MemoryFile file(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size());
    const yp::File in(file.path(), yp::File::Mode::Read);
    if (!sameVerdict(v, checkImage(in, std::int64_t(before.size()), std::int64_t(size)))) __builtin_trap();
    return 0;
}
