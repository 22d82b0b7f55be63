#pragma once
// Loading a fast file into the editor's document, and saving the document (write, then load
// the written file back), without any window. The editor window, yowlpad-cli and the tests all
// load through here.
#include "editor/document.hpp"
#include "fastfile/listing.hpp"

#include <string>
#include <vector>

namespace yp {


// Replaces the document with the sounds of the fast file at `path` (COMMON.FFL, by name, with
// its own walker): one entry row per sound, with the Rate, Channels and Bits texts of the
// sound's WAV header. `fflup` and `count` are the catalogue, for the registered label.
// Returns the refusal message when the file is not a sound fast file (the document then has
// the file's path in its title and no rows), or "" when it was read. Throws IoError when the
// file cannot be read; the rows read until then stay, marked (finishFailedLoad).
std::string loadIntoDocument(EditorDocument& doc, const std::string& path, const std::vector<FflUp>& fflup, int count);

// Writes the document to `path`, once its entry rows have been checked against the file they
// come from (checkEntrySources): nothing is written when that file has changed.
void writeDocument(const EditorDocument& doc, const std::string& path);

// Whether a fast file written at `writtenPath` is the file the document's entry rows read their
// bytes from, however either path is spelled. A document without entry rows reads from no
// fast file.
bool rowsReadFrom(const EditorDocument& doc, const std::string& writtenPath);

// True when a document read back from the file `written` was saved to lists the same sounds:
// as many rows, each with its internal name and length.
bool listsBackAs(const EditorDocument& written, const EditorDocument& reread);
inline constexpr const char* kListedBackDifferently =
    " was saved, but it lists its sounds differently when read back. The editor keeps the document as it was.";

// After `written` was saved whole to `path` and reading it back failed or listed it
// differently: `doc` becomes `written`, marked, taken from the saved file (keepAsWritten).
void keepWrittenDocument(EditorDocument& doc, const EditorDocument& written, const std::string& path,
                         const std::vector<FflUp>& fflup, int count);

// Save: writes the document to `path` (writeDocument), loads it back from there (every row
// becomes an entry row of the saved file, the title names `path` without "*") and disables
// saving. A document without rows is written as a bare 20-byte header, which lists no sounds,
// so it is not read back. Throws SourceChanged, Refused or IoError when nothing was written:
// `path` and the document are left as they were. When the file was written but its read-back
// fails, the document is kept as written (keepWrittenDocument) and the read's IoError is
// thrown, or its refusal message, or `path` + kListedBackDifferently, is returned; "" when
// the read-back is the document.
std::string saveDocument(EditorDocument& doc, const std::string& path, const std::vector<FflUp>& fflup, int count);

} // namespace yp
