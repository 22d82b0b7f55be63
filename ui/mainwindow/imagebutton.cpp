/*
 * Carries out the behaviour the header describes for the face's controls. A PictureControl keeps
 * its own copy of the picture it shows. An ImagePanel optionally fills itself with a colour. An
 * ImageButton tracks one left press in down_ and shows it by restacking its two sibling pictures
 * within their shared parent.
 */
#include "ui/mainwindow/imagebutton.hpp"

#include "ui/app/appcontext.hpp"

#include <QMouseEvent>

namespace yp {

PictureControl::PictureControl(const QString& name, QWidget* parent, const QRect& place, bool takesPictureSize)
    : QLabel(parent), takesPictureSize_(takesPictureSize) {
    setObjectName(name);
    setGeometry(place);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
}

void PictureControl::setPicture(const QPixmap& picture) {
    picture_ = picture;
    setPixmap(picture);
    // A null picture leaves the control at its current size.
    if (takesPictureSize_ && !picture.isNull()) resize(picture.size());
}

ImagePanel::ImagePanel(const QString& name, QWidget* parent, const QRect& place, std::optional<QColor> colour)
    : QWidget(parent) {
    setObjectName(name);
    setGeometry(place);
    if (colour) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, *colour);
        setPalette(pal);
    }
}

// Accepting the press keeps it from reaching the parent window.
void ImagePanel::mousePressEvent(QMouseEvent* event) { event->accept(); }

ImageButton::ImageButton(AppContext& ctx, const QString& name, PictureControl* pressedPicture,
                         PictureControl* unpressedPicture, const QRect& place, QString press, QString release)
    : QWidget(pressedPicture->parentWidget()), pressed(pressedPicture), unpressed(unpressedPicture),
      pressSound(std::move(press)), releaseSound(std::move(release)), ctx_(ctx) {
    setObjectName(name);
    setGeometry(place);
}

bool ImageButton::isHeld() const {
    // Children are listed bottom to top, and raise()/lower() move a widget within this list, so
    // the later index is the one on top.
    const QObjectList& stack = parentWidget()->children();
    return stack.indexOf(pressed) > stack.indexOf(unpressed);
}

void ImageButton::mousePressEvent(QMouseEvent* event) { press(event, true); }

void ImageButton::mouseDoubleClickEvent(QMouseEvent* event) { press(event, false); }

void ImageButton::press(QMouseEvent* event, bool clicks) {
    event->accept();
    // While down_ is set, a second press is ignored until the release clears it.
    if (event->button() != Qt::LeftButton || down_) return;
    down_ = true;
    clicks_ = clicks;
    ctx_.PlayInterfaceSound(pressSound);
    pressed->raise();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton || !down_) return;
    down_ = false;
    // A double click's press sets clicks_ false, so its release runs nothing.
    if (clicks_ && rect().contains(event->position().toPoint()) && onClick) onClick();
    if (!releaseSound.isEmpty()) ctx_.PlayInterfaceSound(releaseSound);
    // Sends the pressed picture to the bottom of its parent's stack, below the unpressed one.
    pressed->lower();
}

} // namespace yp
