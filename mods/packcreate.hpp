#pragma once
// Making a sound pack (mods/pack.hpp, format 2) from folders `extract --all` wrote and a modder
// then edited: only the sounds whose WAV now differs from the game's fast file go in, each as
// the bytes it puts into the fast file, with the SHA-256 of the sound it was made for (the
// sound's recorded original, else the sound in the file) and of the sound it brings. Written as
// a .zip archive, whole or not at all.
#include "mods/library.hpp"
#include "mods/pack.hpp"

#include <string>
#include <vector>

namespace yp::mods {

struct CreateRequest {
    std::vector<std::string> folders;  // each written by extract --all
    std::string name;
    std::string version;
    std::string author;
    std::string description;
    std::string output;                // the .zip to write
};

struct Created {
    Manifest manifest;                 // what went in
    std::size_t unchanged = 0;         // WAVs equal to their sound, left out
};

// `library` gives the recorded originals (none when the user has no mods database yet).
// Throws Refused (a folder that was not written by extract --all, for a fast file the game does
// not have, or whose WAVs all equal the game's sounds), FormatError (a WAV that is not whole),
// IoError; the output is then as it was.
Created createPack(Library* library, const std::string& fastFileDir, const CreateRequest& request);

} // namespace yp::mods
