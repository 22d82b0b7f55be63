// The main window's commands that reach the patch builder and the maker's companion programs.
#include "patch/companions.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/companion.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/text.hpp"

namespace yp {

void Tmainform::createpatchClick() {
    emit patchBuilderRequested();
    hide();
}

void Tmainform::instpatchClick() {
    const std::optional<std::string> exe = findCompanion(ctx_.registry(), kPatchfitter);
    if (!exe) {
        ctx_.dialogs().message(this, QString::fromLatin1(kPatchfitter.missingMessage));
        return;
    }
    FileDialogOptions options;
    options.title = QString::fromLatin1(kInstallPatchTitle);
    options.filter = QString::fromLatin1(kInstallPatchFilter);
    options.defaultExt = QString::fromLatin1(kInstallPatchExtension);
    const std::optional<QString> patch = ctx_.dialogs().openFile(this, options);
    if (!patch) return;
    // Like the desktop's shell, a companion that cannot be started is not reported.
    launchPatchInstaller(fromPath(*exe), *patch);
}

void Tmainform::Texelgraft1Click() {
    const std::optional<std::string> exe = findCompanion(ctx_.registry(), kTexelgraft);
    if (!exe) {
        ctx_.dialogs().message(this, QString::fromLatin1(kTexelgraft.missingMessage));
        return;
    }
    launchTextureTool(fromPath(*exe));
}

} // namespace yp
