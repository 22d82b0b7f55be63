#pragma once
// The controls of the main window's skinned face: picture controls, the panels that hold
// them, and the image buttons and image menu titles (a pressed and an unpressed picture
// stacked in a panel under a hit area that takes the mouse).

#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

namespace yp {

class AppContext;

// A picture control. It shows its picture from the top-left corner and crops whatever does
// not fit, unless it is made to take the size of every picture given to it.
class PictureControl : public QLabel {
    Q_OBJECT
public:
    PictureControl(const QString& name, QWidget* parent, const QRect& place, bool takesPictureSize = false);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

private:
    QPixmap picture_;
    bool takesPictureSize_;
};

// A panel of the face. A press on it that misses every hit area stops here: it neither runs a
// command nor drags the window.
class ImagePanel : public QWidget {
    Q_OBJECT
public:
    ImagePanel(const QString& name, QWidget* parent, const QRect& place, std::optional<QColor> colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The hit area of an image button or an image menu title: a control without a picture, on
// top of its two pictures, that receives the mouse and carries the hint.
//
// A left press plays the press sound and brings the pressed picture to the front. The hit
// area keeps the mouse until the release; on the left release, the command runs only when
// the pointer is still over the hit area, and only once it has returned do the release sound
// play and the pressed picture go back behind the unpressed one. So a command that shows a
// modal window or a menu does so with the pressed picture showing. The second press of a
// double click presses and releases the same way but runs no command. Other buttons do
// nothing.
class ImageButton : public QWidget {
    Q_OBJECT
public:
    ImageButton(AppContext& ctx, const QString& name, PictureControl* pressed, PictureControl* unpressed,
                const QRect& place, QString pressSound, QString releaseSound = {});

    PictureControl* const pressed;
    PictureControl* const unpressed;
    const QString pressSound;
    const QString releaseSound;  // "" for none
    std::function<void()> onClick;

    // Held: the pressed picture is above the unpressed one.
    bool isHeld() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void press(QMouseEvent* event, bool clicks);

    AppContext& ctx_;
    bool down_ = false;
    bool clicks_ = false;
};

} // namespace yp
