// The converter over any bytes: it either writes a sound the game plays or refuses with one of
// the program's own errors and leaves no output; it never crashes, whatever libsndfile makes
// of the bytes (any encoding, channel count or rate a header may claim).
#include "platform/files.hpp"
#include "sound/convert.hpp"
#include "sound/gameready.hpp"
#include "tests/fuzz/fuzzfile.hpp"

#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const yp::fuzz::MemoryFile input(data, size);
    const char* tmp = std::getenv("TMPDIR");
    const std::string out = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-convert-" + std::to_string(::getpid()) + ".wav";
    bool written = false;
    try {
        yp::convert::convertFile(input.path(), out, {.fit = true});
        written = true;
    } catch (const yp::Error&) {
    }
    if (written != yp::files::exists(out)) __builtin_trap();
    if (written) {
        if (!yp::gameready::checkFile(out).ready()) __builtin_trap();
        yp::files::removeFile(out);
    }
    return 0;
}
