#pragma once
// The marker window: never seen, it exists so that another program can find this one by
// name and bring it to the front. Here the name is the activation endpoint's.

#include <QWidget>

namespace yp {

class AppContext;
class ActivationEndpoint;

class TZentrova_Yowlpad : public QWidget {
    Q_OBJECT
public:
    explicit TZentrova_Yowlpad(AppContext& ctx, QWidget* parent = nullptr);

    ActivationEndpoint* endpoint() const { return endpoint_; }

    // Another program asked for us: restore what is minimised and bring the main window forward.
    void FormActivate();

signals:
    // The main window should come forward, when it is shown.
    void raiseRequested();

private:
    void FormCreate();

    AppContext& ctx_;
    ActivationEndpoint* endpoint_;
};

} // namespace yp
