#pragma once
// The main window's sound-pack part: Extract All writes every sound of the open fast file into
// a folder with the manifest that applies it back; Apply Sound Pack shows what a folder of WAVs
// would change and puts every changed sound in at once. The window owns it and hands its
// commands (ExtractAll1Click, ApplyPack1Click) to it.

#include <QStringList>

class QWidget;

namespace yp {

class AppContext;
class Caption;

class PackActions {
public:
    // `window` is the parent of every box; `status` shows what is being done.
    PackActions(AppContext& ctx, QWidget* window, Caption* status);

    void extractAll();
    void applyPack();
    // Fast files another window wrote (paths on disk): the open one is listed again.
    void relist(const QStringList& paths);

private:
    AppContext& ctx_;
    QWidget* window_;
    Caption* status_;
};

} // namespace yp
