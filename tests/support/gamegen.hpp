#pragma once
// A whole game of generated fast files for the game index, small and deterministic: COMMON.FFL
// and `fastFiles - 1` sound fast files named by the catalogue, each of `soundsPerFile` short
// WAVs, with a pool of shared sounds placed in several files (COMMON.FFL included) as the
// game's levels share theirs. The rest of the sounds are each one of a kind; a few of them are
// 24-bit, which the game does not play.
//
//   GameShape shape{.fastFiles = 100, .soundsPerFile = 100};   // 10,000 sounds
//   writeGeneratedGame(dir, shape);        // dir/avp.exe, dir/fastfile/{FFINFO.TXT,COMMON.FFL,L01.FFL..}
#include "tests/support/clirun.hpp"
#include "tests/support/scopedenv.hpp"
#include "tests/support/tempdir.hpp"

#include <compare>
#include <cstddef>
#include <string>
#include <vector>

namespace yp::test {

struct GameShape {
    std::size_t fastFiles = 12;      // COMMON.FFL included
    std::size_t soundsPerFile = 20;
    std::size_t sharedPool = 30;     // distinct shared sounds
    std::size_t sharedPerFile = 5;   // slots of each level file holding a shared sound
    unsigned seed = 1;
};

// The level files' names, in catalogue order: "L01.FFL", "L02.FFL", ...
std::vector<std::string> generatedLevelNames(const GameShape& shape);

// Writes the game into `dir` (made if needed). Gives the fast-file folder.
std::string writeGeneratedGame(const std::string& dir, const GameShape& shape);

// The bytes of level file `level` (1-based) as writeGeneratedGame writes them, with sound
// `changed` (its index) of other samples: a file changed as a mod would change it.
std::string generatedLevelBytes(const GameShape& shape, std::size_t level, long changed = -1);

// A sound of the game found by walking its files as the game reads them (tests/support/gamerules),
// hashed through libcrypto directly: what the index must agree with.
struct WalkedSound {
    std::string fastFile;
    std::size_t index = 0;
    std::string name;
    std::string path;   // "" in COMMON.FFL
    std::string sha;
    bool operator==(const WalkedSound&) const = default;
    auto operator<=>(const WalkedSound&) const = default;
};

// Every sound of the generated game in `ff` (COMMON.FFL, then the level files still there), in
// the game's order. Throws std::runtime_error when a file does not read by the game's rules.
std::vector<WalkedSound> walkGeneratedGame(const std::string& ff, const GameShape& shape);

// A generated game in a folder of its own, with the user's mods folder beside it, for tests
// of the command line: cli({"find", "x"}) runs yowlpad-cli with --game added.
struct CliGeneratedGame {
    TempDir dir;
    GameShape shape{};
    std::string game = dir.path() + "/game";
    std::string ff = writeGeneratedGame(game, shape);
    ScopedEnv data{"XDG_DATA_HOME", dir.path() + "/data"};

    CliRun cli(std::vector<std::string> args) const {
        args.push_back("--game");
        args.push_back(game);
        return runCli(args);
    }
};

} // namespace yp::test
