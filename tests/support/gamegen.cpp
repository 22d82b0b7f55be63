/*
 * Generates a deterministic game folder and reads it back the way the game does. soundOf turns a
 * seed into a WAV through a shift-and-xor generator, so equal seeds give identical bytes and a
 * shared sound shows up as the same hash in every file. Level files draw some slots from a shared
 * pool (chosen by sharedSlot) and fill the rest with unique sounds; COMMON.FFL holds the first
 * pool sounds and then sounds of its own. writeGeneratedGame writes avp.exe, the level files,
 * FFINFO.TXT and COMMON.FFL. walkGeneratedGame walks them with the gamerules readers and hashes
 * each sound, giving the listing an index must match. Both sides take the level names from
 * generatedLevelNames.
 */
#include "tests/support/gamegen.hpp"

#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/modpacks.hpp"
#include "tests/support/readfile.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace yp::test {

namespace {

// A small WAV whose samples come from `seed` alone: one seed, one sound.
std::string soundOf(std::uint64_t seed, bool wide) {
    // The generator's state depends on the seed alone, so the same seed always produces the same
    // samples.
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    const auto next = [&x] {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        return x * 0x2545F4914F6CDD1Dull;
    };
    WavSpec spec;
    spec.bits = wide ? 24 : 16;
    // Between 200 and 899 frames of mono at 2 or 3 bytes per sample: a draw of 50 gives 250
    // frames, which is 500 bytes at 16 bits.
    std::string samples(std::size_t(200 + next() % 700) * (wide ? 3 : 2), '\0');
    // Each sample byte is the top byte of one draw.
    for (char& c : samples) c = char(next() >> 56);
    return wavWithSamples(spec, samples);
}

// fmt formats into this shared buffer; the result is returned as a std::string built from it.
char buf[64];
std::string fmt(const char* f, std::size_t a, std::size_t b = 0) {
    // Both arguments are always passed; a format with a single %zu ignores b.
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// The id is zero-padded to three digits: id 7 gives "shared007.wav".
std::string sharedName(std::size_t id) { return fmt("shared%03zu.wav", id); }
// Seeds of their own for the shared sounds, the levels' and COMMON.FFL's, so that no two
// sounds meant to differ come out the same.
std::uint64_t seedBase(const GameShape& shape) { return std::uint64_t(shape.seed) * 10000019ull; }
std::string sharedSound(const GameShape& shape, std::size_t id) { return soundOf(seedBase(shape) + id, false); }

// The pool sound in slot `slot` of level `level`, if that slot holds one.
bool sharedSlot(const GameShape& shape, std::size_t level, std::size_t slot, std::size_t& id) {
    // With 20 sounds and 5 shared slots the stride is 4. A slot is shared when slot%4 == level%4
    // and slot/4 < 5, so level 1 uses slots 1, 5, 9, 13 and 17. max keeps the division defined
    // when sharedPerFile is 0, and that case returns false.
    const std::size_t stride = shape.soundsPerFile / std::max<std::size_t>(shape.sharedPerFile, 1);
    if (shape.sharedPerFile == 0 || stride == 0 || slot % stride != level % stride || slot / stride >= shape.sharedPerFile)
        return false;
    // Distinct pool sounds within one file: 13 steps through the pool, which 13 does not divide.
    id = (level * 7 + (slot / stride) * 13) % shape.sharedPool;
    return true;
}

} // namespace

std::vector<std::string> generatedLevelNames(const GameShape& shape) {
    std::vector<std::string> out;
    // Levels are numbered from 1 because COMMON.FFL counts toward fastFiles: 12 gives L01 to L11.
    for (std::size_t level = 1; level < shape.fastFiles; ++level) out.push_back(fmt("L%02zu.FFL", level));
    return out;
}

std::string generatedLevelBytes(const GameShape& shape, std::size_t level, long changed) {
    std::vector<FflEntry> entries;
    const std::string path = fmt("sound\\Env\\Level%02zu\\", level);
    for (std::size_t slot = 0; slot < shape.soundsPerFile; ++slot) {
        std::size_t id = 0;
        // Each level takes its own band of 10000 seeds, so unique sounds stay distinct while slot
        // < 10000.
        const std::uint64_t unique = seedBase(shape) + 1000000 + level * 10000 + slot;
        // A changed slot gets a shifted seed and its level-specific name, even where the pool
        // would otherwise place a shared sound.
        if (long(slot) == changed)
            entries.push_back({path + fmt("l%02zus%03zu.wav", level, slot), soundOf(unique + 7777777, false)});
        else if (sharedSlot(shape, level, slot, id))
            entries.push_back({path + sharedName(id), sharedSound(shape, id)});
        else
            entries.push_back({path + fmt("l%02zus%03zu.wav", level, slot), soundOf(unique, (level * 31 + slot) % 97 == 0)});
    }
    return rfflBytes(entries);
}

std::string writeGeneratedGame(const std::string& dir, const GameShape& shape) {
    const std::string ff = dir + "/fastfile";
    std::filesystem::create_directories(ff);
    files::atomicWrite(dir + "/avp.exe", "Placeholder for the game's program.\n");
    // The catalogue starts with a graphics line that names no sound file. Each entry is an
    // internal path, a semicolon and a file name, ending in CRLF.
    std::string catalogue = "graphics\\Hud;HUD.FFL\r\n";
    const std::vector<std::string> names = generatedLevelNames(shape);
    for (std::size_t level = 1; level <= names.size(); ++level) {
        // level is 1-based, so the file name is names[level - 1].
        files::atomicWrite(ff + "/" + names[level - 1], generatedLevelBytes(shape, level));
        catalogue += fmt("sound\\Env\\Level%02zu", level) + ";" + names[level - 1] + "\r\n";
    }
    files::atomicWrite(ff + "/FFINFO.TXT", catalogue);
    // COMMON.FFL: the first pool sounds, then sounds of its own.
    std::vector<CommonRecord> common;
    for (std::size_t k = 0; k < shape.soundsPerFile; ++k) {
        // COMMON.FFL takes the first min(sharedPool, soundsPerFile/3) pool sounds: with 20 sounds
        // that is shared000 to shared005, then c006 onward.
        if (k < shape.sharedPool && k < shape.soundsPerFile / 3)
            common.push_back({sharedName(k), sharedSound(shape, k)});
        else
            common.push_back({fmt("c%03zu.wav", k), soundOf(seedBase(shape) + 5000000 + k, false)});
    }
    files::atomicWrite(ff + "/COMMON.FFL", commonBytes(common));
    return ff;
}

std::vector<WalkedSound> walkGeneratedGame(const std::string& ff, const GameShape& shape) {
    std::vector<WalkedSound> out;
    // COMMON.FFL is listed first, matching the game's order.
    const auto common = walkCommon(readFile(ff + "/COMMON.FFL"));
    if (!common) throw std::runtime_error("COMMON.FFL does not read");
    for (std::size_t k = 0; k < common->size(); ++k)
        out.push_back({"COMMON.FFL", k, (*common)[k].name, "", sha256Hex((*common)[k].data)});
    for (const std::string& level : generatedLevelNames(shape)) {
        // A deleted level file is skipped, but one that exists and does not read throws.
        if (!std::filesystem::exists(ff + "/" + level)) continue;
        const auto sounds = readByTable(readFile(ff + "/" + level));
        if (!sounds) throw std::runtime_error(level + " does not read");
        for (std::size_t k = 0; k < sounds->size(); ++k) {
            const std::string& full = (*sounds)[k].name;
            // The full name is split at its last backslash. With no backslash, npos + 1 wraps to
            // 0, so the whole string becomes the name and the path is "".
            const auto cut = full.rfind('\\');
            out.push_back({level, k, full.substr(cut + 1), cut == std::string::npos ? "" : full.substr(0, cut),
                           sha256Hex((*sounds)[k].data)});
        }
    }
    return out;
}

} // namespace yp::test
