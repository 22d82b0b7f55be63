#include "skin/skinfile.hpp"

#include "info/weblinks.hpp"
#include "platform/ascii.hpp"
#include "platform/files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace yp {

// Only the background's two names differ, and they differ only in case; every lookup of them
// ignores case.
const std::array<SkinPicture, kSkinPictureCount> kSkinPictures = {{
    {"bgimg", "BG.Bmp", "bg.bmp"},
    {"importpressed", "Imppressed.bmp", "Imppressed.bmp"},
    {"importun", "Impunpressed.bmp", "Impunpressed.bmp"},
    {"extractpressed", "Exppressed.bmp", "Exppressed.bmp"},
    {"extractun", "Expunpressed.bmp", "Expunpressed.bmp"},
    {"createpressed", "Createpressed.bmp", "Createpressed.bmp"},
    {"createun", "Createunpressed.bmp", "Createunpressed.bmp"},
    {"instpressed", "Instpressed.bmp", "Instpressed.bmp"},
    {"instun", "Instunpressed.bmp", "Instunpressed.bmp"},
    {"openpressed", "Openpressed.bmp", "Openpressed.bmp"},
    {"openun", "Openunpressed.bmp", "Openunpressed.bmp"},
    {"exitpressed", "Exitpressed.bmp", "Exitpressed.bmp"},
    {"exitun", "Exitunpressed.bmp", "Exitunpressed.bmp"},
    {"filepressed", "Filepressed.bmp", "Filepressed.bmp"},
    {"fileun", "Fileunpressed.bmp", "Fileunpressed.bmp"},
    {"actionpressed", "Actionpressed.bmp", "Actionpressed.bmp"},
    {"actionun", "Actionunpressed.bmp", "Actionunpressed.bmp"},
    {"viewpressed", "Viewpressed.bmp", "Viewpressed.bmp"},
    {"viewun", "Viewunpressed.bmp", "Viewunpressed.bmp"},
    {"optionspressed", "Optionspressed.bmp", "Optionspressed.bmp"},
    {"optionsun", "Optionsunpressed.bmp", "Optionsunpressed.bmp"},
    {"helppressed", "Helppressed.bmp", "Helppressed.bmp"},
    {"helpun", "Helpunpressed.bmp", "Helpunpressed.bmp"},
}};

namespace {

// The e-mail line of the default skin file; a skin's author puts their own there.
constexpr const char* kDefaultSkinEmail = "MyName@example.com";

// Only a line whose very first two characters are slashes is a comment, so "  // x" and an empty
// line both count as values and shift every later value line.
bool isComment(const std::string& line) { return line.size() >= 2 && line[0] == '/' && line[1] == '/'; }

// Raises IoError both when creation fails and when the path exists but is not a folder, even if
// create_directories reported no error.
void makeFolder(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) throw IoError("create folder", path, ec.message());
    if (!files::isDirectory(path)) throw IoError::fromErrno("create folder", path, ENOTDIR);
}

// Comparing sizes first lets the character walk assume both strings have the same length.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Without regard to case; names that differ only in case keep a fixed order between them.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    // Characters are compared only up to the shorter length; the length tie-break below handles
    // what remains.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        // Casting to unsigned char puts bytes above 127 after ASCII letters even where char is
        // signed.
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    // A prefix sorts first, so "ab" comes before "Abc".
    if (a.size() != b.size()) return a.size() < b.size();
    // Names equal without regard to case fall back to a byte compare, so "Skin" (S is 83) comes
    // before "skin" (s is 115) and std::sort gets a strict order.
    return a < b;
}

} // namespace

std::vector<std::string> skinValuesFromText(std::string_view text) {
    std::vector<std::string> values;
    for (std::string& line : splitLines(text))
        if (!isComment(line)) values.push_back(std::move(line));
    return values;
}

std::vector<std::string> ReadSkinValues(const std::string& path) {
    return skinValuesFromText(files::readWholeFile(path, kSkinTextCap));
}

void loadSkinFolder(const std::string& folder, const std::function<void(std::size_t, const std::string&)>& load) {
    // When no skin.cfg is found in any case, the exact-case path is read instead, so the read
    // error names the expected file.
    const auto skinFile = files::findCaseInsensitive(folder, kSkinFileName);
    const std::string skinPath = skinFile ? *skinFile : files::join(folder, kSkinFileName);
    const std::vector<std::string> values = ReadSkinValues(skinPath);
    for (std::size_t i = 0; i < kSkinPictureCount; ++i) {
        const std::size_t line = kFirstPictureValue + i;
        if (line >= values.size())
            throw FormatError("The skin file " + skinPath + " has only " + std::to_string(values.size()) +
                            " value lines; value line " + std::to_string(line) + " (the picture for " +
                            kSkinPictures[i].control + ") is missing.");
        const auto file = files::findCaseInsensitive(folder, values[line]);
        // A name not found, not present or naming a folder leaves that picture as it is. Anything
        // else goes on to the regular-file check, which throws for pipes and devices.
        if (!file || !files::exists(*file) || files::isDirectory(*file)) continue;
        files::requireRegularFile(*file);
        load(i, *file);
    }
}

std::string skinsFolder(const std::string& programFolder) {
    if (auto found = files::findCaseInsensitive(programFolder, kSkinsFolderName)) return *found;
    return files::join(programFolder, kSkinsFolderName);
}

std::vector<std::string> listSkinFolders(const std::string& programFolder) {
    return listSkinFolders(std::vector<std::string>{programFolder});
}

// Folder order matters: an earlier data folder's skin hides a later folder's skin of the same
// name.
std::vector<std::string> listSkinFolders(const std::vector<std::string>& dataFolders) {
    std::vector<std::string> names;
    for (const std::string& data : dataFolders) {
        // A skin of an earlier folder hides one of the same name in a later folder; within one
        // folder every sub-folder is listed, as the file system keeps them.
        const std::size_t earlier = names.size();
        // Only the names collected from earlier folders are searched, so "Blue" and "blue" side by
        // side in one folder on a case-sensitive file system are both kept.
        const auto listedEarlier = [&](const std::string& name) {
            return std::any_of(names.begin(), names.begin() + std::ptrdiff_t(earlier),
                               [&](const std::string& n) { return equalIgnoringCase(n, name); });
        };
        const std::string skins = skinsFolder(data);
        // A data folder with no "skins" folder adds nothing and does not stop the search.
        if (!files::isDirectory(skins)) continue;
        // Names starting with a dot are hidden, and plain files are not skins.
        for (std::string& name : files::listDir(skins))
            if (!name.empty() && name[0] != '.' && files::isDirectory(files::join(skins, name)) && !listedEarlier(name))
                names.push_back(std::move(name));
    }
    // Sorting after all folders are merged makes the result independent of the order in which the
    // folders were listed.
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

std::optional<std::string> findSkinFolder(const std::string& programFolder, const std::string& name) {
    return findSkinFolder(std::vector<std::string>{programFolder}, name);
}

std::optional<std::string> findSkinFolder(const std::vector<std::string>& dataFolders, const std::string& name) {
    for (const std::string& data : dataFolders) {
        // A match that is a file rather than a folder is passed over, and the search goes on to
        // the next data folder.
        const auto folder = files::findCaseInsensitive(skinsFolder(data), name);
        if (folder && files::isDirectory(*folder)) return folder;
    }
    return std::nullopt;
}

std::string defaultSkinFileText() {
    // The separator line is 68 slashes; it starts with "//", so it is a comment.
    const std::string slashes(68, '/');
    const std::vector<std::string> lines = {
        "// Zentrova Yowlpad Skin File",
        "//",
        "// Only Edit This If you wish to change the filenames (Not Needed)",
        "//",
        "// Make A New SUBDIR in the Yowlpad\\SKINS dir and place you files here",
        "// E.g. C:\\Program Files\\Zentrova\\Yowlpad\\Skins\\MyKewlSkin",
        "//",
        "//",
        "//Skin Name",
        "Default",
        "//",
        "//Creator",
        "MyName",
        "//",
        "//Email",
        kDefaultSkinEmail,
        "//",
        "//Hompage",
        MakerWebSite,
        "//",
        "//Description SHORT!!",
        "The Default Skin",
        "//",
        slashes,
        "// The IMPORTANT Files bit",
        slashes,
        "// Background",
        kSkinPictures[0].skinName,
        "// ********************* Import Export Buttons",
    };
    std::string text;
    // Each line ends in CR LF, including the last.
    auto add = [&](const std::string& line) { text += line; text += "\r\n"; };
    for (const std::string& line : lines) add(line);
    // The button and menu pictures follow in pairs, each group under its own heading.
    const char* headings[] = {"// ********************* Patch Buttons, Create and Install",
                              "// ********************* Exit and OPEN buttons",
                              "// ********************* Menu Buttons"};
    // Headings go before pictures 5 (createpressed), 9 (openpressed) and 13 (filepressed). The 29
    // fixed lines, 22 pictures, 3 headings and 2 closing lines make 56 lines in all.
    const std::size_t groupEnds[] = {5, 9, 13};  // pictures before each heading
    std::size_t heading = 0;
    // Starts at 1 because the background's name is already the last value in the fixed lines.
    for (std::size_t i = 1; i < kSkinPictureCount; ++i) {
        // The heading < 3 test stops the index from reading past groupEnds once every heading has
        // been written.
        if (heading < 3 && i == groupEnds[heading]) add(headings[heading++]);
        add(kSkinPictures[i].skinName);
    }
    add("//");
    add("////////END SKINFILE");
    return text;
}

void WriteDefaultSkin(const std::string& programFolder, const std::function<void(std::size_t, const std::string&)>& save) {
    const std::string skins = skinsFolder(programFolder);
    // An existing folder such as "Default" is reused, so a second "default" is not created beside
    // it on a case-sensitive file system.
    const auto existing = files::findCaseInsensitive(skins, kDefaultSkinName);
    const std::string folder = existing ? *existing : files::join(skins, kDefaultSkinName);
    makeFolder(folder);
    // Each picture is matched by stored name in any case, and save receives the exact-case path to
    // write.
    for (std::size_t i = 0; i < kSkinPictureCount; ++i)
        if (!files::findCaseInsensitive(folder, kSkinPictures[i].storedName))
            save(i, files::join(folder, kSkinPictures[i].storedName));
    // skin.cfg is written after the pictures, so a save that throws leaves it unwritten.
    if (!files::findCaseInsensitive(folder, kSkinFileName))
        files::atomicWrite(files::join(folder, kSkinFileName), defaultSkinFileText());
}

std::optional<std::string> readCurrentSkin(const std::string& programFolder) {
    return readCurrentSkin(std::vector<std::string>{programFolder});
}

// A folder whose currentskin.cfg entry is missing or is a folder is skipped, and the search goes
// on to the next folder.
std::optional<std::string> readCurrentSkin(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        const auto path = files::findCaseInsensitive(folder, kCurrentSkinFileName);
        // A folder of that name is no choice; anything else is read, and a pipe or a device
        // under the name is refused as the reader refuses it, rather than passed over unsaid.
        if (!path || !files::exists(*path) || files::isDirectory(*path)) continue;
        const auto lines = splitLines(files::readWholeFile(*path, kSkinTextCap));
        // Lines after the first are ignored. An empty file yields an empty name rather than
        // nullopt, and start-up treats that name like any other.
        return lines.empty() ? std::string() : lines.front();
    }
    return std::nullopt;
}

void writeCurrentSkin(const std::string& programFolder, const std::string& name) {
    makeFolder(programFolder);
    files::atomicWrite(files::join(programFolder, kCurrentSkinFileName), name + "\r\n");
}

SkinState ApplyStartupSkin(const std::string& programFolder, const std::function<void(const std::string&)>& loadSkin,
                           const std::function<void()>& writeDefaultSkin) {
    // The single program folder serves both for finding currentskin.cfg and for finding the skin.
    const std::vector<std::string> folders{programFolder};
    return ApplyStartupSkin(folders, folders, loadSkin, writeDefaultSkin);
}

SkinState ApplyStartupSkin(const std::vector<std::string>& currentSkinFolders, const std::vector<std::string>& dataFolders,
                           const std::function<void(const std::string&)>& loadSkin,
                           const std::function<void()>& writeDefaultSkin) {
    SkinState state;
    const auto name = readCurrentSkin(currentSkinFolders);
    // Without currentskin.cfg, the name stays empty and neither callback runs.
    if (!name) return state;
    state.CurrentSkinName = *name;
    // The comparison is exact, so "Default" is not taken as the default skin. It goes on to the
    // folder search, which finds the "default" folder without regard to case and loads it.
    if (*name == kDefaultSkinName) {
        state.StartedWithDefaultSkin = true;
        writeDefaultSkin();
        return state;
    }
    // A folder without skin.cfg is not loaded, and StartedWithDefaultSkin stays false.
    if (const auto folder = findSkinFolder(dataFolders, *name))
        if (files::findCaseInsensitive(*folder, kSkinFileName)) loadSkin(*folder);
    // Runs whether or not a skin was loaded.
    writeDefaultSkin();
    return state;
}

} // namespace yp
