#pragma once
// Wav Properties: the format of the selected sound, read from its WAV header.

#include <QWidget>

namespace yp {

class AppContext;

class Tpropform : public QWidget {
    Q_OBJECT
public:
    explicit Tpropform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

private:
    AppContext& ctx_;
};

} // namespace yp
