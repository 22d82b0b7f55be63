#pragma once
// The fast-file editor: composes a new fast file from WAV files and the sounds of others.

#include <QMainWindow>

namespace yp {

class AppContext;

class Tnewffl : public QMainWindow {
    Q_OBJECT
public:
    explicit Tnewffl(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

private:
    AppContext& ctx_;
};

} // namespace yp
