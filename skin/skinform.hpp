/*
 * A dialog that keeps a reference to its AppContext and returns it from context().
 */
#pragma once
// The skin selector.

#include <QDialog>

namespace yp {

class AppContext;

class TSkinform : public QDialog {
    Q_OBJECT
public:
    explicit TSkinform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

private:
    AppContext& ctx_;
};

} // namespace yp
