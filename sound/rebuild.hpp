#pragma once
// Building a fast file anew beside the old one, as the import and the apply of a sound pack do:
// the new bytes go into a temporary file, which is made complete (the fields that describe
// where each sound is) and checked against the game's rules before it is renamed over the fast
// file in one step. Until then the fast file is not touched, and the temporary file is removed
// whenever the building stops.
#include "platform/files.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace yp::rebuild {

// Lengths and positions are 32-bit fields: a result they cannot describe is never written.
inline constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Stores a value in a 32-bit field the way the format holds it: the low 32 bits.
std::int32_t field32(std::int64_t v);

// The file being built. Until it has been moved over the fast file it is removed whenever the
// building stops, whatever stopped it.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() { discard(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    File& create();
    File& file() { return *file_; }
    const std::string& path() const { return path_; }

    // Gives the finished file the permissions of `target`, syncs and closes it.
    void seal(const std::string& target);
    // Moves the sealed file over `target` in one step, and makes the rename durable.
    void moveOver(const std::string& target);
    // seal() then moveOver().
    void commitOver(const std::string& target);
    void discard() noexcept;

private:
    std::string path_;
    std::optional<File> file_;
    bool live_ = false;
};

// A sound given new bytes in the file being built: its line in the listing, where its entry's
// datalength is (the entry table lies before every sound, so it does not move), and its new
// length.
struct ReplacedSound {
    std::size_t index = 0;
    std::int32_t lengthpos = 0;
    std::int64_t newLength = 0;
};

// Completes a sound fast file: every replaced sound's `datalength`, the header's `datasize`,
// then the `dataoffset` of every sound from the first replaced one on, each from where the
// fast-file reader finds that sound's data in the new file, so the offsets written agree with
// what the main window lists. A file whose sounds do not all lie in the data area the header
// describes is refused (FormatError naming `fastFilePath`) rather than written back damaged.
// `replaced` is not empty.
void completeSoundFastFile(File& tmp, const std::string& fastFilePath, const std::vector<ReplacedSound>& replaced);

// Completes COMMON.FFL: the end marker FF FF unless it already ends with it, after checking that
// the file walks by each WAV's RIFF size from record to record to its end.
void completeCommonArchive(File& tmp, const std::string& fastFilePath);

} // namespace yp::rebuild
