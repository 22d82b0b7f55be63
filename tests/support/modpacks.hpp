#pragma once
// Sound mods for tests: a game of the demo's fast files with the user's mods folder of its own,
// pack folders of format 2 written byte by byte, and the game's sounds read as the game reads them.
//
//   ModsGame g;                                   // demo game in g.game(), $XDG_DATA_HOME in g.data()
//   writePackFolder(dir, "A", "1.0", {{"Colony.ffl", 3, "alarm.wav", "sound\\Env\\Colony", vanillaSha, wav}});
//   g.cli({"pack", "install", dir});              // --game added
//   g.sounds("Colony.ffl")                        // each sound's bytes, walked by the game's rules
#include "mods/installed.hpp"
#include "mods/library.hpp"
#include "tests/support/clirun.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace yp::test {

struct ModSound {
    std::string fastFile;
    std::size_t index = 0;
    std::string name;
    std::string path;
    std::string originalSha;   // what the pack says it was made for
    std::string wav;           // the bytes it brings
    std::string file;          // its file in the pack; default "<fastfile stem>/<name>"
    // Every copy of originalSha instead of one place: written as {"everywhere": true, ...}
    // (fastFile, index, name and path are left out; give `file`).
    bool everywhere = false;
};

// pack.json of format 2 and every WAV, in `dir`.
void writePackFolder(const std::string& dir, const std::string& name, const std::string& version,
                     const std::vector<ModSound>& sounds);

// A game-ready 16-bit mono WAV of noise from `seed`, of `dataBytes` sample bytes.
std::string noiseSound(std::size_t dataBytes, std::uint64_t seed);

// SHA-256 in hex, through libcrypto directly.
std::string sha256Hex(const std::string& bytes);

class ModsGame {
public:
    // The demo game (sound fast files Colony.ffl, Hive.ffl, Weapons.ffl and COMMON.FFL), and a
    // mods folder of its own for the programs this test starts.
    ModsGame();

    const std::string& game() const { return game_; }
    std::string fastFileDir() const { return game_ + "/fastfile"; }
    std::string fastFile(const std::string& name) const { return fastFileDir() + "/" + name; }
    const std::string& data() const { return data_; }
    std::string modsFolder() const { return data_ + "/yowlpad"; }
    const TempDir& dir() const { return dir_; }

    // yowlpad-cli ARGS --game GAME.
    CliRun cli(std::vector<std::string> args) const;

    // The sounds of a fast file as the game reads it (by its table, or COMMON.FFL by its walk);
    // nothing when the game could not read it.
    std::optional<std::vector<std::string>> sounds(const std::string& fastFile) const;
    // The vanilla bytes of each demo fast file's sounds, by file name.
    static const std::map<std::string, std::vector<std::string>>& vanillaSounds();
    static std::string vanillaSha(const std::string& fastFile, std::size_t index);

private:
    TempDir dir_;
    std::string game_;
    std::string data_;
    std::optional<ScopedEnv> env_;
};

// Carries out `plan` with the disk's `step`-th change from now failing, as a crash would stop it
// there: whether it was cut short with its journal left for the next start to finish.
bool leftJournalled(mods::Library& library, const mods::Plan& plan, int step);

// The two packs the round trips stack on the demo game: A, three sounds in two fast files;
// B, one of A's (Colony's alarm) and one in COMMON.FFL.
namespace roundtrip {
inline const std::string kColonyPath = "sound\\Env\\Colony";
inline const std::string kHivePath = "sound\\Env\\Hive";
inline const std::string kA1 = noiseSound(30000, 1), kA3 = noiseSound(9000, 3), kAh = noiseSound(50000, 5);
inline const std::string kB3 = noiseSound(12000, 7), kBc = noiseSound(4000, 9);

// `hiveOriginal`: what A says its Hive sound was made for (another sound's, to be refused).
inline std::vector<ModSound> packA(const std::string& hiveOriginal = ModsGame::vanillaSha("Hive.ffl", 1)) {
    return {{"Colony.ffl", 1, "hum.wav", kColonyPath, ModsGame::vanillaSha("Colony.ffl", 1), kA1, ""},
            {"Colony.ffl", 3, "alarm.wav", kColonyPath, ModsGame::vanillaSha("Colony.ffl", 3), kA3, ""},
            {"Hive.ffl", 1, "hive_breath.wav", kHivePath, hiveOriginal, kAh, ""}};
}

inline std::vector<ModSound> packB() {
    return {{"Colony.ffl", 3, "alarm.wav", kColonyPath, ModsGame::vanillaSha("Colony.ffl", 3), kB3, ""},
            {"COMMON.FFL", 2, "pickup.wav", "", ModsGame::vanillaSha("COMMON.FFL", 2), kBc, ""}};
}
} // namespace roundtrip

} // namespace yp::test
