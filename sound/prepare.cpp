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
    // measured once, after the clean-up when there is one.
    const bool cleaning = options.removeDc || options.trimDb.has_value();
    r.before = measureSamples(s, leveling && !cleaning);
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

    const Measure now = leveling && cleaning ? measureSamples(s) : r.before;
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
