#include "game/discovery.hpp"

#include "platform/files.hpp"
#include "platform/registry.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace yp::discovery {

std::string overrideFilePath(const std::string& programFolder) { return files::join(programFolder, kOverrideFile); }

std::string configFilePath() {
    // The same folder as the registry store, so one place holds everything the program keeps.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return files::join(files::join(x, "yowlpad"), kOverrideFile);
    const char* home = std::getenv("HOME");
    return files::join(std::string(home && *home ? home : ".") + "/.config/yowlpad", kOverrideFile);
}

std::optional<std::string> readFirstLine(const std::string& path) {
    if (!files::isRegularFile(path)) return std::nullopt;
    // Only the first line matters; a long file is never read past it, and a first line longer
    // than any path is no path.
    constexpr std::int64_t kLongestLine = 64 * 1024;
    File f(path, File::Mode::Read);
    std::string line;
    char buf[512];
    std::int64_t pos = 0;
    for (;;) {
        const std::size_t n = f.readSomeAt(pos, buf, sizeof buf);
        if (n == 0) return line;
        for (std::size_t i = 0; i < n; ++i) {
            if (buf[i] == '\r' || buf[i] == '\n') return line;
            line += buf[i];
        }
        pos += std::int64_t(n);
        if (pos > kLongestLine) throw FileTooLarge(path, f.size(), kLongestLine);
    }
}

std::optional<std::string> registryGameDirectory(Registry& registry) {
    std::optional<RegValue> first;
    try {
        if (!registry.openKey(kGameKey)) return std::nullopt;
        first = registry.firstValue(kGameKey);
    } catch (const Error&) {
        // A store that cannot be read holds no entry the game could have made.
        return std::nullopt;
    }
    return installFolderOf(first);
}

std::optional<std::string> installFolderOf(const std::optional<RegValue>& first) {
    if (!first || first->type != RegValue::Type::String || first->data.empty()) return std::nullopt;
    return first->data;
}

const char* sourceName(Source source) {
    switch (source) {
    case Source::Override: return "override";
    case Source::Registry: return "registry";
    case Source::Wine: return "wine";
    case Source::Steam: return "steam";
    case Source::ConfigFile: return "config";
    case Source::None: break;
    }
    return "";
}

namespace {

// The name the game's fast-file folder has on the disk: on a file system that tells case apart
// it may be "FASTFILE" or "FastFile". With no such folder the literal name stays, so what the
// program reports about a missing folder reads as it always has.
std::string fastFileFolderName(const std::string& directory) {
    const auto found = files::findCaseInsensitive(directory, kFastFileFolder);
    if (!found || !files::isDirectory(*found)) return kFastFileFolder;
    return files::fileName(*found);
}

} // namespace

std::string fastFileFolderOf(const std::string& directoryWithoutSeparator) {
    // An empty directory here is the root: "/fastfile".
    const std::string parent = directoryWithoutSeparator.empty() ? "/" : directoryWithoutSeparator;
    return directoryWithoutSeparator + "/" + fastFileFolderName(parent);
}

std::string fastFileFolderOfSeparated(const std::string& directoryWithSeparator) {
    return directoryWithSeparator + fastFileFolderName(directoryWithSeparator);
}

Discovery discover(const std::string& programFolder, Registry& registry, const std::string& configFile,
                   const gameplaces::Environment& env) {
    Discovery d;
    if (auto dir = readFirstLine(overrideFilePath(programFolder))) {
        d.source = Source::Override;
        d.directory = *dir;
        d.fastFileFolder = fastFileFolderOf(*dir);
        return d;
    }
    if (auto dir = registryGameDirectory(registry)) {
        d.source = Source::Registry;
        d.directory = *dir;
        d.fastFileFolder = fastFileFolderOf(*dir);
        return d;
    }
    // The game's registry key of a Wine prefix, then Steam: the places are listed in that order.
    if (const auto places = gameplaces::findAll(env); !places.empty()) {
        const gameplaces::Place& p = places.front();
        d.source = p.kind == gameplaces::Kind::Steam ? Source::Steam : Source::Wine;
        d.origin = p.origin;
        d.directory = p.gameDir;
        d.fastFileFolder = fastFileFolderOf(p.gameDir);
        return d;
    }
    d.registryMissing = true;
    if (auto dir = readFirstLine(configFile)) {
        d.source = Source::ConfigFile;
        d.directory = *dir;
        d.fastFileFolder = fastFileFolderOfSeparated(*dir);
    }
    return d;
}

std::string foundThroughLine(const Discovery& found) {
    switch (found.source) {
    case Source::Wine: return "Game found in the Wine prefix " + found.origin + ": " + found.directory;
    case Source::Steam: return "Game found in the Steam library " + found.origin + ": " + found.directory;
    default: return "";
    }
}

std::vector<gameplaces::Place> placesFound(Registry& registry, const gameplaces::Environment& env) {
    std::vector<gameplaces::Place> out;
    if (auto dir = registryGameDirectory(registry); dir && gameplaces::holdsGame(*dir))
        out.push_back({gameplaces::Kind::Registry, *dir, ""});
    for (auto& p : gameplaces::findAll(env)) {
        const bool repeat = !out.empty() && out.front().gameDir == p.gameDir;
        if (!repeat) out.push_back(std::move(p));
    }
    return out;
}

std::optional<std::string> findGameExe(const std::string& folder) {
    auto found = files::findCaseInsensitive(folder, kGameExe);
    if (!found || !files::isRegularFile(*found)) return std::nullopt;
    return found;
}

void writeConfigFile(const std::string& configFile, const std::string& directoryWithSeparator) {
    const std::string folder = files::parentDir(configFile);
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) throw IoError("create folder", folder, ec.message());
    }
    files::atomicWrite(configFile, directoryWithSeparator + "\n");
}

bool deleteConfigFile(const std::string& configFile) {
    if (!files::exists(configFile)) return false;
    files::removeFile(configFile);
    return true;
}

} // namespace yp::discovery
