#pragma once
// Sound Mods: the sound packs installed in the game, lowest first (a later pack wins a sound
// two packs change), the sounds two packs change with the pack that wins each, and the restore
// points every change leaves. From here a pack is installed from its archive or folder, taken
// off again, put back after something outside Yowlpad changed its sounds, the game taken back
// to a restore point or to its original sounds. Every writing command shows its change list
// (Tmodchanges) first and writes with progress and Cancel; the game's fast files change in one
// transaction or not at all.
//
// The mods live in the user's data folder (mods/library.hpp). Looking at this window makes no
// database: the first install does.

#include "mods/installed.hpp"
#include "mods/library.hpp"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace yp {

class AppContext;

class Tmodsform : public QDialog {
    Q_OBJECT
public:
    explicit Tmodsform(AppContext& ctx, QWidget* parent = nullptr);
    ~Tmodsform() override;

    // Reads the mods of the game's fast-file folder afresh, after completing there a change
    // that was cut short, and shows them.
    void refresh();

    // The window's commands, as its buttons run them.
    void installArchive();
    void installFolder();
    void installAgain();
    void removeSelected();
    void restoreSelected();
    void backToVanilla();

    // The default size: room for the packs' columns and a few lines of what changed outside.
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 460;

signals:
    // Fast files were written (paths on disk): a window showing one lists it again.
    void fastFilesWritten(const QStringList& paths);

protected:
    void done(int result) override;

private:
    struct Scratch;
    // Opens the pack at `path` and installs it after its change list.
    void installFrom(const std::string& path);
    // Shows the plan's change list; true when the user pressed OK. `force`, `convert` tell what
    // the user chose.
    bool confirm(const mods::Plan& plan, const QString& title, const QString& intro, bool* force = nullptr,
                 bool* convert = nullptr);
    // Writes a plan with progress and Cancel; `doing` is the progress text, `did` the log's
    // and status line's start once written ("Installed Alpha 1.0"), `undone` the log's once
    // cancelled ("Install Of Alpha 1.0").
    void write(mods::Library& library, const mods::Plan& plan, const QString& doing, const QString& did,
               const QString& undone);
    void say(const QString& line);
    void log(const QString& line);
    void updateButtons();
    std::optional<std::string> choosePack(const QString& title);

    AppContext& ctx_;
    std::string dir_;                      // the game's fast-file folder
    std::optional<mods::Library> library_; // the user's mods, when there are any
    std::vector<mods::InstalledPack> packs_;
    std::vector<mods::PackState> states_;

    QLabel* intro;
    QTabWidget* tabs;
    QTreeWidget* packlist;
    QWidget* outsidebox;
    QLabel* outsidetext;
    QPushButton* againbutton;
    QTreeWidget* conflictlist;
    QTreeWidget* historylist;
    QPushButton* restorebutton;
    QLabel* statusline;
    QPushButton* installbutton;
    QPushButton* folderbutton;
    QPushButton* removebutton;
    QPushButton* vanillabutton;
    QPushButton* closebutton;
};

} // namespace yp
