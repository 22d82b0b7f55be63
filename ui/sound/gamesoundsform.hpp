#pragma once
// Game Sounds: every sound of the whole game in one table (fast file, name, path, length,
// format, whether the game plays it, and in how many places the same bytes live), from the game
// index in the user's mods database, brought up to date as the window opens (only the fast
// files that changed are read again, with progress when that takes a while). A search box
// narrows the table to the sounds whose name or internal path holds its text; a double click
// plays a sound; Extract saves it; Show in Fast File opens its fast file in the main window
// with it selected; Replace Everywhere puts a WAV in place of every copy of it, after the list
// of what changes, as a one-sound pack that comes off like any other.

#include "sound/prepare.hpp"
#include "mods/gameindex.hpp"
#include "mods/installed.hpp"

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;

namespace yp {

class AppContext;

// The index's sounds as a table, one row per sound in the game's order.
class GameSoundsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kFastFile, kName, kPath, kLength, kFormat, kVerdict, kCopies, kColumns };
    // The raw value a column sorts by (numbers for lengths and copies).
    static constexpr int SortRole = Qt::UserRole + 1;
    // "path\name" in lower case, which the search looks in.
    static constexpr int SearchRole = Qt::UserRole + 2;

    explicit GameSoundsModel(QObject* parent);

    void setSounds(std::vector<mods::IndexedSound> sounds);
    const mods::IndexedSound& sound(int row) const { return sounds_[std::size_t(row)]; }
    const std::vector<mods::IndexedSound>& sounds() const { return sounds_; }
    // The mark of a sound the game will not play.
    void setWarningIcon(const QIcon& icon) { warning_ = icon; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<mods::IndexedSound> sounds_;
    std::vector<QString> search_;
    QIcon warning_;
};

// The rows whose "path\name" holds the search text, in any case; every row for an empty text.
class GameSoundsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit GameSoundsFilter(QObject* parent);
    void setSearch(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString search_;
};

// The list of what Replace Everywhere writes: every copy, with its old and new length. OK
// writes, Cancel leaves every fast file alone. A WAV the game would not play goes in only
// converted, as in Apply Sound Pack.
class PrepareChoices;

class TReplaceEverywhere : public QDialog {
    Q_OBJECT
public:
    TReplaceEverywhere(AppContext& ctx, const mods::Plan& plan, const QString& soundName, const QString& wavName,
                       bool unready, QWidget* parent);
    bool convert() const;
    // How the sound is prepared for the game's mix; matching takes each copy it replaces.
    prepare::Options preparation() const;
    void accept() override;

private:
    AppContext& ctx_;
    QLabel* intro;
    QTreeWidget* changelist;
    QCheckBox* convertbox;
    PrepareChoices* choices;
    QDialogButtonBox* buttons;
    bool unready_ = false;
};

class TGameSounds : public QWidget {
    Q_OBJECT
public:
    explicit TGameSounds(AppContext& ctx);

    // Brings the index up to date with the game's fast files and shows it; false when the game
    // could not be read (said in a box).
    bool reload();

    // The commands of the buttons, on the selected sound.
    void play();
    void extract();
    void showInFastFile();
    void replaceEverywhere();

    // The sound of the current row, or null.
    const mods::IndexedSound* current() const;

signals:
    // Opens `fastFile` in the main window with line `index` selected.
    void showInFastFileRequested(const QString& fastFile, int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();
    void updateSummary();
    void updateButtons();
    std::string fastFilePath(const mods::IndexedSound& s) const;
    // The sound's bytes from its fast file as it is now, when it still holds that sound there.
    std::optional<std::string> readCurrent(const mods::IndexedSound& s);

    AppContext& ctx_;
    std::string dir_;
    GameSoundsModel* model_;
    GameSoundsFilter* filter_;
    QLineEdit* search;
    QLabel* summary;
    QTableView* table;
    QPushButton *playbutton, *extractbutton, *showbutton, *replacebutton, *refreshbutton, *closebutton;
    bool loading_ = false;
};

} // namespace yp
