// The RFFL reader on any bytes: it must end, never crash, and give exactly what the
// byte-by-byte search gives.
#include "fastfile/rffl.hpp"
#include "tests/fuzz/fuzzfile.hpp"
#include "tests/support/naive_rffl.hpp"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const yp::fuzz::MemoryFile f(data, size);
    const auto got = yp::rffl::readFastFile(f.path());
    const auto want = yp::test::naiveReadFastFile(f.path());
    const bool same = got.fileId == want.fileId && got.refusal == want.refusal && got.accepted == want.accepted &&
                      got.count == want.count && got.recs == want.recs &&
                      got.error.has_value() == want.error.has_value() &&
                      (!got.error || got.error->message == want.error->message);
    if (!same) {
        std::fprintf(stderr, "buffered reader differs from the byte-by-byte search: %zu vs %zu records\n",
                     got.recs.size(), want.recs.size());
        __builtin_trap();
    }
    return 0;
}
