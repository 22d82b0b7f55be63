#include "ui/info/help.hpp"

#include "info/weblinks.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/shell.hpp"
#include "ui/platform/text.hpp"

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

namespace {

// The property that marks a window offering the main help.
constexpr const char* kOffersMainHelp = "offersMainHelp";

} // namespace

HelpKey::HelpKey(QObject* parent) : QObject(parent) {}

void HelpKey::offerMainHelp(QWidget* window) { window->setProperty(kOffersMainHelp, true); }

bool HelpKey::opensHelp(const QObject* receiver) {
    if (!receiver->isWidgetType()) return false;
    const QWidget* window = static_cast<const QWidget*>(receiver)->window();
    // The list that drops down from a combo box is a window of its own, but it is still the
    // combo box the user is typing into; a popup menu is not a control of the window.
    while (window->windowType() == Qt::Popup && !qobject_cast<const QMenu*>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    return window->property(kOffersMainHelp).toBool();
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
    emit helpRequested();
    return true;
}

} // namespace yp
