#pragma once
// What a user can reach and read on a window, checked the way the user meets it rather than by
// the numbers the window was laid out with:
//
//   pressTarget(window, at)       the control a press at `at` (window coordinates) lands on:
//                                 the topmost visible child there, or the window itself
//   pressAt(window, at, button)   presses and releases there, on whatever takes the press
//   centreIn(window, w)           the centre of `w`, in `window`'s coordinates
//   captionFits(label)            the label's text, drawn in its own font with its own
//                                 alignment, fits inside it: nothing is cut off
//   textFits(w, text, flags)      the same for any control that draws `text` inside its rect
//   listLines(list), comboLines(box)
//                                 the lines a list or a drop-down list shows, in order; for
//                                 the main window's sound list, every line listed, shown or
//                                 hidden by the filter
//   soundLine(list, row)          what line `row` of the sound list shows: text, icon, tooltip

#include <QIcon>
#include <QPoint>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QListWidget;
class QWidget;

namespace yp {
class SoundList;
}

namespace yp::test {

struct SoundLine {
    QString text;
    QIcon icon;
    QString toolTip;
};

QWidget* pressTarget(QWidget* window, QPoint at);
void pressAt(QWidget* window, QPoint at, Qt::MouseButton button = Qt::LeftButton);
QPoint centreIn(const QWidget* window, const QWidget* w);
bool textFits(const QWidget* w, const QString& text, int flags);
bool captionFits(const QLabel* label);
QStringList listLines(const QListWidget* list);
QStringList listLines(const SoundList* list);
SoundLine soundLine(const SoundList* list, int row);
QStringList comboLines(const QComboBox* box);

} // namespace yp::test

class QImage;

namespace yp::test {

// Holds a rendered window against its reviewed reference picture (tests/gui/reference/<name>.png):
// the same size, and at most `tolerance` (a thousandth by default) of the pixels off by more
// than a faint shade, so a slightly different smoothing of letters passes while a moved,
// missing or recoloured caption does not. Returns "" when they match, else what differs. With
// YOWLPAD_WRITE_REFERENCES set, a missing reference is written from `shot` instead, to be
// looked at before it is committed.
QString lookDiffers(const QImage& shot, const QString& name, double tolerance = 0.001);

} // namespace yp::test
