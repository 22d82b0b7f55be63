#include "ui/mainwindow/application.hpp"

#include "mods/transaction.hpp"
#include "platform/ascii.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/app/logform.hpp"
#include "ui/app/splashform.hpp"
#include "ui/app/zentrovaform.hpp"
#include "ui/editor/newfflform.hpp"
#include "ui/game/avpdirdlgform.hpp"
#include "ui/info/aboutform.hpp"
#include "ui/info/help.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/patch/crpatchform.hpp"
#include "ui/platform/activation.hpp"
#include "ui/platform/text.hpp"
#include "ui/skin/skinform.hpp"
#include "ui/sound/modsform.hpp"
#include "ui/sound/patchmgrform.hpp"
#include "ui/sound/gamesoundsform.hpp"
#include "ui/sound/propform.hpp"
#include "ui/sound/replaceform.hpp"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
#include <initializer_list>
#include <utility>

namespace yp {

bool noSplashSwitch(const QStringList& args) {
    if (args.isEmpty()) return false;
    // Only ASCII letters change: the switch is plain ASCII.
    const std::string first = args.first().toStdString();
    return equalsIgnoringCase(first, "-NOSPLASH") || equalsIgnoringCase(first, "/NOSPLASH");
}

std::optional<QString> commandLineFile(const QStringList& args, const QString& currentFolder) {
    const qsizetype at = noSplashSwitch(args) ? 1 : 0;
    if (args.size() <= at || args[at].isEmpty()) return std::nullopt;
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(args[at]));
}

// Tells the application when the main window has finished showing. Qt sends ShowToParent
// after the window's own show handling has returned, and that handling runs the game
// directory discovery and reads the catalogue; so a file opened from here opens after them.
class StartupWatch : public QObject {
public:
    StartupWatch(Application& app, QObject* parent) : QObject(parent), app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent) {
            app_.mainShown_ = true;
            app_.openPending();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Application& app_;
};

template <class W> std::unique_ptr<W> Application::make() {
    auto window = std::make_unique<W>(ctx_);
    QString name = QString::fromLatin1(window->metaObject()->className());
    name = name.mid(name.lastIndexOf(':') + 1);
    order_ << name;
    created_.push_back(window.get());
    return window;
}

template <class W> W* Application::create() {
    std::unique_ptr<W> window = make<W>();
    W* made = window.get();
    kept_.push_back(std::move(window));
    return made;
}

Application::Application(AppContext& ctx, bool withSplash) : ctx_(ctx) {
    // A file waiting for start-up to end is never opened by a program that is ending.
    previousTerminate_ = ctx.onTerminate;
    ctx.onTerminate = [this] {
        ending_ = true;
        if (previousTerminate_) previousTerminate_();
    };
    // Each window's creation handler runs inside its constructor, so a window may use the
    // ones created before it and never one created after it.
    if (withSplash) create<Tsplash>();
    main_ = create<Tmainform>();
    create<Tcrpatchform>();
    create<Treplaceform>();
    create<Tavpdirdlg>();
    create<Tabout>();
    // The lines logged so far go to the log window, and every later one as it is logged.
    Tlogform* log = create<Tlogform>();
    connect(&ctx.activityLog(), &ActivityLog::appended, log, &Tlogform::AppendLog);
    for (const QString& line : ctx.activityLog().takeWaiting()) log->AppendLog(line);
    recoverCutShortChanges();
    create<Tpatchmgr>();
    create<TSkinform>();
    create<TZentrova_Yowlpad>();
    create<Tnewffl>();
    // The main window opens the properties window and fills it: it is the main window's own.
    main_->adoptPropertiesWindow(make<Tpropform>());
    wire();
}

void Application::wire() {
    Tmainform* main = main_;
    auto* builder = window<Tcrpatchform>();
    auto* picker = window<Treplaceform>();
    auto* gameDialog = window<Tavpdirdlg>();
    auto* about = window<Tabout>();
    auto* log = window<Tlogform>();
    auto* restore = window<Tpatchmgr>();
    auto* skins = window<TSkinform>();
    auto* marker = window<TZentrova_Yowlpad>();
    auto* editor = window<Tnewffl>();

    if (auto* splash = window<Tsplash>()) connect(splash, &Tsplash::handedOver, main, &QWidget::show);

    // The main window's commands that open another window.
    connect(main, &Tmainform::editorRequested, editor, &QWidget::show);
    connect(main, &Tmainform::patchBuilderRequested, builder, [builder] {
        builder->show();
        builder->raise();
    });
    connect(main, &Tmainform::restoreRequested, restore, &QWidget::show);
    connect(main, &Tmainform::logRequested, log, &QDialog::exec);
    connect(main, &Tmainform::gameSoundsRequested, this, &Application::showGameSounds);
    connect(main, &Tmainform::skinSelectorRequested, skins, &QDialog::exec);
    connect(main, &Tmainform::aboutRequested, about, &Tabout::showCredits);
    connect(main, &Tmainform::gameDirectoryDialogRequested, gameDialog, &Tavpdirdlg::openFromMenu);
    connect(main, &Tmainform::gameDirectoryNeeded, gameDialog, &Tavpdirdlg::askForGame);
    connect(main, &Tmainform::overrideFound, gameDialog, &Tavpdirdlg::preferChosenFolder);

    // The sound mods window is the main window's own, made once and opened on each request.
    auto* mods = new Tmodsform(ctx_, main);
    connect(main, &Tmainform::soundModsRequested, mods, [mods] {
        mods->refresh();
        mods->exec();
    });
    connect(mods, &Tmodsform::fastFilesWritten, main, &Tmainform::relistWritten);

    // What the other windows ask of the main window.
    connect(gameDialog, &Tavpdirdlg::folderChanged, main, [main] { main->setDirectoryKnown(false); });
    connect(skins, &TSkinform::previewRequested, main, &Tmainform::LoadSkin);
    connect(builder, &Tcrpatchform::destinationWanted, picker, &Treplaceform::pickDestinationFor);
    connect(editor, &Tnewffl::mainWindowWanted, this, &Application::showMainWindow);
    connect(builder, &Tcrpatchform::mainWindowWanted, this, &Application::showMainWindow);
    connect(restore, &Tpatchmgr::mainWindowWanted, this, &Application::showMainWindow);
    connect(restore, &Tpatchmgr::helpRequested, main, &Tmainform::Contents2Click);
    connect(marker, &TZentrova_Yowlpad::raiseRequested, this, &Application::raiseMainWindow);
    connect(marker->endpoint(), &ActivationEndpoint::fileHandedOver, main,
            [this](const QString& path) { openWhenReady(path); });

    // F1 opens the help from one place for every window that has it; the main window owns
    // the filter, so it goes with the windows.
    auto* helpKey = new HelpKey(main);
    QCoreApplication::instance()->installEventFilter(helpKey);
    connect(helpKey, &HelpKey::helpRequested, main, &Tmainform::Contents2Click);
    for (QWidget* window : std::initializer_list<QWidget*>{main, skins, gameDialog, log, restore, picker, builder, mods})
        HelpKey::offerMainHelp(window);

    main->installEventFilter(new StartupWatch(*this, main));
}

void Application::recoverCutShortChanges() {
    // A change to several fast files that a crash cut short is completed (or its files left as
    // they are, when changed since) before any window reads them, as every command does first.
    // A folder another Yowlpad is writing is left to it.
    try {
        for (const std::string& line : mods::recoverAtStart()) ctx_.AppendLog(fromPath(line));
    } catch (const Error& e) {
        ctx_.AppendLog(QStringLiteral("A change to the game's fast files that was cut short could not be completed yet: ") +
                       fromPath(e.what()));
    }
}

Application::~Application() {
    // The windows go in the reverse order of their making: the main window last but one, the
    // splash last.
    created_.clear();
    gameSounds_.reset();
    while (!kept_.empty()) kept_.pop_back();
    ctx_.onTerminate = previousTerminate_;
}

void Application::showMainWindow() { main_->show(); }

void Application::showGameSounds() {
    if (!gameSounds_) {
        auto* window = new TGameSounds(ctx_);
        gameSounds_.reset(window);
        connect(window, &TGameSounds::showInFastFileRequested, main_, &Tmainform::showSoundOf);
        HelpKey::offerMainHelp(window);
    }
    if (gameSounds_->isVisible()) {
        static_cast<TGameSounds*>(gameSounds_.get())->reload();
    } else {
        gameSounds_->show();
    }
    gameSounds_->raise();
    gameSounds_->activateWindow();
}

void Application::raiseMainWindow() {
    if (!main_->isVisible()) return;
    main_->raise();
    main_->activateWindow();
}

void Application::openWhenReady(const QString& path) {
    pending_ = path;
    openPending();
}

void Application::openPending() {
    if (ending_ || !mainShown_ || !main_->isVisible()) return;
    if (pending_.isEmpty() && startupOpened_) return;
    // A box or dialog waiting for its answer keeps its place: the file opens once it is gone.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(200, main_, [this] { openPending(); });
        return;
    }
    const bool first = !std::exchange(startupOpened_, true);
    // With no file named, the user picks up where they left off.
    if (pending_.isEmpty()) {
        if (first) main_->reopenLastFastFile();
        return;
    }
    const QString path = std::exchange(pending_, QString());
    main_->openChosenFile(path);
}

void Application::start() {
    if (Tsplash* splash = window<Tsplash>()) splash->show();
    else main_->show();
}

} // namespace yp
