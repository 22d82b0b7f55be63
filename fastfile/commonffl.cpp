/*
 * Walks COMMON.FFL record by record, reading only each name and the chunk size that follows it.
 * Each record is handed to onEntry as soon as it is stored, so a caller can show progress while
 * the walk goes on. The walk ends normally, inside a name, or on an IoError, which is kept in the
 * listing instead of being thrown.
 */
#include "fastfile/commonffl.hpp"

#include "fastfile/scanner.hpp"
#include "platform/ascii.hpp"

#include <cerrno>
#include <limits>

namespace yp::commonffl {

bool isCommonFfl(const std::string& path) { return equalsIgnoringCase(files::fileName(path), "COMMON.FFL"); }

CommonListing readCommonFfl(const File& file, const EntryCallback& onEntry) {
    CommonListing out;
    try {
        ByteScanner in(file);
        const std::int64_t end = in.size();
        // The first two bytes are skipped, not read.
        std::int64_t pos = 2;
        for (;;) {
            std::string name;
            bool atEnd = false;
            std::uint8_t c;
            do {
                c = in.byteAt(pos);
                if (c != 0) name += char(c);
                ++pos;
                atEnd = pos >= end;
            } while (c != 0 && !atEnd);
            if (atEnd) {
                out.ending = Ending::InsideName;
                return out;
            }

            // The record offset is stored as a signed 32-bit number, so a position past that range
            // stops the walk as "File too large".
            if (pos > std::numeric_limits<std::int32_t>::max())
                throw IoError::fromErrno("read", file.path(), EFBIG);
            // The chunk size sits 4 bytes after the data start, after "RIFF"; a size of 36 gives a
            // length of 44, and the next name starts 44 + 2 bytes further on.
            const std::int64_t length = std::int64_t(in.i32At(pos + 4)) + 8;
            WavRec rec;
            rec.name = std::move(name);
            rec.offset = std::int32_t(pos);
            rec.length = static_cast<std::int32_t>(length); // a chunk size near 2^31 wraps, as stored
            out.recs.push_back(std::move(rec));
            if (onEntry) onEntry(out.recs.back(), out.recs.size() - 1);

            if (length < 0) break;
            pos += length + 2;
            if (pos >= end) break;
        }
        out.ending = Ending::Normal;
    } catch (const IoError& e) {
        out.ending = Ending::Failed;
        out.error = e;
    }
    return out;
}

CommonListing readCommonFfl(const std::string& path, const EntryCallback& onEntry) {
    return readOpenedFile<CommonListing>(path, [&](const File& file) { return readCommonFfl(file, onEntry); });
}

} // namespace yp::commonffl
