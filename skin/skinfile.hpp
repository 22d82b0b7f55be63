#pragma once
// Skins: folders below the program's "skins" folder, each with a "skin.cfg" that names the
// bitmaps for the main window's 23 skinnable pictures, and "currentskin.cfg" in the program
// folder naming the skin in use. This file holds everything about them except decoding and
// drawing the bitmaps, which the main window does through the callbacks below.
#include "platform/error.hpp"
#include "platform/textlines.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yp {

// One picture of the main window that a skin replaces.
struct SkinPicture {
    const char* control;     // the main window's picture control
    const char* skinName;    // the file name the default skin file gives for it
    const char* storedName;  // the file name the default skin folder stores it under
};

inline constexpr std::size_t kSkinPictureCount = 23;
inline constexpr std::size_t kFirstPictureValue = 5;  // value line of the first picture
inline constexpr std::size_t kSkinValueCount = kFirstPictureValue + kSkinPictureCount;
inline constexpr std::size_t kSkinDescriptionCount = 5; // name, creator, e-mail, home page, description

// The pictures in value-line order (value line kFirstPictureValue + i is picture i), which is
// also the order in which the default skin folder is written.
extern const std::array<SkinPicture, kSkinPictureCount> kSkinPictures;

inline constexpr const char* kSkinFileName = "skin.cfg";
inline constexpr const char* kCurrentSkinFileName = "currentskin.cfg";
inline constexpr const char* kSkinsFolderName = "skins";
inline constexpr const char* kDefaultSkinName = "default";

// The most read of a skin's text files (skin.cfg, currentskin.cfg: a few hundred bytes) and of
// one of its pictures (a bitmap of the window's size is about a megabyte).
inline constexpr std::int64_t kSkinTextCap = std::int64_t(1) << 20;
inline constexpr std::int64_t kSkinPictureCap = std::int64_t(32) << 20;

// Every line that is not a comment (a comment's first two characters are "//"), in order,
// exactly as written.
std::vector<std::string> skinValuesFromText(std::string_view text);

// The value lines of the skin file at `path`. Throws IoError when it cannot be read (one that is
// no regular file, or larger than kSkinTextCap, as files::readWholeFile refuses it).
std::vector<std::string> ReadSkinValues(const std::string& path);

// Applies the skin in `folder`: for value lines 5 to 27 in order, calls `load(i, file)` for
// picture i whose named file exists in the folder (names matched without regard to case);
// a missing file (or a folder of that name) is skipped and the picture keeps what it shows; a
// named pipe or a device there is refused (NotRegularFile), so `load` is only ever given a
// regular file. A missing skin.cfg throws
// IoError before any picture; a value line missing throws FormatError after the pictures before
// it were loaded. Whatever `load` throws (a file that is no bitmap) stops the walk there.
void loadSkinFolder(const std::string& folder, const std::function<void(std::size_t picture, const std::string& file)>& load);

// The program's "skins" folder (its name matched without regard to case), whether or not it
// exists yet.
std::string skinsFolder(const std::string& programFolder);

// The skins a user can choose from: the names of the sub-folders of "skins", hidden ones left
// out, sorted by name without regard to case. No "skins" folder means no skins.
std::vector<std::string> listSkinFolders(const std::string& programFolder);
// The same over several data folders, each with its own "skins": a name found in more than one
// (without regard to case) is listed once.
std::vector<std::string> listSkinFolders(const std::vector<std::string>& dataFolders);

// The folder of the skin called `name` below the program folder, found without regard to
// case; nothing when there is no such folder.
std::optional<std::string> findSkinFolder(const std::string& programFolder, const std::string& name);
// The same in the first of `dataFolders` that has it.
std::optional<std::string> findSkinFolder(const std::vector<std::string>& dataFolders, const std::string& name);

// The default skin file, 56 lines each ending in CR LF.
std::string defaultSkinFileText();

// Makes sure "skins/default" holds its 23 pictures and its skin.cfg: creates missing folders,
// calls `save(i, file)` for each picture whose file is missing, in order, and writes skin.cfg
// when it is missing. Existing files (in any letter case) are never overwritten.
void WriteDefaultSkin(const std::string& programFolder,
                      const std::function<void(std::size_t picture, const std::string& file)>& save);

// "currentskin.cfg": its first line exactly, or nothing when the file is absent (a folder of
// that name counts as absent). An empty file gives an empty name. A named pipe or a device
// there is refused (NotRegularFile), as is a file larger than kSkinTextCap.
std::optional<std::string> readCurrentSkin(const std::string& programFolder);
// The same from the first of `folders` that holds the file.
std::optional<std::string> readCurrentSkin(const std::vector<std::string>& folders);
// Replaces "currentskin.cfg" with the single line `name` and CR LF, creating its folder when
// it is not there yet.
void writeCurrentSkin(const std::string& programFolder, const std::string& name);

// The skin system's run-time state.
struct SkinState {
    std::string CurrentSkinName;          // empty until start-up reads currentskin.cfg
    bool StartedWithDefaultSkin = false;  // currentskin.cfg named "default" at start-up
};

// The start-up choice of skin. Absent currentskin.cfg: nothing happens. "default" (exactly):
// the built-in pictures stay and `writeDefaultSkin` runs. Any other name: its folder is loaded
// through `loadSkin` when it holds a skin file, then `writeDefaultSkin` runs. The callbacks
// report their own failures and do not throw.
SkinState ApplyStartupSkin(const std::string& programFolder,
                           const std::function<void(const std::string& folder)>& loadSkin,
                           const std::function<void()>& writeDefaultSkin);
// The same with currentskin.cfg looked up in `currentSkinFolders` and the skin in `dataFolders`.
SkinState ApplyStartupSkin(const std::vector<std::string>& currentSkinFolders, const std::vector<std::string>& dataFolders,
                           const std::function<void(const std::string& folder)>& loadSkin,
                           const std::function<void()>& writeDefaultSkin);

} // namespace yp
