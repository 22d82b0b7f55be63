#pragma once
// Opening a fast file through the game session, with the main window's boxes for a file that is
// missing, refused or fails to read. Every window that opens a fast file for the user goes
// through here; the main window, observing the session, shows the listing.
#include "game/gamesession.hpp"

#include <QString>

class QWidget;

namespace yp {

class AppContext;

// True when every sound was listed; false after a box said why not (a failed read leaves the
// sounds read so far listed).
bool openFastFileInSession(AppContext& ctx, QWidget* parent, const QString& path);
// How a window shows a listing of the session's: a refusal in a message box, a failed read in
// the I/O error box. The session uses them when it lists a file again after a write.
RelistHooks openingHooks(AppContext& ctx, QWidget* parent);

} // namespace yp
