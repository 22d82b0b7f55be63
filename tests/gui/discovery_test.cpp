// Finding the game: the override file, the game's registry key, the config file and the
// "Select AVP Directory" dialog, with their messages in order; the Avp Paths command; the
// dialog's file list, OK and Cancel rules.

#include "tests/gui/support/controls.hpp"
#include "tests/gui/support/harness.hpp"
#include "tests/gui/support/reach.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/app/logform.hpp"
#include "ui/game/avpdirdlgform.hpp"
#include "ui/mainwindow/application.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/text.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

using namespace yp;
using namespace yp::test;

namespace {

const QString kRegistryMissing = "Avp Path Registry Entry Not Found!!!!!";
const QString kNothingFound = "Reg entry AND Config File Not Found!!";
const QString kMustSpecify = "You MUST Specify AVP location";
const QString kQuitting = "No AVP Dir Specified..Quitting!!";
const QString kOverrideLoaded = "Path Override Found..Loaded";

// A registry that notes every question asked of it about the game.
class CountingRegistry : public MemoryRegistry {
public:
    bool openKey(const std::string& key) override { count(key); return MemoryRegistry::openKey(key); }
    std::optional<RegValue> firstValue(const std::string& key) override {
        count(key);
        return MemoryRegistry::firstValue(key);
    }
    std::optional<std::string> readString(const std::string& key, const std::string& name) override {
        count(key);
        return MemoryRegistry::readString(key, name);
    }
    int reads = 0;

private:
    void count(const std::string& key) { reads += QString::fromStdString(key).startsWith("Software\\Fox", Qt::CaseInsensitive); }
};

// The game's key holding `values` (store lines such as "\"Install Path\"=\"/games/avp\"").
void setGameKey(Registry& reg, const QString& values) {
    auto& store = static_cast<MemoryRegistry&>(reg).store;
    const std::string text = "WINE REGISTRY Version 2\n\n[Software\\\\Fox Interactive\\\\Aliens versus Predator] 1\n" +
                             toPath(values);
    QVERIFY(!RegistryStore::parse(text, store));
}

// A game folder: avp.exe under the given name and a catalogue in fastfile/.
QString makeGame(const TempDir& d, const std::string& name, const std::string& exe = "avp.exe",
                 const std::string& catalogue = "SOUND\\ENV\\COLONY;colony.ffl\r\n") {
    d.write(name + "/" + exe, "MZ");
    d.write(name + "/fastfile/FFINFO.TXT", catalogue);
    return fromPath(d.file(name));
}

QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

// A Wine prefix under the home folder whose registry names C:\Games\AVP (under Wow6432Node, as a
// 64-bit prefix keeps it), and that game folder. Returns the game folder.
QString wineGame(const TempDir& home) {
    home.write(".wine/system.reg",
               "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
               "[Software\\\\Wow6432Node\\\\Fox Interactive\\\\Aliens versus Predator] 1700000000\n"
               "\"Install Path\"=\"C:\\\\Games\\\\AVP\"\n");
    return makeGame(home, ".wine/drive_c/Games/AVP");
}

// Steam with the game in its own library. Returns the game folder.
QString steamGame(const TempDir& home) {
    home.write(".local/share/Steam/steamapps/appmanifest_3730.acf",
               "\"AppState\"\n{\n\t\"appid\"\t\t\"3730\"\n\t\"installdir\"\t\t\"AvP Classic\"\n}\n");
    return makeGame(home, ".local/share/Steam/steamapps/common/AvP Classic");
}

// Runs `script` once `dlg` is on screen (shown modally by the code under test). Whatever the
// script did or failed to check, the dialog is gone afterwards so the modal loop ends.
class WhileShown {
public:
    WhileShown(QDialog* dlg, std::function<void()> script) : timer_(new QTimer(dlg)) {
        timer_->setInterval(5);
        QObject::connect(timer_, &QTimer::timeout, dlg, [this, dlg, script] {
            if (!dlg->isVisible()) return;
            timer_->stop();
            ++runs;
            script();
            if (dlg->isVisible()) dlg->QDialog::done(QDialog::Rejected);
        });
        timer_->start();
    }
    ~WhileShown() { delete timer_; }
    int runs = 0;

private:
    QTimer* timer_;
};

// The user picks `folder` in the folder list and clicks the first file line.
void pickFolder(Tavpdirdlg* dlg, const QString& folder, bool clickFile) {
    auto* model = static_cast<QFileSystemModel*>(control<QTreeView>(*dlg, "DirectoryListBox1")->model());
    const QModelIndex index = model->index(folder);
    QVERIFY2(index.isValid(), qPrintable(folder));
    control<QTreeView>(*dlg, "DirectoryListBox1")->setCurrentIndex(index);
    QCOMPARE(dlg->directory(), folder);
    if (clickFile) {
        QCOMPARE(control<QListWidget>(*dlg, "FileListBox1")->count(), 1);
        control<QListWidget>(*dlg, "FileListBox1")->item(0)->setSelected(true);
    }
}

// Starts the program; should the directory dialog come up, the user leaves "Use Registry",
// picks avp.exe in `game` and clicks OK. Returns how often the dialog came up.
int startPickingInDialog(Application& app, Tavpdirdlg* dlg, const QString& game) {
    WhileShown script(dlg, [&] {
        control<QCheckBox>(*dlg, "usereg")->setChecked(false);
        pickFolder(dlg, game, true);
        QTest::mouseClick(control<QPushButton>(*dlg, "Button1"), Qt::LeftButton);
    });
    app.start();
    return script.runs;
}

} // namespace

class DiscoveryTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void routes_data();
    void routes();
    void dialogWritesConfigFileThatALaterStartReads();
    void leavingTheDialogWithoutADirectory_data();
    void leavingTheDialogWithoutADirectory();
    void missingCatalogueEndsTheProgram_data();
    void missingCatalogueEndsTheProgram();
    void fastFileFolderInAnyCase_data();
    void fastFileFolderInAnyCase();
    void dialogDesign();
    void fileListAndOkButton_data();
    void fileListAndOkButton();
    void avpPathsThenShowingAgainRepeatsDiscovery();
    void givingUpEndsTheRunningProgram();
    void foundUnderWineOrSteam_data();
    void foundUnderWineOrSteam();
    void avpPathsOffersThePlacesFound();

private:
    std::unique_ptr<TempDir> configHome_;
    // A home folder of the test's own: the real one's Wine prefixes and Steam stay out of it.
    std::unique_ptr<TempDir> home_;
    QString configFile() const { return fromPath(configHome_->file("yowlpad/avp.ovr")); }
};

void DiscoveryTest::init() {
    configHome_ = std::make_unique<TempDir>();
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configHome_->path()));
    home_ = std::make_unique<TempDir>();
    qputenv("HOME", QByteArray::fromStdString(home_->path()));
    qunsetenv("WINEPREFIX");
}

void DiscoveryTest::cleanup() {
    configHome_.reset();
    home_.reset();
}

void DiscoveryTest::routes_data() {
    // GAME stands for the game folder of the fixture.
    QTest::addColumn<QString>("overrideText");   // "" for no override file
    QTest::addColumn<bool>("hasKey");
    QTest::addColumn<QString>("keyValues");
    QTest::addColumn<QString>("configText");     // "" for no config file
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QString>("directory");
    QTest::addColumn<bool>("registryRead");

    QTest::newRow("override wins over registry and config")
        << "GAME\r\nignored\r\n" << true << "\"Install Path\"=\"/elsewhere\"\n" << "/cfg/avp/\n"
        << QStringList{} << true << "GAME" << false;
    QTest::newRow("registry, first value whatever its name")
        << "" << true << "\"Install Path\"=\"GAME\"\n\"Other\"=\"/elsewhere\"\n" << "/cfg/avp/\n"
        << QStringList{} << false << "GAME" << true;
    QTest::newRow("no key: config file")
        << "" << false << "" << "GAME/\r\nignored\r\n"
        << QStringList{kRegistryMissing} << false << "GAME/" << true;
    QTest::newRow("key without a value: config file")
        << "" << true << "" << "GAME/\n"
        << QStringList{kRegistryMissing} << false << "GAME/" << true;
    QTest::newRow("key whose first value is no string: config file")
        << "" << true << "\"Flags\"=dword:00000001\n\"Install Path\"=\"/elsewhere\"\n" << "GAME/\n"
        << QStringList{kRegistryMissing} << false << "GAME/" << true;
}

void DiscoveryTest::routes() {
    QFETCH(QString, overrideText);
    QFETCH(bool, hasKey);
    QFETCH(QString, keyValues);
    QFETCH(QString, configText);
    QFETCH(QStringList, messages);
    QFETCH(bool, logged);
    QFETCH(QString, directory);
    QFETCH(bool, registryRead);

    TempDir games;
    const QString game = makeGame(games, "avp");
    CountingRegistry reg;
    Harness h(&reg);
    h.writeProgramFile("snd/zoom2.wav");
    if (!overrideText.isEmpty()) h.writeProgramFile("avp.ovr", toPath(QString(overrideText).replace("GAME", game)));
    if (hasKey) setGameKey(reg, QString(keyValues).replace("GAME", game));
    if (!configText.isEmpty()) configHome_->write("yowlpad/avp.ovr", toPath(QString(configText).replace("GAME", game)));

    Application app(*h.ctx, false);
    app.start();
    Tmainform* main = app.window<Tmainform>();

    QCOMPARE(h.dialogs.texts(), messages);
    for (const auto& shown : h.dialogs.shown()) QCOMPARE(shown.kind, QString("message"));
    QVERIFY(h.dialogs.unanswered().isEmpty());
    QStringList log{"Program Startup"};
    if (logged) log << kOverrideLoaded;
    QCOMPARE(app.window<Tlogform>()->lines(), log);
    QCOMPARE(reg.reads > 0, registryRead);

    QString expected = directory;
    expected.replace("GAME", game);
    QCOMPARE(fromPath(main->session().gameDirectory()), expected);
    QCOMPARE(fromPath(main->session().fastFileFolder()), game + "/fastfile");
    QVERIFY(main->directoryKnown());
    // The override leaves the dialog offering the user's own choice; otherwise it keeps its design.
    QCOMPARE(control<QCheckBox>(*app.window<Tavpdirdlg>(), "usereg")->isChecked(), !logged);
    QVERIFY(!app.window<Tavpdirdlg>()->isVisible());

    QCOMPARE(h.ctx->InterfaceSoundFolder(), main->programFolder() + "snd/");
    QCOMPARE(h.sound.fileNames(), QStringList{"zoom2.wav"});
    QCOMPARE(comboLines(control<QComboBox>(*main, "fflcombo")), (QStringList{"Common", "SOUND\\ENV\\COLONY"}));
    QCOMPARE(h.terminations, 0);

    // Shown again with the directory known: nothing happens a second time.
    main->hide();
    main->show();
    QCOMPARE(h.dialogs.texts(), messages);
    QCOMPARE(h.sound.fileNames(), QStringList{"zoom2.wav"});
}

void DiscoveryTest::dialogWritesConfigFileThatALaterStartReads() {
    TempDir games;
    const QString game = makeGame(games, "my avp");
    {
        Harness h;
        h.uninstallGame();
        h.writeProgramFile("snd/zoom2.wav");
        Application app(*h.ctx, false);
        Tavpdirdlg* dlg = app.window<Tavpdirdlg>();
        WhileShown script(dlg, [&] {
            // Both messages came first, in order, each a plain box.
            QCOMPARE(h.dialogs.texts(), (QStringList{kRegistryMissing, kNothingFound}));
            QCOMPARE(h.dialogs.shown()[1].buttons, QStringList{"OK"});
            QVERIFY(dlg->isModal());
            QVERIFY(control<QCheckBox>(*dlg, "usereg")->isChecked());
            QVERIFY(!control<QPushButton>(*dlg, "Button1")->isEnabled());
            QCOMPARE(control<QLabel>(*dlg, "olddir")->text(), QString("No Dir Specified"));

            control<QCheckBox>(*dlg, "usereg")->setChecked(false);
            pickFolder(dlg, game, false);
            QVERIFY(!control<QPushButton>(*dlg, "Button1")->isEnabled());
            control<QListWidget>(*dlg, "FileListBox1")->item(0)->setSelected(true);
            QVERIFY(control<QPushButton>(*dlg, "Button1")->isEnabled());
            QTest::mouseClick(control<QPushButton>(*dlg, "Button1"), Qt::LeftButton);
            QVERIFY(!dlg->isVisible());
        });
        app.start();
        QCOMPARE(script.runs, 1);
        Tmainform* main = app.window<Tmainform>();

        QCOMPARE(readText(configFile()), game + "/\n");
        QCOMPARE(fromPath(main->session().gameDirectory()), game + "/");
        QCOMPARE(fromPath(main->session().fastFileFolder()), game + "/fastfile");
        // The dialog's choice is taken, but only a later discovery marks the directory known.
        QVERIFY(!main->directoryKnown());
        QCOMPARE(h.dialogs.texts(), (QStringList{kRegistryMissing, kNothingFound}));
        QCOMPARE(h.sound.fileNames(), QStringList{"zoom2.wav"});
        QCOMPARE(h.terminations, 0);
    }
    // A later start without the registry key reads the config file back.
    Harness h;
    h.uninstallGame();
    Application app(*h.ctx, false);
    WhileShown never(app.window<Tavpdirdlg>(), [] {});
    app.start();
    QCOMPARE(never.runs, 0);
    QCOMPARE(h.dialogs.texts(), QStringList{kRegistryMissing});
    QCOMPARE(fromPath(h.ctx->session().gameDirectory()), game + "/");
    QCOMPARE(fromPath(h.ctx->session().fastFileFolder()), game + "/fastfile");
    QVERIFY(app.window<Tmainform>()->directoryKnown());
}

void DiscoveryTest::leavingTheDialogWithoutADirectory_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK with Use Registry") << "ok";
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("close button") << "close";
    QTest::newRow("Escape") << "escape";
}

void DiscoveryTest::leavingTheDialogWithoutADirectory() {
    QFETCH(QString, how);
    TempDir games;
    const QString game = makeGame(games, "avp");
    Harness h;
    h.uninstallGame();
    h.writeProgramFile("snd/zoom2.wav");
    Application app(*h.ctx, false);
    Tavpdirdlg* dlg = app.window<Tavpdirdlg>();
    const auto attempt = [&] {
        if (how == "ok") {
            QVERIFY(control<QCheckBox>(*dlg, "usereg")->isChecked());
            QTest::mouseClick(control<QPushButton>(*dlg, "Button1"), Qt::LeftButton);
        } else if (how == "cancel") {
            QTest::mouseClick(control<QPushButton>(*dlg, "Button2"), Qt::LeftButton);
        } else if (how == "close") {
            dlg->close();
        } else {
            QTest::keyClick(dlg, Qt::Key_Escape);
        }
    };
    WhileShown script(dlg, [&] {
        pickFolder(dlg, game, true);
        QVERIFY(control<QPushButton>(*dlg, "Button1")->isEnabled());
        // OK in the error box: back to the dialog.
        h.dialogs.answerButton(true);
        attempt();
        QVERIFY(dlg->isVisible());
        QCOMPARE(h.dialogs.texts(), (QStringList{kRegistryMissing, kNothingFound, kMustSpecify}));
        QCOMPARE(h.dialogs.shown().back().kind, QString("okcancel"));
        QCOMPARE(h.dialogs.shown().back().buttons, (QStringList{"OK", "Cancel"}));
        QCOMPARE(h.terminations, 0);
        // Cancel in the error box: the program ends.
        h.dialogs.answerButton(false);
        attempt();
        QCOMPARE(h.dialogs.texts(), (QStringList{kRegistryMissing, kNothingFound, kMustSpecify, kMustSpecify, kQuitting}));
        QCOMPARE(h.dialogs.shown().back().kind, QString("message"));
        QCOMPARE(h.terminations, 1);
        QVERIFY(!dlg->isVisible());
    });
    app.start();
    QCOMPARE(script.runs, 1);
    QVERIFY(h.dialogs.unanswered().isEmpty());
    // Nothing goes on after the end: no start sound, no catalogue, no directory, no config file.
    QCOMPARE(h.dialogs.texts().size(), 5);
    QVERIFY(h.sound.played.empty());
    QVERIFY(h.ctx->session().gameDirectory().empty());
    QVERIFY(!QFile::exists(configFile()));
}

void DiscoveryTest::missingCatalogueEndsTheProgram_data() {
    QTest::addColumn<bool>("fromDialog");
    QTest::newRow("registry") << false;
    QTest::newRow("dialog") << true;
}

void DiscoveryTest::missingCatalogueEndsTheProgram() {
    QFETCH(bool, fromDialog);
    TempDir games;
    games.write("avp/AVP.exe", "MZ");
    const QString game = fromPath(games.file("avp"));
    Harness h;
    h.uninstallGame();
    if (!fromDialog) setGameKey(h.memoryRegistry, "\"Install Path\"=\"" + game + "\"\n");
    h.writeProgramFile("snd/zoom2.wav");
    Application app(*h.ctx, false);
    QCOMPARE(startPickingInDialog(app, app.window<Tavpdirdlg>(), game), fromDialog ? 1 : 0);
    QStringList expected{"Error FFINFO.TXT not found!..Quitting"};
    if (fromDialog) expected = QStringList{kRegistryMissing, kNothingFound} + expected;
    QCOMPARE(h.dialogs.texts(), expected);
    QCOMPARE(h.terminations, 1);
    // The start sound came first: the catalogue is the last step.
    QCOMPARE(h.sound.fileNames(), QStringList{"zoom2.wav"});
}

void DiscoveryTest::fastFileFolderInAnyCase_data() {
    QTest::addColumn<QString>("route");     // how the game directory is found
    QTest::addColumn<QString>("folder");    // the fast-file folder's name on the disk
    QTest::addColumn<QString>("catalogue"); // the catalogue's name on the disk
    QTest::newRow("override, FASTFILE") << "override" << "FASTFILE" << "FFINFO.TXT";
    QTest::newRow("registry, FastFile") << "registry" << "FastFile" << "ffinfo.txt";
    QTest::newRow("config file, FASTFILE") << "config" << "FASTFILE" << "FfInfo.Txt";
    QTest::newRow("dialog, FastFile") << "dialog" << "FastFile" << "FFINFO.TXT";
    QTest::newRow("dialog, fastfile") << "dialog" << "fastfile" << "ffinfo.txt";
}

// A game unpacked on a file system that tells case apart: the program finds its fast-file
// folder and catalogue whatever their case, and starts instead of quitting.
void DiscoveryTest::fastFileFolderInAnyCase() {
    QFETCH(QString, route);
    QFETCH(QString, folder);
    QFETCH(QString, catalogue);
    TempDir games;
    games.write("avp/avp.exe", "MZ");
    games.write("avp/" + toPath(folder) + "/" + toPath(catalogue), "SOUND\\ENV\\COLONY;colony.ffl\r\n");
    const QString game = fromPath(games.file("avp"));
    Harness h;
    h.uninstallGame();
    h.writeProgramFile("snd/zoom2.wav");
    if (route == "override") h.writeProgramFile("avp.ovr", toPath(game));
    if (route == "registry") setGameKey(h.memoryRegistry, "\"Install Path\"=\"" + game + "\"\n");
    if (route == "config") configHome_->write("yowlpad/avp.ovr", toPath(game) + "/\n");
    Application app(*h.ctx, false);
    QCOMPARE(startPickingInDialog(app, app.window<Tavpdirdlg>(), game), route == "dialog" ? 1 : 0);
    Tmainform* main = app.window<Tmainform>();
    QCOMPARE(fromPath(main->session().fastFileFolder()), game + "/" + folder);
    QVERIFY(!h.dialogs.texts().contains("Error FFINFO.TXT not found!..Quitting"));
    QCOMPARE(h.terminations, 0);
    QCOMPARE(comboLines(control<QComboBox>(*main, "fflcombo")), (QStringList{"Common", "SOUND\\ENV\\COLONY"}));
}

void DiscoveryTest::dialogDesign() {
    Harness h;
    h.uninstallGame();
    Application app(*h.ctx, false);
    Tavpdirdlg* dlg = app.window<Tavpdirdlg>();
    QCOMPARE(dlg->windowTitle(), QString("Select AVP Directory"));
    QCOMPARE(dlg->size(), QSize(311, 195));
    QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
    QGroupBox* const GroupBox1 = control<QGroupBox>(*dlg, "GroupBox1");
    QCOMPARE(GroupBox1->title(), QString("Current AVP Dir:"));
    QLabel* const olddir = control<QLabel>(*dlg, "olddir");
    QCOMPARE(olddir->parentWidget(), GroupBox1);
    QCOMPARE(olddir->text(), QString("No Dir Specified"));
    QCOMPARE(control<QPushButton>(*dlg, "Button1")->text(), QString("&OK"));
    QCOMPARE(control<QPushButton>(*dlg, "Button2")->text(), QString("&Cancel"));
    QCOMPARE(control<QCheckBox>(*dlg, "usereg")->text(), QString("Use Registry"));
    QVERIFY(control<QCheckBox>(*dlg, "usereg")->isChecked());
    QVERIFY(!control<QPushButton>(*dlg, "Button1")->isEnabled());
    QComboBox* const DriveComboBox1 = control<QComboBox>(*dlg, "DriveComboBox1");
    QCOMPARE(DriveComboBox1->itemData(0).toString(), QString("/"));
    for (int i = 0; i < DriveComboBox1->count(); ++i)
        QVERIFY(QFileInfo(DriveComboBox1->itemData(i).toString()).isDir());
    // Folders only in the folder list.
    auto* model = static_cast<QFileSystemModel*>(control<QTreeView>(*dlg, "DirectoryListBox1")->model());
    QVERIFY(model->filter() & (QDir::Dirs | QDir::AllDirs));
    QVERIFY(!(model->filter() & QDir::Files));
    // Every control lies wholly inside the dialog (or its group box).
    for (QWidget* w : dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->objectName().isEmpty()) QVERIFY2(dlg->rect().contains(w->geometry()), qPrintable(w->objectName()));
    QVERIFY(GroupBox1->rect().contains(olddir->geometry()));
}

void DiscoveryTest::fileListAndOkButton_data() {
    QTest::addColumn<QString>("entry");   // created in the folder; a trailing '/' makes a folder
    QTest::addColumn<bool>("listed");
    QTest::newRow("avp.exe") << "avp.exe" << true;
    QTest::newRow("AVP.EXE") << "AVP.EXE" << true;
    QTest::newRow("Avp.Exe") << "Avp.Exe" << true;
    QTest::newRow("another program") << "avp2.exe" << false;
    QTest::newRow("longer name") << "avp.exe.bak" << false;
    QTest::newRow("a folder named avp.exe") << "avp.exe/" << false;
}

void DiscoveryTest::fileListAndOkButton() {
    QFETCH(QString, entry);
    QFETCH(bool, listed);
    TempDir d;
    if (entry.endsWith('/')) d.mkdir("game/" + toPath(entry.chopped(1)));
    else d.write("game/" + toPath(entry), "MZ");
    d.write("game/readme.txt", "x");
    d.mkdir("game/fastfile");
    const QString folder = fromPath(d.file("game"));
    const QString other = fromPath(d.mkdir("other"));

    Harness h;
    h.uninstallGame();
    Application app(*h.ctx, false);
    Tavpdirdlg* dlg = app.window<Tavpdirdlg>();
    Tmainform* main = app.window<Tmainform>();

    main->setDirectoryKnown(true);
    dlg->setDirectory(folder);
    QVERIFY(!main->directoryKnown());
    QListWidget* const FileListBox1 = control<QListWidget>(*dlg, "FileListBox1");
    QCOMPARE(FileListBox1->count(), listed ? 1 : 0);
    if (listed) QCOMPARE(FileListBox1->item(0)->text(), entry);
    QPushButton* const Button1 = control<QPushButton>(*dlg, "Button1");
    QVERIFY(!Button1->isEnabled());
    if (!listed) return;

    FileListBox1->item(0)->setSelected(true);
    QVERIFY(Button1->isEnabled());
    // Clicking elsewhere in the file list never takes it back.
    FileListBox1->clearSelection();
    QVERIFY(Button1->isEnabled());
    // Another folder, picked by the user: the button goes with the lost selection.
    FileListBox1->item(0)->setSelected(true);
    main->setDirectoryKnown(true);
    pickFolder(dlg, other, false);
    QVERIFY(!main->directoryKnown());
    QCOMPARE(FileListBox1->count(), 0);
    QVERIFY(!Button1->isEnabled());
    // And back, by the user: listed again but not selected.
    pickFolder(dlg, folder, false);
    QCOMPARE(FileListBox1->count(), 1);
    QVERIFY(!Button1->isEnabled());
}

void DiscoveryTest::avpPathsThenShowingAgainRepeatsDiscovery() {
    TempDir games;
    const QString game = makeGame(games, "avp");
    const QString game2 = makeGame(games, "avp2", "AVP.EXE", "sound\\Env\\Other;other.ffl\r\n");
    configHome_->write("yowlpad/avp.ovr", toPath(game + "/\r\n"));
    Harness h;
    h.uninstallGame();
    h.writeProgramFile("snd/zoom2.wav");
    h.writeProgramFile("snd/zoom.wav");
    Application app(*h.ctx, false);
    Tmainform* main = app.window<Tmainform>();
    Tavpdirdlg* dlg = app.window<Tavpdirdlg>();
    app.start();
    QCOMPARE(h.dialogs.texts(), QStringList{kRegistryMissing});
    QCOMPARE(fromPath(main->session().gameDirectory()), game + "/");
    QVERIFY(main->directoryKnown());
    h.dialogs.clear();
    h.sound.played.clear();

    // Avp Paths: the dialog opens on the current game directory, ready to confirm it.
    {
        WhileShown script(dlg, [&] {
            QCOMPARE(control<QLabel>(*dlg, "olddir")->text(), game + "/");
            QCOMPARE(dlg->directory(), game);
            QVERIFY(dlg->firstFileSelected());
            QVERIFY(control<QPushButton>(*dlg, "Button1")->isEnabled());
            QCOMPARE(dlg->drive(), QStorageInfo(game).rootPath());
            QCOMPARE(control<QComboBox>(*dlg, "DriveComboBox1")->currentData().toString(), dlg->drive());
            QVERIFY(!main->directoryKnown());
            // The user takes the other game folder.
            control<QCheckBox>(*dlg, "usereg")->setChecked(false);
            pickFolder(dlg, game2, true);
            QTest::mouseClick(control<QPushButton>(*dlg, "Button1"), Qt::LeftButton);
            QVERIFY(!dlg->isVisible());
        });
        main->AvpPath1Click();
        QCOMPARE(script.runs, 1);
    }
    QCOMPARE(h.sound.fileNames(), QStringList{"zoom.wav"});
    QVERIFY(h.dialogs.texts().isEmpty());
    QCOMPARE(readText(configFile()), game2 + "/\n");
    QCOMPARE(fromPath(main->session().gameDirectory()), game2 + "/");
    QCOMPARE(fromPath(main->session().fastFileFolder()), game2 + "/fastfile");
    QVERIFY(!main->directoryKnown());
    // The box keeps the old catalogue until discovery runs again.
    QCOMPARE(comboLines(control<QComboBox>(*main, "fflcombo")), (QStringList{"Common", "SOUND\\ENV\\COLONY"}));

    // Shown again (after another window hid it): discovery runs again, with its message.
    main->hide();
    main->show();
    QCOMPARE(h.dialogs.texts(), QStringList{kRegistryMissing});
    QCOMPARE(comboLines(control<QComboBox>(*main, "fflcombo")), (QStringList{"Common", "sound\\Env\\Other"}));
    QCOMPARE(h.sound.fileNames(), (QStringList{"zoom.wav", "zoom2.wav"}));
    QCOMPARE(fromPath(main->session().gameDirectory()), game2 + "/");
    QVERIFY(main->directoryKnown());

    // Cancel with a directory known just closes; "Use Registry" with OK deletes the config file.
    {
        WhileShown script(dlg, [&] {
            QTest::mouseClick(control<QPushButton>(*dlg, "Button2"), Qt::LeftButton);
            QVERIFY(!dlg->isVisible());
        });
        main->AvpPath1Click();
        QCOMPARE(script.runs, 1);
    }
    QVERIFY(QFile::exists(configFile()));
    {
        WhileShown script(dlg, [&] {
            control<QCheckBox>(*dlg, "usereg")->setChecked(true);
            QTest::mouseClick(control<QPushButton>(*dlg, "Button1"), Qt::LeftButton);
            QVERIFY(!dlg->isVisible());
        });
        main->AvpPath1Click();
        QCOMPARE(script.runs, 1);
    }
    QVERIFY(!QFile::exists(configFile()));
    QCOMPARE(fromPath(main->session().gameDirectory()), game2 + "/");
    QCOMPARE(h.dialogs.texts(), QStringList{kRegistryMissing});

    // Now neither registry nor config file: the next showing asks again, and Cancel keeps the
    // directory the program already has.
    h.dialogs.clear();
    h.sound.played.clear();
    WhileShown script(dlg, [&] {
        QCOMPARE(control<QLabel>(*dlg, "olddir")->text(), game2 + "/");
        QTest::mouseClick(control<QPushButton>(*dlg, "Button2"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    });
    main->hide();
    main->show();
    QCOMPARE(script.runs, 1);
    QCOMPARE(h.dialogs.texts(), (QStringList{kRegistryMissing, kNothingFound}));
    QCOMPARE(h.sound.fileNames(), QStringList{"zoom2.wav"});
    QCOMPARE(fromPath(main->session().gameDirectory()), game2 + "/");
    QCOMPARE(h.terminations, 0);
}

void DiscoveryTest::givingUpEndsTheRunningProgram() {
    // The program's own way of terminating, in a running message loop: the loop ends at once,
    // the dialog goes, and nothing asks a second time on the way out.
    Harness h;
    h.uninstallGame();
    AppContext ctx(h.dialogs, h.sound, h.memoryRegistry, h.shell, h.ctx->programFile());
    ctx.activationName = uniqueActivationName();
    h.writeProgramFile("snd/zoom2.wav");
    Application app(ctx, false);
    Tavpdirdlg* dlg = app.window<Tavpdirdlg>();
    h.dialogs.answerButton(false);
    WhileShown script(dlg, [&] {
        QTest::mouseClick(control<QPushButton>(*dlg, "Button2"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    });
    QTimer::singleShot(0, [&app] { app.start(); });
    QObject watchdog;
    QTimer::singleShot(20000, &watchdog, [] { QCoreApplication::exit(1); });  // a loop that never ends fails
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(script.runs, 1);
    QCOMPARE(h.dialogs.texts(), (QStringList{kRegistryMissing, kNothingFound, kMustSpecify, kQuitting}));
    QVERIFY(h.dialogs.unanswered().isEmpty());
    QVERIFY(h.sound.played.empty());
}

void DiscoveryTest::foundUnderWineOrSteam_data() {
    QTest::addColumn<bool>("wine");
    QTest::newRow("Wine prefix") << true;
    QTest::newRow("Steam") << false;
}

// Without the program's own key, a game under Wine or Steam is taken at once: no box says the
// registry entry is missing, and the log says where the game was found.
void DiscoveryTest::foundUnderWineOrSteam() {
    QFETCH(bool, wine);
    const QString game = wine ? wineGame(*home_) : steamGame(*home_);
    const QString origin = fromPath(home_->file(wine ? ".wine" : ".local/share/Steam"));
    Harness h;
    h.uninstallGame();
    h.writeProgramFile("snd/zoom2.wav");
    Application app(*h.ctx, false);
    WhileShown never(app.window<Tavpdirdlg>(), [] {});
    app.start();
    QCOMPARE(never.runs, 0);
    QVERIFY(h.dialogs.texts().isEmpty());
    Tmainform* main = app.window<Tmainform>();
    QCOMPARE(fromPath(main->session().gameDirectory()), game);
    QCOMPARE(fromPath(main->session().fastFileFolder()), game + "/fastfile");
    QVERIFY(main->directoryKnown());
    const QString line = QStringLiteral("Game found in the %1 %2: %3").arg(wine ? "Wine prefix" : "Steam library", origin, game);
    QCOMPARE(app.window<Tlogform>()->lines(), (QStringList{"Program Startup", line}));
    QCOMPARE(h.sound.fileNames(), QStringList{"zoom2.wav"});
    QCOMPARE(comboLines(control<QComboBox>(*main, "fflcombo")), (QStringList{"Common", "SOUND\\ENV\\COLONY"}));
}

// Avp Paths offers every folder found (the store's, Wine's, Steam's) below the dialog's own
// controls; choosing one points the folder list at it and OK takes it.
void DiscoveryTest::avpPathsOffersThePlacesFound() {
    TempDir games;
    const QString stored = makeGame(games, "stored");
    const QString underWine = wineGame(*home_);
    const QString underSteam = steamGame(*home_);
    CountingRegistry reg;
    Harness h(&reg);
    setGameKey(reg, "\"Install Path\"=\"" + stored + "\"\n");
    Application app(*h.ctx, false);
    app.start();
    Tmainform* main = app.window<Tmainform>();
    QCOMPARE(fromPath(main->session().gameDirectory()), stored);
    Tavpdirdlg* dlg = app.window<Tavpdirdlg>();
    WhileShown script(dlg, [&] {
        auto* places = control<QListWidget>(*dlg, "places");
        QVERIFY(places->isVisible());
        QStringList lines;
        for (int i = 0; i < places->count(); ++i) lines << places->item(i)->text();
        // Folders below the home folder are shown from "~"; the tip names where each was found.
        QCOMPARE(lines, (QStringList{stored + "  (registry)", "~/.wine/drive_c/Games/AVP  (Wine)",
                                     "~/.local/share/Steam/steamapps/common/AvP Classic  (Steam)"}));
        QCOMPARE(places->item(1)->toolTip(), underWine + "\nfrom the Wine prefix " + fromPath(home_->file(".wine")));
        QCOMPARE(places->item(2)->toolTip(),
                 underSteam + "\nfrom the Steam library " + fromPath(home_->file(".local/share/Steam")));
        // The list sits below the dialog's own controls, wholly inside it.
        QVERIFY(dlg->rect().contains(places->geometry()));
        for (const char* name : {"Button1", "Button2", "DriveComboBox1", "usereg"})
            QVERIFY2(control<QWidget>(*dlg, name)->geometry().bottom() < control<QLabel>(*dlg, "placeslabel")->geometry().top(), name);
        QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualItemRect(places->item(1)).center());
        QCOMPARE(dlg->directory(), underWine);
        QVERIFY(dlg->firstFileSelected());
        QVERIFY(!control<QCheckBox>(*dlg, "usereg")->isChecked());
        QTest::mouseClick(control<QPushButton>(*dlg, "Button1"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    });
    main->AvpPath1Click();
    QCOMPARE(script.runs, 1);
    QCOMPARE(fromPath(main->session().gameDirectory()), underWine + "/");
    QCOMPARE(readText(configFile()), underWine + "/\n");

    // Nothing found anywhere: the dialog keeps its own size and shows no list.
    home_ = std::make_unique<TempDir>();
    qputenv("HOME", QByteArray::fromStdString(home_->path()));
    reg.store = RegistryStore();
    WhileShown bare(dlg, [&] {
        QVERIFY(!control<QListWidget>(*dlg, "places")->isVisible());
        QCOMPARE(dlg->size(), QSize(311, 195));
    });
    main->AvpPath1Click();
    QCOMPARE(bare.runs, 1);
}

QTEST_MAIN(DiscoveryTest)
#include "discovery_test.moc"
