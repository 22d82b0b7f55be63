// The game index on a generated game of 100 fast files and 10,000 sounds, shared sounds placed
// in several files: the first index (every file read), a refresh after one fast file changed
// (that file read again), a refresh with nothing changed, and a search across the whole game.
#include "mods/gameindex.hpp"
#include "mods/library.hpp"
#include "platform/files.hpp"
#include "tests/support/gamegen.hpp"
#include "tests/support/tempdir.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// One hundred fast files of one hundred sounds each make the 10,000 sounds; BM_IndexFirst compares
// the number of files read against fastFiles.
const yp::test::GameShape kBig{.fastFiles = 100, .soundsPerFile = 100, .sharedPool = 300, .sharedPerFile = 10};

// The big game, written once per run and removed at exit.
struct BigGame {
    yp::test::TempDir dir;
    std::string ff = yp::test::writeGeneratedGame(dir.path() + "/game", kBig);
    int data = 0;
    // Each call moves the counter on, giving "/data1", then "/data2" and so on. Every Library
    // therefore starts in a folder no earlier index has used, so nothing is known before its first
    // refresh.
    std::string freshData() { return dir.path() + "/data" + std::to_string(++data); }
};

BigGame& bigGame() {
    // A function-local static is built on the first call only. All the benchmarks therefore share
    // one generated game, and its TempDir goes away when the program exits.
    static BigGame game;
    return game;
}

void BM_IndexFirst(benchmark::State& state) {
    BigGame& g = bigGame();
    for (auto _ : state) {
        // Building the Library and GameIndex is kept out of the measured time; only refresh() is
        // timed.
        state.PauseTiming();
        yp::mods::Library library(g.freshData());
        yp::mods::GameIndex index(library, g.ff);
        state.ResumeTiming();
        const auto r = index.refresh();
        if (r.read.size() != kBig.fastFiles) state.SkipWithError("not every fast file was read");
    }
}

void BM_IndexRefreshOneChanged(benchmark::State& state) {
    BigGame& g = bigGame();
    yp::mods::Library library(g.freshData());
    yp::mods::GameIndex index(library, g.ff);
    // The first full index is made before the loop, so the loop times only the refresh after a
    // change.
    index.refresh();
    long changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last argument alternates between -1 and 3 (changed is 0, 1, 2, ...). Each write is
        // made from different arguments than the one before, so every refresh finds L50 changed.
        yp::files::atomicWrite(g.ff + "/L50.FFL", yp::test::generatedLevelBytes(kBig, 50, changed++ % 2 ? 3 : -1));
        state.ResumeTiming();
        const auto r = index.refresh();
        if (r.read.size() != 1) state.SkipWithError("not just the changed file was read");
    }
}

void BM_IndexRefreshNothingChanged(benchmark::State& state) {
    BigGame& g = bigGame();
    yp::mods::Library library(g.freshData());
    yp::mods::GameIndex index(library, g.ff);
    index.refresh();
    for (auto _ : state) {
        // Nothing is written between refreshes, so a correct index reads no file again.
        const auto r = index.refresh();
        if (!r.read.empty()) state.SkipWithError("a file was read again");
    }
}

void BM_IndexSearch(benchmark::State& state, const char* pattern) {
    BigGame& g = bigGame();
    yp::mods::Library library(g.freshData());
    yp::mods::GameIndex index(library, g.ff);
    index.refresh();
    std::size_t found = 0;
    // Only the last iteration's count is kept; it is reported as the "found" counter.
    for (auto _ : state) found = index.find(pattern).size();
    state.counters["found"] = double(found);
}

void BM_IndexCopies(benchmark::State& state) {
    BigGame& g = bigGame();
    yp::mods::Library library(g.freshData());
    yp::mods::GameIndex index(library, g.ff);
    index.refresh();
    std::size_t groups = 0;
    for (auto _ : state) groups = index.copies().size();
    state.counters["groups"] = double(groups);
}

} // namespace

// The iteration count is fixed and small because each iteration reads every fast file again.
BENCHMARK(BM_IndexFirst)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IndexRefreshOneChanged)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_IndexRefreshNothingChanged)->Unit(benchmark::kMillisecond);
// The three patterns match a rare shared name, one level's sounds, and every sound.
BENCHMARK_CAPTURE(BM_IndexSearch, rare, "SHARED007")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexSearch, common, "level5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexSearch, every, ".wav")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexCopies)->Unit(benchmark::kMillisecond);
