/*
 * Finds the folders on a Linux machine that hold the game, looking through Wine prefixes and Steam
 * libraries under the home folder and $WINEPREFIX carried by an Environment. winePrefixes gathers
 * candidate prefixes, including the Proton prefixes under each library from steamLibraries, and
 * keeps those with a system.reg. fromWinePrefix reads a prefix's registry and maps the Windows
 * install path through linuxPathIn, while fromSteamLibrary follows the app manifest's installdir.
 * findAll runs every prefix first, then every library, and uses a Seen set to drop any game folder
 * already found. Each name below a folder is matched without regard to case through below.
 */
#include "game/gameplaces.hpp"

#include "game/discovery.hpp"
#include "game/vdf.hpp"
#include "platform/ascii.hpp"
#include "platform/files.hpp"
#include "platform/registry.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace yp::gameplaces {

namespace {

namespace fs = std::filesystem;

// One folder reached by two names (~/.steam/steam is usually a link to ~/.local/share/Steam)
// is one place.
class Seen {
public:
    // True only the first time a folder is met. The key is the weakly canonical path, which
    // resolves links in the existing part, so ~/.steam/steam and its target share one key; when
    // canonicalising fails, the raw path is the key instead.
    bool first(const std::string& path) {
        std::error_code ec;
        std::string key = fs::weakly_canonical(path, ec).string();
        if (ec) key = path;
        for (const auto& k : keys_)
            if (k == key) return false;
        keys_.push_back(std::move(key));
        return true;
    }

private:
    // The keys of the folders seen so far, in the order they were first met; the lookup is a
    // linear scan.
    std::vector<std::string> keys_;
};

// Strips every trailing '/' but keeps a lone root, so "/a//" becomes "/a" and "/" stays "/".
std::string withoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The sub-folders of `folder`, sorted; none when it cannot be read.
std::vector<std::string> subFolders(const std::string& folder) {
    std::vector<std::string> out;
    if (!files::isDirectory(folder)) return out;
    try {
        // A listing that fails part-way keeps the sub-folders found before the failure.
        for (const auto& name : files::listDir(folder))
            if (files::isDirectory(files::join(folder, name))) out.push_back(files::join(folder, name));
    } catch (const Error&) {
    }
    return out;
}

// A name inside the given folder whatever its case, when it is one name and not a step out.
std::optional<std::string> below(const std::string& folder, const std::string& name) {
    // Refusing ".", ".." and any '/' keeps the result inside `folder`, so an installdir of "../x"
    // finds nothing.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    return files::findCaseInsensitive(folder, name);
}

// Steam's library lists and app manifests are a few kilobytes.
constexpr std::int64_t kVdfCap = std::int64_t(4) << 20;

// The text of a file other programs left, of at most `cap` bytes; nothing when it cannot be
// read, is no regular file (a pipe left under the name would wait forever) or is larger: such
// a place holds no game the program can use.
std::optional<std::string> readText(const std::string& path, std::int64_t cap) {
    if (!files::isRegularFile(path)) return std::nullopt;
    try {
        return files::readWholeFile(path, cap);
    } catch (const Error&) {
        return std::nullopt;
    }
}

std::optional<vdf::Node> readVdf(const std::string& path) {
    const auto text = readText(path, kVdfCap);
    if (!text) return std::nullopt;
    return vdf::parse(*text);
}

std::optional<std::string> steamapps(const std::string& library) {
    auto found = below(library, "steamapps");
    if (!found || !files::isDirectory(*found)) return std::nullopt;
    return found;
}

} // namespace

Environment Environment::fromProcess() {
    Environment env;
    // An unset variable leaves its field empty, which later searches treat as absent.
    if (const char* h = std::getenv("HOME")) env.home = h;
    if (const char* p = std::getenv("WINEPREFIX")) env.winePrefix = p;
    return env;
}

bool holdsGame(const std::string& folder) {
    if (!files::isDirectory(folder)) return false;
    if (discovery::findGameExe(folder)) return true;
    const auto fastfile = files::findCaseInsensitive(folder, discovery::kFastFileFolder);
    // The fast-file folder counts only when it is a directory, not a file of that name.
    return fastfile && files::isDirectory(*fastfile);
}

std::vector<std::string> steamRoots(const Environment& env) {
    std::vector<std::string> out;
    if (env.home.empty()) return out;
    Seen seen;
    // Three roots are checked in this order; a root that is a link to one already added is skipped
    // by `seen`.
    for (const char* rel : {"/.local/share/Steam", "/.steam/steam", "/.var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
        const std::string root = withoutTrailingSeparator(env.home) + rel;
        if (files::isDirectory(root) && seen.first(root)) out.push_back(root);
    }
    return out;
}

std::vector<std::string> steamLibraries(const Environment& env) {
    std::vector<std::string> out;
    Seen seen;
    const auto add = [&](const std::string& library) {
        const std::string path = withoutTrailingSeparator(library);
        // Both list files may name the same library, or a root itself; `seen` keeps each once, in
        // the order first met.
        if (!path.empty() && files::isDirectory(path) && seen.first(path)) out.push_back(path);
    };
    for (const std::string& root : steamRoots(env)) {
        add(root);
        // Newer Steam keeps the list in steamapps/, older in config/; both are read.
        std::vector<std::string> lists;
        if (auto apps = steamapps(root)) lists.push_back(files::join(*apps, "libraryfolders.vdf"));
        // The config/ list is tried whether or not steamapps/ exists; an unreadable or unparsed
        // list is skipped.
        lists.push_back(root + "/config/libraryfolders.vdf");
        for (const std::string& list : lists) {
            const auto doc = readVdf(list);
            if (!doc) continue;
            const vdf::Node* folders = vdf::child(*doc, "libraryfolders");
            if (!folders || !folders->isBlock) continue;
            for (const vdf::Node& entry : folders->children) {
                // Entries are numbered; the other keys are Steam's bookkeeping.
                if (entry.key.empty() || entry.key.find_first_not_of("0123456789") != std::string::npos) continue;
                if (entry.isBlock) {
                    if (auto path = vdf::valueOf(entry, "path")) add(*path);
                } else {
                    add(entry.value);  // the older layout: "1" "/path/to/library"
                }
            }
        }
    }
    return out;
}

std::vector<std::string> winePrefixes(const Environment& env) {
    std::vector<std::string> candidates;
    // The candidate order decides which name is kept when two reach the same folder, since `seen`
    // keeps the first.
    if (!env.winePrefix.empty()) candidates.push_back(env.winePrefix);
    if (!env.home.empty()) {
        const std::string home = withoutTrailingSeparator(env.home);
        candidates.push_back(home + "/.wine");
        for (const std::string& library : steamLibraries(env))
            if (auto apps = steamapps(library))
                if (auto compat = below(*apps, "compatdata"))
                    for (const std::string& app : subFolders(*compat)) candidates.push_back(app + "/pfx");
        for (const char* launcher : {"/Games", "/Games/Heroic/Prefixes/default", "/.local/share/bottles/bottles",
                                     "/.PlayOnLinux/wineprefix"})
            for (const std::string& prefix : subFolders(home + launcher)) candidates.push_back(prefix);
    }
    std::vector<std::string> out;
    Seen seen;
    for (const std::string& c : candidates) {
        const std::string prefix = withoutTrailingSeparator(c);
        // A regular system.reg is what marks a folder as a prefix; launcher sub-folders without
        // one are dropped here.
        if (files::isRegularFile(files::join(prefix, "system.reg")) && seen.first(prefix)) out.push_back(prefix);
    }
    return out;
}

std::optional<std::string> linuxPathIn(const std::string& prefix, const std::string& windowsPath) {
    // For "C:\Games\AVP" the second character is ':' and the letter is 'c'; "AVP" alone or "1:"
    // finds nothing.
    if (windowsPath.size() < 2 || windowsPath[1] != ':') return std::nullopt;
    const char letter = lowerAscii(windowsPath[0]);
    if (letter < 'a' || letter > 'z') return std::nullopt;
    std::string base;
    // The drive link is looked up in any case, so "c:" and "C:" both match.
    if (auto link = below(files::join(prefix, "dosdevices"), std::string(1, letter) + ":");
        link && files::isDirectory(*link)) {
        // Reported through the link's target, so C: reads as the prefix's drive_c and Z: as "/".
        std::error_code ec;
        const fs::path target = fs::read_symlink(*link, ec);
        // A relative target such as "../drive_c" is joined to dosdevices/ and normalised to
        // prefix/drive_c; when the entry is no link, its own path is the base.
        base = ec ? *link : (target.is_absolute() ? target : fs::path(*link).parent_path() / target).lexically_normal().string();
    } else if (letter == 'c' && files::isDirectory(files::join(prefix, "drive_c"))) {
        base = files::join(prefix, "drive_c");
    } else {
        return std::nullopt;
    }
    std::string path = withoutTrailingSeparator(base);
    // Walking starts after "X:"; "C:\Games\AVP" yields "Games" then "AVP", and empty segments from
    // "\\" or a trailing separator are skipped because end equals start.
    std::size_t start = 2;
    while (start < windowsPath.size()) {
        std::size_t end = windowsPath.find_first_of("\\/", start);
        if (end == std::string::npos) end = windowsPath.size();
        if (end > start) {
            const auto next = below(path, windowsPath.substr(start, end - start));
            if (!next) return std::nullopt;
            path = *next;
        }
        start = end + 1;
    }
    return path;
}

std::optional<Place> fromWinePrefix(const std::string& prefix) {
    const auto text = readText(files::join(prefix, "system.reg"), kRegistryStoreCap);
    if (!text) return std::nullopt;
    RegistryStore store;
    // A true result from parse is taken as failure and gives nothing.
    if (RegistryStore::parse(*text, store)) return std::nullopt;
    // The plain key is tried before the Wow6432Node one; the first whose folder holds the game
    // wins.
    for (const char* key : {discovery::kGameKey, discovery::kWow64GameKey}) {
        const auto windowsPath = discovery::installFolderOf(store.firstValue(key));
        if (!windowsPath) continue;
        const auto folder = linuxPathIn(prefix, *windowsPath);
        if (folder && holdsGame(*folder)) return Place{Kind::Wine, *folder, prefix};
    }
    return std::nullopt;
}

std::optional<Place> fromSteamLibrary(const std::string& library) {
    const auto apps = steamapps(library);
    if (!apps) return std::nullopt;
    // The manifest name is matched in any case, e.g. "AppManifest_3730.ACF".
    const auto manifest = below(*apps, std::string("appmanifest_") + kSteamAppId + ".acf");
    if (!manifest) return std::nullopt;
    const auto doc = readVdf(*manifest);
    if (!doc) return std::nullopt;
    const vdf::Node* state = vdf::child(*doc, "AppState");
    if (!state || !state->isBlock) return std::nullopt;
    const auto installdir = vdf::valueOf(*state, "installdir");
    if (!installdir) return std::nullopt;
    const auto common = below(*apps, "common");
    if (!common) return std::nullopt;
    // installdir goes through below, so a value with '/' or a step out finds nothing.
    const auto folder = below(*common, *installdir);
    if (!folder || !holdsGame(*folder)) return std::nullopt;
    return Place{Kind::Steam, *folder, library};
}

std::vector<Place> findAll(const Environment& env) {
    std::vector<Place> out;
    Seen seen;
    const auto add = [&](std::optional<Place> p) {
        // Since prefixes are added before libraries, a game folder reached both ways is kept as
        // its Wine place.
        if (p && seen.first(p->gameDir)) out.push_back(std::move(*p));
    };
    for (const std::string& prefix : winePrefixes(env)) add(fromWinePrefix(prefix));
    for (const std::string& library : steamLibraries(env)) add(fromSteamLibrary(library));
    return out;
}

} // namespace yp::gameplaces
