#include "ui/platform/progress.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace yp {

namespace {
// Steps of the bar: fine enough that a long run moves it visibly.
constexpr int kSteps = 1000;
// Work that finishes sooner never shows its dialog.
constexpr int kShownAfterMs = 500;
} // namespace

WorkProgress::WorkProgress(QWidget* parent, const QString& objectName, const QString& title, const QString& label)
    : dialog_(label, QStringLiteral("Cancel"), 0, kSteps, parent) {
    dialog_.setObjectName(objectName);
    dialog_.setWindowTitle(title);
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(kShownAfterMs);
    dialog_.setMinimumWidth(360);
    // The work says when it is done; the dialog goes with this object.
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    dialog_.setValue(0);
}

bool WorkProgress::advance(double fraction) {
    dialog_.setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * (kSteps - 1))));
    // A press of Cancel waits in the event queue until it is looked at here.
    QCoreApplication::processEvents();
    return !dialog_.wasCanceled();
}

} // namespace yp
