#pragma once
// The WAV a file really holds, as the game will walk it.
//
// The game finds each sound of COMMON.FFL, and the fast-file reader the next sound of an RFFL
// file, by the RIFF size at the head of the WAV. Audio editors often write files whose RIFF
// size disagrees with their bytes: a tag after the data ("TAG", ID3), a RIFF size of 0 left by
// a streaming writer, a size larger than the file. Such a file written into a fast file as it
// stands breaks every sound after it.
//
// examine() walks the file's chunks (every read checked, every step forward, no size trusted
// for anything but positions) and finds the consistent image: from "RIFF" to the end of the
// last whole chunk, stopping at the end named by the RIFF size once the data is behind it, at
// bytes that are no chunk header (a tag), or at the end of the file. appendImage() writes that
// image with its RIFF size set to its length - 8. A file that already is its own consistent
// image is copied byte for byte.
//
// Refused with a FormatError naming the file and the fault: anything that is not a RIFF file of
// form "WAVE" with a "fmt " chunk and a "data" chunk, and a WAV whose data (or any chunk
// before it) runs past the end of the file.
#include "platform/error.hpp"
#include "platform/files.hpp"

#include <cstdint>
#include <string>

namespace yp::wavimage {

struct WavImage {
    std::int64_t fileSize = 0;          // bytes in the file
    std::int64_t length = 0;            // the consistent image's length, from "RIFF"
    std::uint32_t storedRiffSize = 0;   // the RIFF size the file holds

    // The file is game-ready as it stands.
    bool unchanged() const { return length == fileSize && std::int64_t(storedRiffSize) == length - 8; }
};

// Throws FormatError for a file that is not a whole WAV, IoError when reading fails.
WavImage examine(const File& wav);

// A chunk id as messages show it: printable bytes as they are, others as \xNN.
std::string shownChunkId(const unsigned char* id);

// Appends the image of `wav` (as examined) to the end of `out`, streamed in blocks.
void appendImage(File& out, const File& wav, const WavImage& image);

} // namespace yp::wavimage
