// The Help menu's "&About": the main window's side of the about window.
#include "app/appcontext_gui.hpp"
#include "app/mainform.hpp"
#include "info/aboutform.hpp"

namespace yp {

void Tmainform::About1Click() {
    ctx_.PlayInterfaceSound(QStringLiteral("zoom.wav"));
    Tabout* about = ctx_.windows.about;
    if (!about) return;
    about->exec();
    about->rewindCredits();
}

} // namespace yp
