#pragma once
// The destination picker: which sound of which fast file a patch member replaces.

#include <QDialog>

namespace yp {

class AppContext;

class Treplaceform : public QDialog {
    Q_OBJECT
public:
    explicit Treplaceform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

private:
    AppContext& ctx_;
};

} // namespace yp
