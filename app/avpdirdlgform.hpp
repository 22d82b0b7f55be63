#pragma once
// The game directory dialog: the user points at the folder that holds avp.exe.

#include <QDialog>

namespace yp {

class AppContext;

class Tavpdirdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tavpdirdlg(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

private:
    AppContext& ctx_;
};

} // namespace yp
