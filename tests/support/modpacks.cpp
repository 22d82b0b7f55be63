/*
 * Sets up mod-pack scenarios. writePackFolder lays out a format-2 pack with its WAVs and a
 * pack.json carrying each sound's SHA-256, and noiseSound makes reproducible WAVs. ModsGame builds
 * the demo game in a temporary folder and points XDG_DATA_HOME at its own data folder. Its sounds
 * method reads a fast file back with the game-rule walkers, and vanillaSounds gives the demo's
 * original bytes to compare against.
 */
#include "tests/support/modpacks.hpp"

#include "mods/database.hpp"
#include "mods/transaction.hpp"
#include "platform/files.hpp"
#include "tests/support/demogame.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <filesystem>

namespace yp::test {

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Fills digest with size bytes, 32 for SHA-256. Each byte becomes two lowercase hex digits,
    // high nibble first, so the result is 64 characters.
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string noiseSound(std::size_t dataBytes, std::uint64_t seed) {
    // The sample bytes are rounded down to an even count so 16-bit samples stay whole: 9001 gives
    // 9000.
    std::string s(dataBytes & ~std::size_t(1), '\0');
    // A xorshift generator seeded from `seed`, so equal seeds give equal noise; each byte is the
    // top eight bits of the state.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 7;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char(x >> 56);
    }
    return wavWithSamples({.rate = 22050, .channels = 1, .bits = 16}, s);
}

void writePackFolder(const std::string& dir, const std::string& name, const std::string& version,
                     const std::vector<ModSound>& sounds) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ModSound& s : sounds) {
        // stem is the fast file's name before its last dot: Colony.ffl gives Colony, so the
        // default file is Colony/<name>.
        const std::string stem = s.fastFile.substr(0, s.fastFile.rfind('.'));
        const std::string file = s.file.empty() ? stem + "/" + s.name : s.file;
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + file).parent_path());
        files::atomicWrite(dir + "/" + file, s.wav);
        if (s.everywhere) {
            list.push_back({{"everywhere", true}, {"original_sha256", s.originalSha}, {"sha256", sha256Hex(s.wav)}, {"file", file}});
            continue;
        }
        list.push_back({{"fastfile", s.fastFile},
                        {"index", s.index},
                        {"name", s.name},
                        {"path", s.path},
                        {"original_sha256", s.originalSha},
                        {"sha256", sha256Hex(s.wav)},
                        {"file", file}});
    }
    const nlohmann::ordered_json manifest = {{"format", 2},     {"name", name},        {"version", version},
                                             {"author", "Tests"}, {"description", ""}, {"sounds", list}};
    // The folder is created here as well, so a pack with no sounds still gets its folder before
    // pack.json is written.
    std::filesystem::create_directories(dir);
    files::atomicWrite(dir + "/pack.json", manifest.dump(2));
}

ModsGame::ModsGame() : game_(dir_.file("game")), data_(dir_.file("data")) {
    writeDemoGame(game_);
    // The demo's loose WAVs are not the game's: the game folder holds what a player's does.
    std::filesystem::remove_all(game_ + "/wavs");
    std::filesystem::create_directories(data_);
    // The variable is held in env_ for as long as this ModsGame lives, so programs started by cli
    // see this data folder.
    env_.emplace("XDG_DATA_HOME", data_);
}

CliRun ModsGame::cli(std::vector<std::string> args) const {
    args.push_back("--game");
    args.push_back(game_);
    return runCli(args);
}

std::optional<std::vector<std::string>> ModsGame::sounds(const std::string& fastFile) const {
    const std::string bytes = files::readWholeFile(this->fastFile(fastFile));
    // COMMON.FFL has no entry table, so only it is walked by RIFF sizes; every other name is read
    // by its table.
    const auto read = fastFile == "COMMON.FFL" ? walkCommon(bytes) : readByTable(bytes);
    if (!read) return std::nullopt;
    std::vector<std::string> out;
    for (const GameSound& s : *read) out.push_back(s.data);
    return out;
}

const std::map<std::string, std::vector<std::string>>& ModsGame::vanillaSounds() {
    // Built on the first call and shared by every caller; C++11 makes the initialisation of a
    // function-local static thread-safe.
    static const std::map<std::string, std::vector<std::string>> sounds = [] {
        std::map<std::string, std::vector<std::string>> out;
        for (const DemoFastFile& f : demoFastFiles())
            for (const DemoSound& s : f.sounds) out[f.fileName].push_back(s.bytes);
        for (const DemoSound& s : demoCommonSounds()) out["COMMON.FFL"].push_back(s.bytes);
        return out;
    }();
    return sounds;
}

std::string ModsGame::vanillaSha(const std::string& fastFile, std::size_t index) {
    return sha256Hex(vanillaSounds().at(fastFile).at(index));
}

// Errors from the run that was cut short are expected and swallowed. A non-zero row count in the
// journal afterwards means the operation stopped with work still recorded.
bool leftJournalled(mods::Library& library, const mods::Plan& plan, int step) {
    faults::failStep(step);
    try {
        mods::carryOut(library, plan.op);
    } catch (const IoError&) {
    }
    faults::disarm();
    mods::Statement pending(library.db(), "SELECT COUNT(*) FROM journal");
    pending.next();
    return pending.integer(0) > 0;
}

} // namespace yp::test
