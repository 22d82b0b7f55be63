#pragma once
// The main window: created once, lives until the program ends, and owns the program-wide
// state (program folder, whether the game directory is known). Its skinned face, lists and
// menus are built on top of this frame.

#include <QPixmap>
#include <QString>
#include <cstddef>
#include <QWidget>

class QAction;

namespace yp {

class AppContext;

class Tmainform : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 641;
    static constexpr int kClientHeight = 346;
    // The program's own key under HKEY_LOCAL_MACHINE, written on the first start only.
    static constexpr const char* kProgramKey = "Software\\Zentrova\\Yowlpad";
    static constexpr const char* kProgramVersion = "1.2";

    explicit Tmainform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    // The program folder, with its trailing '/'.
    QString ProgramFolder;
    // True once the game directory has been found; discovery runs on showing while it is false.
    bool directoryKnown = false;

    // The game's install folder and its "fastfile" folder, empty until found. Every
    // fast-file, catalogue, backup and temporary path is built from FastFileFolder.
    QString GameDirectory;
    QString FastFileFolder;

    // Commands of the menus: File "E&xit" and View "&Log".
    QAction* Exit2;
    QAction* Log1;

    void exitbutClick();
    void Log1Click();

    // Reads the catalogue into the fast-file box; ends the program when it is missing.
    void LoadCatalogue();
    // Options "&Avp Paths": the game directory dialog.
    void AvpPath1Click();

    // The 23 pictures a skin replaces, in skin-file order (kSkinPictures in skin/skinfile.hpp).
    // setSkinPicture shows `picture` in control i: the unpressed File picture takes the
    // picture's size, every other control keeps its size and crops a larger picture.
    void setSkinPicture(std::size_t i, const QPixmap& picture);
    QPixmap skinPicture(std::size_t i) const;
    // Applies the skin named in "currentskin.cfg" while the window is created.
    void applyStoredSkin();

    // Commands whose windows are still being built; each shows a plain notice until then
    // (app/pending_gui.cpp) and moves to its own file when it arrives.
    void NewFastFile1Click();
    void extractClick();
    void importClick();
    void wavlistDblClick();
    void createpatchClick();
    void instpatchClick();
    void Texelgraft1Click();
    void PatchManager1Click();
    void Skins1Click();
    void Contents2Click();
    void ZentrovaOnTheWeb1Click();
    void About1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // Finds the game directory, sets the interface-sound folder and loads the catalogue.
    void runGameDirectoryDiscovery();

private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void openProgramKey();

    AppContext& ctx_;
};

} // namespace yp
