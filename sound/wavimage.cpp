#include "sound/wavimage.hpp"

#include <cstring>
#include <limits>

namespace yp::wavimage {

namespace {

constexpr std::int64_t kRiffHeader = 12;  // "RIFF", size, form type
constexpr std::int64_t kChunkHeader = 8;  // id, size
constexpr std::uint32_t kSoundFormatBytes = 16;

// A chunk id is four printable ASCII characters; anything else after the data is a tag or junk.
bool isChunkId(const unsigned char* id) {
    for (int i = 0; i < 4; ++i)
        if (id[i] < 0x20 || id[i] > 0x7E) return false;
    return true;
}

std::uint32_t u32(const unsigned char* p) { return static_cast<std::uint32_t>(readLE32(p)); }

[[noreturn]] void notAWav(const File& wav, const std::string& why) {
    throw FormatError(wav.path() + " is not a WAV file: " + why + ".");
}

[[noreturn]] void truncated(const File& wav, const unsigned char* id, std::uint32_t claimed, std::int64_t held) {
    throw FormatError(wav.path() + " is a truncated WAV file: its \"" + shownChunkId(id) + "\" chunk claims " +
                      std::to_string(claimed) + " bytes, only " + std::to_string(held) + " are in the file.");
}

} // namespace

std::string shownChunkId(const unsigned char* id) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        if (id[i] >= 0x20 && id[i] <= 0x7E) {
            out += char(id[i]);
        } else {
            out += "\\x";
            out += hex[id[i] >> 4];
            out += hex[id[i] & 0xF];
        }
    }
    return out;
}

WavImage examine(const File& wav) {
    WavImage image;
    image.fileSize = wav.size();
    unsigned char head[kRiffHeader] = {};
    const std::size_t got = wav.readSomeAt(0, head, sizeof head);
    if (got < 4 || std::memcmp(head, "RIFF", 4) != 0) notAWav(wav, "it does not begin with \"RIFF\"");
    if (image.fileSize < kRiffHeader || got < sizeof head) notAWav(wav, "it ends inside its RIFF header");
    if (std::memcmp(head + 8, "WAVE", 4) != 0)
        notAWav(wav, "it is a RIFF file of form \"" + shownChunkId(head + 8) + "\", not \"WAVE\"");
    image.storedRiffSize = u32(head + 4);
    const std::int64_t riffEnd = kChunkHeader + std::int64_t(image.storedRiffSize);

    bool format = false, data = false;
    std::int64_t pos = kRiffHeader;
    while (pos + kChunkHeader <= image.fileSize) {
        // A RIFF size that ends on a chunk boundary after the data is right: what follows it
        // is not part of the WAV.
        if (format && data && pos == riffEnd) break;
        unsigned char chunk[kChunkHeader];
        wav.readAt(pos, chunk, sizeof chunk);
        if (!isChunkId(chunk)) break; // a tag or junk: the chunks end here
        const std::uint32_t size = u32(chunk + 4);
        const std::int64_t contentEnd = pos + kChunkHeader + size;
        if (contentEnd > image.fileSize) {
            // The sound itself, or a chunk it needs, is cut: the game would play past its end.
            if (!(format && data) || std::memcmp(chunk, "data", 4) == 0)
                truncated(wav, chunk, size, image.fileSize - pos - kChunkHeader);
            break; // a chunk after the sound, cut short: dropped like a tag
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < kSoundFormatBytes)
                notAWav(wav, "its \"fmt \" chunk holds " + std::to_string(size) + " bytes, fewer than the " +
                                 std::to_string(kSoundFormatBytes) + " of a sound format");
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = true;
        }
        // An odd-sized chunk is followed by a pad byte; the last chunk of a file may lack it.
        pos = std::min(contentEnd + (size & 1), image.fileSize);
    }
    if (!format) notAWav(wav, "it has no \"fmt \" chunk");
    if (!data) notAWav(wav, "it has no \"data\" chunk");
    if (pos - kChunkHeader > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        notAWav(wav, "it is larger than a WAV file can be");
    image.length = pos;
    return image;
}

void appendImage(File& out, const File& wav, const WavImage& image) {
    if (image.unchanged()) {
        out.appendRange(wav, 0, image.length);
        return;
    }
    unsigned char head[kChunkHeader];
    std::memcpy(head, "RIFF", 4);
    writeLE32(head + 4, static_cast<std::int32_t>(static_cast<std::uint32_t>(image.length - kChunkHeader)));
    out.append(head, sizeof head);
    out.appendRange(wav, kChunkHeader, image.length - kChunkHeader);
}

} // namespace yp::wavimage
