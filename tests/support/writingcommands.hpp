#pragma once
// Each yowlpad-cli command that writes a fast file or the catalogue, laid out on small files in
// a test's folder: the fast-file folder `fastfile/` is the one it writes in (and the one whose
// lock it must hold), inputs such as WAVs and packs lie outside it. For tests of what every
// writer must do alike: wait for or refuse a second writer, leave a user's own files alone.
#include "tests/support/tempdir.hpp"

#include <functional>
#include <string>
#include <vector>

namespace yp::test {

struct WritingCommand {
    const char* what;
    // Writes the command's files under `d` and returns its arguments.
    std::function<std::vector<std::string>(const TempDir& d)> prepare;
    // What the fast-file folder holds by name, sorted, after the command has run.
    std::vector<std::string> leaves;
};

// import, apply, restore, build (over an existing file) and register.
std::vector<WritingCommand> writingCommands();

} // namespace yp::test
