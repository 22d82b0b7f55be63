#pragma once
// Restore Fastfiles: puts a fast file's backup back in its place.

#include <QDialog>

namespace yp {

class AppContext;

class Tpatchmgr : public QDialog {
    Q_OBJECT
public:
    explicit Tpatchmgr(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

private:
    AppContext& ctx_;
};

} // namespace yp
