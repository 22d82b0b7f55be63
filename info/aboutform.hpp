/*
 * Declares the about dialog, which holds the application context by reference, so the context must
 * outlive it.
 */
#pragma once
// The about window.

#include <QDialog>

namespace yp {

class AppContext;

class Tabout : public QDialog {
    Q_OBJECT
public:
    explicit Tabout(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

private:
    AppContext& ctx_;
};

} // namespace yp
