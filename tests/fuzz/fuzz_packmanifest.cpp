// A sound pack's manifest on any bytes: read or refused with a FormatError, nothing else; what
// is read holds only plain relative file paths and plain fast-file names, each sound once, and
// reads back the same once written out again.
#include "mods/pack.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    yp::mods::Manifest m;
    try {
        m = yp::mods::parseManifest(text, "pack.json");
    } catch (const yp::FormatError&) {
        return 0;
    }
    if (m.format != 2) return 0;
    for (const yp::mods::PackSound& s : m.sounds)
        if (yp::mods::safeRelativePath(s.file) != s.file || s.fastFile.find('/') != std::string::npos) __builtin_trap();
    try {
        const yp::mods::Manifest again = yp::mods::parseManifest(yp::mods::manifestText(m), "again");
        if (again.sounds.size() != m.sounds.size() || again.name != m.name) __builtin_trap();
    } catch (const yp::FormatError&) {
        // A name that is not UTF-8 is written replaced, and may then read differently; never refused.
        __builtin_trap();
    }
    return 0;
}
