#pragma once
// Where the user last was, kept in the user's settings (ui/platform/usersettings.hpp) so that
// every kind of file dialog opens there again, run after run, and the fast files opened last
// can be opened again from a menu. A folder that has gone since is forgotten, not offered.
#include <QString>
#include <QStringList>

namespace yp {

// The kinds of place a dialog asks for; each remembers its own folder.
enum class PlaceKind {
    FastFiles,      // fast files opened
    Wavs,           // WAVs imported over a sound or added to a fast file
    ExtractTargets, // where sounds were extracted to
    Packs,          // sound-pack folders and archives applied
    ConvertInput,   // audio files converted
    ConvertOutput,  // converted WAVs written
};

// The folder last used for `kind`, when it still exists; else `fallback` (the user's home for
// the user's own files, the game's fast-file folder for fast files).
QString rememberedFolder(PlaceKind kind, const QString& fallback = {});
// Remembers `folder` for `kind`.
void rememberFolder(PlaceKind kind, const QString& folder);
// Remembers the folder `file` is in for `kind`.
void rememberFileFolder(PlaceKind kind, const QString& file);

// The fast files opened last, the latest first, at most kRecentFastFiles of them.
inline constexpr int kRecentFastFiles = 8;
QStringList recentFastFiles();
// Puts `path` first in that list (once, however often it is opened).
void addRecentFastFile(const QString& path);

} // namespace yp
