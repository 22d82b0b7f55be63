#include "sound/rebuild.hpp"

#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"
#include "sound/extract.hpp"

#include <algorithm>

namespace yp::rebuild {

std::int32_t field32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

void completeSoundFastFile(File& tmp, const std::string& fastFilePath, const std::vector<ReplacedSound>& replaced) {
    std::size_t first = replaced.front().index, last = first;
    for (const ReplacedSound& r : replaced) {
        tmp.writeI32At(r.lengthpos, field32(r.newLength));
        first = std::min(first, r.index);
        last = std::max(last, r.index);
    }
    const std::int64_t dirsize = tmp.readI32At(12);
    tmp.writeI32At(16, field32(tmp.size() - 20 - dirsize));

    // The sounds are found where the reader that lists the file afterwards will find them.
    const rffl::FastFileListing listing = rffl::readFastFile(tmp);
    // Offsets that cannot all be found would leave later sounds pointing at the wrong bytes:
    // the building stops, and the error names the fast file whose content could not be read.
    if (listing.error) throw IoError(listing.error->operation, fastFilePath, listing.error->message);
    if (listing.refusal != rffl::Refusal::None)
        throw extract::damagedFastFile(fastFilePath, rffl::refusalMessage(listing.refusal));
    if (listing.recs.size() <= last) throw IoError::readBeyondEnd(fastFilePath);
    // The game reads each sound through the header and the table: every sound must lie in the
    // data area the header describes and end inside the file, or the result is a file the game
    // cannot read. A damaged file is refused here rather than written back still damaged.
    const std::int64_t size = tmp.size();
    if (dirsize < 0 || 20 + dirsize > listing.recs.front().offset)
        throw extract::damagedFastFile(fastFilePath, "Invalid directory size " + std::to_string(dirsize));
    for (const WavRec& r : listing.recs)
        if (std::int64_t(r.offset) + r.length > size || r.length < 0)
            throw extract::damagedFastFile(fastFilePath, kReadBeyondEnd);
    for (std::size_t k = first; k < listing.recs.size(); ++k) {
        const WavRec& r = listing.recs[k];
        tmp.writeI32At(std::int64_t(r.lengthpos) - 4, field32(std::int64_t(r.offset) - (dirsize + 20)));
    }
}

// The game walks COMMON.FFL by each WAV's RIFF size from record to record, so the rebuilt file
// must walk that way to its end (the marker added here may be the last record's separator).
void completeCommonArchive(File& tmp, const std::string& fastFilePath) {
    const std::int64_t size = tmp.size();
    const commonffl::CommonListing walk = commonffl::readCommonFfl(tmp);
    if (walk.error) throw IoError(walk.error->operation, fastFilePath, walk.error->message);
    if (walk.ending == commonffl::Ending::Failed || walk.recs.empty())
        throw extract::damagedFastFile(fastFilePath, kReadBeyondEnd);
    for (const WavRec& r : walk.recs)
        if (r.length < 8) throw extract::damagedFastFile(fastFilePath, "Invalid sound length " + std::to_string(r.length));
    // After the last record: nothing yet, its separator, or its separator and the end marker an
    // earlier import added.
    const std::int64_t lastEnd = std::int64_t(walk.recs.back().offset) + walk.recs.back().length;
    unsigned char last[2] = {0, 0};
    if (size >= 2) tmp.readAt(size - 2, last, 2);
    const bool marked = last[0] == 0xFF && last[1] == 0xFF;
    if (lastEnd != size && lastEnd + 2 != size && !(lastEnd + 4 == size && marked))
        throw extract::damagedFastFile(fastFilePath, kReadBeyondEnd);
    if (!marked) {
        const unsigned char marker[2] = {0xFF, 0xFF};
        tmp.writeAt(size, marker, 2);
    }
}

} // namespace yp::rebuild
