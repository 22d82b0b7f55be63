/*
 * Helpers for driving and inspecting widgets in window tests: presses routed to the child under a
 * point, checks that text fits a widget's contents rectangle, line lists read from list, combo and
 * sound-list widgets, and a screenshot compared against a reference PNG.
 */
#include "tests/gui/support/reach.hpp"
#include "ui/mainwindow/displays.hpp"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include <cstdlib>

namespace yp::test {

QWidget* pressTarget(QWidget* window, QPoint at) {
    QWidget* child = window->childAt(at);
    // A point over no child, or outside the window, presses the window itself.
    return child ? child : window;
}

void pressAt(QWidget* window, QPoint at, Qt::MouseButton button) {
    QWidget* target = pressTarget(window, at);
    // The point is given in window coordinates and mapped into the target's own, which QTest
    // expects.
    const QPoint local = target->mapFrom(window, at);
    QTest::mousePress(target, button, {}, local);
    // A press may close the window it landed on; the release then goes nowhere.
    if (target->isVisible()) QTest::mouseRelease(target, button, {}, local);
}

QPoint centreIn(const QWidget* window, const QWidget* w) { return w->mapTo(window, w->rect().center()); }

bool textFits(const QWidget* w, const QString& text, int flags) {
    const QRect room = w->contentsRect();
    // Fits only when the text's bounding rectangle, laid out inside the contents rectangle with
    // these flags, lies wholly within it.
    return room.contains(w->fontMetrics().boundingRect(room, flags, text));
}

bool captionFits(const QLabel* label) {
    // Word wrap is passed along so a wrapped caption is measured over several lines.
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    return textFits(label, label->text(), flags);
}

QStringList listLines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QStringList listLines(const SoundList* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->lineText(i);
    return out;
}

SoundLine soundLine(const SoundList* list, int row) {
    return {list->lineText(row), list->lineIcon(row), list->lineToolTip(row)};
}

QStringList comboLines(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

} // namespace yp::test

namespace yp::test {

QString lookDiffers(const QImage& shot, const QString& name, double tolerance) {
    const QString path = QStringLiteral(YOWLPAD_REFERENCE_DIR "/") + name + ".png";
    // Both images are converted to RGB32 so the comparison reads pixels the same way whatever
    // format the screenshot had.
    const QImage got = shot.convertToFormat(QImage::Format_RGB32);
    // A reference is written only when it is missing and the variable is set; the call then
    // returns success without comparing.
    if (!QFile::exists(path) && qEnvironmentVariableIsSet("YOWLPAD_WRITE_REFERENCES"))
        // A palette of 216 colours keeps the picture small; each shade is at most 26 off.
        return got.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither).save(path) ? QString()
                                                                                             : "cannot write " + path;
    const QImage want = QImage(path).convertToFormat(QImage::Format_RGB32);
    if (want.isNull()) return "no reference picture " + path;
    if (want.size() != got.size())
        return QStringLiteral("size %1x%2, reference %3x%4")
            .arg(got.width()).arg(got.height()).arg(want.width()).arg(want.height());
    // A pixel counts as different when any channel is off by more than 64; red 200 against 130 is
    // off by 70 and counts.
    const int faint = 64;
    qint64 off = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const QRgb g = got.pixel(x, y), w = want.pixel(x, y);
            if (std::abs(qRed(g) - qRed(w)) > faint || std::abs(qGreen(g) - qGreen(w)) > faint ||
                std::abs(qBlue(g) - qBlue(w)) > faint)
                ++off;
        }
    // tolerance is a fraction of all pixels: 0.01 on a 400x300 shot allows 1200 differing pixels.
    const qint64 allowed = qint64(tolerance * double(got.width()) * double(got.height()));
    if (off <= allowed) return {};
    // On failure the rendered shot is saved in the temporary folder as name-rendered.png so it can
    // be inspected.
    got.save(QDir::temp().filePath(name + "-rendered.png"));
    return QStringLiteral("%1 pixels differ (at most %2 may); the rendered window is in %3")
        .arg(off).arg(allowed).arg(QDir::temp().filePath(name + "-rendered.png"));
}

} // namespace yp::test
