#pragma once
// The game directory dialog: the user points at the folder that holds avp.exe, or asks for
// the registry to be used again. It may only be left with a game directory known; giving up
// ends the program.

#include "game/gameplaces.hpp"

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QListWidget;
class QModelIndex;
class QPushButton;
class QTimer;
class QTreeView;

namespace yp {

class AppContext;

class Tavpdirdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tavpdirdlg(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    // The folder shown in DirectoryListBox1. Setting it, by the user or by the program,
    // counts as a folder change (DirectoryListBox1Change runs).
    QString directory() const { return directory_; }
    void setDirectory(const QString& folder);
    // The place of DriveComboBox1 that holds `folder`: the deepest mounted volume above it.
    void setDriveOf(const QString& folder);
    QString drive() const;

    // Opens on the game directory in use: shown as the current one, its folder and drive
    // walked to and its avp.exe picked, so OK keeps it.
    void showGameDirectory(const QString& folder);
    // The places on this computer that hold the game, offered in `places` below the dialog's
    // own controls; the dialog keeps its first size when there are none.
    void showPlaces(const std::vector<gameplaces::Place>& places);
    // The user chose line `row` of the places: the folder list goes to it.
    void placeChosen(int row);

    // The game directory came from the override file: OK takes the folder the user picks
    // rather than going back to the registry.
    void preferChosenFolder();

    // Opened from the Options menu: on the game directory in use, when there is one, with the
    // places found; returns when the dialog has closed.
    void openFromMenu();
    // Opened because no game was found: the places found are offered; returns when the dialog
    // has closed, with a game directory or with the program ending.
    void askForGame();

    // FileListBox1 holds at most one line: avp.exe of the folder, found without regard to case.
    bool firstFileSelected() const;
    void selectFirstFile();

    void FileListBox1Click();
    void DirectoryListBox1Change();
    void DriveComboBox1Change();
    void Button1Click();  // "&OK"
    void Button2Click();  // "&Cancel"
    // Any attempt to close; true when the dialog may close.
    bool FormCloseQuery();

public slots:
    // Escape, the title bar's close button and both buttons all close through here.
    void reject() override;

signals:
    // The folder shown changed: another folder may be another game.
    void folderChanged();

protected:
    // The user's own scrolling and clicking in the folder list end the program's keeping its
    // folder in view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* GroupBox1;  // "Current AVP Dir:", framing olddir
    QLabel* olddir;
    QTreeView* DirectoryListBox1;  // the folder tree the user walks to the game folder
    QListWidget* FileListBox1;     // avp.exe of the folder picked in the tree, if it has one
    QComboBox* DriveComboBox1;     // the mounted volume the folder tree starts from
    QCheckBox* usereg;
    QPushButton* Button1;  // "&OK": the chosen avp.exe's folder, or the registry again with usereg ticked
    QPushButton* Button2;  // "&Cancel"
    QLabel* placeslabel = nullptr;
    QListWidget* places = nullptr;   // game folders found on this computer, each with where it came from

    QString gameDirectory() const;
    void fillDrives();
    void showDriveRoot(const QString& root);
    void refreshFiles();
    void showCurrentFolder();
    void folderPicked(const QModelIndex& current);
    void closeIfAllowed();

    AppContext& ctx_;
    QFileSystemModel* dirs_;
    QString directory_;
    std::vector<QString> placeDirs_;
    QString exePath_;  // the file FileListBox1 shows, "" when it is empty
    bool moving_ = false;
    bool keepInView_ = false;  // the program's folder stays in view while the list loads
    QTimer* scrollTimer_;
};

} // namespace yp
