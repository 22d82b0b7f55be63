// Listing a fast file. Two files of 2,000 entries each, one whose sounds total 2 MB and one
// whose sounds total 500 MB: listing must cost about the same for both (it follows the
// entries, not the sounds). The byte-by-byte baseline (one positioned read per byte compared)
// shows what the buffered searches save.
#include "fastfile/rffl.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/naive_rffl.hpp"
#include "tests/support/tempdir.hpp"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kEntries = 2000;

// Built once per run and removed at exit.
const std::string& fastFileWithSoundsTotalling(std::int64_t totalBytes) {
    static yp::test::TempDir dir;
    static std::map<std::int64_t, std::string> made;
    auto it = made.find(totalBytes);
    if (it != made.end()) return it->second;
    std::vector<std::string> names;
    std::vector<std::int32_t> lengths;
    for (int i = 0; i < kEntries; ++i) {
        std::string name = "sound\\Env\\Level";
        name += std::to_string(i % 40);
        name += "\\s";
        name += std::to_string(i);
        name += ".wav";
        names.push_back(std::move(name));
        lengths.push_back(std::int32_t(totalBytes / kEntries));
    }
    std::string file = "f";
    file += std::to_string(totalBytes);
    const std::string path = dir.file(file + ".ffl");
    yp::test::writeRfflFile(path, names, lengths);
    return made.emplace(totalBytes, path).first->second;
}

void checkListing(benchmark::State& state, const yp::rffl::FastFileListing& l) {
    if (!l.ok() || l.recs.size() != kEntries) state.SkipWithError("the fixture did not list");
}

void BM_ListFastFile(benchmark::State& state) {
    const std::string& path = fastFileWithSoundsTotalling(state.range(0) << 20);
    for (auto _ : state) {
        auto l = yp::rffl::readFastFile(path);
        benchmark::DoNotOptimize(l);
        checkListing(state, l);
    }
    std::string label = std::to_string(kEntries);
    label += " entries, ";
    label += std::to_string(state.range(0));
    label += " MB of sounds";
    state.SetLabel(label);
}
BENCHMARK(BM_ListFastFile)->Arg(2)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ListFastFileByteByByte(benchmark::State& state) {
    const std::string& path = fastFileWithSoundsTotalling(state.range(0) << 20);
    for (auto _ : state) {
        auto l = yp::test::naiveReadFastFile(path);
        benchmark::DoNotOptimize(l);
        checkListing(state, l);
    }
    state.SetLabel("baseline: one positioned read per byte compared");
}
BENCHMARK(BM_ListFastFileByteByByte)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
