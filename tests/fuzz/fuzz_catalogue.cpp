// The catalogue on any bytes: lines never hold a line break, sound lines split back into
// themselves, a line written is read back after the old ones, and no file name resolves to a
// path outside the fast-file folder.
#include "fastfile/catalogue.hpp"
#include "platform/files.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A folder of its own for the run, removed when the fuzzer exits. The name is never destroyed,
// so the exit handler can still use it.
const std::string& fastfileDir() {
    static const std::string& dir = *[] {
        std::string tmpl = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz-catalogue-XXXXXX");
        if (!::mkdtemp(tmpl.data())) __builtin_trap();
        return new std::string(tmpl);
    }();
    static const bool cleanup = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(fastfileDir(), ec);
    }) == 0;
    (void)cleanup;
    return dir;
}

bool leadsOutside(const std::string& resolved) {
    const std::string& dir = fastfileDir();
    if (resolved.compare(0, dir.size() + 1, dir + "/") != 0) return true;
    // Built by appending: g++ 12 warns falsely (-Wrestrict) about "/" + std::string at -O3.
    std::string rest = "/";
    rest.append(resolved, dir.size() + 1).append("/");
    return rest.find("/../") != std::string::npos || rest == "//";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto lines = yp::splitLines(text);
    for (const auto& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        const yp::FflUp split = yp::splitCatalogueLine(line);
        if (line.find(';') != std::string::npos && split.path + ";" + split.filename != line) __builtin_trap();
        if (const auto resolved = yp::resolveCatalogueFile(fastfileDir(), split.filename))
            if (leadsOutside(*resolved)) __builtin_trap();
    }

    const std::string file = fastfileDir() + "/FFINFO.TXT";
    yp::files::atomicWrite(file, text);
    const auto before = yp::readCatalogue(fastfileDir());
    if (!before || before->lines != lines || before->fflup.size() != lines.size()) __builtin_trap();
    for (std::size_t i = 0; i < before->fflup.size(); ++i)
        if (int(i) >= before->count && !(before->fflup[i] == yp::FflUp{})) __builtin_trap();
    if (yp::WriteCatalogueLine(fastfileDir(), "sound\\Fuzz", "fuzz.ffl", -1) != yp::CatalogueWrite::Written)
        __builtin_trap();
    const auto after = yp::readCatalogue(fastfileDir());
    if (!after || after->lines.size() != lines.size() + 1 || after->lines.back() != "sound\\Fuzz;fuzz.ffl" ||
        after->count != before->count + 1)
        __builtin_trap();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (after->lines[i] != lines[i]) __builtin_trap();
    return 0;
}
