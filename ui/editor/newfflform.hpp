#pragma once
// The fast-file editor: composes a new fast file from WAV files and the sounds of others,
// saves it in the RFFL layout and registers it in the game's catalogue. The document lives in
// an EditorDocument; this window mirrors it into its controls after every command.

#include "sound/prepare.hpp"
#include "editor/document.hpp"
#include "game/gamesession.hpp"
#include "sound/convertedcopy.hpp"

#include <QMainWindow>
#include <QString>
#include <functional>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QToolButton;
class QTreeWidget;

namespace yp {

class AppContext;

// The window listens to the game session for fast files written by the other windows: a write
// to the file its entry rows come from makes Save and Play refuse until the file is loaded again.
class Tnewffl : public QMainWindow, private SessionListener {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 556;
    static constexpr int kClientHeight = 416;
    static constexpr const char* kHelpFile = "zodor.html";
    static constexpr const char* kHelpMissing = "Helpfile Missing!";
    static constexpr const char* kAboutText =
        "Yowlpad Fastfile Editor, Version1.00\n\n"
        "Builds sound fast files for Aliens versus Predator from WAV files and from the sounds "
        "of other fast files, and registers them in FFINFO.TXT.";

    explicit Tnewffl(AppContext& ctx, QWidget* parent = nullptr);
    ~Tnewffl() override;

    AppContext& context() const { return ctx_; }
    const EditorDocument& document() const { return doc_; }

    // --- Document operations -------------------------------------------------------------
    void NewDocument();
    // Replaces the document with the sounds of the fast file at `path` (a path on disk). The
    // session opens it too, so the opening is logged and shown in the main window as it always
    // was; the main window shows no fast file afterwards. True when every sound was read;
    // otherwise a box has said why, and the rows read so far stay, marked (no rows: the file's
    // path in the title, as for a refused file).
    bool LoadIntoEditor(const QString& path);
    void EnableSaving(bool value);
    bool HasUnsavedMark() const { return windowTitle().endsWith(QLatin1Char('*')); }
    void RefreshSizeDisplay();
    // Writes the document to `path`, tells the session, then loads it back from there. False
    // when nothing was written (a box has said why; the document keeps its mark).
    bool WriteFastFile(const QString& path);

    // --- Handlers --------------------------------------------------------------------------
    void New1Click();
    void Open1Click();
    void savefflbClick();
    void SaveAs1Click();
    void registerinavpbClick();
    void addwavbClick();
    // Adds one WAV file as a row, with every question a WAV can raise.
    void addWav(const QString& file, const prepare::Options& preparation = {});
    void removewavbClick();
    void playwavbClick();
    void setbuttonClick();
    void sizefmtClick();
    void fflChange();
    void PopupMenu1Popup();
    void helpbClick();
    void AboutFastfileEditor1Click();
    void Exit1Click();

    // The status bar's one panel.
    QString statusText() const;

    // When set, called instead of opening PopupMenu1, so window tests see the popup without a
    // modal menu.
    std::function<void(QMenu*, const QPoint&)> popupHook;

signals:
    // The window has closed: the main window, hidden while it was up, comes back.
    void mainWindowWanted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton *newfflb, *openfflb, *savefflb, *registerfflb, *helpb;
    QGroupBox* GroupBox1;  // "Fast File Contents": ffl and the Add, Remove and Play buttons
    QTreeWidget* ffl;
    QPushButton *addwavb, *removewavb, *playwavb;
    QGroupBox* GroupBox2;  // "Fast File Info:": the internal path and whether the file is registered
    QLabel *Label1, *fflpath;  // Label1: the caption "Internal Path:" before fflpath
    QLineEdit* fflpathbox;
    QPushButton* setbutton;
    QLabel *Label3, *reglabel;  // Label3: the caption "Fast File Registered:" before reglabel
    QGroupBox* GroupBox3;  // "Options", framing registerinavpb
    QPushButton* registerinavpb;
    QGroupBox* GroupBox4;  // "Help", framing SpeedButton4
    QPushButton* SpeedButton4;  // "Open &Help": the editor's help, as helpb
    QLabel *fslabel, *fsize;
    QGroupBox* sizefmt;
    QButtonGroup* sizefmtGroup;
    QRadioButton *sizeKB, *sizeMB;
    QPushButton* BitBtn1;  // "&Close": closes the editor, as File "&Exit"
    QStatusBar* StatusBar1;  // one panel: "Ready", or what the editor is doing

    QMenu *File1, *Action1, *Help1;
    QAction *New1, *Open1, *Save1, *SaveAs1, *Exit1;
    QAction *AddWav1, *RemoveWav1, *RegisterFFL1;
    QAction *Contents1, *AboutFastfileEditor1;
    QMenu* PopupMenu1;  // ffl's right-click menu: Add Wav, Remove Wav, Play Selected Wav
    QAction *AddWav2, *RemoveWav2, *PlaySelectedWav1;

    void buildMenus();
    void buildControls();
    void FormShow();
    void FormClose();
    // Guards shared by Save and Save As; true when saving may go on.
    bool saveGuardsPass();
    // The current file changed under the entry rows: asks whether to load it again.
    void offerReload(const SourceChanged& changed);
    // Before the entry rows' bytes are read: throws SourceChanged once the session has said
    // that their file was written since it was loaded.
    void checkSourceNotRewritten() const;
    void fastFileWritten(const std::string& path) override;
    // Shows the document in the controls: title, rows, labels, enabled states, size.
    void showDocument();
    void showRows();
    void setStatus(const QString& text);
    int selectedRow() const;

    AppContext& ctx_;
    EditorDocument doc_;
    QLabel* statusPanel_;
    QString openFolder_;
    // The session reported a write to the current file since the document was loaded from it.
    bool sourceRewritten_ = false;
    // Game-ready copies of WAVs converted on Add: rows take their bytes from them, so they
    // live as long as the window.
    incoming::Incoming incoming_;
};

} // namespace yp
