#pragma once
// The skinned main window as the skin selector sees it: the skin in use and the one operation
// that dresses the window in a skin folder's pictures. The selector reaches the main window
// through this alone (AppContext::skinnedFace()), so it neither includes the main window's
// header nor touches its controls; the main window implements it.

#include "skin/skinfile.hpp"

#include <QString>

namespace yp {

class SkinnedFace {
public:
    // CurrentSkinName (changed by the selector as entries are clicked) and
    // StartedWithDefaultSkin (fixed at start-up).
    virtual SkinState& skinState() = 0;
    // Shows the bitmaps of the skin in `folder` at once; false, after an error box, when it
    // stopped early. Nothing is written.
    virtual bool LoadSkin(const QString& folder) = 0;

protected:
    // Not owned through this view: the window that implements it lives until the program ends.
    ~SkinnedFace() = default;
};

} // namespace yp
