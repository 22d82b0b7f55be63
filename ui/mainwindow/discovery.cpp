// The main window finds the game: from the override file, the game's registry key (the store's,
// a Wine prefix's or a Steam install), or the config file, and failing all three from the user, through the directory dialog.
#include "game/discovery.hpp"
#include "platform/files.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"

namespace yp {

void Tmainform::runGameDirectoryDiscovery() {
    discovery::Discovery found;
    // An override or config file that is there but cannot be read: nothing is guessed.
    if (!guarded(ctx_.dialogs(), this, [this, &found] {
            found = discovery::discover(ctx_.places().folderWith(discovery::kOverrideFile), ctx_.registry(),
                                        discovery::configFilePath(), gameplaces::Environment::fromProcess());
        }))
        return;
    const auto take = [this, &found] {
        session().setGameDirectory(found.directory);
        session().setFastFileFolder(found.fastFileFolder);
        directoryKnown_ = true;
    };
    switch (found.source) {
    case discovery::Source::Override:
        ctx_.AppendLog(QString::fromLatin1(discovery::kOverrideLoaded));
        // The override decides; the dialog offers the user's own choice instead of the registry.
        emit overrideFound();
        take();
        break;
    case discovery::Source::Registry:
        take();
        break;
    case discovery::Source::Wine:
    case discovery::Source::Steam:
        // Found without the program's own key: the log says where, so a wrong pick can be traced.
        ctx_.AppendLog(fromPath(discovery::foundThroughLine(found)));
        take();
        break;
    case discovery::Source::ConfigFile:
        ctx_.dialogs().message(this, QString::fromLatin1(discovery::kRegistryMissing));
        take();
        break;
    case discovery::Source::None:
        ctx_.dialogs().message(this, QString::fromLatin1(discovery::kRegistryMissing));
        ctx_.dialogs().message(this, QString::fromLatin1(discovery::kNothingFound));
        emit gameDirectoryNeeded();
        // The dialog is left with a game directory, or the program is ending.
        if (session().gameDirectory().empty()) return;
        break;
    }
    ctx_.interfaceSounds().setFolderFromProgramFolder(ctx_.places().folderWith("snd"));
    ctx_.PlayInterfaceSound(QStringLiteral("zoom2.wav"));
    LoadCatalogue();
}

void Tmainform::AvpPath1Click() {
    ctx_.PlayInterfaceSound(QStringLiteral("zoom.wav"));
    emit gameDirectoryDialogRequested();
}

} // namespace yp
