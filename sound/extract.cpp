/*
 * Validates a sound's range against the fast file before anything is allocated or written, then
 * either reads those bytes whole into memory or copies them into a file that replaces `outPath`
 * only when complete.
 */
#include "sound/extract.hpp"

namespace yp::extract {

FormatError damagedFastFile(const std::string& path, const std::string& fault) {
    return FormatError(fault + " (read " + path + ")");
}

void checkSoundRange(const File& file, std::int64_t offset, std::int64_t length) {
    if (length < 0) throw damagedFastFile(file.path(), "Invalid sound length " + std::to_string(length));
    if (offset < 0) throw damagedFastFile(file.path(), "Invalid sound offset " + std::to_string(offset));
    // The sign checks come first because a negative length could otherwise pass this test, for
    // example offset 10 and length -5 in a 100-byte file.
    if (offset + length > file.size()) throw IoError::readBeyondEnd(file.path());
}

std::string readSound(const std::string& fflPath, std::int64_t offset, std::int64_t length) {
    const File in(fflPath, File::Mode::Read);
    checkSoundRange(in, offset, length);
    // By now the length is non-negative and lies inside the file, so the buffer is exactly the
    // bytes readAt fills.
    std::string bytes(std::size_t(length), '\0');
    in.readAt(offset, bytes.data(), bytes.size());
    return bytes;
}

void extractSound(const std::string& fflPath, std::int64_t offset, std::int64_t length,
                  const std::string& outPath) {
    const File in(fflPath, File::Mode::Read);
    checkSoundRange(in, offset, length);
    // The range was checked before atomicReplace starts, so a bad range never touches an existing
    // file at `outPath`.
    files::atomicReplace(outPath, [&](File& out) { out.appendRange(in, offset, length); });
}

} // namespace yp::extract
