// The one place where an engine's error becomes a box: each kind reaches its box, with its text
// exactly as the engine wrote it, and a handler wrapped in guarded() stops after the box.
#include "platform/files.hpp"
#include "tests/gui/support/doubles.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"

#include <QtTest>
#include <exception>
#include <functional>
#include <stdexcept>

using namespace yp;
using namespace yp::test;

namespace {

struct Case {
    const char* what;
    std::function<void()> raise;
    MessageDecoder refusalText;
    QString kind;
    QString text;
};

void restoreThatCouldNotCopy() {
    try {
        throw IoError("open", "/game/fastfile/SND12.bak", "No such file or directory");
    } catch (const IoError&) {
        std::throw_with_nested(Refused("Error Couldnt Restore..Possible Cause DiskFull?"));
    }
}

// The texts are written out as the user reads them: "\u00e9" is what a game name's byte E9
// and a path's UTF-8 C3 A9 both show as.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"a failed write", [] { throw IoError("write", "/game/fastfile/SND12.FFL", "No space left on device"); },
         fromPath, "ioerror", "No space left on device"},
        {"a short read", [] { throw IoError::readBeyondEnd("/game/fastfile/SND12.FFL"); }, fromPath, "ioerror",
         "Read beyond end of file"},
        {"a file that is no WAV", [] { throw FormatError("/w/\xC3\xA9t\xC3\xA9.wav is not a WAV file: it has no \"data\" chunk."); },
         fromPath, "error", QStringLiteral("/w/\u00e9t\u00e9.wav is not a WAV file: it has no \"data\" chunk.")},
        {"a format error where refusals quote game names",
         [] { throw FormatError("/w/\xC3\xA9.wav is not a WAV file: it does not begin with \"RIFF\"."); }, fromGame,
         "error", QStringLiteral("/w/\u00e9.wav is not a WAV file: it does not begin with \"RIFF\".")},
        {"a full patch", [] { throw Refused("The patch is full: it can hold at most 1445 WAV files."); }, fromPath,
         "message", "The patch is full: it can hold at most 1445 WAV files."},
        {"a refused game name", [] { throw Refused("The name \"r\xE9veil\" has no extension."); }, fromGame, "message",
         QStringLiteral("The name \"r\u00e9veil\" has no extension.")},
        {"a refused path", [] { throw Refused("The WAV file /w/\xC3\xA9.wav is too large for a patch."); }, fromPath,
         "message", QStringLiteral("The WAV file /w/\u00e9.wav is too large for a patch.")},
        {"a refusal standing for its cause", restoreThatCouldNotCopy, fromPath, "message",
         "Error Couldnt Restore..Possible Cause DiskFull?"},
    };
    return table;
}

} // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT
private slots:
    void eachKindReachesItsBox_data();
    void eachKindReachesItsBox();
    void guardedStopsOnlyAfterABox();
};

void ErrorBoxTest::eachKindReachesItsBox_data() {
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < cases().size(); ++i) QTest::newRow(cases()[i].what) << int(i);
}

void ErrorBoxTest::eachKindReachesItsBox() {
    QFETCH(int, index);
    const Case& c = cases()[std::size_t(index)];

    ScriptedDialogs shown;
    try {
        c.raise();
        QFAIL("nothing thrown");
    } catch (const Error& e) {
        showError(shown, nullptr, e, c.refusalText);
    }
    QCOMPARE(shown.kinds(), QStringList{c.kind});
    QCOMPARE(shown.texts(), QStringList{c.text});

    // guarded() shows the very same box.
    ScriptedDialogs wrapped;
    QVERIFY(!guarded(wrapped, nullptr, c.raise, c.refusalText));
    QCOMPARE(wrapped.kinds(), QStringList{c.kind});
    QCOMPARE(wrapped.texts(), QStringList{c.text});
}

void ErrorBoxTest::guardedStopsOnlyAfterABox() {
    ScriptedDialogs dialogs;
    bool ran = false;
    QVERIFY(guarded(dialogs, nullptr, [&] { ran = true; }));
    QVERIFY(ran);
    QVERIFY(dialogs.shown().empty());

    // What is not an engine's error is no box's business: it goes on up, and nothing is shown.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, guarded(dialogs, nullptr, [] { throw std::logic_error("bug"); }));
    QVERIFY(dialogs.shown().empty());
}

QTEST_MAIN(ErrorBoxTest)
#include "errorbox_test.moc"
