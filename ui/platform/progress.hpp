#pragma once
// The progress of a long piece of work on the window thread: a dialog that shows only once the
// work takes long enough to be waited for, and whose Cancel the work sees at its next step.
#include <QProgressDialog>
#include <QString>

class QWidget;

namespace yp {

class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& objectName, const QString& title, const QString& label);
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Shows `fraction` (0 to 1) done and lets a press of Cancel through; false once cancelled.
    bool advance(double fraction);

private:
    QProgressDialog dialog_;
};

} // namespace yp
