#pragma once
// A small game folder to try Yowlpad on without the game: avp.exe (a placeholder), and in
// fastfile/ a catalogue FFINFO.TXT, a COMMON.FFL and a few sound fast files of short
// synthesized sounds, plus wavs/ with loose WAV files to add in the fast-file editor.
// The noise sources start from fixed seeds, so every run writes the same sounds.
#include <cstdint>
#include <string>
#include <vector>

namespace yp::test {

struct DemoSound {
    std::string name;        // e.g. "drip.wav"
    std::string bytes;       // a whole WAV file
};

struct DemoFastFile {
    std::string internalPath;  // e.g. "sound\\Env\\Colony"
    std::string fileName;      // e.g. "Colony.ffl"
    std::vector<DemoSound> sounds;
};

// The sound fast files the demo folder holds, in catalogue order.
std::vector<DemoFastFile> demoFastFiles();
// The sounds of its COMMON.FFL.
std::vector<DemoSound> demoCommonSounds();
// A canonical PCM WAV (44-byte header) holding `samples` (interleaved, 16-bit).
std::string pcm16Wav(std::uint32_t rate, std::uint16_t channels, const std::vector<std::int16_t>& samples);

// Writes the demo folder into `dir` (created if needed; files already there are replaced).
void writeDemoGame(const std::string& dir);

} // namespace yp::test
