#pragma once
// Turning any audio a modder brings into a sound the game plays.
//
// Input: whatever libsndfile decodes (WAV in every encoding it knows, FLAC, Ogg Vorbis, Opus,
// MP3, AIFF, ...). Output: a WAV with only a 16-byte "fmt " chunk and a "data" chunk, PCM,
// 16-bit (8-bit inputs stay 8-bit unless told otherwise), the input's rate when the game plays
// it (resampled by libsoxr otherwise, or on request), more than two channels mixed down to
// stereo keeping left on the left and right on the right, and the same length and pitch.
//
// It streams: the input is read, mixed, resampled and written in blocks, so memory does not
// grow with the input. The output is written to a temporary file beside it and renamed over it
// only when complete: a refused, failed or cancelled conversion leaves no file and no change.
//
// The input's length is known only by decoding it. What a decoder reports up front may be an
// estimate (a VBR MP3 without a Xing header), nothing (a FLAC written to a pipe says 0 samples)
// or a huge count (libsndfile's word for "unknown"), so nothing is sized or checked from it: the
// frames are counted as they are decoded, the output can never grow past the game's limit (a
// hard cap on the bytes written), and --fit, which needs the length to choose, decodes the input
// once to count it before converting.
#include "platform/error.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace yp::convert {

struct Options {
    std::optional<std::uint32_t> rate = {};  // --rate HZ
    bool mono = false;                   // --mono
    std::optional<int> bits = {};            // --bits 8|16
    // --fit: when the result would exceed the game's data limit, choose the best quality that
    // fits: mono before lower rates, never below kLowestFitRate; what was chosen is said in
    // Plan::choice. Only what the options above leave open is chosen.
    bool fit = false;
    // The output is a private copy read back by this process (a conversion on the way into a
    // fast file): it is not synced to the disk.
    bool scratch = false;
};

inline constexpr std::uint32_t kLowestFitRate = 11025;

// What the input holds, as libsndfile decodes it.
struct Source {
    std::string format = {};     // in plain words: "WAV, 32-bit float", "FLAC, 24-bit", "MP3"
    std::uint32_t rate = 0;
    int channels = 0;
    std::int64_t frames = 0;     // counted by decoding the input to its end; probe leaves it 0
    int bits = 0;                // integer PCM sample size; 0 for float and compressed encodings
};

// What will be written.
struct Plan {
    std::uint32_t rate = 0;
    int channels = 0;            // 1 or 2
    int bits = 16;               // 8 or 16
    std::int64_t frames = 0;     // output frames: the input's length at the output rate, rounded
    std::int64_t dataBytes = 0;  // frames * channels * bits / 8
    // With --fit and a lowered quality: what was chosen, e.g. "mono at 22,050 Hz to fit the
    // game's 250,000-byte limit"; empty otherwise.
    std::string choice = {};
};

// The result would exceed the game's data limit (and --fit could not help, or was not given).
// what() says how long the input is, how many bytes it would take, and the longest duration
// that fits ("... at most 5.6 s fits; --fit lowers the quality to fit").
struct TooLong : Refused {
    TooLong(const std::string& message, double longestSeconds);
    double longestSeconds;
};

// The user cancelled through the progress callback.
struct Cancelled : Refused {
    Cancelled();
};

// Reads what the input holds but its length, which only decoding it tells (convertFile counts it;
// an input longer than kMostCountedSeconds is counted that far and refused as longer). Throws
// FormatError for a file libsndfile cannot decode (naming the file and libsndfile's reason),
// IoError when it cannot be opened.
inline constexpr std::int64_t kMostCountedSeconds = 600;
Source probe(const std::string& input);

// Decides the output for `source`; throws TooLong, or Refused for options out of range (a rate
// the game does not play, bits other than 8 or 16).
Plan plan(const Source& source, const Options& options);

// Progress: called now and then with the fraction done (0 to 1); returning false cancels.
using ProgressFn = std::function<bool(double fraction)>;

// Refuses an `output` that a conversion may not replace: a file the user made read-only ("...
// cannot be written: it is read-only"), a device or a named pipe (NotRegularFile).
void checkOutput(const std::string& output);

// Converts `input` into the game-ready WAV `output` (replacing it only when complete). An
// existing `output` that checkOutput refuses is refused before anything is read, and left as it is.
// Throws what probe and plan throw, Cancelled, IoError for a failed read or write.
Plan convertFile(const std::string& input, const std::string& output, const Options& options,
                 const ProgressFn& progress = {});

// The same conversion into memory: the whole WAV image, for a sound that is worked on further
// before it is written (prepared for the game's mix). Throws as convertFile does.
struct Converted {
    Plan plan;
    std::string wav;
};
Converted convertImage(const std::string& input, const Options& options, const ProgressFn& progress = {});

// The conversion's work alone, without the game's limit and without a file: decodes `input`,
// mixes, resamples and quantises it as `plan` says (its rate, channels and bits; its frames are
// not looked at) and hands the output's sample bytes to `sink` block by block, exactly as
// convertFile would write them before it evens out the length. Returns the frames handed on.
// What goes into the game goes through convertFile; this is for measuring the work on inputs
// longer than the game plays (scripts/bench-convert.sh). Throws as convertFile does.
using SampleSink = std::function<void(std::string_view bytes)>;
std::int64_t convertSamples(const std::string& input, const Plan& plan, const SampleSink& sink,
                            const ProgressFn& progress = {});

// A whole game-ready WAV (the converter's header: PCM, a 16-byte "fmt ", then "data") holding
// `frames` float frames written as the converter writes them: 8-bit unsigned or 16-bit, rounded,
// with its triangular dither when `dither`.
std::string gameReadyWav(std::uint32_t rate, int channels, int bits, const float* interleaved, std::int64_t frames,
                         bool dither);

} // namespace yp::convert
