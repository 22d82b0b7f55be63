#pragma once
// Sounds made by real tools (sox, espeak-ng) and the loudness another meter reads from them
// (ffmpeg's ebur128 filter): what the program's own measures are held against.
#include "tests/support/tempdir.hpp"

#include <string>
#include <vector>

namespace yp::test {

// Whether sox, ffmpeg and espeak-ng are all installed.
bool haveLoudnessTools();

// Integrated loudness (LUFS) and true peak (dBTP) of the sound file at `path`, as ffmpeg's own
// meter reads them. Each of these throws std::runtime_error when its tool fails.
struct OtherMeasure {
    double lufs = 0;
    double truePeak = 0;
};
OtherMeasure otherMeter(const std::string& path);

// The largest sample, in dBFS, of a WAV image (any encoding libsndfile decodes).
double samplePeakDb(const std::string& wav);

// sox -n [format] OUT synth ...: `soxArgs` as on sox's command line, the output's format before
// "synth", the effects from it on. The path written.
std::string soxMade(const TempDir& d, const std::string& name, const std::vector<std::string>& soxArgs);
// espeak-ng saying `words` into a WAV: the path written.
std::string spoken(const TempDir& d, const std::string& name, const std::string& words);

} // namespace yp::test
