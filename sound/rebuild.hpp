#pragma once
// Completing a fast file built anew by the replace engine (sound/replace.hpp): the fields that
// describe where each sound is, checked against the game's rules before the file is renamed
// over the old one.
#include "platform/files.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace yp::rebuild {

// Stores a value in a 32-bit field the way the format holds it: the low 32 bits.
std::int32_t field32(std::int64_t v);

// A sound given new bytes in the file being built: its line in the listing, where its entry's
// datalength is (the entry table lies before every sound, so it does not move), and its new
// length.
struct ReplacedSound {
    std::size_t index = 0;
    std::int32_t lengthpos = 0;
    std::int64_t newLength = 0;
};

// Completes a sound fast file: every replaced sound's `datalength`, the header's `datasize`,
// then the `dataoffset` of every sound from the first replaced one on, each from where the
// fast-file reader finds that sound's data in the new file, so the offsets written agree with
// what the main window lists. A file whose sounds do not all lie in the data area the header
// describes is refused (FormatError naming `fastFilePath`) rather than written back damaged.
// `replaced` is not empty.
void completeSoundFastFile(File& tmp, const std::string& fastFilePath, const std::vector<ReplacedSound>& replaced);

// Completes COMMON.FFL: the end marker FF FF unless it already ends with it, after checking that
// the file walks by each WAV's RIFF size from record to record to its end.
void completeCommonArchive(File& tmp, const std::string& fastFilePath);

} // namespace yp::rebuild
