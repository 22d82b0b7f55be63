#pragma once
// The main window's text displays: captions that grow with their text, and the sound list.

#include <QElapsedTimer>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <functional>

namespace yp {

// A transparent label over the background picture. Its size follows its text: set through
// this class, every new text resizes it from its top-left corner.
class Caption : public QLabel {
    Q_OBJECT
public:
    Caption(const QString& name, const QString& text, QWidget* parent, const QPoint& place, const QFont& font,
            const QColor& colour);
    void setText(const QString& text);
};

// The sound list: fixed 13-pixel lines. `onClick` runs when the user picks a line with the
// left mouse button or moves the selection with the keyboard, never when the program sets
// the selection itself. A right press opens the popup menu without moving the selection.
class SoundList : public QListWidget {
    Q_OBJECT
public:
    SoundList(const QString& name, QWidget* parent, const QRect& place);

    static constexpr int kLineHeight = 13;
    std::function<void()> onClick;

    // Typing a name's first letters selects the next line shown that begins with them: the
    // lines the filter box hides are passed over, as the arrow keys pass over them.
    void keyboardSearch(const QString& search) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString typed_;
    QElapsedTimer typing_;
};

// Times New Roman where it is installed, else its metric twin Liberation Serif.
QFont serifFont(int pixelSize, bool bold);
// The dialog font the design asked for, MS Sans Serif, or a plain sans font of that size.
QFont sansFont(int pixelSize);

} // namespace yp
