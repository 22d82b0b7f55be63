// The filter box over the main window's sound list: it narrows the list as one types, keeps
// every line at its sound's index, and the sound operations act on the sound shown selected.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/support/fflbuilder.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/imagebutton.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"

#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QtTest>

using namespace yp;
using namespace yp::test;

namespace {

// Names chosen so that case, a match inside a name and a match on the extension all show.
const std::vector<std::string> kNames = {"Drip.wav", "hum.wav", "ROAR.wav", "drum_loop.wav", "alarm.wav"};

std::vector<FflEntry> entries() {
    std::vector<FflEntry> out;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        out.push_back({"sound\\Env\\Colony\\" + kNames[i], wavBytes({22050, 1, 16, std::uint32_t(40 + 10 * i), 1, char('a' + i)})});
    return out;
}

struct Listed {
    MainWindowFixture f;
    RfflLayout layout{rfflLayout(entries())};
    QString path;
    SoundList* wavlist;
    QLineEdit* filter;

    Listed() {
        path = f.writeFastFile("Colony.ffl", layout.bytes);
        f.main->OpenFastFile(path);
        control<QProgressBar>(*f.main, "progressbar")->hide();
        f.main->show();
        wavlist = control<SoundList>(*f.main, "wavlist");
        filter = control<QLineEdit>(*f.main, "wavfilter");
    }
    void type(const QString& text) {
        filter->clear();
        QTest::keyClicks(filter, text);
    }
    // The names of the lines shown, in order.
    QStringList shown() const {
        QStringList out;
        for (int i = 0; i < wavlist->count(); ++i)
            if (!wavlist->isRowHidden(i)) out << wavlist->lineText(i);
        return out;
    }
    void clickLine(int row) {
        const QRect line = wavlist->lineRect(row);
        QTest::mouseClick(wavlist->viewport(), Qt::LeftButton, {}, line.center());
    }
};

} // namespace

class SoundFilterTest : public QObject {
    Q_OBJECT
private slots:
    void narrowsAsOneTypes_data();
    void narrowsAsOneTypes();
    void linesKeepTheirIndexes();
    void escapeClears();
    void aHiddenSelectionMovesToAShownLine();
    void keyboardSkipsHiddenLines();
    void playAndImportActOnTheShownLine();
    void appliedToTheNextFileListed();
    void sitsAboveTheList();
};

void SoundFilterTest::narrowsAsOneTypes_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{"Drip.wav", "hum.wav", "ROAR.wav", "drum_loop.wav", "alarm.wav"};
    QTest::newRow("nothing typed") << "" << all;
    QTest::newRow("any case") << "dR" << QStringList{"Drip.wav", "drum_loop.wav"};
    QTest::newRow("inside a name") << "ar" << QStringList{"ROAR.wav", "alarm.wav"};
    QTest::newRow("the extension") << ".WAV" << all;
    QTest::newRow("no sound") << "zzz" << QStringList{};
    QTest::newRow("the path is not the name") << "Colony" << QStringList{};
}

void SoundFilterTest::narrowsAsOneTypes() {
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Listed l;
    QCOMPARE(l.filter->placeholderText(), QString("Filter"));
    l.type(typed);
    QCOMPARE(l.shown(), shown);
    // Every sound is still listed.
    QCOMPARE(l.wavlist->count(), int(kNames.size()));
}

// A hidden line is never taken out: each line still names the sound at its index in the
// listing, and the session's selection is the line's index.
void SoundFilterTest::linesKeepTheirIndexes() {
    Listed l;
    l.type("r");  // Drip, ROAR, drum_loop, alarm
    QCOMPARE(l.shown(), (QStringList{"Drip.wav", "ROAR.wav", "drum_loop.wav", "alarm.wav"}));
    for (int i = 0; i < l.wavlist->count(); ++i)
        QCOMPARE(toPath(l.wavlist->lineText(i)), l.f.main->session().listing().wavrec[std::size_t(i)].name);
    l.clickLine(3);
    QCOMPARE(l.f.main->session().selected(), std::optional<std::size_t>(3));
    QCOMPARE(control<Caption>(*l.f.main, "wavlabel")->text(), QString("drum_loop.wav"));
    QCOMPARE(control<Caption>(*l.f.main, "lengthlabel")->text(), QString::number(44 + 70));
}

void SoundFilterTest::escapeClears() {
    Listed l;
    l.type("hum");
    QCOMPARE(l.shown(), QStringList{"hum.wav"});
    QTest::keyClick(l.filter, Qt::Key_Escape);
    QCOMPARE(l.filter->text(), QString());
    QCOMPARE(l.shown().size(), int(kNames.size()));
    // The selection moved to the one line shown stays there once all show again.
    QCOMPARE(l.wavlist->currentRow(), 1);
}

// The selected line hidden by the filter would leave the operations acting on a sound the
// user cannot see: the selection goes to the first line shown, and with none shown there is
// none, so Play and Import say so instead of acting.
void SoundFilterTest::aHiddenSelectionMovesToAShownLine() {
    Listed l;
    QCOMPARE(l.wavlist->currentRow(), 0);
    l.type("ar");
    QCOMPARE(l.wavlist->currentRow(), 2);
    QCOMPARE(l.f.main->session().selected(), std::optional<std::size_t>(2));
    QCOMPARE(control<Caption>(*l.f.main, "wavlabel")->text(), QString("ROAR.wav"));
    // A line that still shows keeps the selection.
    l.clickLine(4);
    l.type("alarm");
    QCOMPARE(l.wavlist->currentRow(), 4);

    l.type("nothing like it");
    QCOMPARE(l.f.main->session().selected(), std::nullopt);
    l.f.main->wavlistDblClick();
    QVERIFY(l.f.h.sound.played.empty());
    l.f.main->importClick();
    QCOMPARE(l.f.h.dialogs.texts(), (QStringList{"No Wav Selected", "No Wav Selected"}));
}

void SoundFilterTest::keyboardSkipsHiddenLines() {
    Listed l;
    l.type("r");  // hides hum (1)
    QCOMPARE(l.wavlist->currentRow(), 0);
    const int want[] = {2, 3, 4, 4};
    for (int row : want) {
        QTest::keyClick(l.wavlist, Qt::Key_Down);
        QCOMPARE(l.wavlist->currentRow(), row);
    }
    QTest::keyClick(l.wavlist, Qt::Key_Home);
    QCOMPARE(l.wavlist->currentRow(), 0);
    l.type("m");  // hum, drum_loop, alarm
    QCOMPARE(l.wavlist->currentRow(), 1);
    QTest::keyClick(l.wavlist, Qt::Key_End);
    QCOMPARE(l.wavlist->currentRow(), 4);
    QTest::keyClick(l.wavlist, Qt::Key_Up);
    QCOMPARE(l.wavlist->currentRow(), 3);
    // Each move showed its sound.
    QCOMPARE(control<Caption>(*l.f.main, "wavlabel")->text(), QString("drum_loop.wav"));

    // Typing a name's first letters finds shown lines only.
    l.type("u");  // hum, drum_loop
    const struct { Qt::Key key; int row; } typed[] = {
        {Qt::Key_H, 1}, {Qt::Key_D, 3}, {Qt::Key_D, 3}, {Qt::Key_A, 3},
    };
    for (const auto& t : typed) {
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClick(l.wavlist, t.key);
        QCOMPARE(l.wavlist->currentRow(), t.row);
    }
    l.type("r");  // hum hidden again; Drip and drum_loop begin with "dr"
    QTest::keyClick(l.wavlist, Qt::Key_Home);
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(l.wavlist, "dru");
    QCOMPARE(l.wavlist->currentRow(), 3);
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClick(l.wavlist, Qt::Key_H);
    QCOMPARE(l.wavlist->currentRow(), 3);
    QCOMPARE(control<Caption>(*l.f.main, "wavlabel")->text(), QString("drum_loop.wav"));
}

// After filtering, a double click plays the sound of the line clicked, and Import replaces it:
// the shown line's index is the sound's, whatever is hidden above it.
void SoundFilterTest::playAndImportActOnTheShownLine() {
    Listed l;
    l.type("r");  // hides hum (1); ROAR is the second line shown, the third listed
    const QRect line = l.wavlist->lineRect(2);
    QTest::mousePress(l.wavlist->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(l.wavlist->viewport(), Qt::LeftButton, {}, line.center());
    QCOMPARE(l.f.h.sound.played.size(), std::size_t(1));
    const auto& image = l.f.h.sound.played[0].image;
    QCOMPARE(std::string(image.begin(), image.end()), entries()[2].data);

    const std::string wav = wavBytes({11025, 1, 8, 77, 1, 'w'});
    l.f.h.dialogs.answerPath(fromPath(l.f.h.dir.write("in/new.wav", wav)));
    control<ImageButton>(*l.f.main, "import")->onClick();
    std::vector<FflEntry> want = entries();
    want[2].data = wav;
    QCOMPARE(files::readWholeFile(toPath(l.path)), rfflBytes(want));
}

// A file listed while a filter is typed is filtered as it is listed, and its first shown
// sound is the one selected and described.
void SoundFilterTest::appliedToTheNextFileListed() {
    Listed l;
    l.type("loop");
    QCOMPARE(l.shown(), QStringList{"drum_loop.wav"});
    const std::vector<FflEntry> other = {{"sound\\Env\\Hive\\door.wav", wavBytes(22050, 1, 16, 30)},
                                         {"sound\\Env\\Hive\\loop_b.wav", wavBytes(22050, 2, 16, 64)},
                                         {"sound\\Env\\Hive\\Loop_c.wav", wavBytes(22050, 1, 8, 20)}};
    l.f.main->OpenFastFile(l.f.writeFastFile("Hive.ffl", rfflBytes(other)));
    QCOMPARE(l.wavlist->count(), 3);
    QCOMPARE(l.shown(), (QStringList{"loop_b.wav", "Loop_c.wav"}));
    QCOMPARE(l.wavlist->currentRow(), 1);
    QCOMPARE(l.f.main->session().selected(), std::optional<std::size_t>(1));
    QCOMPARE(control<Caption>(*l.f.main, "wavlabel")->text(), QString("loop_b.wav"));
    QCOMPARE(control<Caption>(*l.f.main, "lengthlabel")->text(), QString::number(44 + 64));
}

// The box is where the user finds it: just above the list, as wide, and nothing else of the
// window's face is under it.
void SoundFilterTest::sitsAboveTheList() {
    Listed l;
    const QRect box = l.filter->geometry();
    const QRect list = l.wavlist->geometry();
    QCOMPARE(box.left(), list.left());
    QCOMPARE(box.width(), list.width());
    QCOMPARE(box.bottom() + 1, list.top());
    QVERIFY(box.height() >= l.filter->fontMetrics().height());
    for (const char* other : {"Panel2", "fflcombo"})
        QVERIFY2(!box.intersects(control<QWidget>(*l.f.main, other)->geometry()), other);
    // What the list shows still fits whole lines.
    QVERIFY(list.height() / SoundList::kLineHeight >= 10);
}

QTEST_MAIN(SoundFilterTest)
#include "soundfilter_test.moc"
