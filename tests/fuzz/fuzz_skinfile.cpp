// Skin files come from anyone who makes a skin. Whatever their bytes, reading one must not
// crash, every value must be a whole non-comment line, and a picture may only ever be taken
// from a regular file directly inside the skin's own folder.
#include "platform/files.hpp"
#include "skin/skinfile.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

const std::string& skinFolder() {
    static const std::string folder = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "yowlpad-fuzz-skin-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        const std::string skin = tmpl + "/skins/Fuzz";
        std::filesystem::create_directories(skin);
        yp::files::atomicWrite(skin + "/bg.bmp", "BM");
        yp::files::atomicWrite(skin + "/Openunpressed.bmp", "BM");
        std::filesystem::create_directories(skin + "/sub");
        yp::files::atomicWrite(tmpl + "/skins/outside.bmp", "BM");
        return skin;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::size_t total = 0;
    for (const std::string& line : yp::splitLines(text)) {
        if (line.find_first_of("\r\n") != std::string::npos) std::abort();
        total += line.size();
    }
    if (total > size) std::abort();
    for (const std::string& value : yp::skinValuesFromText(text))
        if (value.size() >= 2 && value[0] == '/' && value[1] == '/') std::abort();

    const std::string& folder = skinFolder();
    {
        // A plain write: the fuzzer rewrites this file on every run, and nothing needs it durable.
        std::ofstream out(folder + "/skin.cfg", std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    try {
        yp::loadSkinFolder(folder, [&](std::size_t picture, const std::string& file) {
            if (picture >= yp::kSkinPictureCount) std::abort();
            // The path as the system sees it, up to any NUL byte in the value.
            const std::string seen = file.c_str();
            if (yp::files::parentDir(seen) != folder || !yp::files::isRegularFile(seen)) std::abort();
        });
    } catch (const yp::FormatError&) {
    }
    return 0;
}
