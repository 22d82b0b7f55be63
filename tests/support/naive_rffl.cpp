/*
 * Lists a sound fast file by scanning. After checking the RFFL magic and the kind byte at offset
 * 28, it takes the entry count at offset 8. For each entry it searches forward for the next
 * "sound" text and the next "RIFF" text. An IoError during the reads is stored in the listing's
 * error field, and the records gathered so far stay in place.
 */
#include "tests/support/naive_rffl.hpp"

#include <cerrno>
#include <cstring>
#include <limits>

namespace yp::test {

namespace {

std::int32_t position32(std::int64_t pos, const std::string& path) {
    // Positions are stored as 32-bit values, so a position past INT32_MAX is reported as EFBIG
    // instead of being truncated.
    if (pos > std::numeric_limits<std::int32_t>::max()) throw IoError::fromErrno("read", path, EFBIG);
    return std::int32_t(pos);
}

// Reads n bytes (at most 8) at each position from pos onward and returns the first position that
// matches text.
std::int64_t searchFor(const File& f, const char* text, std::size_t n, std::int64_t pos) {
    char buf[8];
    for (;; ++pos) {
        f.readAt(pos, buf, n);
        if (std::memcmp(buf, text, n) == 0) return pos;
    }
}

} // namespace

rffl::FastFileListing naiveReadFastFile(const std::string& path) {
    using rffl::Refusal;
    rffl::FastFileListing out;
    try {
        const File f(path, File::Mode::Read);
        char magic[4];
        f.readAt(0, magic, 4);
        out.fileId = std::string(magic, strnlen(magic, 4));
        if (std::string(magic, 4) != "RFFL") {
            out.refusal = Refusal::NotFastFile;
            return out;
        }
        const auto kind = f.readByteAt(28);
        if (kind == 'g') {
            out.refusal = Refusal::GraphicsFastFile;
            return out;
        }
        if (kind != 's') {
            out.refusal = Refusal::UnknownKind;
            return out;
        }
        out.count = f.readI32At(8);
        out.accepted = true;
        std::int64_t nameFrom = 0, dataFrom = 0;
        for (std::int32_t i = 0; i < out.count; ++i) {
            WavRec rec;
            const std::int64_t s = searchFor(f, "sound", 5, nameFrom);
            std::int64_t b = -1, p = s;
            // Scans to the first dot while remembering the last backslash. The name runs from
            // after that backslash (or from "sound" if there is none) to the dot plus three
            // extension characters; sound\Env\hum.wav gives hum.wav and the path sound\Env.
            for (;; ++p) {
                const auto c = f.readByteAt(p);
                if (c == '\\') b = p;
                if (c == '.') break;
            }
            // The next name search starts just past this extension, and the next RIFF search
            // starts past this sound's data.
            nameFrom = p + 3;
            for (std::int64_t q = (b >= 0 ? b + 1 : s); q <= p + 3; ++q) rec.name += char(f.readByteAt(q));
            rec.lengthpos = position32(s - 4, path);
            // The entry's length field is the four bytes just before the "sound" text.
            rec.length = f.readI32At(s - 4);
            for (std::int64_t q = s; q < b; ++q) rec.path += char(f.readByteAt(q));
            const std::int64_t riff = searchFor(f, "RIFF", 4, dataFrom);
            rec.offset = position32(riff, path);
            dataFrom = riff + rec.length;
            out.recs.push_back(rec);
        }
    } catch (const IoError& e) {
        out.error = e;
    }
    return out;
}

} // namespace yp::test
