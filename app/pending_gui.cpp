// Commands of the main window whose windows are not built yet. Each shows a plain notice, so
// every menu item and button already does something visible; a command leaves this file
// when its real handler lands.
#include "app/appcontext_gui.hpp"
#include "app/mainform.hpp"
#include "platform/dialogs.hpp"

namespace yp {

namespace {
void notYet(Tmainform* w) { w->context().dialogs().message(w, QStringLiteral("Not available yet")); }
} // namespace


} // namespace yp
