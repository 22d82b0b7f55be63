/*
 * Reads, edits and resolves the fast-file folder's catalogue. readCatalogue and WriteCatalogueLine
 * both locate the file through findCatalogue and split it with splitLines, capped at kCatalogueCap
 * bytes. Reading fills the sound records in file order. Writing rereads the file under the
 * folder's lock, changes one line and writes the whole text back atomically. resolveCatalogueFile
 * turns a catalogue file name into a path that stays inside the folder.
 */
#include "fastfile/catalogue.hpp"

#include "platform/ascii.hpp"
#include "platform/files.hpp"
#include "platform/writing.hpp"

#include <cctype>

namespace yp {

bool isSoundLine(std::string_view line) { return startsWithIgnoringCase(line, "SOUND"); }

FflUp splitCatalogueLine(std::string_view line) {
    const auto semi = line.find(';');
    if (semi == std::string_view::npos) return {std::string(line), std::string(line)};
    return {std::string(line.substr(0, semi)), std::string(line.substr(semi + 1))};
}

std::optional<std::string> findCatalogue(const std::string& fastfileDir) {
    auto found = files::findCaseInsensitive(fastfileDir, kCatalogueName);
    // A match that is a folder or another non-regular file counts as no catalogue at all.
    if (found && !files::isRegularFile(*found)) return std::nullopt;
    return found;
}

std::optional<Catalogue> readCatalogue(const std::string& fastfileDir) {
    const auto file = findCatalogue(fastfileDir);
    if (!file) return std::nullopt;
    Catalogue cat;
    cat.file = *file;
    cat.lines = splitLines(files::readWholeFile(*file, kCatalogueCap));
    // Sized to the number of all lines, so count++ can never index past the end, whatever share of
    // lines are sound lines.
    cat.fflup.resize(cat.lines.size());
    for (const auto& line : cat.lines)
        if (isSoundLine(line)) cat.fflup[std::size_t(cat.count++)] = splitCatalogueLine(line);
    return cat;
}

CatalogueWrite WriteCatalogueLine(const std::string& fastfileDir, const std::string& path,
                                  const std::string& filename, int index) {
    const auto breaks = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (breaks(path) || breaks(filename)) return CatalogueWrite::BadText;
    // Read and written under the folder's lock: a line another writer adds meanwhile is kept.
    const files::FolderLock lock(fastfileDir);
    const auto file = findCatalogue(fastfileDir);
    if (!file) return CatalogueWrite::Missing;
    auto lines = splitLines(files::readWholeFile(*file, kCatalogueCap));
    // With path "sound\Env\MyLevel" and filename "MyLevel.ffl", the line is
    // "sound\Env\MyLevel;MyLevel.ffl".
    std::string line = path + ";" + filename;
    if (index == -1) {
        lines.push_back(std::move(line));
    } else if (index >= 0 && std::size_t(index) < lines.size()) {
        lines[std::size_t(index)] = std::move(line);
    } else {
        return CatalogueWrite::BadIndex;
    }
    // Every line, the last included, is followed by CR LF, whatever line ends the file had before.
    std::string text;
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    files::atomicWrite(*file, text);
    return CatalogueWrite::Written;
}

std::optional<std::string> resolveCatalogueFile(const std::string& fastfileDir, const std::string& filename) {
    std::string name = filename;
    for (char& c : name)
        if (c == '\\') c = '/';
    if (name.empty() || name.front() == '/') return std::nullopt;
    // Checked after the backslashes became slashes, so both "C:\x" and "C:x" are caught.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return std::nullopt;  // a drive letter: "C:..."
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The "<=" lets the walk reach the text after the last slash, even when it is empty: "sub/"
    // gives "sub" and an empty part, which is skipped.
    while (start <= name.size()) {
        const auto slash = name.find('/', start);
        const auto end = slash == std::string::npos ? name.size() : slash;
        std::string part = name.substr(start, end - start);
        // Any ".." anywhere refuses the whole name; "." and empty parts are skipped, so
        // "sub\\.\x.ffl" becomes "sub" then "x.ffl".
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (parts.empty()) return std::nullopt;
    std::string path = fastfileDir;
    for (const auto& part : parts) {
        const auto found = files::findCaseInsensitive(path, part);
        path = found ? *found : files::join(path, part);
    }
    return path;
}

} // namespace yp
