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
    const int row = wavlist->currentRow();
    if (row < 0 || std::size_t(row) >= wavrec.size()) return;
    const WavRec& rec = wavrec[std::size_t(row)];
    showSoundLabels(rec);
    // The fast file is read only for a properties window that is there to see.
    Tpropform* props = ctx_.windows.propform;
    if (!props || !props->isVisible()) return;
    ShowSoundDetails(rec);
}

bool Tmainform::ShowSoundDetails(const WavRec& rec) {
    Tpropform* props = ctx_.windows.propform;
    if (!props) return true;
    if (!ShowWavInfo(rec.offset, OpenFastFilePath)) return false;
    props->selwav->setText(wavlabel->text());
    props->pathprop->setText(fromGame(rec.path));
    props->infolist->addItem(QString());
    props->infolist->addItem(lengthlabel->text());
    return true;
}

bool Tmainform::ShowWavInfo(std::int64_t offset, const QString& path) {
    Tpropform* props = ctx_.windows.propform;
    if (!props) return true;
    props->infolist->clear();
    const wavinfo::WavInfo info = wavinfo::readWavInfo(toPath(path), offset);
    for (const std::string& line : info.lines) props->infolist->addItem(fromGame(line));
    if (info.error) {
        ctx_.dialogs().ioError(this, *info.error);
        return false;
    }
    return true;
}

void Tmainform::Properties1Click() {
    if (Tpropform* props = ctx_.windows.propform) props->show();
    if (wavlist->currentRow() >= 0 && wavlist->count() > 0) wavlistClick();
}

} // namespace yp
