// The main window's command that hands over to the fast-file editor.
#include "app/appcontext_gui.hpp"
#include "app/mainform.hpp"
#include "editor/newfflform.hpp"

namespace yp {

// The File entry "&New Fast File": the editor comes up with the document it had when it was
// last closed, and the main window waits hidden until the editor closes.
void Tmainform::NewFastFile1Click() {
    if (Tnewffl* editor = ctx_.windows.newffl) editor->show();
    hide();
}

} // namespace yp
