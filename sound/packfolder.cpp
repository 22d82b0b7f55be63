#include "sound/packfolder.hpp"

#include "fastfile/listing.hpp"
#include "platform/ascii.hpp"
#include "platform/quoting.hpp"
#include "platform/writing.hpp"
#include "sound/extract.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace yp::pack {

namespace {

using Json = nlohmann::ordered_json;

bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Two sounds of one archive may share a name (in different internal folders); the later one
// gets its index before the extension instead of overwriting the first. Names are told apart
// without regard to case, as the apply matches them and as the game's own file system does, so
// "Drip.wav" and "drip.wav" never land on one file of a folder that ignores case.
std::string uniqueName(const std::string& name, std::size_t index, std::set<std::string>& used) {
    std::string candidate = name;
    std::string suffix(1, '-');
    suffix += std::to_string(index);
    while (used.count(upperAscii(candidate))) {
        const auto dot = candidate.rfind('.');
        candidate = dot == std::string::npos || dot == 0 ? candidate + suffix
                                                         : candidate.substr(0, dot) + suffix + candidate.substr(dot);
    }
    used.insert(upperAscii(candidate));
    return candidate;
}

std::string manifestPath(const std::string& dir) { return files::join(dir, kManifestName); }

// A manifest is a few hundred bytes per sound; one larger than this is not a pack's.
constexpr std::int64_t kManifestCap = std::int64_t(4) << 20;

// The JSON reader's own words for what is wrong, without the text it last read: that text is
// the manifest's, and could be any length.
std::string parseFault(const std::string& what) {
    const auto cut = what.find("; last read");
    return cut == std::string::npos ? quotedText(what) : what.substr(0, cut);
}

FormatError badManifest(const std::string& path, const std::string& what) {
    return FormatError("Cannot read the sound pack's manifest " + path + ": " + what);
}

// The entries of `dir` by upper-case name: the exact spelling when there is one, else the first
// in sorted order, as files::findCaseInsensitive chooses. Read once for the whole folder.
class FolderNames {
public:
    explicit FolderNames(const std::string& dir) {
        if (!files::isDirectory(dir)) return;
        for (const std::string& n : files::listDir(dir)) {
            exact_.insert(n);
            byUpper_.emplace(upperAscii(n), n); // sorted listing: the first one stays
        }
    }
    // The spelling of `name` in the folder, or nothing.
    std::optional<std::string> find(const std::string& name) const {
        if (exact_.count(name)) return name;
        const auto it = byUpper_.find(upperAscii(name));
        if (it == byUpper_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::set<std::string> exact_;
    std::map<std::string, std::string> byUpper_;
};

// Where a sound's WAV goes: over a file of its name in any case (so a folder that is extracted
// into again keeps one file per sound), else under exactly its name.
std::string spellingIn(const FolderNames& folder, const std::string& name) {
    return folder.find(name).value_or(name);
}

const Json& field(const Json& object, const char* key, const std::string& path, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) throw badManifest(path, where + "\"" + key + "\" is missing");
    return *it;
}

std::string stringField(const Json& object, const char* key, const std::string& path, const std::string& where) {
    const Json& v = field(object, key, path, where);
    if (!v.is_string()) throw badManifest(path, where + "\"" + key + "\" is not a text");
    return v.get<std::string>();
}

} // namespace

std::vector<std::optional<std::string>> packFileNames(const std::vector<WavRec>& recs) {
    std::vector<std::optional<std::string>> out;
    out.reserve(recs.size());
    // The manifest's own name is taken: a sound called so must not be overwritten by it.
    std::set<std::string> used = {upperAscii(kManifestName)};
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const std::string name = latin1ToUtf8(recs[i].name);
        if (!isPlainFileName(name))
            out.emplace_back();
        else
            out.emplace_back(uniqueName(name, i, used));
    }
    return out;
}

void writeManifest(const std::string& dir, const Manifest& manifest) {
    Json sounds = Json::array();
    for (const ManifestEntry& e : manifest.sounds)
        sounds.push_back({{"index", e.index}, {"name", e.name}, {"path", e.path}, {"file", e.file}});
    const Json json = {{"fastfile", manifest.fastFile}, {"sounds", std::move(sounds)}};
    // Names come from the fast file as Latin-1 turned into UTF-8; anything else that is not
    // UTF-8 is written escaped rather than refused, so the manifest is always written.
    files::atomicWrite(manifestPath(dir), json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
}

std::optional<Manifest> readManifest(const std::string& dir) {
    const std::string path = manifestPath(dir);
    if (!files::exists(path)) return std::nullopt;
    const std::string text = files::readWholeFile(path, kManifestCap);
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::exception& e) {
        throw badManifest(path, "not JSON (" + parseFault(e.what()) + ")");
    }
    if (!json.is_object()) throw badManifest(path, "not a JSON object");
    Manifest manifest;
    manifest.fastFile = stringField(json, "fastfile", path, "");
    const Json& sounds = field(json, "sounds", path, "");
    if (!sounds.is_array()) throw badManifest(path, "\"sounds\" is not a list");
    std::set<std::size_t> seen;
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const Json& s = sounds[k];
        const std::string where = "sound " + std::to_string(k) + ": ";
        if (!s.is_object()) throw badManifest(path, where + "not a JSON object");
        ManifestEntry e;
        const Json& index = field(s, "index", path, where);
        if (!index.is_number_integer() || (!index.is_number_unsigned() && index.get<std::int64_t>() < 0))
            throw badManifest(path, where + "\"index\" is not a whole number from 0");
        e.index = index.get<std::size_t>();
        e.name = stringField(s, "name", path, where);
        e.path = stringField(s, "path", path, where);
        e.file = stringField(s, "file", path, where);
        if (!isPlainFileName(e.file))
            throw badManifest(path, where + "\"file\" \"" + quotedText(e.file) + "\" is not a plain file name");
        if (!seen.insert(e.index).second)
            throw badManifest(path, "index " + std::to_string(e.index) + " is given twice");
        manifest.sounds.push_back(std::move(e));
    }
    std::stable_sort(manifest.sounds.begin(), manifest.sounds.end(),
                     [](const ManifestEntry& a, const ManifestEntry& b) { return a.index < b.index; });
    return manifest;
}

ExtractAllResult extractAll(const std::string& fflPath, const std::string& shownName,
                            const std::vector<WavRec>& recs, const std::string& dir, const PackProgress& progress) {
    ExtractAllResult result;
    result.manifest.fastFile = shownName;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !files::isDirectory(dir)) throw IoError("create", dir, ec ? ec.message() : "Not a directory");

    const files::FolderLock lock(dir);
    const std::vector<std::optional<std::string>> names = packFileNames(recs);
    const FolderNames folder(dir);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        if (progress && !progress(i, recs.size())) {
            result.cancelled = true;
            break;
        }
        const WavRec& r = recs[i];
        if (!names[i]) {
            result.skipped.push_back("Sound " + std::to_string(i) + " not written: its name \"" +
                                     quotedText(latin1ToUtf8(r.name)) + "\" is not a plain file name");
            continue;
        }
        const std::string file = spellingIn(folder, *names[i]);
        extract::extractSound(fflPath, r.offset, r.length, files::join(dir, file));
        result.manifest.sounds.push_back({i, latin1ToUtf8(r.name), latin1ToUtf8(r.path), file});
    }
    writeManifest(dir, result.manifest);
    if (progress && !result.cancelled) progress(recs.size(), recs.size());
    return result;
}

std::vector<std::string> filesToReplace(const std::vector<WavRec>& recs, const std::string& dir) {
    std::vector<std::string> out;
    const FolderNames folder(dir);
    for (const std::optional<std::string>& name : packFileNames(recs))
        if (name)
            if (const auto found = folder.find(*name)) out.push_back(*found);
    if (const auto manifest = folder.find(kManifestName); manifest && *manifest == kManifestName)
        out.push_back(*manifest);
    return out;
}

} // namespace yp::pack
