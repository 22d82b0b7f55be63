/*
 * Builds a small demo game folder whose sounds are synthesized in code, so every run writes the
 * same bytes. Tracks of doubles at 22050 Hz come from tone, noise and click generators, are
 * interleaved into 16-bit PCM by toPcm and wrapped as WAV bytes by pcm16Wav. writeDemoGame writes
 * each fast file through an editor document fed from WAV files on disk, then the FFINFO.TXT
 * catalogue, then COMMON.FFL.
 */
#include "tests/support/demogame.hpp"

#include "editor/document.hpp"
#include "editor/writer.hpp"
#include "platform/files.hpp"
#include "tests/support/fflbuilder.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace yp::test {

namespace {

// Every track and WAV written here uses this rate, and every time term divides by it.
constexpr std::uint32_t kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// One channel of float samples in [-1, 1].
using Track = std::vector<double>;

// Truncates: 150 ms gives 150 * 22050 / 1000 = 3307.5, so 3307 samples.
std::size_t samplesFor(double ms) { return std::size_t(ms * kRate / 1000.0); }

// A deterministic noise source (a plain LCG), so every run writes the same bytes.
struct Noise {
    std::uint32_t state;
    double next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits give a value in [0, 2^24), which divided by 2^23 lies in [0, 2) and
        // shifted lies in [-1, 1).
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

// Short attack, then exponential decay with time constant `decayMs`.
double envelope(std::size_t i, double attackMs, double decayMs) {
    // Time is in milliseconds to match attackMs and decayMs; the attack is a linear ramp, and a
    // zero attack starts at full level.
    const double t = double(i) * 1000.0 / kRate;
    const double attack = attackMs > 0 ? std::min(1.0, t / attackMs) : 1.0;
    // At t equal to decayMs the level has fallen to 1/e, about 0.37.
    return attack * std::exp(-t / decayMs);
}

// A tone whose frequency glides from `f0` to `f1` over the whole length.
Track sweep(double ms, double f0, double f1, double attackMs, double decayMs, double gain) {
    Track out(samplesFor(ms));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Linear glide; f never quite reaches f1, since i stops one short of size.
        const double f = f0 + (f1 - f0) * double(i) / double(out.size());
        // The phase is accumulated rather than computed as f times t, so a changing frequency does
        // not make the waveform jump.
        phase += 2 * kPi * f / kRate;
        out[i] = gain * envelope(i, attackMs, decayMs) * std::sin(phase);
    }
    return out;
}

Track blip(double ms, double freq, double gain) { return sweep(ms, freq, freq, 4, ms / 3, gain); }

// Water drop: a fast downward chirp, then a softer echo.
Track drip(double pitch) {
    Track out = sweep(260, 1500 * pitch, 450 * pitch, 1, 45, 0.7);
    const Track echo = sweep(90, 1300 * pitch, 600 * pitch, 1, 25, 0.25);
    // The echo starts at sample 3307 and ends at 5291, inside the chirp's 5733 samples; the loop's
    // bound keeps other lengths inside too.
    const std::size_t at = samplesFor(150);
    for (std::size_t i = 0; i < echo.size() && at + i < out.size(); ++i) out[at + i] += echo[i];
    return out;
}

// Mains hum: a fundamental and two harmonics with a slow wobble, faded in and out.
Track hum(double ms, double base, double gain) {
    Track out(samplesFor(ms));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // Ramps in over the first 50 ms and out over the last 50 ms, otherwise full.
        const double fade = std::min({1.0, t / 0.05, (double(out.size() - i) / kRate) / 0.05});
        const double wobble = 1.0 + 0.15 * std::sin(2 * kPi * 3 * t);
        out[i] = gain * fade * wobble *
                 (0.6 * std::sin(2 * kPi * base * t) + 0.3 * std::sin(2 * kPi * 2 * base * t) +
                  0.15 * std::sin(2 * kPi * 3 * base * t));
    }
    return out;
}

// Air through a duct or a creature's breath: low-passed noise under a slow swell.
Track breath(double ms, std::uint32_t seed, double smoothing, double swellHz, double gain) {
    Track out(samplesFor(ms));
    Noise noise{seed};
    double low = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // A one-pole low-pass: each step moves a fraction `smoothing` of the way toward the new
        // noise sample, so a smaller value gives darker, quieter noise.
        low += smoothing * (noise.next() - low);
        const double swell = 0.55 - 0.45 * std::cos(2 * kPi * swellHz * t);
        const double fade = std::min(1.0, (double(out.size() - i) / kRate) / 0.03);
        // The factor 3 makes up level lost to the low-pass; anything beyond [-1, 1] is clamped
        // later in toPcm.
        out[i] = gain * swell * fade * low * 3.0;
    }
    return out;
}

// Two alternating tones made of odd harmonics, like a klaxon.
Track alarm(double ms) {
    Track out(samplesFor(ms));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // Switches every 100 ms: 660 Hz from 0 to 0.1 s, 880 Hz from 0.1 to 0.2 s, and so on.
        const double f = (int(t / 0.1) % 2 == 0) ? 660 : 880;
        double v = 0;
        // Harmonics 1, 3, 5 and 7 at 1/h give a square-like tone.
        for (int h = 1; h <= 7; h += 2) v += std::sin(2 * kPi * f * h * t) / h;
        out[i] = 0.35 * v * envelope(i, 5, 2000);
    }
    return out;
}

// A gun shot: a noise burst on top of a low thump, both dying fast.
Track shot(std::uint32_t seed, double thumpHz) {
    Track out(samplesFor(320));
    Noise noise{seed};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kRate;
        out[i] = 0.6 * noise.next() * envelope(i, 0.5, 40) + 0.5 * std::sin(2 * kPi * thumpHz * t) * envelope(i, 1, 70);
    }
    return out;
}

// Clicks: very short noise ticks at the given times.
Track clicks(double ms, const std::vector<double>& atMs, std::uint32_t seed) {
    Track out(samplesFor(ms));
    Noise noise{seed};
    for (double at : atMs) {
        const std::size_t start = samplesFor(at);
        // Each tick lasts 25 ms (551 samples), is cut at the track's end, and adds onto any tick
        // it overlaps.
        for (std::size_t i = 0; i < samplesFor(25) && start + i < out.size(); ++i)
            out[start + i] += 0.7 * noise.next() * envelope(i, 0.2, 4);
    }
    return out;
}

Track concat(const Track& a, const Track& b) {
    Track out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::vector<std::int16_t> toPcm(const std::vector<const Track*>& channels) {
    std::size_t frames = 0;
    // The longest channel sets the frame count; shorter channels are padded with silence.
    for (const Track* c : channels) frames = std::max(frames, c->size());
    std::vector<std::int16_t> out;
    out.reserve(frames * channels.size());
    for (std::size_t i = 0; i < frames; ++i)
        for (const Track* c : channels) {
            const double v = i < c->size() ? std::clamp((*c)[i], -1.0, 1.0) : 0.0;
            // Samples are interleaved frame by frame and full scale maps to 32000, so 0.5 becomes
            // 16000 and clamped values stay within int16.
            out.push_back(std::int16_t(std::lround(v * 32000)));
        }
    return out;
}

DemoSound mono(const std::string& name, const Track& t) { return {name, pcm16Wav(kRate, 1, toPcm({&t}))}; }
DemoSound stereo(const std::string& name, const Track& left, const Track& right) {
    return {name, pcm16Wav(kRate, 2, toPcm({&left, &right}))};
}

} // namespace

std::string pcm16Wav(std::uint32_t rate, std::uint16_t channels, const std::vector<std::int16_t>& samples) {
    std::string bytes;
    bytes.reserve(samples.size() * 2);
    // Each sample's two's-complement bit pattern is passed to le16 as unsigned, so -1 becomes
    // 0xFFFF.
    for (std::int16_t s : samples) bytes += le16(std::uint16_t(s));
    return wavWithSamples({.rate = rate, .channels = channels, .bits = 16}, bytes);
}

std::vector<DemoFastFile> demoFastFiles() {
    // The two hum channels differ by 0.7 Hz, so they beat slowly against each other; the breath
    // channels differ only by seed, so their noise differs.
    return {
        {"sound\\Env\\Colony", "Colony.ffl",
         {mono("drip.wav", drip(1.0)),
          stereo("hum.wav", hum(700, 60, 0.45), hum(700, 60.7, 0.45)),
          stereo("vent.wav", breath(600, 11, 0.08, 1.5, 0.6), breath(600, 12, 0.08, 1.5, 0.6)),
          mono("alarm.wav", alarm(400))}},
        {"sound\\Env\\Hive", "Hive.ffl",
         {mono("hive_drip.wav", drip(0.7)),
          stereo("hive_breath.wav", breath(800, 21, 0.03, 1.2, 0.8), breath(800, 22, 0.03, 1.2, 0.8)),
          stereo("hive_hum.wav", hum(600, 45, 0.5), hum(600, 44.6, 0.5))}},
        {"sound\\Weapons", "Weapons.ffl",
         {mono("rifle_shot.wav", shot(31, 90)),
          mono("laser.wav", sweep(260, 2600, 280, 2, 120, 0.6)),
          stereo("reload.wav", clicks(300, {0, 170}, 41), clicks(300, {10, 180}, 42))}},
    };
}

std::vector<DemoSound> demoCommonSounds() {
    return {
        mono("click.wav", clicks(80, {0}, 51)),
        mono("menu_beep.wav", blip(140, 1000, 0.5)),
        stereo("pickup.wav", concat(blip(90, 660, 0.5), blip(140, 990, 0.5)),
               concat(blip(90, 660, 0.45), blip(140, 990, 0.45))),
    };
}

void writeDemoGame(const std::string& dir) {
    const fs::path root(dir);
    const fs::path ff = root / "fastfile";
    const fs::path wavs = root / "wavs";
    fs::create_directories(ff);
    fs::create_directories(wavs);

    files::atomicWrite((root / "avp.exe").string(), "Placeholder for the game's program: Yowlpad only looks for this name.\n");

    // Loose WAVs for trying Add Wav in the fast-file editor.
    files::atomicWrite((wavs / "beep.wav").string(), mono("beep.wav", blip(200, 1200, 0.5)).bytes);
    files::atomicWrite((wavs / "chirp.wav").string(), mono("chirp.wav", sweep(300, 400, 2400, 3, 150, 0.5)).bytes);

    std::string catalogue = "graphics\\Hud;HUD.FFL\r\ngraphics\\Menus;MENUS.FFL\r\n";
    const fs::path scratch = root / ".sounds";
    fs::create_directories(scratch);
    // The scratch folder is removed whether the loop finishes or throws, and the exception is
    // rethrown.
    try {
        for (const auto& fastFile : demoFastFiles()) {
            // The fast files are composed the way the editor composes them: from WAV files.
            EditorDocument doc;
            doc.fflpath = fastFile.internalPath;
            for (const auto& sound : fastFile.sounds) {
                const std::string wav = (scratch / sound.name).string();
                files::atomicWrite(wav, sound.bytes);
                try {
                    doc.examineWav(wav);
                } catch (const Refused&) {
                    throw std::logic_error("demo sound listed twice: " + sound.name);
                }
                doc.addWavRow(wav);
            }
            WriteFastFile(doc.rows, doc.currentFileName, (ff / fastFile.fileName).string());
            catalogue += fastFile.internalPath + ";" + fastFile.fileName + "\r\n";
        }
    } catch (...) {
        fs::remove_all(scratch);
        throw;
    }
    fs::remove_all(scratch);
    // The catalogue is written only after every fast file has been, with its two graphics lines
    // first.
    files::atomicWrite((ff / "FFINFO.TXT").string(), catalogue);

    std::vector<CommonRecord> common;
    for (const auto& sound : demoCommonSounds()) common.push_back({sound.name, sound.bytes});
    files::atomicWrite((ff / "COMMON.FFL").string(), commonBytes(common));
}

} // namespace yp::test
