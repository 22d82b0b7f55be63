// Sounds the game will not play, in the windows: the warning box before the main window's
// import and the editor's Add take one (Convert, Use As Is, Cancel), the marks in the sound
// list, the Wav Properties window's verdict, and the Action menu's Convert Audio.

#include "platform/files.hpp"
#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/mainwindow.hpp"
#include "tests/gui/support/reach.hpp"
#include "tests/support/fflbuilder.hpp"
#include "tests/support/gamerules.hpp"
#include "tests/support/tone.hpp"
#include "tests/support/wavgen.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/editor/newfflform.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/propform.hpp"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

using namespace yp;
using namespace yp::test;

namespace {

const QStringList kChoiceButtons{"Convert", "Use As Is", "Cancel"};
const QString kFloatReason = "32-bit float samples; the game plays 8- or 16-bit PCM";

// A modder's export: 2 s of 48 kHz stereo float, 768,000 data bytes. Converted to fit the
// game's 250,000 bytes, mono comes before a lower rate: 2 s of 16-bit mono at 48,000 Hz is
// 192,000 bytes.
ToneWav floatExport(double seconds = 2.0) {
    return {.rate = 48000, .channels = 2, .seconds = seconds, .encoding = Encoding::Float32};
}

// Sounds of a fast file, one per kind of trouble, with the words the game-ready check gives.
struct Listed {
    const char* name;
    std::string data;
    QString reason;   // "" for a sound the game plays
};
std::vector<Listed> mixedSounds() {
    return {{"drip.wav", wavBytes(22050, 1, 16, 200), ""},
            {"float.wav", makeWav({.seconds = 0.01, .encoding = Encoding::Float32}), kFloatReason},
            {"listed.wav", makeWav({.seconds = 0.01, .beforeFmt = {{"LIST", std::string("INFOISFT\4\0\0\0abc\0", 16)}}}),
             "LIST chunk before fmt"},
            {"six.wav", makeWav({.channels = 6, .seconds = 0.01}), "6 channels; the game plays mono or stereo"}};
}
std::vector<FflEntry> asEntries(const std::vector<Listed>& sounds) {
    std::vector<FflEntry> out;
    for (const auto& s : sounds) out.push_back({std::string("sound\\Env\\Colony\\") + s.name, s.data});
    return out;
}

// The seconds a game-ready WAV lasts, read by the game's rules.
double secondsOf(const GameWav& w) { return double(w.frames) / w.rate; }

SoundList* wavlistOf(const MainWindowFixture& f) { return control<SoundList>(*f.main, "wavlist"); }

bool tmpLeft(const MainWindowFixture& f) { return files::findCaseInsensitive(f.fastfileDir, "tmp.ffl").has_value(); }

} // namespace

class GameReadyTest : public QObject {
    Q_OBJECT
private slots:
    void importAsksFirst_data();
    void importAsksFirst();
    void soundListMarksWhatTheGameWillNotPlay();
    void propertiesSayWhetherTheGamePlaysTheSound();
    void editorAddAsksFirst_data();
    void editorAddAsksFirst();
    void convertAudioWritesAGameReadyWav();
    void convertAudioStops_data();
    void convertAudioStops();
};

void GameReadyTest::importAsksFirst_data() {
    QTest::addColumn<QString>("answer");   // the button pressed; "" walks away from the box (Escape)
    QTest::addColumn<double>("seconds");
    QTest::newRow("convert") << "Convert" << 2.0;
    QTest::newRow("use as is") << "Use As Is" << 2.0;
    QTest::newRow("cancel") << "Cancel" << 2.0;
    QTest::newRow("escape") << "" << 2.0;
    // Even mono at 11,025 Hz takes more than 250,000 bytes: nothing goes in, and an error box
    // says why.
    QTest::newRow("convert, too long to fit") << "Convert" << 12.0;
}

// The box comes before anything of the WAV is written. Convert puts a game-ready copy in the
// sound's place and logs what it became; Use As Is the file's own bytes, which the list then
// marks; Cancel and Escape leave the fast file as it was, with the backup made before the box.
void GameReadyTest::importAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(double, seconds);
    const bool fits = seconds * 11025 * 2 <= 250000;
    MainWindowFixture f;
    const RfflLayout layout = rfflLayout(snd12Entries());
    const QString fast = f.writeFastFile("Snd12.ffl", layout.bytes);
    f.main->OpenFastFile(fast);
    select(f.main, 1);
    const std::string wav = makeWav(floatExport(seconds));
    const std::string wavPath = f.h.dir.write("in/roar.wav", wav);
    f.h.dialogs.answerPath(fromPath(wavPath));
    if (!answer.isEmpty()) f.h.dialogs.answerChoice(answer);
    std::string diskWhileAsked;
    f.h.dialogs.onShow = [&](const ScriptedDialogs::Shown& s) {
        if (s.kind == "choice") diskWhileAsked = files::readWholeFile(toPath(fast));
    };
    f.main->importClick();

    QCOMPARE(f.h.dialogs.kinds(), (fits ? QStringList{"open", "choice"} : QStringList{"open", "choice", "error"}));
    const auto& box = f.h.dialogs.shown()[1];
    QCOMPARE(box.buttons, kChoiceButtons);
    const QStringList lines = box.text.split('\n');
    QCOMPARE(lines.front(), QString("roar.wav is not a sound the game plays:"));
    QVERIFY2(lines.contains(kFloatReason), qPrintable(box.text));
    QVERIFY2(lines.back().startsWith("Convert makes a game-ready 16-bit PCM copy"), qPrintable(box.text));
    QCOMPARE(diskWhileAsked, layout.bytes);
    QCOMPARE(f.h.dialogs.unanswered(), answer.isEmpty() ? QStringList{box.text} : QStringList{});

    const std::string after = files::readWholeFile(toPath(fast));
    QVERIFY(!tmpLeft(f));
    QCOMPARE(files::readWholeFile(files::join(f.fastfileDir, "Snd12.bak")), layout.bytes);
    const QString importing = "Importing " + fromPath(wavPath) + " To Overwrite hum.wav In Snd12.ffl";
    if ((answer != "Convert" && answer != "Use As Is") || !fits) {
        QCOMPARE(after, layout.bytes);
        QVERIFY(f.logLinesStarting("Importing ").isEmpty());
        QCOMPARE(wavlistOf(f)->currentRow(), 1);   // not reloaded
        return;
    }

    // The game reads the file by its table: the other sounds keep their bytes.
    const auto sounds = readByTable(after);
    QVERIFY(sounds.has_value());
    QCOMPARE(sounds->size(), std::size_t(3));
    QCOMPARE((*sounds)[0].data, snd12Entries()[0].data);
    QCOMPARE((*sounds)[2].data, snd12Entries()[2].data);
    QCOMPARE(f.logLinesStarting("Importing "), QStringList{importing});
    const SoundLine line = soundLine(wavlistOf(f), 1);
    QCOMPARE(line.text, QString("hum.wav"));
    if (answer == "Use As Is") {
        QCOMPARE((*sounds)[1].data, wav);
        QVERIFY(f.logLinesStarting("Converted ").isEmpty());
        QVERIFY(!line.icon.isNull());
        QVERIFY2(line.toolTip.contains(kFloatReason), qPrintable(line.toolTip));
        return;
    }
    const GameWav converted = readGameWav((*sounds)[1].data);
    QCOMPARE(converted.channels, std::uint16_t(1));
    QCOMPARE(converted.bits, std::uint16_t(16));
    QCOMPARE(converted.rate, 48000u);
    QVERIFY(std::abs(secondsOf(converted) - 2.0) <= 1.0 / converted.rate);
    const QStringList convertedLines = f.logLinesStarting("Converted ");
    QCOMPARE(convertedLines.size(), 1);
    QVERIFY2(convertedLines[0].startsWith("Converted " + fromPath(wavPath) + " To 16-bit mono at 48,000 Hz"),
             qPrintable(convertedLines[0]));
    QVERIFY(line.icon.isNull());
    QVERIFY2(!line.toolTip.contains("will not play"), qPrintable(line.toolTip));
}

// Each sound the game refuses gets a warning icon and a tooltip with its reasons; every line
// keeps the sound's name as its text, in a sound fast file as in COMMON.FFL.
void GameReadyTest::soundListMarksWhatTheGameWillNotPlay() {
    const std::vector<Listed> sounds = mixedSounds();
    std::vector<CommonRecord> records;
    for (const auto& s : sounds) records.push_back({s.name, s.data});
    for (const bool common : {false, true}) {
        MainWindowFixture f;
        const QString path = common ? f.writeFastFile("Common.ffl", commonBytes(records))
                                    : f.writeFastFile("Snd12.ffl", rfflBytes(asEntries(sounds)));
        QVERIFY(f.main->OpenFastFile(path));
        SoundList* list = wavlistOf(f);
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            const SoundLine line = soundLine(list, int(i));
            QCOMPARE(line.text, QString(sounds[i].name));
            const bool marked = !sounds[i].reason.isEmpty();
            QVERIFY2(line.icon.isNull() != marked, sounds[i].name);
            QVERIFY2(line.toolTip.contains(sounds[i].reason) && line.toolTip.contains("will not play") == marked,
                     qPrintable(line.toolTip));
        }
        // COMMON.FFL's empty records after its last sound are no sounds, and carry no mark.
        for (int i = int(sounds.size()); i < list->count(); ++i) QVERIFY(list->lineIcon(i).isNull());

        // Listing another file drops the marks of the first.
        QVERIFY(f.main->OpenFastFile(f.writeFastFile("Snd13.ffl", rfflBytes(snd12Entries()))));
        for (int i = 0; i < list->count(); ++i) QVERIFY(list->lineIcon(i).isNull());
    }
}

// Below its lists, the window says whether the game plays the sound shown, and why not, whole
// and above its Close button; the value lines the editor reads stay as they were.
void GameReadyTest::propertiesSayWhetherTheGamePlaysTheSound() {
    MainWindowFixture f;
    const std::vector<Listed> sounds = mixedSounds();
    QVERIFY(f.main->OpenFastFile(f.writeFastFile("Snd12.ffl", rfflBytes(asEntries(sounds)))));
    f.main->Properties1Click();
    QLabel* verdict = control<QLabel>(*f.props, "gameready");
    const QPushButton* close = control<QPushButton>(*f.props, "BitBtn1");
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        select(f.main, int(i));
        const QString expected = sounds[i].reason.isEmpty() ? QString("The game plays this sound.")
                                                            : "The game will not play this sound: " + sounds[i].reason + ".";
        QCOMPARE(verdict->text(), expected);
        QVERIFY(verdict->isVisible());
        QVERIFY(verdict->wordWrap());
        QVERIFY2(verdict->height() >= verdict->heightForWidth(verdict->width()), sounds[i].name);
        QVERIFY(verdict->geometry().top() >= control<QWidget>(*f.props, "Panel1")->geometry().bottom());
        QVERIFY(close->geometry().top() > verdict->geometry().bottom());
        QVERIFY(close->geometry().bottom() < f.props->height());
        QCOMPARE(f.props->infoLines().size(), 6);
    }

    f.main->ResetFastFileView();
    QCOMPARE(verdict->text(), QString());
    QVERIFY(close->geometry().bottom() < f.props->height());
}

void GameReadyTest::editorAddAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QStringList>("boxes");   // after the Add dialog
    QTest::addColumn<bool>("added");
    QTest::newRow("convert") << "Convert" << 2.0 << QStringList{"choice"} << true;
    QTest::newRow("use as is") << "Use As Is" << 2.0 << QStringList{"choice"} << true;
    QTest::newRow("cancel") << "Cancel" << 2.0 << QStringList{"choice"} << false;
    // Over 1,000,000 bytes: kept as it is, the size question follows; a converted copy fits
    // the game's limit and is nothing to ask about.
    QTest::newRow("large, convert") << "Convert" << 3.0 << QStringList{"choice"} << true;
    QTest::newRow("large, use as is") << "Use As Is" << 3.0 << QStringList{"choice", "warningyesno"} << true;
    // Even mono at 11,025 Hz takes more than 250,000 bytes: a box says why, and nothing is added.
    QTest::newRow("too long to fit, convert") << "Convert" << 12.0 << QStringList{"choice", "message"} << false;
}

// Add asks after the same-name check and the unsaved mark, before the size question. Convert
// adds a game-ready copy under the file's own name and says what it became; Use As Is adds the
// file as it is; Cancel adds nothing and keeps the mark, as the size question's No does.
void GameReadyTest::editorAddAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(double, seconds);
    QFETCH(QStringList, boxes);
    QFETCH(bool, added);
    MainWindowFixture f;
    Tnewffl* editor = f.app->window<Tnewffl>();
    const std::string wav = makeWav(floatExport(seconds));
    const std::string wavPath = f.h.dir.write("wavs/roar.wav", wav);
    f.h.dialogs.answerPath(fromPath(wavPath));
    f.h.dialogs.answerChoice(answer);
    if (boxes.contains("warningyesno")) f.h.dialogs.answerButton(true);
    QString titleWhileAsked;
    f.h.dialogs.onShow = [&](const ScriptedDialogs::Shown& s) {
        if (s.kind == "choice") titleWhileAsked = editor->windowTitle();
    };
    editor->addwavbClick();

    QCOMPARE(f.h.dialogs.kinds().mid(1), boxes);
    QCOMPARE(f.h.dialogs.shown()[1].buttons, kChoiceButtons);
    QVERIFY(f.h.dialogs.shown()[1].text.startsWith("roar.wav is not a sound the game plays:\n"));
    QVERIFY(titleWhileAsked.endsWith("*"));
    QVERIFY(editor->windowTitle().endsWith("*"));
    QVERIFY(f.h.dialogs.unanswered().isEmpty());
    const QTreeWidget* rows = control<QTreeWidget>(*editor, "ffl");
    QCOMPARE(rows->topLevelItemCount(), added ? 1 : 0);
    if (!added) return;

    const QTreeWidgetItem* row = rows->topLevelItem(0);
    QCOMPARE(row->text(0), QString("roar.wav"));
    if (answer == "Use As Is") {
        QCOMPARE(row->text(4), QString("32"));
        QCOMPARE(row->text(5), QString::number(wav.size()));
        QVERIFY(f.logLinesStarting("Converted ").isEmpty());
        return;
    }
    QCOMPARE(row->text(3), QString("1 Mono"));
    QCOMPARE(row->text(4), QString("16"));
    QVERIFY(row->text(5).toLongLong() <= 44 + 250000);
    const QString rate = row->text(2);
    QVERIFY2(editor->statusText().startsWith("roar.wav converted: 16-bit mono at "), qPrintable(editor->statusText()));
    QCOMPARE(f.logLinesStarting("Converted " + fromPath(wavPath) + " To 16-bit mono at ").size(), 1);

    // Saved, the row is a sound the game plays, of the file's length, under the file's name.
    const std::string saved = files::join(f.fastfileDir, "mine.ffl");
    f.h.dialogs.answerPath(fromPath(saved));
    editor->savefflbClick();
    const auto sounds = readByTable(files::readWholeFile(saved));
    QVERIFY(sounds.has_value());
    QCOMPARE(sounds->size(), std::size_t(1));
    QCOMPARE((*sounds)[0].name, std::string("sound\\Env\\MyLevel\\roar.wav"));
    const GameWav w = readGameWav((*sounds)[0].data);
    QCOMPARE(rate, QString::number(w.rate));
    QVERIFY(std::abs(secondsOf(w) - seconds) <= 1.0 / w.rate);
    QCOMPARE(files::readWholeFile(wavPath), wav);   // the user's own file is left as it was
}

// Any audio file into a game-ready WAV: the open dialog takes audio of every kind, the save
// dialog offers the input's name as a ".wav" beside it and asks before replacing; the result
// fits the game's limit at the best quality that does, and a message and the log say what it is.
void GameReadyTest::convertAudioWritesAGameReadyWav() {
    MainWindowFixture f;
    const std::string input = f.h.dir.write("in/take 2.final.wav", makeWav(floatExport()));
    const std::string output = f.h.dir.file("out.wav");
    f.h.dialogs.answerPath(fromPath(input));
    f.h.dialogs.answerPath(fromPath(output));
    QAction* item = control<QAction>(*f.main, "ConvertAudio1");
    QCOMPARE(item->text(), QString("Con&vert Audio..."));
    item->trigger();

    QCOMPARE(f.h.dialogs.kinds(), (QStringList{"open", "save", "message"}));
    const FileDialogOptions& open = f.h.dialogs.shown()[0].options;
    for (const char* pattern : {"*.wav", "*.flac", "*.ogg", "*.oga", "*.opus", "*.mp3", "*.aif", "*.aiff"})
        QVERIFY2(open.filter.section('|', 1, 1).split(';').contains(pattern), pattern);
    QCOMPARE(open.filter.section('|', 3, 3), QString("*"));
    const FileDialogOptions& save = f.h.dialogs.shown()[1].options;
    QCOMPARE(save.fileName, QString("take 2.final.wav"));
    QCOMPARE(save.folder, fromPath(files::parentDir(input)));
    QCOMPARE(save.defaultExt, QString("wav"));
    QVERIFY(save.overwritePrompt);

    const GameWav w = readGameWavFile(output);
    QCOMPARE(w.channels, std::uint16_t(1));
    QCOMPARE(w.bits, std::uint16_t(16));
    QCOMPARE(w.rate, 48000u);
    QVERIFY(std::abs(secondsOf(w) - 2.0) <= 1.0 / w.rate);
    const QString said = f.h.dialogs.texts().last();
    QVERIFY2(said.startsWith("Wrote " + fromPath(output)) && said.contains("16-bit mono at 48,000 Hz"), qPrintable(said));
    QCOMPARE(f.logLinesStarting("Converted " + fromPath(input) + " To " + fromPath(output) + ": 16-bit mono at 48,000 Hz").size(), 1);
}

void GameReadyTest::convertAudioStops_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("open cancelled") << "open" << QStringList{"open"};
    QTest::newRow("save cancelled") << "save" << QStringList{"open", "save"};
    QTest::newRow("progress cancelled") << "progress" << QStringList{"open", "save"};
    QTest::newRow("not audio") << "text" << QStringList{"open", "save", "error"};
}

// However it stops, no file is written (a file already there keeps its bytes) and nothing is
// logged; only a file that cannot be read as audio says so.
void GameReadyTest::convertAudioStops() {
    QFETCH(QString, how);
    QFETCH(QStringList, boxes);
    MainWindowFixture f;
    const std::string input = how == "text" ? f.h.dir.write("in/notes.wav", "Roar, recorded at the zoo\n")
                                            : f.h.dir.write("in/long.wav", makeWav(floatExport(10.0)));
    const std::string output = f.h.dir.write("out.wav", "an older file");
    if (how == "open") {
        f.h.dialogs.answerCancel();
    } else {
        f.h.dialogs.answerPath(fromPath(input));
        if (how == "save") f.h.dialogs.answerCancel();
        else f.h.dialogs.answerPath(fromPath(output));
    }
    const std::vector<std::string> filesBefore = files::listDir(f.h.dir.path());
    bool progressShown = false;
    if (how == "progress") {
        // The user presses Cancel as soon as the conversion looks at the events.
        QTimer::singleShot(0, f.main, [&] {
            if (auto* progress = f.main->findChild<QProgressDialog*>("convertprogress")) {
                progressShown = true;
                progress->cancel();
            }
        });
    }
    control<QAction>(*f.main, "ConvertAudio1")->trigger();

    QCOMPARE(f.h.dialogs.kinds(), boxes);
    if (how == "progress") QVERIFY(progressShown);
    QCOMPARE(files::readWholeFile(output), std::string("an older file"));
    QCOMPARE(files::listDir(f.h.dir.path()), filesBefore);
    QVERIFY(f.logLinesStarting("Converted ").isEmpty());
    QCOMPARE(control<Caption>(*f.main, "status")->text(), QString("Ready"));
}

QTEST_MAIN(GameReadyTest)
#include "gameready_test.moc"
