// The main window's commands that open the program's other windows (the fast-file editor, the
// about window) and its help: the help page and the maker's web site.
#include "ui/mainwindow/mainform.hpp"

#include "info/weblinks.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/info/help.hpp"
#include "ui/platform/dialogs.hpp"

namespace yp {

// The File entry "&New Fast File": the editor comes up with the document it had when it was
// last closed, and the main window waits hidden until the editor closes.
void Tmainform::NewFastFile1Click() {
    emit editorRequested();
    hide();
}

void Tmainform::Contents2Click() {
    if (!OpenWithShell(ctx_, ctx_.dataFile(QStringLiteral("yowlpad.html")), ShowState::Normal))
        reportHelpNotOpened(ctx_, this, QStringLiteral("Helpfile Missing..cannot execute"));
}

void Tmainform::ZentrovaOnTheWeb1Click() {
    if (!OpenWithShell(ctx_, QString::fromLatin1(MakerWebSite), ShowState::Maximised))
        ctx_.dialogs().message(this, QStringLiteral("System Not Setup To Run URL Commands"));
}

void Tmainform::About1Click() {
    ctx_.PlayInterfaceSound(QStringLiteral("zoom.wav"));
    emit aboutRequested();
}

void Tmainform::GameSounds1Click() {
    ctx_.PlayInterfaceSound(QStringLiteral("zoom.wav"));
    emit gameSoundsRequested();
}

void Tmainform::PatchManager1Click() {
    ctx_.PlayInterfaceSound(QStringLiteral("zoom.wav"));
    emit restoreRequested();
    hide();
}

} // namespace yp
