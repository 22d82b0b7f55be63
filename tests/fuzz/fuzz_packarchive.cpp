// A downloaded sound pack on any bytes: opened through libarchive, or refused with one of the
// program's errors; either way nothing is left in the work folder, and nothing is ever written
// outside it.
#include "mods/pack.hpp"
#include "platform/files.hpp"
#include "tests/fuzz/fuzzfile.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string& workFolder() {
    static const std::string folder = [] {
        std::string t = (std::filesystem::temp_directory_path() / "yowlpad-fuzz-pack-XXXXXX").string();
        if (!::mkdtemp(t.data())) __builtin_trap();
        std::filesystem::create_directories(t + "/work");
        return t;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const yp::fuzz::MemoryFile input(data, size);
    yp::mods::ArchiveLimits limits;
    limits.maxTotalBytes = 4 << 20;
    limits.maxEntryBytes = 1 << 20;
    limits.maxEntries = 200;
    limits.ratioFloor = 1 << 20;
    try {
        const yp::mods::OpenedPack pack(input.path(), workFolder() + "/work", limits);
        for (const yp::mods::PackSound& s : pack.manifest().sounds) pack.fileOf(s.file);
    } catch (const yp::Error&) {
    }
    // Everything unpacked went with the pack, and nothing appeared beside the work folder.
    if (!std::filesystem::is_empty(workFolder() + "/work")) __builtin_trap();
    std::size_t beside = 0;
    for (const auto& e : std::filesystem::directory_iterator(workFolder())) beside += e.path().filename() != "work";
    if (beside != 0) __builtin_trap();
    return 0;
}
