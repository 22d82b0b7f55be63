#pragma once
// The patch builder: replacement WAVs aimed at sounds of the game's fast files.

#include <QDialog>

namespace yp {

class AppContext;

class Tcrpatchform : public QDialog {
    Q_OBJECT
public:
    explicit Tcrpatchform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

private:
    AppContext& ctx_;
};

} // namespace yp
