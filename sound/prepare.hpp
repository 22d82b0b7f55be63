#pragma once
// Making a sound sit in the game's mix: its loudness matched to the sound it replaces (or to a
// level asked for), a DC offset taken out, silence trimmed at its ends, and a short fade where
// it starts or ends away from zero — never clipping.
//
// Loudness is the EBU R128 integrated loudness (libebur128) for sounds of 0.4 s and more. A
// shorter sound has no integrated loudness: its sample peak is matched to the reference's peak
// instead. A true-peak ceiling (-1 dBTP by default) lowers the gain when matching would cross
// it, and the report says so.
//
// The sound is decoded whole (sounds the game plays are small) and written back as the
// converter writes: 8-bit stays 8-bit, anything else becomes 16-bit PCM, at its own rate and
// channels. A sound that nothing changes (0 dB, nothing trimmed, faded or offset) is kept byte
// for byte.
#include "platform/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yp::prepare {

inline constexpr double kDefaultTrimDb = -60.0;
inline constexpr double kDefaultFadeMs = 3.0;
inline constexpr double kDefaultCeilingDbtp = -1.0;
// Below this a sound has no integrated loudness.
inline constexpr double kShortestMeasuredSeconds = 0.4;

struct Options {
    bool matchReference = false;        // match the loudness of a reference sound
    std::optional<double> targetLufs;   // or reach this integrated loudness
    std::optional<double> trimDb;       // trim silence below this level at both ends
    std::optional<double> fadeMs;       // fade in and out over this long where needed
    bool removeDc = false;
    double ceilingDbtp = kDefaultCeilingDbtp;

    // Whether anything would be done.
    bool any() const { return matchReference || targetLufs || trimDb || fadeMs || removeDc; }
};

struct Measure {
    double seconds = 0;
    std::optional<double> lufs;         // integrated loudness; none for a short or silent sound
    double samplePeakDb = -1e9;         // dBFS
    double truePeakDb = -1e9;           // dBTP
};

struct Report {
    Measure before;
    Measure after;
    double gainDb = 0;
    bool matchedByPeak = false;         // a short sound (or reference) matched by its peak
    bool ceilingLowered = false;        // the gain was lowered to keep under the ceiling
    bool unmeasured = false;            // a level was asked for, but the sound has no loudness
    double ceilingDbtp = kDefaultCeilingDbtp;
    double trimmedStartMs = 0;
    double trimmedEndMs = 0;
    bool fadedIn = false;
    bool fadedOut = false;
    bool dcRemoved = false;
    bool unchanged = true;              // the bytes went out as they came in

    // One line: "loudness -30.1 -> -23.0 LUFS, peak -9.0 -> -1.9 dBFS, gain +7.1 dB, ...".
    std::string text() const;
};

struct Prepared {
    std::string wav;                    // the whole prepared WAV image
    Report report;
};

// Measures a WAV image. Throws FormatError when it cannot be decoded. The true peak costs most
// of a measure; a reference, which only its loudness and sample peak are taken from, does
// without (its true peak then reads as its sample peak).
Measure measureImage(std::string_view wav, bool truePeak = true);
// The same for a file (any audio libsndfile decodes). Throws FormatError, IoError.
Measure measureFile(const std::string& path, bool truePeak = true);

// The true peak of a WAV image in dBTP (BS.1770's four-times oversampling), never below its
// sample peak. Throws FormatError when it cannot be decoded.
double truePeakDb(std::string_view wav);

// Prepares the WAV image `wav`. `reference` is the measure of the sound matched to (needed when
// options.matchReference). Throws FormatError when `wav` cannot be decoded, Refused when a
// level asked for is out of range or a reference is missing.
Prepared prepareImage(std::string_view wav, const Options& options, const Measure* reference = nullptr);

// How a level reads in a report: "-23.0 LUFS", "-1.0 dBFS"; "silence" for none.
std::string level(double db, const char* unit);

} // namespace yp::prepare
