#include "ui/app/zentrovaform.hpp"

#include "ui/app/appcontext.hpp"
#include "ui/platform/activation.hpp"

#include <QApplication>

namespace yp {

TZentrova_Yowlpad::TZentrova_Yowlpad(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Zentrova_Yowlpad"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(446, 75);
    endpoint_ = new ActivationEndpoint(ctx.activationName, this);
    connect(endpoint_, &ActivationEndpoint::activated, this, &TZentrova_Yowlpad::FormActivate);
    FormCreate();
}

void TZentrova_Yowlpad::FormCreate() { resize(0, 0); }

void TZentrova_Yowlpad::FormActivate() {
    // Restoring the application un-minimises each of its visible windows; a window the
    // program has hidden stays hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    emit raiseRequested();
    hide();
}

} // namespace yp
