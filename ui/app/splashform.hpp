#pragma once
// The splash window: a borderless picture that grows about the screen's centre for a few
// seconds while the scream plays, then hands over to the main window.

#include <QWidget>

class QLabel;
class QTimer;

namespace yp {

class AppContext;

class Tsplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 80;
    static constexpr unsigned kHandOverTick = 45;

    explicit Tsplash(AppContext& ctx, QWidget* parent = nullptr);

    // One tick of Timer1: grow while narrower than 500, hand over on the 45th tick.
    void Timer1Timer();
    unsigned ticks() const { return ticks_; }

signals:
    // The splash has gone: the main window takes over.
    void handedOver();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* Image1;  // the splash picture, stretched over the whole window as it grows
    QTimer* Timer1;  // the 80 ms tick that grows the window and ends the splash

    void FormCreate();
    void FormShow();

    AppContext& ctx_;
    unsigned ticks_ = 0;
};

} // namespace yp
