// The test helper that reaches a window's controls by object name: a control that is not there,
// or is another kind of control, must fail the test where it was asked for and say which window
// and which control, never hand back a null pointer.

#include "tests/gui/support/controls.hpp"

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

using namespace yp::test;

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    void findsTheNamedControlAtAnyDepth();
    void missingOrOtherKindFailsNamingWindowAndControl_data();
    void missingOrOtherKindFailsNamingWindowAndControl();
};

void ControlsTest::findsTheNamedControlAtAnyDepth() {
    QWidget window;
    window.setObjectName("window");
    auto* box = new QWidget(&window);
    auto* ok = new QPushButton("&OK", box);
    ok->setObjectName("okb");
    auto* other = new QPushButton("&Cancel", &window);
    other->setObjectName("Button2");
    QCOMPARE(control<QPushButton>(window, "okb"), ok);
    QCOMPARE(control<QPushButton>(window, "Button2"), other);
}

void ControlsTest::missingOrOtherKindFailsNamingWindowAndControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "nosuch" << R"(window window (QWidget) has no control "nosuch" (QPushButton))";
    QTest::newRow("another kind") << "caption" << R"(window window (QWidget): control "caption" is a QLabel, not a QPushButton)";
}

void ControlsTest::missingOrOtherKindFailsNamingWindowAndControl() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    QWidget window;
    window.setObjectName("window");
    (new QLabel("text", &window))->setObjectName("caption");
    // The recorded failure is the expected one here and uses up the expectation, so the checks
    // after it count again; had nothing been recorded, the first of them would pass unexpectedly
    // and fail the test.
    QEXPECT_FAIL("", "the window has no such push button", Continue);
    bool stopped = false;
    QString what;
    try {
        const QByteArray n = name.toLatin1();
        control<QPushButton>(window, n.constData());
    } catch (const MissingControl& e) {
        stopped = true;
        what = QString::fromUtf8(e.what());
    }
    QVERIFY2(stopped, "the test went on past the missing control");
    QCOMPARE(what, message);
}

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
