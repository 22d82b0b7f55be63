#pragma once
// Loading a fast file into the editor's document, and saving the document (write, then load
// the written file back), without any window. The editor window runs the same steps through
// the main window's OpenFastFile so that the opening is logged and shown there; yowlpad-cli
// and the tests use these.
#include "editor/document.hpp"

#include <string>
#include <vector>

namespace yp {

// The main window's description of a fast file from its first sound's internal path: the
// path less its first two components ("sound\Env\MyLevel" gives "MyLevel").
std::string describeInternalPath(const std::string& path);
inline constexpr const char* kCommonDescription = "Common Sounds";

// Replaces the document with the sounds of the fast file at `path` (COMMON.FFL, by name, with
// its own walker): one entry row per sound, with the Rate, Channels and Bits texts of the
// sound's WAV header. `fflup` and `count` are the catalogue, for the registered label.
// Returns the refusal message when the file is not a sound fast file (the document then has
// the file's path in its title and no rows), or "" when it was read. Throws IoError when the
// file cannot be read; the rows read until then stay.
std::string loadIntoDocument(EditorDocument& doc, const std::string& path, const std::vector<FflUp>& fflup, int count);

// Save: writes the document to `path`, loads it back from there (every row becomes an entry
// row of the saved file, the title names `path` without "*") and disables saving. A document
// without rows is written as a bare 20-byte header, which lists no sounds, so it is not read
// back. Throws IoError; when the write fails, `path` and the document are left as they were.
std::string saveDocument(EditorDocument& doc, const std::string& path, const std::vector<FflUp>& fflup, int count);

} // namespace yp
