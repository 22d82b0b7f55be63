#include "ui/mainwindow/application.hpp"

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
#include "ui/skin/skinform.hpp"
#include "ui/sound/patchmgrform.hpp"
#include "ui/sound/propform.hpp"
#include "ui/sound/replaceform.hpp"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>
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

template <class W> W* Application::create(std::unique_ptr<W>& slot) {
    slot = std::make_unique<W>(ctx_);
    QString name = QString::fromLatin1(slot->metaObject()->className());
    name = name.mid(name.lastIndexOf(':') + 1);
    order_ << name;
    return slot.get();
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
    if (withSplash) ctx.windows.splash = create(splash_);
    ctx.windows.mainform = create(mainform_);
    ctx.windows.crpatchform = create(crpatchform_);
    ctx.windows.replaceform = create(replaceform_);
    ctx.windows.avpdirdlg = create(avpdirdlg_);
    ctx.windows.about = create(about_);
    ctx.windows.logform = create(logform_);
    ctx.logWindowCreated();
    ctx.windows.patchmgr = create(patchmgr_);
    ctx.windows.skinform = create(skinform_);
    ctx.windows.marker = create(marker_);
    ctx.windows.newffl = create(newffl_);
    ctx.windows.propform = create(propform_);
    // F1 opens the help from one place for every window that has it; the main window owns
    // the filter, so it goes with the windows.
    QCoreApplication::instance()->installEventFilter(new HelpKey(ctx, mainform_.get()));
    mainform_->installEventFilter(new StartupWatch(*this, mainform_.get()));
    QObject::connect(marker_->endpoint(), &ActivationEndpoint::fileHandedOver, mainform_.get(),
                     [this](const QString& path) { openWhenReady(path); });
}

Application::~Application() {
    // The windows go; nothing may reach them through the context afterwards.
    ctx_.windows = Windows{};
    ctx_.onTerminate = previousTerminate_;
}

void Application::openWhenReady(const QString& path) {
    pending_ = path;
    openPending();
}

void Application::openPending() {
    if (pending_.isEmpty() || ending_ || !mainShown_ || !mainform_->isVisible()) return;
    // A box or dialog waiting for its answer keeps its place: the file opens once it is gone.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(200, mainform_.get(), [this] { openPending(); });
        return;
    }
    const QString path = std::exchange(pending_, QString());
    mainform_->openChosenFile(path);
}

void Application::start() {
    if (splash_) splash_->show();
    else mainform_->show();
}

} // namespace yp
