#pragma once
// The names a new sound may be given, so that a saved fast file lists back exactly what the
// user saw. The game's reader finds an entry by searching for "sound", ends its name three
// characters after the first "." it meets, takes the part after the last "\" before that "."
// as the sound's name, and finds the first sound's data by searching for "RIFF" from the start
// of the file. So a sound's name has exactly one "." and a three-character extension and no
// "\"; an internal path begins with "sound" and holds no "."; and neither holds "RIFF".
// Control characters are kept out of both: they show as nothing in the lists.
//
// Only names entered anew are checked (Add, Set, yowlpad-cli build); rows read from an
// existing fast file keep the names the reader gave them.
#include <string_view>

namespace yp::names {

inline constexpr const char* kSoundNameRule =
    "A sound's name may hold letters, digits, spaces and any other printable single-byte character except "
    "\"\\\", with exactly one \".\" followed by a three-character extension (as in drip.wav), and never the "
    "text \"RIFF\".";
inline constexpr const char* kInternalPathRule =
    "An internal path begins with \"sound\" and may hold letters, digits, spaces, \"\\\" between folders and "
    "any other printable single-byte character except \".\", and never the text \"RIFF\".";

// Throw Refused saying why the game's reader would not list `name` (single-byte text) back as
// it is, followed by the rule; return when it would.
void checkSoundName(std::string_view name);
void checkInternalPath(std::string_view path);

} // namespace yp::names
