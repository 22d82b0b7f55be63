#pragma once
// The decisions of Save and Save As that come before any file is written: the guards that
// keep the game's own fast files from being changed by accident, and whether Save asks for a
// name. Both look only at where the document came from, never at the target.
#include "editor/document.hpp"

#include <string>

namespace yp {

inline constexpr const char* kCommonSaveWarning = "Dont Add Or Remove Wavs From COMMON.FFL!!!";
inline constexpr const char* kOriginalSaveWarning =
    "Fastfile Is Original, You Shouldn't Add New Wavs To Them..Create your own";
inline constexpr const char* kOriginalSaveQuestion = "Really Save Over Original (Not Recommended)?";

enum class SaveGuard {
    Proceed,
    RefuseCommon,   // warning box kCommonSaveWarning (OK); nothing is saved
    AskOriginal,    // warning box kOriginalSaveWarning (OK), then kOriginalSaveQuestion (Yes/No); No stops
};
SaveGuard saveGuard(const EditorDocument& doc);

enum class SaveTarget {
    AskForName,     // untitled: the Save dialog chooses the target
    SaveFileName,   // the document's save file name, without asking
};
SaveTarget saveTarget(const EditorDocument& doc);

} // namespace yp
