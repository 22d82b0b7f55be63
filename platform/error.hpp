#pragma once
// The one family of errors the engines throw. Each carries its whole message, ready for a box
// or for stderr: IoError (files.hpp) for a failed read, write, create, delete or rename,
// FormatError for bytes that are not what they claim to be, and Refused for a rule of the
// program or the game saying no. The windows show them through showError (ui/platform/errorbox.hpp),
// yowlpad-cli through reportError (cli/commands.hpp).
#include <stdexcept>
#include <string>

namespace yp {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The bytes are not what they claim to be: not a WAV file, a WAV cut short.
struct FormatError : Error {
    using Error::Error;
};

// A rule says no: a name the game's reader would list differently, a file that changed since
// it was taken.
struct Refused : Error {
    using Error::Error;
};

} // namespace yp
