// The selected sound: its name, offset and length in the main window, and its format in the
// Wav Properties window.
#include "app/appcontext_gui.hpp"
#include "app/displays_gui.hpp"
#include "app/mainform.hpp"
#include "platform/dialogs.hpp"
#include "platform/text_gui.hpp"
#include "sound/propform.hpp"
#include "sound/wavinfo.hpp"

#include <QListWidget>

namespace yp {

void Tmainform::wavlistClick() {
    const WavRec* rec = session().selectedRecord();
    if (!rec) return;
    showSoundLabels(*rec);
    // The fast file is read only for a properties window that is there to see.
    Tpropform* props = ctx_.windows.propform;
    if (!props || !props->isVisible()) return;
    showSoundDetails(*rec);
}

bool Tmainform::showSoundDetails(const WavRec& rec) {
    Tpropform* props = ctx_.windows.propform;
    if (!props) return true;
    try {
        props->showDetails(readSoundDetails(session().openPath(), rec));
    } catch (const wavinfo::WavInfoError& e) {
        props->showValueLines(e.lines);
        ctx_.dialogs().ioError(this, e);
        return false;
    }
    return true;
}

bool Tmainform::ShowWavInfo(std::int64_t offset, const QString& path) {
    Tpropform* props = ctx_.windows.propform;
    if (!props) return true;
    try {
        props->showValueLines(wavinfo::readWavInfo(toPath(path), offset));
    } catch (const wavinfo::WavInfoError& e) {
        props->showValueLines(e.lines);
        ctx_.dialogs().ioError(this, e);
        return false;
    }
    return true;
}

void Tmainform::Properties1Click() {
    if (Tpropform* props = ctx_.windows.propform) props->show();
    if (wavlist->currentRow() >= 0 && wavlist->count() > 0) wavlistClick();
}

} // namespace yp
