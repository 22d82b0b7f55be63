// Runs a fuzz target once over given inputs, with no fuzzing: the inputs a target was fuzzed
// from and those that once broke it must still go through it, in every build. Each argument
// is a file or a folder (every file below it, in name order); a missing one is an error, so a
// moved corpus cannot turn the run into a pass. The empty input goes first. A target reports
// a fault by ending the process (a trap or an abort), so the last input named on stderr is
// the one at fault.
#include "platform/files.hpp"
#include "tests/support/snapshot.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void replay(const std::string& name, const std::string& bytes) {
    std::fprintf(stderr, "input: %s (%zu bytes)\n", name.c_str(), bytes.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

int main(int argc, char** argv) {
    // Targets that need scratch files make them in the temporary folder; keep them in one
    // of this run's own, removed at the end.
    std::string scratch = (std::filesystem::temp_directory_path() / "yowlpad-replay-XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    ::setenv("TMPDIR", scratch.c_str(), 1);

    int status = 0;
    std::size_t inputs = 1;
    replay("(empty)", "");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (yp::files::isDirectory(arg)) {
            for (const auto& [name, bytes] : yp::test::snapshotTree(arg)) {
                replay(arg + "/" + name, bytes);
                ++inputs;
            }
        } else if (yp::files::isRegularFile(arg)) {
            replay(arg, yp::files::readWholeFile(arg));
            ++inputs;
        } else {
            std::fprintf(stderr, "no such input: %s\n", arg.c_str());
            status = 2;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::printf("%zu inputs replayed\n", inputs);
    return status;
}
