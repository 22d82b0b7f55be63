/*
 * Wraps external tools for loudness tests. haveLoudnessTools checks that the shell can find sox,
 * ffmpeg and espeak-ng, and soxMade and spoken write sounds into a TempDir. otherMeter reads
 * ffmpeg's ebur128 summary from its error output, while samplePeakDb measures the largest decoded
 * sample directly.
 */
#include "tests/support/othermeter.hpp"

#include "sound/wavepeaks.hpp"
#include "tests/support/clirun.hpp"

#include <algorithm>
#include <cmath>
#include <regex>
#include <stdexcept>

namespace yp::test {

bool haveLoudnessTools() {
    for (const char* tool : {"sox", "ffmpeg", "espeak-ng"})
        if (runProgram("sh", {"-c", std::string("command -v ") + tool}).exitCode != 0) return false;
    return true;
}

OtherMeasure otherMeter(const std::string& path) {
    const CliRun r = runProgram("ffmpeg", {"-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true",
                                           "-f", "null", "-"});
    if (r.exitCode != 0) throw std::runtime_error("ffmpeg could not measure " + path + ": " + r.err);
    // Only the text from the last "Summary:" onward is searched. When there is none, rfind gives
    // npos and min turns that into an empty substring.
    const std::string summary = r.err.substr(std::min(r.err.rfind("Summary:"), r.err.size()));
    std::smatch m;
    OtherMeasure out;
    if (std::regex_search(summary, m, std::regex(R"(I:\s+(-?[0-9.]+) LUFS)"))) out.lufs = std::stod(m[1]);
    else throw std::runtime_error("no integrated loudness from ffmpeg: " + summary);
    // True peak may be missing from the summary, and then it stays 0. A reading of -inf becomes
    // -1e9 so later comparisons work on a finite number.
    if (std::regex_search(summary, m, std::regex(R"(Peak:\s+(-?[0-9.]+|-inf) dBFS)")))
        out.truePeak = m[1] == "-inf" ? -1e9 : std::stod(m[1]);
    return out;
}

double samplePeakDb(const std::string& wav) {
    const wavepeaks::Samples s = wavepeaks::decode(wav);
    float peak = 0;
    for (float v : s.interleaved) peak = std::max(peak, std::fabs(v));
    // Full scale 1.0 gives 0 dBFS and 0.5 about -6.02 dBFS; silence gives -1e9 instead of
    // log10(0).
    return peak > 0 ? 20 * std::log10(peak) : -1e9;
}

std::string soxMade(const TempDir& d, const std::string& name, const std::vector<std::string>& soxArgs) {
    const std::string path = d.file(name);
    std::vector<std::string> args = {"-n"};
    // Splits soxArgs at "synth" so the output path sits between the format options and the
    // effects. {"-r","8000","synth","1","sine","440"} gives sox -n -r 8000 OUT synth 1 sine 440.
    // Without "synth", every argument goes before the path.
    const auto synth = std::find(soxArgs.begin(), soxArgs.end(), "synth");
    args.insert(args.end(), soxArgs.begin(), synth);
    args.push_back(path);
    args.insert(args.end(), synth, soxArgs.end());
    const CliRun r = runProgram("sox", args);
    if (r.exitCode != 0) throw std::runtime_error("sox failed: " + r.err);
    return path;
}

std::string spoken(const TempDir& d, const std::string& name, const std::string& words) {
    const std::string path = d.file(name);
    const CliRun r = runProgram("espeak-ng", {"-w", path, words});
    if (r.exitCode != 0) throw std::runtime_error("espeak-ng failed: " + r.err);
    return path;
}

} // namespace yp::test
