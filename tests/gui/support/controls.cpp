/*
 * Builds the failure for a control a test asked for and did not get, naming the window by object
 * name and class and telling an absent name apart from a child of another type; rowTexts flattens
 * a tree widget's top-level rows for whole-list comparison.
 */
#include "tests/gui/support/controls.hpp"

#include <QTreeWidget>

namespace yp::test::detail {

void missingControl(const QObject& window, const char* name, const char* type,
                    const std::source_location& where) {
    const QString windowName = window.objectName().isEmpty()
                                   ? QString::fromLatin1(window.metaObject()->className())
                                   : QStringLiteral("%1 (%2)").arg(window.objectName(),
                                                                   QString::fromLatin1(window.metaObject()->className()));
    // A child of that name but another type says the test asks for the wrong kind of control.
    const QObject* other = window.findChild<QObject*>(QString::fromLatin1(name));
    const QString message =
        other ? QStringLiteral("window %1: control \"%2\" is a %3, not a %4")
                    .arg(windowName, QString::fromLatin1(name), QString::fromLatin1(other->metaObject()->className()),
                         QString::fromLatin1(type))
              : QStringLiteral("window %1 has no control \"%2\" (%3)")
                    .arg(windowName, QString::fromLatin1(name), QString::fromLatin1(type));
    const QByteArray text = message.toUtf8();
    // The failure is recorded at the caller's file and line taken from the source_location, then
    // the throw leaves the test function so nothing runs on a null control.
    QTest::qFail(text.constData(), where.file_name(), static_cast<int>(where.line()));
    throw MissingControl(text.toStdString());
}

} // namespace yp::test::detail

namespace yp::test {

QStringList rowTexts(const QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        // Only top-level items are read, so child rows are left out; a row with cells "a" and "b"
        // becomes "a | b".
        for (int c = 0; c < list->columnCount(); ++c) cells << list->topLevelItem(i)->text(c);
        out << cells.join(" | ");
    }
    return out;
}

} // namespace yp::test
