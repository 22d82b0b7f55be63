// The main window finds the game through its discovery part, then takes the interface sounds and
// the catalogue; and Options "&Avp Paths".
#include "ui/mainwindow/discovery.hpp"

#include "game/discovery.hpp"
#include "platform/files.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"

namespace yp {

GameDiscovery::GameDiscovery(AppContext& ctx, QWidget* window, std::function<void()> overrideFound,
                             std::function<void()> askUser)
    : ctx_(ctx), window_(window), overrideFound_(std::move(overrideFound)), askUser_(std::move(askUser)) {}

GameDiscovery::Outcome GameDiscovery::run() {
    GameSession& session = ctx_.session();
    discovery::Discovery found;
    // An override or config file that is there but cannot be read: nothing is guessed.
    if (!guarded(ctx_.dialogs(), window_, [this, &found] {
            found = discovery::discover(ctx_.places().folderWith(discovery::kOverrideFile), ctx_.registry(),
                                        discovery::configFilePath(), gameplaces::Environment::fromProcess());
        }))
        return Outcome::Stopped;
    const auto take = [&session, &found] {
        session.setGameDirectory(found.directory);
        session.setFastFileFolder(found.fastFileFolder);
        return Outcome::Found;
    };
    switch (found.source) {
    case discovery::Source::Override:
        ctx_.AppendLog(QString::fromLatin1(discovery::kOverrideLoaded));
        // The override decides; the dialog offers the user's own choice instead of the registry.
        if (overrideFound_) overrideFound_();
        return take();
    case discovery::Source::Registry:
        return take();
    case discovery::Source::Wine:
    case discovery::Source::Steam:
        // Found without the program's own key: the log says where, so a wrong pick can be traced.
        ctx_.AppendLog(fromPath(discovery::foundThroughLine(found)));
        return take();
    case discovery::Source::ConfigFile:
        ctx_.dialogs().message(window_, QString::fromLatin1(discovery::kRegistryMissing));
        return take();
    case discovery::Source::None:
        break;
    }
    ctx_.dialogs().message(window_, QString::fromLatin1(discovery::kRegistryMissing));
    ctx_.dialogs().message(window_, QString::fromLatin1(discovery::kNothingFound));
    if (askUser_) askUser_();
    // The dialog is left with a game directory, or the program is ending.
    return session.gameDirectory().empty() ? Outcome::Stopped : Outcome::ChosenByUser;
}

void Tmainform::runGameDirectoryDiscovery() {
    switch (discovery_->run()) {
    case GameDiscovery::Outcome::Found:
        directoryKnown_ = true;
        break;
    case GameDiscovery::Outcome::ChosenByUser:
        break;
    case GameDiscovery::Outcome::Stopped:
        return;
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
