// The main window's commands that reach the patch builder and the maker's companion programs.
#include "app/appcontext_gui.hpp"
#include "app/mainform.hpp"
#include "patch/companions.hpp"
#include "patch/crpatchform.hpp"
#include "platform/companion_gui.hpp"
#include "platform/dialogs.hpp"
#include "platform/text_gui.hpp"

namespace yp {

void Tmainform::createpatchClick() {
    if (Tcrpatchform* builder = ctx_.windows.crpatchform) {
        builder->show();
        builder->raise();
        hide();
    }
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
