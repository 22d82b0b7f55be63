#include "sound/gameready.hpp"

#include "fastfile/listing.hpp"
#include "platform/error.hpp"
#include "sound/wavimage.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace yp::gameready {

namespace {

constexpr std::int64_t kRiffHeader = 12;   // "RIFF", size, form type
constexpr std::int64_t kChunkHeader = 8;   // id, size
// The most of a fmt chunk anything here reads: the extensible form's 40 bytes.
constexpr std::size_t kFmtRead = 40;

constexpr std::uint16_t kPcm = 0x0001;
constexpr std::uint16_t kMsAdpcm = 0x0002;
constexpr std::uint16_t kFloat = 0x0003;
constexpr std::uint16_t kALaw = 0x0006;
constexpr std::uint16_t kMuLaw = 0x0007;
constexpr std::uint16_t kImaAdpcm = 0x0011;
constexpr std::uint16_t kExtensible = 0xFFFE;

const char* const kPlays = "; the game plays 8- or 16-bit PCM";

// Reads up to `n` bytes at `pos` of the image, never past its end; gives how many were read.
using ReadAt = std::function<std::size_t(std::int64_t pos, unsigned char* buf, std::size_t n)>;

std::uint16_t u16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t u32(const unsigned char* p) { return std::uint32_t(u16(p)) | (std::uint32_t(u16(p + 2)) << 16); }

// A chunk id as a reason names it: trailing spaces dropped, bytes that are not printable as hex.
std::string shownId(const std::string& id) {
    std::string out = wavimage::shownChunkId(reinterpret_cast<const unsigned char*>(id.data()));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// What the head of something that is no RIFF/WAVE shows it to be.
std::string sniff(const unsigned char* head, std::size_t n) {
    const auto starts = [&](const char* magic) {
        const std::size_t len = std::strlen(magic);
        return n >= len && std::memcmp(head, magic, len) == 0;
    };
    if (starts("fLaC")) return "FLAC audio, not a WAV";
    if (starts("OggS")) return "Ogg audio, not a WAV";
    // An ID3v2 tag, or straight away an MPEG audio frame (11 sync bits set).
    if (starts("ID3") || (n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) return "MP3 audio, not a WAV";
    return "not a RIFF/WAVE file";
}

std::string hex4(std::uint16_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(v));
    return buf;
}

// The samples' encoding in words ("24-bit", "32-bit float", "µ-law"), or "" when the game plays
// it (8- or 16-bit PCM).
std::string sampleWords(std::uint16_t tag, std::uint16_t bits) {
    switch (tag) {
    case kPcm: return bits == 8 || bits == 16 ? "" : std::to_string(bits) + "-bit";
    case kFloat: return std::to_string(bits) + "-bit float";
    case kMuLaw: return "µ-law";
    case kALaw: return "A-law";
    case kMsAdpcm: return "MS ADPCM";
    case kImaAdpcm: return "IMA ADPCM";
    default: return "compressed";
    }
}

// The samples as the size reason describes them, or "" when the data's length in time cannot
// be worked out from the header (compressed samples).
std::string durationWords(std::uint16_t tag, std::uint16_t bits) {
    if (bits == 0 || bits % 8) return "";
    if (tag == kPcm) return std::to_string(bits) + "-bit";
    if (tag == kFloat) return std::to_string(bits) + "-bit float";
    if ((tag == kMuLaw || tag == kALaw) && bits == 8) return tag == kMuLaw ? "µ-law" : "A-law";
    return "";
}

std::string tooLong(const HeaderFacts& f, std::uint16_t tag) {
    const std::string samples = durationWords(tag, f.bits);
    if (samples.empty() || f.channels == 0 || f.rate == 0)
        return "data chunk of " + grouped(f.dataBytes) + " bytes; the game plays at most " + grouped(kMaxDataBytes) +
               " bytes";
    const double seconds = double(f.dataBytes) / (double(f.rate) * f.channels * (f.bits / 8));
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", seconds);
    return overLimit(secs, samples, f.channels, f.rate, f.dataBytes);
}

Verdict check(std::int64_t length, const ReadAt& read) {
    Verdict v;
    HeaderFacts& f = v.facts;
    unsigned char head[kRiffHeader] = {};
    const std::size_t got = length > 0 ? read(0, head, std::size_t(std::min<std::int64_t>(length, kRiffHeader))) : 0;
    if (got < std::size_t(kRiffHeader) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        v.reasons.push_back(sniff(head, got));
        return v;
    }

    // Walk the chunks to the first "fmt " and the first "data". Every step goes forward (a size
    // is only ever added to the position), and nothing is read past the image's end.
    bool haveFmt = false, fmtCut = false, haveData = false, dataCut = false;
    unsigned char fmt[kFmtRead] = {};
    std::size_t fmtHeld = 0;
    for (std::int64_t pos = kRiffHeader; pos + kChunkHeader <= length && !(haveFmt && haveData);) {
        unsigned char chunk[kChunkHeader];
        if (read(pos, chunk, sizeof chunk) < sizeof chunk) break;
        const std::string id(reinterpret_cast<const char*>(chunk), 4);
        const std::uint32_t size = u32(chunk + 4);
        const std::int64_t body = pos + kChunkHeader;
        const bool cut = body + std::int64_t(size) > length;
        if (pos == kRiffHeader) f.firstChunk = id;
        if (id == "fmt " && !haveFmt) {
            haveFmt = true;
            fmtCut = cut;
            f.fmtSize = size;
            const std::size_t want = std::size_t(std::min<std::int64_t>({std::int64_t(size), std::int64_t(kFmtRead), length - body}));
            fmtHeld = read(body, fmt, want);
        } else if (id == "data" && !haveData) {
            haveData = true;
            dataCut = cut;
            f.dataBytes = size;
        }
        pos = body + std::int64_t(size) + (size & 1);
    }

    // The fields the fmt chunk holds, as far as they were read.
    const auto field16 = [&](std::size_t at) { return fmtHeld >= at + 2 ? u16(fmt + at) : std::uint16_t(0); };
    if (haveFmt) {
        f.formatTag = field16(0);
        f.channels = field16(2);
        f.rate = fmtHeld >= 8 ? u32(fmt + 4) : 0;
        f.bits = field16(14);
        if (f.formatTag == kExtensible) f.subFormatTag = field16(24);
    }

    if (!haveFmt) v.reasons.push_back("no fmt chunk");
    else if (f.firstChunk != "fmt ") v.reasons.push_back(shownId(f.firstChunk) + " chunk before fmt");
    if (haveFmt) {
        if (fmtCut) v.reasons.push_back("fmt chunk runs past the end of the sound");
        if (f.fmtSize != 16 && f.fmtSize != 18)
            v.reasons.push_back(std::to_string(f.fmtSize) + "-byte fmt chunk; the game reads 16 or 18 bytes");
    }
    // The format fields say something only when all sixteen bytes of them are there.
    std::uint16_t tag = 0;
    if (haveFmt && fmtHeld >= 16) {
        tag = f.formatTag;
        if (tag == kExtensible) {
            v.reasons.push_back("WAVE_FORMAT_EXTENSIBLE header; the game reads plain PCM");
            tag = f.subFormatTag;
        }
        // An extensible header too short to name its sub-format says nothing more of its samples.
        if (tag != 0 || f.formatTag != kExtensible) {
            const std::string samples = sampleWords(tag, f.bits);
            if (samples == "compressed") v.reasons.push_back("compressed samples (format " + hex4(tag) + ")" + kPlays);
            else if (!samples.empty()) v.reasons.push_back(samples + " samples" + kPlays);
        }
        if (f.channels != 1 && f.channels != 2)
            v.reasons.push_back(std::to_string(f.channels) + " channels; the game plays mono or stereo");
        if (f.rate < kMinRate || f.rate > kMaxRate)
            v.reasons.push_back(grouped(f.rate) + " Hz; the game plays " + grouped(kMinRate) + " to " + grouped(kMaxRate) + " Hz");
    }
    if (!haveData) v.reasons.push_back("no data chunk");
    else if (dataCut) v.reasons.push_back("data chunk runs past the end of the sound");
    else if (f.dataBytes > kMaxDataBytes) v.reasons.push_back(tooLong(f, tag));
    return v;
}

} // namespace

std::string Verdict::text() const {
    std::string out;
    for (const auto& r : reasons) {
        if (!out.empty()) out += ". ";
        out += r;
    }
    return out;
}

Verdict checkImage(const File& file, std::int64_t offset, std::int64_t length) {
    return check(length, [&](std::int64_t pos, unsigned char* buf, std::size_t n) {
        return file.readSomeAt(offset + pos, buf, n);
    });
}

Verdict checkBytes(std::string_view image) {
    return check(std::int64_t(image.size()), [&](std::int64_t pos, unsigned char* buf, std::size_t n) {
        const std::size_t from = std::size_t(pos);
        const std::size_t take = from < image.size() ? std::min(n, image.size() - from) : 0;
        std::memcpy(buf, image.data() + from, take);
        return take;
    });
}

Verdict checkFile(const std::string& path) {
    const File file(path, File::Mode::Read);
    try {
        return checkImage(file, 0, wavimage::examine(file).length);
    } catch (const FormatError& e) {
        // Not a whole WAV: what its bytes show, or failing that what the examination found.
        Verdict raw = checkImage(file, 0, file.size());
        if (raw.ready()) {
            std::string why = e.what();
            if (!why.empty() && why.back() == '.') why.pop_back();
            raw.reasons.push_back(why);
        }
        return raw;
    }
}

std::vector<SoundVerdict> checkFastFile(const std::string& path) {
    const File file(path, File::Mode::Read);
    const SoundListing listing = listSounds(file, path);
    std::vector<SoundVerdict> out;
    out.reserve(listing.recs.size());
    for (std::size_t i = 0; i < listing.recs.size(); ++i) {
        const WavRec& rec = listing.recs[i];
        out.push_back({i, rec.name, checkImage(file, rec.offset, rec.length)});
    }
    return out;
}

std::string layoutWords(int channels) {
    if (channels == 1) return "mono";
    if (channels == 2) return "stereo";
    return std::to_string(channels) + "-channel";
}

std::string overLimit(const std::string& seconds, const std::string& samples, int channels, std::uint32_t rate,
                      std::int64_t bytes) {
    return seconds + " s of " + samples + " " + layoutWords(channels) + " at " + grouped(rate) + " Hz is " +
           grouped(bytes) + " bytes; the game plays at most " + grouped(kMaxDataBytes) + " bytes";
}

std::string grouped(std::int64_t n) {
    const bool negative = n < 0;
    std::string digits = std::to_string(negative ? -(n + 1) + std::uint64_t(1) : std::uint64_t(n));
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

} // namespace yp::gameready
