/*
 * Packs a patch's members into the block handed to the companion patch editor. destinationPath
 * turns each member's target into a path inside the game's files. buildHandoffBlock makes two
 * passes over the sources: the first only measures them and checks the size limits, and the second
 * writes the header, each fixed path field, the size and the bytes.
 */
#include "patch/handoff.hpp"

#include "platform/ascii.hpp"
#include "platform/files.hpp"

#include <cstdint>
#include <limits>

namespace yp {

std::string destinationPath(const PatchR& rec, const std::vector<FflUp>& catalogue) {
    // A COMMON.FFL member needs no catalogue lookup; its path is the bare name.
    if (rec.tgtffl == kCommonFfl) return rec.tgtname;
    std::string path;
    for (const FflUp& entry : catalogue)
        if (upperAscii(entry.filename) == rec.tgtffl) path = entry.path + "\\" + rec.tgtname;
    return path;
}

namespace {

void appendLE32(std::string& out, std::int32_t value) {
    unsigned char b[4];
    writeLE32(b, value);
    out.append(reinterpret_cast<const char*>(b), 4);
}

} // namespace

std::string buildHandoffBlock(const PatchTable& table, const std::vector<FflUp>& catalogue) {
    const std::size_t n = table.count();

    // Every size first, so that a missing or locked source stops the patch before any of it
    // is put together.
    std::vector<std::int32_t> sizes(n);
    // The 8 covers "RFFL" and the count, and each member adds 264 bytes plus its WAV, so WAVs of
    // 1000 and 2000 bytes give 3536.
    std::uint64_t total = 8;
    for (std::size_t k = 0; k < n; ++k) {
        File source(table.line(k), File::Mode::ReadWrite);
        const std::int64_t size = source.size();
        source.close();
        if (size > std::numeric_limits<std::int32_t>::max())
            throw Refused("The WAV file " + table.line(k) + " is too large for a patch.");
        sizes[k] = std::int32_t(size);
        total += kMemberPathField + 4 + std::uint64_t(size);
    }
    if (total > std::numeric_limits<std::int32_t>::max())
        throw Refused("The patch is too large to hand over: its WAV files come to more than 2 GB.");

    std::string block;
    block.reserve(std::size_t(total));
    block.append("RFFL", 4);
    appendLE32(block, std::int32_t(n));
    for (std::size_t k = 0; k < n; ++k) {
        const std::string path = destinationPath(table.slot(k), catalogue);
        // The 260-byte field holds at most 259 characters, which leaves room for the ending NUL.
        if (path.size() >= kMemberPathField)
            throw Refused("The destination path of " + table.slot(k).srcname + " is too long for a patch (" +
                               std::to_string(path.size()) + " characters; at most " +
                               std::to_string(kMemberPathField - 1) + " fit):\n" + path);
        block.append(path);
        block.append(kMemberPathField - path.size(), '\0');
        appendLE32(block, sizes[k]);

        // The source is opened again, and a source that shrank since it was measured makes readAt
        // throw.
        File source(table.line(k), File::Mode::Read);
        const std::size_t at = block.size();
        block.resize(at + std::size_t(sizes[k]));
        source.readAt(0, block.data() + at, std::size_t(sizes[k]));
        source.close();
    }
    return block;
}

} // namespace yp
