#include "fastfile/rffl.hpp"

#include "fastfile/scanner.hpp"

#include <cerrno>
#include <limits>

namespace yp::rffl {

const char* refusalMessage(Refusal r) {
    switch (r) {
    case Refusal::None: return "";
    case Refusal::NotFastFile: return "Not A Fast File - Incorrect Format";
    case Refusal::GraphicsFastFile: return "FFL SELECTED IS A GRAPHICS FFL!!!";
    case Refusal::UnknownKind: return "Unknown FFL Type";
    }
    return "";
}

namespace {

// Records hold positions as signed 32-bit values; a sound beyond that cannot be addressed.
std::int32_t position32(std::int64_t pos, const std::string& path) {
    if (pos > std::numeric_limits<std::int32_t>::max()) throw IoError::fromErrno("read", path, EFBIG);
    return static_cast<std::int32_t>(pos);
}

struct Cursor {
    std::int64_t nameFrom = 0; // where the next entry's "sound" search begins
    std::int64_t dataFrom = 0; // where the next sound's "RIFF" search begins
};

WavRec readEntry(ByteScanner& names, ByteScanner& data, Cursor& at) {
    const std::string& path = names.path();
    WavRec rec;
    const std::int64_t s = names.find("sound", at.nameFrom);

    // The name runs to the first "."; the last "\" before it splits path from name.
    std::int64_t lastSlash = -1;
    std::int64_t dot = s;
    for (;; ++dot) {
        const auto c = names.byteAt(dot);
        if (c == '\\') lastSlash = dot;
        if (c == '.') break;
    }
    at.nameFrom = dot + 3;

    const std::int64_t nameStart = lastSlash >= 0 ? lastSlash + 1 : s;
    rec.name = names.bytesAt(nameStart, std::size_t(dot + 3 - nameStart + 1));
    rec.lengthpos = position32(s - 4, path);
    rec.length = names.i32At(s - 4);
    if (lastSlash >= 0) rec.path = names.bytesAt(s, std::size_t(lastSlash - s));

    const std::int64_t riff = data.find("RIFF", at.dataFrom);
    rec.offset = position32(riff, path);
    at.dataFrom = riff + rec.length;
    return rec;
}

} // namespace

FastFileListing readFastFile(const File& file, const ListingEvents& events) {
    FastFileListing out;
    try {
        ByteScanner names(file);
        ByteScanner data(file);

        const std::string magic = names.bytesAt(0, 4);
        out.fileId = magic.substr(0, magic.find('\0'));
        if (magic != "RFFL") {
            out.refusal = Refusal::NotFastFile;
            return out;
        }
        // A fast file without sounds, as the editor saves an empty document, is its header alone:
        // no entry name gives the kind, and there is simply nothing to list.
        if (file.size() <= kKindByteOffset && names.i32At(8) == 0) {
            out.accepted = true;
            if (events.onAccepted) events.onAccepted(out);
            return out;
        }
        const auto kind = names.byteAt(kKindByteOffset);
        if (kind != 's') {
            out.refusal = kind == 'g' ? Refusal::GraphicsFastFile : Refusal::UnknownKind;
            return out;
        }
        out.count = names.i32At(8);
        out.accepted = true;
        if (events.onAccepted) events.onAccepted(out);

        Cursor at;
        for (std::int32_t i = 0; i < out.count; ++i) {
            out.recs.push_back(readEntry(names, data, at));
            if (events.onEntry) events.onEntry(out.recs.back(), out.recs.size() - 1);
        }
    } catch (const IoError& e) {
        out.error = e;
    }
    return out;
}

FastFileListing readFastFile(const std::string& path, const ListingEvents& events) {
    return readOpenedFile<FastFileListing>(path, [&](const File& file) { return readFastFile(file, events); });
}

} // namespace yp::rffl
