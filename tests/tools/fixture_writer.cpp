// fixture_writer: the benchmark scripts' inputs, written by the same builder the tests use.
//
//   fixture_writer wav OUT DATA_BYTES [FORMAT]
//       a canonical PCM WAV of DATA_BYTES sample bytes
//   fixture_writer rffl OUT COUNT SOUND_BYTES [FORMAT]
//       an RFFL fast file laid out as the program writes it, of COUNT sounds of SOUND_BYTES bytes
//       each (a whole WAV, header included), named sound\Env\Level<i % 40>\s<i>.wav
//
//   fixture_writer game DIR FAST_FILES SOUNDS_PER_FILE SHARED_POOL SHARED_PER_FILE
//       a whole generated game (tests/support/gamegen.hpp): DIR/avp.exe, DIR/fastfile/ with its
//       catalogue, COMMON.FFL and FAST_FILES - 1 level files, shared sounds placed in several
//
// FORMAT: --rate HZ (22050), --channels N (1), --bits N (8), and the sample bytes: --fill CHAR
// (NUL by default) or --noise SEED (bytes of a fixed pseudo-random sequence, so nothing is sparse
// or compressible and every run writes the same file).
#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamegen.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace yp;
using namespace yp::test;

namespace {

constexpr const char* kUsage =
    "usage: fixture_writer wav OUT DATA_BYTES [FORMAT]\n"
    "       fixture_writer rffl OUT COUNT SOUND_BYTES [FORMAT]\n"
    "       fixture_writer game DIR FAST_FILES SOUNDS_PER_FILE SHARED_POOL SHARED_PER_FILE\n"
    "FORMAT: --rate HZ --channels N --bits N (--fill CHAR | --noise SEED)\n";

std::uint64_t number(const std::string& text) {
    std::size_t used = 0;
    const unsigned long long v = std::stoull(text, &used);
    if (used != text.size()) throw std::invalid_argument("not a number: " + text);
    return v;
}

struct Format {
    WavSpec spec{.rate = 22050, .channels = 1, .bits = 8};
    std::optional<std::uint32_t> noise;
};

Format parseFormat(const std::vector<std::string>& args, std::size_t from) {
    Format f;
    for (std::size_t i = from; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
        const std::string& v = args[i + 1];
        if (args[i] == "--rate") f.spec.rate = std::uint32_t(number(v));
        else if (args[i] == "--channels") f.spec.channels = std::uint16_t(number(v));
        else if (args[i] == "--bits") f.spec.bits = std::uint16_t(number(v));
        else if (args[i] == "--fill" && v.size() == 1) f.spec.fill = v[0];
        else if (args[i] == "--noise") f.noise = std::uint32_t(number(v));
        else throw std::invalid_argument("unknown option " + args[i] + " " + v);
    }
    return f;
}

// Streams the sample bytes so large inputs never sit in memory whole.
void appendSamples(File& out, std::uint64_t n, const Format& f) {
    std::string piece(1 << 20, f.spec.fill);
    std::uint32_t state = f.noise.value_or(0);
    while (n > 0) {
        const std::size_t size = std::size_t(std::min<std::uint64_t>(n, piece.size()));
        if (f.noise)
            for (std::size_t i = 0; i < size; ++i) {
                state = state * 1664525u + 1013904223u;
                piece[i] = char(state >> 24);
            }
        out.append(piece.data(), size);
        n -= size;
    }
}

void writeWav(const std::string& path, std::uint64_t dataBytes, Format f) {
    if (dataBytes > 0xFFFFFFFFull - 36) throw std::invalid_argument("too many sample bytes for a WAV");
    f.spec.dataLength = std::uint32_t(dataBytes);
    File out(path, File::Mode::Create);
    out.append(wavHeader(f.spec));
    appendSamples(out, dataBytes, f);
    out.close();
}

void writeRffl(const std::string& path, std::uint64_t count, std::uint64_t soundBytes, const Format& f) {
    if (f.noise) throw std::invalid_argument("rffl takes --fill, not --noise");
    if (soundBytes < 44 || soundBytes > 0x7FFFFFFF) throw std::invalid_argument("SOUND_BYTES must be 44 or more");
    std::vector<std::string> names;
    for (std::uint64_t i = 0; i < count; ++i)
        names.push_back("sound\\Env\\Level" + std::to_string(i % 40) + "\\s" + std::to_string(i) + ".wav");
    writeRfflFile(path, names, std::vector<std::int32_t>(count, std::int32_t(soundBytes)), f.spec);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 3 && args[0] == "wav") {
            writeWav(args[1], number(args[2]), parseFormat(args, 3));
            return 0;
        }
        if (args.size() >= 4 && args[0] == "rffl") {
            writeRffl(args[1], number(args[2]), number(args[3]), parseFormat(args, 4));
            return 0;
        }
        if (args.size() == 6 && args[0] == "game") {
            writeGeneratedGame(args[1], {.fastFiles = number(args[2]), .soundsPerFile = number(args[3]),
                                         .sharedPool = number(args[4]), .sharedPerFile = number(args[5])});
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "fixture_writer: " << e.what() << "\n" << kUsage;
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
