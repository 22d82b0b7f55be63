#pragma once
// Opening a fast file through the game session, with the main window's boxes for a file that is
// missing, refused or fails to read. Every window that opens a fast file for the user goes
// through here; the main window, observing the session, shows the listing.
#include <QString>

class QWidget;

namespace yp {

class AppContext;

// True when every sound was listed; false after a box said why not (a failed read leaves the
// sounds read so far listed).
bool openFastFileInSession(AppContext& ctx, QWidget* parent, const QString& path);

} // namespace yp
