// The COMMON.FFL walker on any bytes: it must end, never crash, and only ever move forward.
#include "fastfile/commonffl.hpp"
#include "tests/fuzz/fuzzfile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const yp::fuzz::MemoryFile f(data, size);
    const auto l = yp::commonffl::readCommonFfl(f.path());
    using yp::commonffl::Ending;
    if ((l.ending == Ending::Failed) != l.error.has_value()) __builtin_trap();
    std::int64_t last = 2;
    for (const auto& r : l.recs) {
        // Each record's data starts after its name's NUL, past everything before it.
        if (r.offset <= last || r.offset > std::int64_t(size)) __builtin_trap();
        if (r.name.size() + 1 > std::size_t(r.offset - last)) __builtin_trap();
        last = r.offset;
    }
    return 0;
}
