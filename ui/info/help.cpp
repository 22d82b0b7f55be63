#include "ui/info/help.hpp"

#include "info/weblinks.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/app/logform.hpp"
#include "ui/game/avpdirdlgform.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/patch/crpatchform.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/shell.hpp"
#include "ui/platform/text.hpp"
#include "ui/skin/skinform.hpp"
#include "ui/sound/patchmgrform.hpp"
#include "ui/sound/replaceform.hpp"

#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace yp {

bool OpenWithShell(AppContext& ctx, const QString& target, ShowState) {
    return ctx.shell().open(fromPath(shellTarget(toPath(target))));
}

void reportHelpNotOpened(AppContext& ctx, QWidget* parent, const QString& missing) {
    const QString noOpener = ctx.shell().noOpenerMessage();
    if (noOpener.isEmpty()) ctx.dialogs().message(parent, missing);
    else ctx.dialogs().error(parent, noOpener);
}

void openMainHelp(AppContext& ctx) {
    if (ctx.windows.mainform) ctx.windows.mainform->Contents2Click();
}

HelpKey::HelpKey(AppContext& ctx, QObject* parent) : QObject(parent), ctx_(ctx) {}

bool HelpKey::opensHelp(const QObject* receiver) const {
    if (!receiver->isWidgetType()) return false;
    const QWidget* window = static_cast<const QWidget*>(receiver)->window();
    // The list that drops down from a combo box is a window of its own, but it is still the
    // combo box the user is typing into; a popup menu is not a control of the window.
    while (window->windowType() == Qt::Popup && !qobject_cast<const QMenu*>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    const Windows& w = ctx_.windows;
    const QWidget* withHelp[] = {w.mainform, w.skinform, w.avpdirdlg, w.logform, w.patchmgr, w.replaceform, w.crpatchform};
    for (const QWidget* candidate : withHelp)
        if (candidate && candidate == window) return true;
    return false;
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 || !opensHelp(watched)) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so no shortcut takes it: the press then arrives here as a key press.
        event->accept();
        return true;
    }
    openMainHelp(ctx_);
    return true;
}

} // namespace yp
