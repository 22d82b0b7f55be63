#include "sound/prepare.hpp"

#include "platform/files.hpp"
#include "sound/convert.hpp"
#include "sound/wavepeaks.hpp"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace yp::prepare {

namespace {

constexpr double kSilence = -1e9;

double toDb(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : kSilence; }
double fromDb(double db) { return std::pow(10.0, db / 20.0); }

struct CloseMeter {
    void operator()(ebur128_state* st) const { ebur128_destroy(&st); }
};

// The true peak oversamples every sample four times over: the costliest part of a measure, so it
// is asked for only where the ceiling is decided. Without it, the true peak reads as the sample
// peak.
Measure measureSamples(const wavepeaks::Samples& s, bool truePeak = true) {
    Measure m;
    if (s.rate == 0 || s.channels < 1) return m;
    m.seconds = double(s.frames) / s.rate;
    if (s.frames == 0) return m;
    std::unique_ptr<ebur128_state, CloseMeter> meter(ebur128_init(
        unsigned(s.channels), s.rate, EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK | (truePeak ? EBUR128_MODE_TRUE_PEAK : 0)));
    if (!meter) throw FormatError("The sound's loudness cannot be measured at " + std::to_string(s.rate) + " Hz");
    if (ebur128_add_frames_float(meter.get(), s.interleaved.data(), std::size_t(s.frames)) != EBUR128_SUCCESS)
        throw FormatError("The sound's loudness cannot be measured");
    double peak = 0, top = 0;
    for (unsigned c = 0; c < unsigned(s.channels); ++c) {
        double v = 0;
        if (ebur128_sample_peak(meter.get(), c, &v) == EBUR128_SUCCESS) peak = std::max(peak, v);
        if (truePeak && ebur128_true_peak(meter.get(), c, &v) == EBUR128_SUCCESS) top = std::max(top, v);
    }
    m.samplePeakDb = toDb(peak);
    m.truePeakDb = toDb(std::max(top, peak));
    double lufs = 0;
    // Under one 400 ms block the integrated loudness is undefined; silence gives minus infinity.
    if (m.seconds >= kShortestMeasuredSeconds && ebur128_loudness_global(meter.get(), &lufs) == EBUR128_SUCCESS &&
        std::isfinite(lufs))
        m.lufs = lufs;
    return m;
}

char sign(double v) { return v < 0 ? '-' : '+'; }

std::string formatted(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

} // namespace

std::string level(double db, const char* unit) {
    if (db <= kSilence / 2) return "silence";
    return formatted("%.1f ", db) + unit;
}

std::string Report::text() const {
    std::string out;
    const auto loud = [](const Measure& m) { return m.lufs ? level(*m.lufs, "LUFS") : std::string("unmeasured"); };
    if (before.lufs || after.lufs) out += "loudness " + loud(before) + " -> " + loud(after) + ", ";
    out += "peak " + level(before.samplePeakDb, "dBFS") + " -> " + level(after.samplePeakDb, "dBFS");
    if (gainDb != 0) {
        out += ", gain " + std::string(1, sign(gainDb)) + formatted("%.1f dB", std::fabs(gainDb));
        if (matchedByPeak) out += " (matched by peak: shorter than 0.4 s)";
        if (ceilingLowered) out += " (lowered to stay under " + level(ceilingDbtp, "dBTP") + ")";
    }
    if (unmeasured) out += ", loudness left as it was (shorter than 0.4 s or silent)";
    if (dcRemoved) out += ", DC offset removed";
    if (trimmedStartMs > 0) out += ", trimmed " + formatted("%.0f ms", trimmedStartMs) + " at the start";
    if (trimmedEndMs > 0) out += std::string(trimmedStartMs > 0 ? " and " : ", trimmed ") + formatted("%.0f ms", trimmedEndMs) + " at the end";
    if (fadedIn || fadedOut) out += std::string(", faded ") + (fadedIn && fadedOut ? "in and out" : fadedIn ? "in" : "out");
    if (unchanged) out += ", unchanged";
    return out;
}

Measure measureImage(std::string_view wav, bool truePeak) { return measureSamples(wavepeaks::decode(wav), truePeak); }

Measure measureFile(const std::string& path, bool truePeak) { return measureImage(files::readWholeFile(path), truePeak); }

// The true peak alone, in dBTP (the sample peak where it is higher): the samples oversampled
// four times (twice from 96 kHz, not at all from 192 kHz) through a Hann-windowed sinc of 49
// taps, as BS.1770 asks and as libebur128 does it — but a channel at a time over contiguous
// samples, in loops the compiler turns into vector instructions, which makes it several times
// cheaper than libebur128's frame-by-frame interpolator.
static double truePeakOf(const wavepeaks::Samples& s, double samplePeakDb) {
    const int factor = s.rate < 96000 ? 4 : s.rate < 192000 ? 2 : 1;
    if (factor == 1 || s.channels < 1 || s.frames == 0) return samplePeakDb;
    constexpr int kTaps = 49;
    const int perPhase = kTaps / factor;  // the taps of each phase between two samples
    constexpr double kPi = 3.14159265358979323846;
    std::vector<std::vector<float>> phase(static_cast<std::size_t>(factor));
    for (int p = 1; p < factor; ++p)
        for (int k = 0; k < perPhase; ++k) {
            const int j = p + factor * k;  // tap j of the whole filter, centred on tap 24
            const double x = double(j - kTaps / 2) / factor;
            const double sinc = std::sin(kPi * x) / (kPi * x);
            const double hann = 0.5 * (1.0 - std::cos(2.0 * kPi * j / (kTaps - 1)));
            phase[std::size_t(p)].push_back(float(sinc * hann));
        }
    const std::size_t n = std::size_t(s.frames), pad = std::size_t(perPhase);
    std::vector<float> x(n + 2 * pad), y(n + pad);
    float top = 0;
    for (int c = 0; c < s.channels; ++c) {
        for (std::size_t f = 0; f < n; ++f) x[pad + f] = s.interleaved[f * std::size_t(s.channels) + std::size_t(c)];
        for (int p = 1; p < factor; ++p) {
            const std::vector<float>& h = phase[std::size_t(p)];
            std::fill(y.begin(), y.end(), 0.0f);
            // y[m] = sum over k of h[k] * sample[m - k], for every m a tap reaches.
            const std::size_t outputs = n + pad - 1;
            for (std::size_t k = 0; k < h.size(); ++k) {
                const float hk = h[k];
                const float* from = x.data() + pad - k;
                float* to = y.data();
                for (std::size_t i = 0; i < outputs; ++i) to[i] += hk * from[i];
            }
            for (std::size_t i = 0; i < outputs; ++i) top = std::max(top, std::fabs(y[i]));
        }
    }
    return std::max(toDb(top), samplePeakDb);
}

double truePeakDb(std::string_view wav) {
    const wavepeaks::Samples s = wavepeaks::decode(wav);
    float peak = 0;
    for (float v : s.interleaved) peak = std::max(peak, std::fabs(v));
    return truePeakOf(s, toDb(peak));
}

// Each value between samples is a weighted sum of the samples around it, so the true peak
// exceeds the sample peak by at most the sum of the magnitudes of one phase of the filter's
// taps: 12 taps of a windowed sinc, none larger than the sinc's own, whose magnitudes sum to
// under 2.4 (+7.6 dB). A gain that leaves the sample peak further than this below the ceiling
// cannot take the true peak over it, and the true peak is then not read at all.
constexpr double kMostTruePeakOverSampleDb = 8.0;

Prepared prepareImage(std::string_view wav, const Options& options, const Measure* reference) {
    if (options.matchReference && !reference) throw Refused("No sound to match the loudness of");
    if (options.targetLufs && (*options.targetLufs < -70 || *options.targetLufs > 0))
        throw Refused("A loudness of " + formatted("%.1f", *options.targetLufs) + " LUFS is out of range (-70 to 0)");
    if (options.trimDb && (*options.trimDb < -120 || *options.trimDb >= 0))
        throw Refused("A trim level of " + formatted("%.1f", *options.trimDb) + " dBFS is out of range (-120 to 0)");
    if (options.fadeMs && (*options.fadeMs < 0 || *options.fadeMs > 1000))
        throw Refused("A fade of " + formatted("%.1f", *options.fadeMs) + " ms is out of range (0 to 1000)");

    wavepeaks::Samples s = wavepeaks::decode(wav);
    Prepared out;
    Report& r = out.report;
    r.ceilingDbtp = options.ceilingDbtp;
    const bool leveling = options.matchReference || options.targetLufs.has_value();
    // The true peak is needed where the gain is decided, from the sound as it will be scaled:
    // measured after the clean-up, and only where the gain could take it near the ceiling.
    const bool cleaning = options.removeDc || options.trimDb.has_value();
    r.before = measureSamples(s, false);
    const int ch = std::max(s.channels, 1);
    bool changed = false;

    if (options.removeDc && s.frames > 0) {
        for (int c = 0; c < ch; ++c) {
            double sum = 0;
            for (std::int64_t f = 0; f < s.frames; ++f) sum += s.interleaved[std::size_t(f * ch + c)];
            const float mean = float(sum / double(s.frames));
            // Less than half a 16-bit step is no offset worth a change of bytes.
            if (std::fabs(mean) < 0.5f / 32768.0f) continue;
            for (std::int64_t f = 0; f < s.frames; ++f) s.interleaved[std::size_t(f * ch + c)] -= mean;
            r.dcRemoved = changed = true;
        }
    }

    if (options.trimDb && s.frames > 0) {
        const float threshold = float(fromDb(*options.trimDb));
        const auto loudAt = [&](std::int64_t f) {
            for (int c = 0; c < ch; ++c)
                if (std::fabs(s.interleaved[std::size_t(f * ch + c)]) >= threshold) return true;
            return false;
        };
        std::int64_t first = 0, last = s.frames;
        while (first < last && !loudAt(first)) ++first;
        while (last > first && !loudAt(last - 1)) --last;
        if (first > 0 || last < s.frames) {
            r.trimmedStartMs = 1000.0 * double(first) / s.rate;
            r.trimmedEndMs = 1000.0 * double(s.frames - last) / s.rate;
            s.interleaved.erase(s.interleaved.begin() + std::ptrdiff_t(last * ch), s.interleaved.end());
            s.interleaved.erase(s.interleaved.begin(), s.interleaved.begin() + std::ptrdiff_t(first * ch));
            s.frames = last - first;
            changed = true;
        }
    }

    Measure now = leveling && cleaning ? measureSamples(s, false) : r.before;
    double gain = 0;
    if (leveling) {
        const bool byLoudness = options.targetLufs ? now.lufs.has_value() : now.lufs && reference->lufs;
        if (byLoudness) {
            gain = (options.targetLufs ? *options.targetLufs : *reference->lufs) - *now.lufs;
        } else if (options.targetLufs) {
            // No loudness to bring to the level asked for: the sound is left as loud as it is.
            r.unmeasured = true;
        } else if (now.samplePeakDb > kSilence / 2 && reference->samplePeakDb > kSilence / 2) {
            // A short sound (or reference) has no integrated loudness: peaks are matched.
            gain = reference->samplePeakDb - now.samplePeakDb;
            r.matchedByPeak = true;
        }
        if (now.samplePeakDb > kSilence / 2 && now.samplePeakDb + gain + kMostTruePeakOverSampleDb > options.ceilingDbtp)
            now.truePeakDb = truePeakOf(s, now.samplePeakDb);
        if (now.truePeakDb > kSilence / 2 && now.truePeakDb + gain > options.ceilingDbtp) {
            gain = options.ceilingDbtp - now.truePeakDb;
            r.ceilingLowered = true;
        }
        // A hundredth of a decibel is no change anyone hears, and keeps the bytes as they are.
        if (std::fabs(gain) < 0.01) gain = 0;
    }
    if (gain != 0) {
        const float g = float(fromDb(gain));
        for (float& v : s.interleaved) v *= g;
        r.gainDb = gain;
        changed = true;
    }

    if (options.fadeMs && s.frames > 0) {
        const std::int64_t n = std::min<std::int64_t>(std::int64_t(std::lround(*options.fadeMs * s.rate / 1000.0)), s.frames / 2);
        // Away from zero: more than a 16-bit step, where a sudden start or end clicks.
        const auto away = [&](std::int64_t f) {
            for (int c = 0; c < ch; ++c)
                if (std::fabs(s.interleaved[std::size_t(f * ch + c)]) > 1.0f / 32768.0f) return true;
            return false;
        };
        if (n > 0 && away(0)) {
            for (std::int64_t f = 0; f < n; ++f)
                for (int c = 0; c < ch; ++c) s.interleaved[std::size_t(f * ch + c)] *= float(f) / float(n);
            r.fadedIn = changed = true;
        }
        if (n > 0 && away(s.frames - 1)) {
            for (std::int64_t f = 0; f < n; ++f)
                for (int c = 0; c < ch; ++c)
                    s.interleaved[std::size_t((s.frames - 1 - f) * ch + c)] *= float(f) / float(n);
            r.fadedOut = changed = true;
        }
    }

    if (!changed) {
        out.wav.assign(wav);
        r.after = r.before;
        return out;
    }
    r.unchanged = false;
    const int bits = s.eightBit ? 8 : 16;
    out.wav = convert::gameReadyWav(s.rate, ch, bits, s.interleaved.data(), s.frames, true);
    // What was written: a gain moves the loudness by exactly itself, and a fade of a few
    // milliseconds moves no integrated loudness measurably; the peak is read off the samples.
    r.after = now;
    r.after.seconds = double(s.frames) / s.rate;
    if (r.after.lufs) *r.after.lufs += gain;
    float top = 0;
    for (float v : s.interleaved) top = std::max(top, std::fabs(v));
    r.after.samplePeakDb = toDb(top);
    r.after.truePeakDb = leveling ? std::max(r.after.samplePeakDb, now.truePeakDb + gain) : r.after.samplePeakDb;
    if (!leveling && cleaning) r.after.lufs = measureSamples(s, false).lufs;
    return out;
}

} // namespace yp::prepare
