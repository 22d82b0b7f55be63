/*
 * Decides, from the document's origin alone, whether a save may go ahead and whether a file name
 * must be asked for.
 */
#include "editor/saving.hpp"

#include "platform/files.hpp"

namespace yp {

SaveGuard saveGuard(const EditorDocument& doc) {
    // Compared in upper case, so "common.ffl" is refused too; checked before originalMark, so it
    // takes precedence.
    if (upperAscii(files::fileName(doc.currentFileName)) == "COMMON.FFL") return SaveGuard::RefuseCommon;
    if (doc.originalMark) return SaveGuard::AskOriginal;
    return SaveGuard::Proceed;
}

SaveTarget saveTarget(const EditorDocument& doc) {
    // An untitled document always asks, even when it has a save file name.
    return doc.untitled || doc.saveFileName.empty() ? SaveTarget::AskForName : SaveTarget::SaveFileName;
}

} // namespace yp
