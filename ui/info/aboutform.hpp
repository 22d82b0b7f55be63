#pragma once
// The about window: the version facts over the about picture, credits scrolling up in a
// clipped box, a link to the maker's web site, a link that starts a support e-mail, and an
// invisible close spot in the lower right corner.

#include <QDialog>
#include <QLabel>
#include <functional>

class QFrame;
class QPlainTextEdit;
class QTimer;

namespace yp {

class AppContext;

// A text that runs `onClick` when the left button is pressed and released over it.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A spot that draws nothing and reports every button pressed on it.
class ClickSpot : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(Qt::MouseButton)> onPress;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class Tabout : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCreditsTop = 232;  // Memo1's top at rest: just below the box

    explicit Tabout(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    void Timer1Timer();
    void zentrovawwwClick();
    void supportClick();
    void Shape1MouseDown(Qt::MouseButton button);
    // Puts the credits back below their box, so the next opening starts them from the bottom.
    void rewindCredits();
    // Help > About: shown until closed, then the credits rewound for the next time.
    void showCredits();

    // The closing sound's fallback when no "zoom" sound is found; the desktop's beep unless
    // replaced.
    std::function<void()> beep;

    // The credits shown in Memo1.
    static QString creditsText();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing (frame button, close spot, Escape) ends here.
    void done(int result) override;

private:
    QLabel* abtbg;      // the about picture, filling the window
    QLabel* Label1;     // "Version 2.01 (28/05/2000)"
    QLabel* exesize;
    QLabel* Label2;     // "5050 Lines Of Code"
    QLabel* Label3;     // "Win32 Debug"
    LinkLabel* zentrovawww;
    LinkLabel* support;
    ClickSpot* Shape1;  // the invisible close spot in the lower right corner (hint "close")
    QFrame* Panel1;     // the black box that clips the credits
    QPlainTextEdit* Memo1;  // the credits, taller than Panel1 and moved up inside it to scroll
    QTimer* Timer1;     // the 150 ms tick that scrolls the credits while the window is shown

    void FormCreate();
    void FormShow();
    void FormClose();

    AppContext& ctx_;
};

} // namespace yp
