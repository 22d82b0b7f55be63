#pragma once
// Errors that are not failed disk operations: bytes that are not what they claim to be, and a
// rule of the program or the game saying no. Each carries its whole message, ready for a box
// or for stderr. A failed read, write, create, delete or rename stays an IoError (files.hpp).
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
