// The catalogue reader and the name resolver on any bytes: every line is accounted for, sound
// lines fill the records in order, and no catalogue file name ever resolves outside the
// fast-file folder.
#include "fastfile/catalogue.hpp"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {
// One folder for the whole run: the catalogue is rewritten for every input.
const std::string& folder() {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/yowlpad-fuzz-catalogue-XXXXXX";
        if (!::mkdtemp(tmpl)) __builtin_trap();
        return std::string(tmpl);
    }();
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = folder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        // A plain write: the reader is under test here, not the disk.
        std::ofstream out(dir + "/FFINFO.TXT", std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }

    const auto cat = yp::readCatalogue(dir);
    if (!cat) __builtin_trap();
    if (cat->fflup.size() != cat->lines.size()) __builtin_trap();
    if (cat->count < 0 || std::size_t(cat->count) > cat->lines.size()) __builtin_trap();

    std::size_t next = 0;
    for (const auto& line : cat->lines) {
        if (line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
        if (!yp::isSoundLine(line)) continue;
        const yp::FflUp& rec = cat->fflup[next++];
        if (rec != yp::splitCatalogueLine(line)) __builtin_trap();
        if (const auto resolved = yp::resolveCatalogueFile(dir, rec.filename)) {
            // Whatever the name says, the file it leads to lies inside the folder.
            if (resolved->compare(0, dir.size() + 1, dir + "/") != 0) __builtin_trap();
            if (resolved->find("/../") != std::string::npos) __builtin_trap();
            if (resolved->size() >= 3 && resolved->compare(resolved->size() - 3, 3, "/..") == 0) __builtin_trap();
        }
    }
    if (next != std::size_t(cat->count)) __builtin_trap();
    return 0;
}
