#pragma once
// Listing the sounds of a fast file: the one reading that the main window (through the game
// session), the destination picker, the fast-file editor and yowlpad-cli share. A file named
// COMMON.FFL in any case goes to the COMMON.FFL walker, any other to the RFFL reader; the
// readers' own results (a refusal, a partial read) are turned into thrown errors here, and
// nowhere else.
//
// Also here: how the main window describes a listed fast file, and how it writes an offset.
#include "fastfile/rffl.hpp"
#include "fastfile/wavrec.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yp {

// Which reader a fast file is listed with: chosen by its name alone (COMMON.FFL in any case is
// the shared-sounds archive, whatever it holds).
enum class FastFileKind { Sound, Common };

FastFileKind fastFileKindOf(const std::string& path);

// The file was readable but is not a sound fast file; what() is the message box text.
struct FastFileRefused : Refused {
    FastFileRefused(rffl::Refusal reason, std::optional<std::string> fileId);
    rffl::Refusal reason;
    // The first four bytes up to the first NUL, when they could be read.
    std::optional<std::string> fileId;
};

struct SoundListingEvents {
    // A sound fast file's id (its first four bytes up to the first NUL) once read, before it is
    // accepted or refused.
    std::function<void(const std::string& fileId)> onFileId;
    // The file was accepted: `count` is the sound fast file's header count as stored (it may be
    // negative), 0 for COMMON.FFL, which does not say.
    std::function<void(FastFileKind kind, std::int32_t count)> onAccepted;
    // Each sound as it is read, with its index.
    std::function<void(const WavRec& rec, std::size_t index)> onSound;
};

struct SoundListing {
    FastFileKind kind = FastFileKind::Sound;
    std::int32_t count = 0;      // as told to onAccepted
    std::vector<WavRec> recs;    // the sounds, in file order
    // COMMON.FFL only: the end of the file came inside a name (that name was dropped).
    bool endedInsideName = false;
};

// Lists the fast file at `path` (or the open `file` of that name). A file that is not a sound
// fast file throws FastFileRefused. A failed open or read throws IoError; the sounds read before
// it have been given to onSound and are kept in the IoError-carrying PartialListing.
SoundListing listSounds(const std::string& path, const SoundListingEvents& events = {});
SoundListing listSounds(const File& file, const std::string& path, const SoundListingEvents& events = {});
// The same with the reader chosen by the caller: a file whose name does not say its kind (a
// backup, a copy) is read as the fast file it was taken from.
SoundListing listSounds(const File& file, FastFileKind kind, const SoundListingEvents& events = {});

// A listing cut short by a failed read: the error, and the sounds read before it.
struct PartialListing : IoError {
    PartialListing(const IoError& error, SoundListing sofar);
    SoundListing sofar;
};

// The description the main window shows for a listed fast file: "Common Sounds" for COMMON.FFL,
// otherwise the first sound's internal path less its first two components ("sound\Env\MyLevel"
// gives "MyLevel"); empty for a file without sounds.
inline constexpr const char* kCommonDescription = "Common Sounds";
std::string describePath(const std::string& internalPath);
std::string describeFastFile(const std::string& path, const std::string& firstPath);

// Texts inside game files are single-byte (Latin-1); logs, terminals and paths speak UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// An offset as the main window shows it: 8 upper-case hexadecimal digits.
std::string hex8(std::int32_t offset);

} // namespace yp
