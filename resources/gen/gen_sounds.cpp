// Synthesizes the interface sounds into resources/snd/: short 16-bit mono WAVs made from
// sine sweeps, soft noise and decaying envelopes. Run through the regenerate_resources
// target; the results are committed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Signal = std::vector<double>;

// A small fixed generator, so every run writes the same bytes.
struct Noise {
    std::uint32_t s = 0x9E3779B9u;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return double(s) / 2147483648.0 - 1.0;
    }
};

Signal silence(double seconds) { return Signal(std::size_t(seconds * kRate), 0.0); }

// A sine whose frequency moves from f0 to f1 along an exponential curve, shaped by `env`.
void addSweep(Signal& out, double start, double seconds, double f0, double f1, double gain,
              const std::function<double(double)>& env) {
    const std::size_t first = std::size_t(start * kRate);
    const std::size_t n = std::size_t(seconds * kRate);
    double phase = 0;
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
        const double t = double(i) / double(n);
        const double f = f0 * std::pow(f1 / f0, t);
        phase += 2 * kPi * f / kRate;
        out[first + i] += gain * env(t) * std::sin(phase);
    }
}

// Noise through a one-pole low-pass whose corner moves from c0 to c1 (0..1 of the rate).
void addNoise(Signal& out, double start, double seconds, double c0, double c1, double gain,
              const std::function<double(double)>& env, Noise& rng) {
    const std::size_t first = std::size_t(start * kRate);
    const std::size_t n = std::size_t(seconds * kRate);
    double y = 0;
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
        const double t = double(i) / double(n);
        const double a = c0 + (c1 - c0) * t;
        y += a * (rng.next() - y);
        out[first + i] += gain * env(t) * y;
    }
}

std::function<double(double)> decay(double attack, double rate) {
    return [=](double t) {
        const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
        return a * std::exp(-rate * t);
    };
}

std::function<double(double)> swell(double peakAt) {
    return [=](double t) {
        if (t < peakAt) return std::sin(0.5 * kPi * t / peakAt);
        return std::pow(1.0 - (t - peakAt) / (1.0 - peakAt), 2.0);
    };
}

// A short feedback echo, so sounds end in a little room rather than dead air.
void addEcho(Signal& s, double delay, double feedback) {
    const std::size_t d = std::size_t(delay * kRate);
    for (std::size_t i = d; i < s.size(); ++i) s[i] += feedback * s[i - d];
}

void writeWav(const std::string& path, Signal s, double peak) {
    double m = 1e-9;
    for (double v : s) m = std::max(m, std::abs(v));
    // Soft fades at both ends keep the edges free of clicks.
    const std::size_t fade = std::min<std::size_t>(s.size() / 4, kRate / 400);
    for (std::size_t i = 0; i < fade; ++i) {
        const double g = double(i) / double(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
    std::vector<std::int16_t> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        pcm[i] = std::int16_t(std::lround(std::tanh(s[i] / m * peak * 1.2) / std::tanh(1.2) * 32767 * 0.98));

    auto le32 = [](std::ofstream& o, std::uint32_t v) { for (int k = 0; k < 4; ++k) o.put(char((v >> (8 * k)) & 0xFF)); };
    auto le16 = [](std::ofstream& o, std::uint16_t v) { o.put(char(v & 0xFF)); o.put(char(v >> 8)); };
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    const std::uint32_t dataBytes = std::uint32_t(pcm.size() * 2);
    o.write("RIFF", 4);
    le32(o, 36 + dataBytes);
    o.write("WAVEfmt ", 8);
    le32(o, 16);
    le16(o, 1);          // PCM
    le16(o, 1);          // mono
    le32(o, kRate);
    le32(o, kRate * 2);  // bytes per second
    le16(o, 2);          // block align
    le16(o, 16);         // bits per sample
    o.write("data", 4);
    le32(o, dataBytes);
    for (auto v : pcm) le16(o, std::uint16_t(v));
    if (!o) std::fprintf(stderr, "gen_sounds: cannot write %s\n", path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_sounds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    Noise rng;

    {   // zoom: a window opens - a rising sweep with a breath of air.
        Signal s = silence(0.42);
        addSweep(s, 0, 0.34, 260, 1150, 0.7, swell(0.25));
        addSweep(s, 0.02, 0.34, 390, 1720, 0.25, swell(0.3));
        addNoise(s, 0, 0.36, 0.02, 0.25, 0.5, swell(0.4), rng);
        addEcho(s, 0.06, 0.25);
        writeWav(dir + "zoom.wav", s, 0.55);
    }
    {   // zoom2: the main window arrives - a longer, deeper rise settling on a fifth.
        Signal s = silence(0.95);
        addSweep(s, 0, 0.55, 110, 440, 0.7, swell(0.5));
        addSweep(s, 0.05, 0.55, 165, 660, 0.35, swell(0.5));
        addSweep(s, 0.45, 0.45, 440, 440, 0.35, decay(0.05, 5));
        addSweep(s, 0.45, 0.45, 660, 660, 0.25, decay(0.05, 6));
        addNoise(s, 0, 0.6, 0.01, 0.2, 0.4, swell(0.6), rng);
        addEcho(s, 0.09, 0.3);
        writeWav(dir + "zoom2.wav", s, 0.55);
    }
    {   // click: the Open button - a crisp tick with a short tone.
        Signal s = silence(0.07);
        addNoise(s, 0, 0.006, 0.9, 0.6, 0.9, decay(0, 6), rng);
        addSweep(s, 0, 0.05, 2100, 1700, 0.5, decay(0.02, 9));
        writeWav(dir + "click.wav", s, 0.45);
    }
    {   // click2: a fast file chosen - two quick rising blips.
        Signal s = silence(0.11);
        addSweep(s, 0, 0.04, 1300, 1500, 0.6, decay(0.05, 7));
        addSweep(s, 0.05, 0.05, 1750, 2000, 0.6, decay(0.05, 7));
        writeWav(dir + "click2.wav", s, 0.42);
    }
    {   // press: a button goes down - a soft low thunk.
        Signal s = silence(0.09);
        addSweep(s, 0, 0.08, 190, 95, 0.9, decay(0.03, 7));
        addNoise(s, 0, 0.02, 0.3, 0.1, 0.4, decay(0, 5), rng);
        writeWav(dir + "press.wav", s, 0.5);
    }
    {   // unpress: the button comes back up - lighter and higher.
        Signal s = silence(0.07);
        addSweep(s, 0, 0.06, 420, 640, 0.8, decay(0.03, 8));
        addNoise(s, 0, 0.012, 0.5, 0.3, 0.3, decay(0, 5), rng);
        writeWav(dir + "unpress.wav", s, 0.42);
    }
    {   // button: a command button - a two-tone beep.
        Signal s = silence(0.16);
        addSweep(s, 0, 0.07, 880, 880, 0.6, decay(0.06, 3));
        addSweep(s, 0.07, 0.08, 1320, 1320, 0.6, decay(0.06, 5));
        addEcho(s, 0.035, 0.2);
        writeWav(dir + "button.wav", s, 0.42);
    }
    {   // menu: a menu title - a soft glassy blip.
        Signal s = silence(0.1);
        addSweep(s, 0, 0.09, 1046, 1046, 0.6, decay(0.04, 6));
        addSweep(s, 0, 0.09, 2093, 2093, 0.2, decay(0.02, 9));
        writeWav(dir + "menu.wav", s, 0.4);
    }
    {   // scream: the splash - a distant alien shriek that falls away into an echo.
        Signal s = silence(2.1);
        const double dur = 1.25;
        const std::size_t n = std::size_t(dur * kRate);
        double ph = 0, mod = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double t = double(i) / double(n);
            const double f = 1500 * std::pow(520.0 / 1500.0, t) * (1 + 0.035 * std::sin(2 * kPi * 17 * t * dur));
            mod += 2 * kPi * f * 1.5 / kRate;
            ph += 2 * kPi * f / kRate + 1.6 * (1 - 0.6 * t) * std::sin(mod) * 2 * kPi * 30 / kRate;
            const double env = std::min(1.0, t / 0.06) * std::pow(1 - t, 1.4);
            s[i] += 0.55 * env * (std::sin(ph) + 0.35 * std::sin(2 * ph + 0.4) + 0.15 * std::sin(3 * ph));
        }
        addNoise(s, 0, dur, 0.35, 0.08, 0.45, decay(0.05, 3), rng);
        addSweep(s, 0.05, 1.0, 95, 55, 0.35, swell(0.2));
        addEcho(s, 0.23, 0.38);
        addEcho(s, 0.31, 0.22);
        writeWav(dir + "scream.wav", s, 0.5);
    }
    return 0;
}
