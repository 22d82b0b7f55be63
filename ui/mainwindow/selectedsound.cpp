// The selected sound: its name, offset and length in the main window, and its format in the
// Wav Properties window; and the marks on listed sounds the game will not play.
#include "sound/wavinfo.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/propform.hpp"

#include <QIcon>
#include <QListWidget>
#include <QStyle>
#include <algorithm>

namespace yp {

void Tmainform::wavlistClick() {
    const WavRec* rec = session().selectedRecord();
    if (!rec) return;
    showSoundLabels(*rec);
    // The fast file is read only for a properties window that is there to see.
    Tpropform* props = props_.get();
    if (!props || !props->isVisible()) return;
    showSoundDetails(*rec);
}

bool Tmainform::showSoundDetails(const WavRec& rec) {
    Tpropform* props = props_.get();
    if (!props) return true;
    try {
        props->showDetails(readSoundDetails(session().openPath(), rec));
    } catch (const wavinfo::WavInfoError& e) {
        props->showValueLines(e.lines);
        ctx_.dialogs().ioError(this, e);
        return false;
    }
    props->showWaveform(session().openPath(), rec);
    return true;
}

bool Tmainform::ShowWavInfo(std::int64_t offset, const QString& path) {
    Tpropform* props = props_.get();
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
    if (props_) props_->show();
    if (wavlist->currentRow() >= 0 && wavlist->count() > 0) wavlistClick();
}

} // namespace yp
