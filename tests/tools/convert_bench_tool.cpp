// convert_bench_tool: the conversion benchmark's input, its long-run contender and its measure
// of quality (scripts/bench-convert.sh).
//
//   convert_bench_tool tone OUT SECONDS RATE CHANNELS FREQUENCY
//       a 32-bit float WAV of a sine tone at half of full scale on every channel, from the
//       tests' own WAV builder
//   convert_bench_tool convert IN OUT RATE CHANNELS BITS
//       the converter's whole work (decode, mix, resample, dither, write) on IN, for inputs
//       longer than the game plays, which `yowlpad-cli convert` refuses up front: a 44-byte
//       PCM header, then the samples, streamed
//   convert_bench_tool snr WAV FREQUENCY
//       the signal-to-noise ratio of a 16-bit PCM WAV holding one sine tone: the tone fitted
//       by least squares (its phase and level, and any offset) on each channel, all that is
//       left counted as noise; the first and last 50 ms are left out, where filters start and
//       stop. Prints "snr_db N level_dbfs L": the worst channel's ratio, and the level of
//       everything in the file against a full-scale sine (what is left of a tone the
//       conversion had to remove, such as one above the new rate's Nyquist frequency).
#include "platform/files.hpp"
#include "sound/convert.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"

#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using namespace yp;
using namespace yp::test;

namespace {

constexpr const char* kUsage =
    "usage: convert_bench_tool tone OUT SECONDS RATE CHANNELS FREQUENCY\n"
    "       convert_bench_tool convert IN OUT RATE CHANNELS BITS\n"
    "       convert_bench_tool snr WAV FREQUENCY\n";

int tone(const std::vector<std::string>& a) {
    ToneWav t;
    t.seconds = std::stod(a[3]);
    t.rate = std::uint32_t(std::stoul(a[4]));
    t.channels = std::uint16_t(std::stoul(a[5]));
    t.frequency = std::stod(a[6]);
    t.encoding = Encoding::Float32;
    writeWav(a[2], t);
    return 0;
}

int convertLong(const std::vector<std::string>& a) {
    convert::Plan plan;
    plan.rate = std::uint32_t(std::stoul(a[4]));
    plan.channels = std::stoi(a[5]);
    plan.bits = std::stoi(a[6]);
    files::atomicReplace(a[3], [&](File& out) {
        const WavSpec spec{.rate = plan.rate, .channels = std::uint16_t(plan.channels), .bits = std::uint16_t(plan.bits)};
        out.append(wavHeader(spec));
        const std::int64_t frames = convert::convertSamples(a[2], plan, [&](std::string_view b) { out.append(b); });
        WavSpec done = spec;
        done.dataLength = std::uint32_t(frames * plan.channels * plan.bits / 8);
        out.writeAt(0, wavHeader(done).data(), 44);
    });
    return 0;
}

int snr(const std::vector<std::string>& a) {
    const GameWav wav = readPcmWav(files::readWholeFile(a[2]));
    const std::uint32_t rate = wav.rate;
    const std::size_t channels = wav.channels;
    if (wav.bits != 16) throw std::runtime_error(a[2] + ": not a 16-bit PCM WAV");
    const double frequency = std::stod(a[3]);
    const std::size_t frames = std::size_t(wav.frames), skip = rate / 20;
    if (frames <= 2 * skip + rate / 10) throw std::runtime_error(a[2] + ": too short to measure");
    double worst = INFINITY, power = 0;
    for (std::size_t c = 0; c < channels; ++c) {
        // Least squares of x = p sin + q cos + r over the measured span: the normal equations,
        // 3 x 3, solved by Cramer's rule.
        double S[3][3] = {}, v[3] = {};
        std::vector<double> x;
        x.reserve(frames);
        for (std::size_t i = skip; i < frames - skip; ++i) {
            const double s = wav.channel[c][i];
            const double w = 2 * std::numbers::pi * frequency * double(i) / rate;
            const double basis[3] = {std::sin(w), std::cos(w), 1.0};
            for (int r = 0; r < 3; ++r) {
                for (int k = 0; k < 3; ++k) S[r][k] += basis[r] * basis[k];
                v[r] += basis[r] * s;
            }
            x.push_back(s);
            power += s * s;
        }
        const auto det = [](const double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        double coef[3];
        for (int k = 0; k < 3; ++k) {
            double m[3][3];
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 3; ++j) m[r][j] = j == k ? v[r] : S[r][j];
            coef[k] = det(m) / det(S);
        }
        double signal = 0, noise = 0;
        for (std::size_t n = 0; n < x.size(); ++n) {
            const double w = 2 * std::numbers::pi * frequency * double(n + skip) / rate;
            const double fit = coef[0] * std::sin(w) + coef[1] * std::cos(w);
            signal += fit * fit;
            noise += (x[n] - fit - coef[2]) * (x[n] - fit - coef[2]);
        }
        worst = std::min(worst, 10 * std::log10(signal / noise));
    }
    const double measured = double(channels) * double(frames - 2 * skip);
    std::printf("snr_db %.1f level_dbfs %.1f\n", worst, 10 * std::log10(power / measured / 0.5));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv, argv + argc);
    try {
        if (a.size() == 7 && a[1] == "tone") return tone(a);
        if (a.size() == 7 && a[1] == "convert") return convertLong(a);
        if (a.size() == 4 && a[1] == "snr") return snr(a);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    std::cerr << kUsage;
    return 2;
}
