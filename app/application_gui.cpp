#include "app/application_gui.hpp"

#include "app/appcontext_gui.hpp"
#include "app/avpdirdlgform.hpp"
#include "app/logform.hpp"
#include "app/mainform.hpp"
#include "app/splashform.hpp"
#include "app/zentrovaform.hpp"
#include "editor/newfflform.hpp"
#include "info/aboutform.hpp"
#include "info/help_gui.hpp"
#include "platform/ascii.hpp"
#include "patch/crpatchform.hpp"
#include "skin/skinform.hpp"
#include "sound/patchmgrform.hpp"
#include "sound/propform.hpp"
#include "sound/replaceform.hpp"

#include <QCoreApplication>

namespace yp {

bool noSplashSwitch(const QStringList& args) {
    if (args.isEmpty()) return false;
    // Only ASCII letters change: the switch is plain ASCII.
    const std::string first = args.first().toStdString();
    return equalsIgnoringCase(first, "-NOSPLASH") || equalsIgnoringCase(first, "/NOSPLASH");
}

template <class W> W* Application::create(std::unique_ptr<W>& slot) {
    slot = std::make_unique<W>(ctx_);
    QString name = QString::fromLatin1(slot->metaObject()->className());
    name = name.mid(name.lastIndexOf(':') + 1);
    order_ << name;
    return slot.get();
}

Application::Application(AppContext& ctx, bool withSplash) : ctx_(ctx) {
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
}

Application::~Application() {
    // The windows go; nothing may reach them through the context afterwards.
    ctx_.windows = Windows{};
}

void Application::start() {
    if (splash_) splash_->show();
    else mainform_->show();
}

} // namespace yp
