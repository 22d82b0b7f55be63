#pragma once
// The main window: created once, lives until the program ends, and shows the game session
// (game directory, the open fast file and the catalogue); the session, not the window, holds
// that state for every window. It has no frame: an elliptic outline, a background picture,
// image buttons and an image menu bar, all of whose pictures a skin can replace.

#include "fastfile/wavrec.hpp"


#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QProgressBar;

namespace yp {

class AppContext;
class Caption;
class FilterBox;
class GameSession;
struct SessionListing;
class ImageButton;
class ImagePanel;
class PictureControl;
class FastFileOpening;
class GameDiscovery;
class PackActions;
class SoundActions;
class SoundFilterModel;
class SoundList;
class SoundListModel;
class Tpropform;

class Tmainform : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 641;
    static constexpr int kClientHeight = 346;
    // The program's own key under HKEY_LOCAL_MACHINE, written on the first start only.
    static constexpr const char* kProgramKey = "Software\\Zentrova\\Yowlpad";
    // Its "Version" value: the program's version, as project() in CMakeLists.txt sets it.
    static constexpr const char* kProgramVersion = YOWLPAD_VERSION;

    explicit Tmainform(AppContext& ctx, QWidget* parent = nullptr);
    ~Tmainform() override;

    AppContext& context() const { return ctx_; }

    // The program folder, with its trailing '/'.
    const QString& programFolder() const { return programFolder_; }
    // True once the game directory has been found; discovery runs on showing while it is false.
    bool directoryKnown() const { return directoryKnown_; }
    void setDirectoryKnown(bool known) { directoryKnown_ = known; }

    // The Wav Properties window, which the main window opens and fills with the selected
    // sound; the application creates it with the other windows and hands it over. Null until then.
    void adoptPropertiesWindow(std::unique_ptr<Tpropform> window);
    Tpropform* propertiesWindow() const { return props_.get(); }

    // The folders, the catalogue, the open fast file and its listing, and the selected sound
    // live in the game session; the window shows them as the session reports its changes.
    GameSession& session() const;

    // --- Displays ------------------------------------------------------------------------
    static constexpr const char* kWavlistHint = "Double Click To Hear WAV";
    // The widest the status may grow from its place before it would run out of its frame.
    static constexpr int kStatusWidth = 110;
    // What fflname and ffldesc show with no fast file listed.
    static constexpr const char* kNoFflOpened = "No FFL Opened";
    // The status while a written fast file is listed again, and the boxes around the listing
    // of a written COMMON.FFL, whose thousands of lines take a while.
    static constexpr const char* kReloadingStatus = "Reloading";
    static constexpr const char* kReloadingMessage = "reloading";
    static constexpr const char* kReloadedMessage = "reloaded";
    // Whether wavlist shows its hint (only while a fast file is listed).
    void setWavlistShowHint(bool show);

    // --- Skinned face --------------------------------------------------------------------
    // Opens `menu` with its top-left corner at the screen point `at` and returns when it has
    // closed (the chosen item's command has run by then). With a popup hook set, the hook is
    // called instead: window tests see which menu would open where without a modal menu.
    void popupMenu(QMenu* menu, const QPoint& at);
    void setPopupHook(std::function<void(QMenu*, const QPoint&)> hook) { popupHook_ = std::move(hook); }

    // The image menu titles: open their popup menu while the window's left edge is at least
    // the title's threshold.
    void filemenuClick();
    void actionmenuClick();
    void viewmenuClick();
    void optionsmenuClick();
    void helpmenuClick();

    // The 23 pictures a skin replaces, in skin-file order (kSkinPictures in skin/skinfile.hpp).
    // setSkinPicture shows `picture` in control i: the unpressed File picture takes the
    // picture's size, every other control keeps its size and crops a larger picture.
    void setSkinPicture(std::size_t i, const QPixmap& picture);
    QPixmap skinPicture(std::size_t i) const;
    PictureControl* skinPictureControl(std::size_t i) const;
    // Applies the skin named in "currentskin.cfg" while the window is created; the skin in use
    // (AppContext::skin) says which it was.
    void applyStoredSkin();
    // LoadSkin: the bitmaps of the skin in `folder` into the 23 pictures; false (after an
    // error box) when it stopped early. WriteDefaultSkin: whatever "skins/default" lacks, from
    // the built-in pictures (never from the skin on show, which would lose the built-in look).
    bool LoadSkin(const QString& folder);
    void WriteDefaultSkin();

    // --- Opening fast files ---------------------------------------------------------------
    // Opens the fast file at `path` (a path on disk) through the session. True when every sound
    // was listed; false when a box said why not (missing, refused, or a failed read, after
    // which the sounds read so far stay listed).
    bool OpenFastFile(const QString& path);
    // Puts every display back to "No FFL Opened"; the session's records and open path stay.
    void ResetFastFileView();
    // Reads the catalogue into the fast-file box; ends the program when it is missing.
    void LoadCatalogue();
    void fflcomboChange();
    void openClick();
    // Opens a file the user chose outside the Open dialog (on the command line, or handed over
    // by a second start) exactly as a file chosen in the dialog.
    void openChosenFile(const QString& path);
    // Opens `path` (unless it is the open fast file) and selects its line `index`, shown even
    // when the filter box hid it: another window's "Show in Fast File".
    void showSoundOf(const QString& path, int index);
    // A drop of files from the desktop (paths on disk).
    void filesDropped(const QStringList& paths);
    // File > "Open &Recent": the fast files opened last, filled as the menu opens.
    void fillRecentMenu();
    void openRecent(const QString& path);
    // At start, once the game is found and nothing else was opened: the fast file opened last,
    // when it is still there. True when it was opened.
    bool reopenLastFastFile();
    // WAVs dropped on the sound list: the one WAV goes in over the selected sound, as Import does.
    void wavsDropped(const QStringList& paths);

    // --- The selected sound ----------------------------------------------------------------
    void wavlistClick();
    void Properties1Click();
    void PopupMenu1Popup();

    // --- Filter over the sound list (wavfilter) --------------------------------------------
    // The box takes the top of the list's designed place (125, 94), 156 x 164; the list the rest.
    static constexpr int kSoundListTop = 94;
    static constexpr int kSoundFilterHeight = 18;
    // Hides the lines whose sound's name does not hold the box's text (in any case) and shows
    // the others; a hidden selected line gives the selection to the first line shown.
    void wavfilterChange();
    // Fills the properties window's value list with the four header lines of the sound at
    // `offset` in the fast file at `path`. False after an I/O error (shown in the I/O error
    // box), with the lines read before it left in the list.
    bool ShowWavInfo(std::int64_t offset, const QString& path);
    // Shows a sound's name, offset (8 upper-case hex digits) and length in the three labels.
    void showSoundLabels(const WavRec& rec);
    // Fills the properties window for a sound of the open fast file, whether it is visible or
    // not: the value list from the file, then its name, path, an empty line and its length.
    // False after an I/O error.
    bool showSoundDetails(const WavRec& rec);

    // Commands of the menus and buttons.
    void exitbutClick();
    void Log1Click();
    // Options "&Avp Paths": the game directory dialog.
    void AvpPath1Click();

    // --- Sound actions (the SoundActions part, soundactions.cpp) ---------------------------
    void wavlistDblClick();
    // Escape on the sound list: the sound playing stops.
    void stopPlaying();
    void extractClick();
    void importClick();
    // Action "Con&vert Audio...": any audio file into a WAV the game plays.
    void ConvertAudio1Click();

    // --- Sound packs (the PackActions part, packs.cpp) --------------------------------------
    // Action "Extract &All Sounds..." and the sound list's "Extract &All...": every sound of the
    // open fast file into a chosen folder, with the pack.json that applies it back.
    void ExtractAll1Click();
    // Action "Appl&y Sound Pack...": a folder of WAVs over the open fast file in one pass, after
    // the list of what it changes.
    void ApplyPack1Click();
    // Action "Sound &Mods…": the sound packs installed in the game (the application opens the
    // window); relistWritten lists the open fast file again when the window wrote it.
    void SoundMods1Click();
    void relistWritten(const QStringList& paths);

    // --- The other windows, the companions and the help (otherwindows.cpp, companions.cpp) ---
    // The window asks for another through its signals below; the application opens it.
    void NewFastFile1Click();
    void createpatchClick();
    void instpatchClick();
    void Texelgraft1Click();
    void PatchManager1Click();
    // View "&Game Sounds…": the sounds of the whole game, searchable, with their copies.
    void GameSounds1Click();
    void Skins1Click();
    void Contents2Click();
    void ZentrovaOnTheWeb1Click();
    void About1Click();

signals:
    // The other windows, opened by the application when the main window asks. Those shown
    // modally (the log, the skin selector, the about window, the game directory dialog) have
    // closed when the signal returns.
    void editorRequested();
    void patchBuilderRequested();
    void restoreRequested();
    void logRequested();
    void gameSoundsRequested();
    void skinSelectorRequested();
    void aboutRequested();
    void soundModsRequested();
    // Options "&Avp Paths".
    void gameDirectoryDialogRequested();
    // Discovery found no game: the game directory dialog asks the user for it.
    void gameDirectoryNeeded();
    // Discovery took the game directory from the override file: the dialog, when it is next
    // opened, offers the user's own choice rather than the registry's.
    void overrideFound();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Escape that no control took (an empty filter box, the window itself) stops the sound playing.
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Finds the game directory, sets the interface-sound folder and loads the catalogue.
    void runGameDirectoryDiscovery();

private:
    // The controls are the window's own: other windows ask it or the session for what they
    // need, and tests reach them by object name (each carries its member's name).
    // Displays.
    Caption* fflname;
    Caption* ffldesc;
    Caption* numwavs;
    Caption* wavlabel;
    Caption* wavaddresslabel;
    Caption* lengthlabel;
    Caption* status;
    QProgressBar* progressbar;
    SoundList* wavlist;
    FilterBox* wavfilter;
    // What wavlist shows: the session's listing, through the filter box's filter.
    SoundListModel* soundLines_;
    SoundFilterModel* soundFilter_;
    QComboBox* fflcombo;
    // Skinned face.
    PictureControl* bgimg;
    ImagePanel* Panel1;  // the image menu bar
    ImagePanel* Panel2;  // Import, Extract
    ImagePanel* Panel3;  // Install Patch, Create Patch
    ImagePanel* Panel4;  // Exit
    ImagePanel* Panel5;  // Open
    PictureControl *importpressed, *importun, *extractpressed, *extractun, *instpressed, *instun,
        *createpressed, *createun, *exitpressed, *exitun, *openpressed, *openun;
    PictureControl *filepressed, *fileun, *actionpressed, *actionun, *viewpressed, *viewun, *optionspressed,
        *optionsun, *helppressed, *helpun;
    // The hit areas.
    ImageButton *import, *extract, *instpatch, *createpatch, *exitbut, *open;
    ImageButton *filemenu, *actionmenu, *viewmenu, *optionsmenu, *helpmenu;

    // Popup menus of the menu bar, and of the sound list.
    QMenu *m_file, *m_action, *m_view, *m_options, *m_help;
    QMenu *Patch3, *Run1;  // the Action menu's "&Patch" and "&Run" sub-menus
    QAction *NewFastFile1, *OpenFastFile1, *Exit2;
    QMenu* Recent1;  // File > "Open &Recent"
    QAction* FindSound1;  // Ctrl+F: to the filter box
    QAction *ExtractWav2, *ImportWav2, *ConvertAudio1, *CreatePatch2, *InstallPatch2, *Texelgraft1, *RestoreFastfiles1;
    QAction *Log1, *Properties1;
    QAction* GameSounds1;  // View "&Game Sounds…": every sound of the whole game
    QAction *AvpPath2, *Skins1;
    QAction *Contents2, *ZentrovaOnTheWeb1, *About2;
    QMenu* PopupMenu1;  // the sound list's right-click menu: Play Sound, Extract, Import, Properties
    QAction *PLAYSound1, *Extract1, *Import1, *Properties2;
    QAction *ExtractAll1, *ApplyPack1, *ExtractAll2;  // sound packs: Action menu, and the popup's Extract All
    QAction* SoundMods1;                              // the Action menu's sound mods

    void FormCreate();
    void FormShow();
    void FormClose();
    void openProgramKey();

    // Built while the window is created, before FormCreate.
    void buildSkinnedFace();
    void buildMenus();
    void buildDisplays();
    // The filter box; built once the session is observed, so it sees a listing after the list does.
    void buildSoundFilter();
    void keepSelectionShown();
    // The elliptic outline inscribed in (2, 4)-(641, 328) of the client area.
    void DrawEllipticRegion();
    void menuTitleClick(QMenu* menu, int threshold, const QPoint& offset);

    // The session's changes, shown.
    void observeSession();
    void showListingStarted(const SessionListing& listing);
    void showSoundListed(const WavRec& rec, std::size_t index);
    void showListingFinished(const SessionListing& listing);
    void showViewReset();
    void showCatalogue();
    // Whether the last listing's first sound could be described (its details read).
    bool listedDetailsShown_ = true;

    AppContext& ctx_;
    QString programFolder_;
    bool directoryKnown_ = false;
    std::function<void(QMenu*, const QPoint&)> popupHook_;
    std::unique_ptr<Tpropform> props_;
    // The parts the window hands its commands to.
    std::unique_ptr<SoundActions> sounds_;
    std::unique_ptr<PackActions> packs_;
    std::unique_ptr<GameDiscovery> discovery_;
    std::unique_ptr<FastFileOpening> opening_;
    // A drag by the window's surface where the window system cannot move it itself.
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace yp
