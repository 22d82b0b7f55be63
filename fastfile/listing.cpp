/*
 * Lists a fast file with the reader its name selects and turns each reader's outcome into a return
 * value or a thrown error. listSounds by path opens the file, listSounds by file and path picks
 * the kind from the name, and listSounds by kind calls listCommon or listRffl. Both pass the
 * caller's events through, so sounds reach onSound before any error is thrown. The file also holds
 * the main window's helpers for describing a fast file, converting Latin-1 text and formatting
 * offsets.
 */
#include "fastfile/listing.hpp"

#include "fastfile/commonffl.hpp"

#include <cstdio>

namespace yp {

FastFileKind fastFileKindOf(const std::string& path) {
    return commonffl::isCommonFfl(path) ? FastFileKind::Common : FastFileKind::Sound;
}

FastFileRefused::FastFileRefused(rffl::Refusal reason, std::optional<std::string> fileId)
    : Refused(rffl::refusalMessage(reason)), reason(reason), fileId(std::move(fileId)) {}

PartialListing::PartialListing(const IoError& error, SoundListing sofar) : IoError(error), sofar(std::move(sofar)) {}

namespace {

SoundListing listCommon(const File& file, const SoundListingEvents& events) {
    SoundListing out;
    out.kind = FastFileKind::Common;
    // COMMON.FFL has no header to check, so it is accepted before any byte is read, with a count
    // of 0.
    if (events.onAccepted) events.onAccepted(FastFileKind::Common, 0);
    commonffl::CommonListing read = commonffl::readCommonFfl(file, events.onSound);
    out.recs = std::move(read.recs);
    // The records found before the failure are thrown along inside PartialListing.
    if (read.ending == commonffl::Ending::Failed) throw PartialListing(*read.error, std::move(out));
    out.endedInsideName = read.ending == commonffl::Ending::InsideName;
    return out;
}

SoundListing listRffl(const File& file, const SoundListingEvents& events) {
    SoundListing out;
    rffl::ListingEvents readerEvents;
    // Called by the reader once the header has been accepted; it writes `out` by reference, so
    // count is already set when the first sound arrives.
    readerEvents.onAccepted = [&](const rffl::FastFileListing& l) {
        if (l.fileId && events.onFileId) events.onFileId(*l.fileId);
        out.count = l.count;
        if (events.onAccepted) events.onAccepted(FastFileKind::Sound, l.count);
    };
    readerEvents.onEntry = events.onSound;
    rffl::FastFileListing read = rffl::readFastFile(file, readerEvents);
    // An accepted file reported its id in onAccepted; this gives the id of a file that was not
    // accepted, so each id is reported once.
    if (!read.accepted && read.fileId && events.onFileId) events.onFileId(*read.fileId);
    out.recs = std::move(read.recs);
    // A failed read comes first: a refusal is only sure once the bytes it rests on were read.
    if (read.error) throw PartialListing(*read.error, std::move(out));
    if (read.refusal != rffl::Refusal::None) throw FastFileRefused(read.refusal, read.fileId);
    return out;
}

} // namespace

SoundListing listSounds(const File& file, FastFileKind kind, const SoundListingEvents& events) {
    return kind == FastFileKind::Common ? listCommon(file, events) : listRffl(file, events);
}

SoundListing listSounds(const File& file, const std::string& path, const SoundListingEvents& events) {
    return listSounds(file, fastFileKindOf(path), events);
}

SoundListing listSounds(const std::string& path, const SoundListingEvents& events) {
    std::optional<File> file;
    try {
        file.emplace(path, File::Mode::Read);
    } catch (const RefusedInput&) {
        throw;  // not a file to list at all: nothing was read
    } catch (const IoError& e) {
        // A failed open still throws a listing, with no sounds and the kind taken from the name.
        SoundListing none;
        none.kind = fastFileKindOf(path);
        throw PartialListing(e, std::move(none));
    }
    return listSounds(*file, path, events);
}

std::string describePath(const std::string& internalPath) {
    std::string rest = internalPath;
    // At most two leading components are cut: "a\b" gives "b", and a path without "\" is kept
    // whole.
    for (int i = 0; i < 2; ++i)
        if (const auto cut = rest.find('\\'); cut != std::string::npos) rest.erase(0, cut + 1);
    return rest;
}

std::string describeFastFile(const std::string& path, const std::string& firstPath) {
    return fastFileKindOf(path) == FastFileKind::Common ? kCommonDescription : describePath(firstPath);
}

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // Each byte of 0x80 and above becomes two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string hex8(std::int32_t offset) {
    char buf[16];
    // The value is cast to unsigned, so -1 shows as "FFFFFFFF"; at most 8 digits are written,
    // which fits the 16-byte buffer.
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(offset));
    return buf;
}

} // namespace yp
