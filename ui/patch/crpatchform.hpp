#pragma once
// The patch builder: replacement WAVs aimed at sounds of the game's fast files, handed as one
// block to the companion patch editor. The patch's members live in the game session; they stay for
// the whole run, also while the window is hidden.

#include "patch/patchtable.hpp"

#include <QDialog>
#include <QString>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace yp {

class AppContext;

class Tcrpatchform : public QDialog {
    Q_OBJECT
public:
    explicit Tcrpatchform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    // The socket the patch editor takes hand-offs on once it is ready.
    QString handoffEndpoint;

    const PatchTable& members() const;
    // Adds a member at the end of the list and its slot; a full patch throws Refused and
    // stays as it was.
    void appendMember(const std::string& sourcePath, PatchR rec);

    void addwavbClick();
    void remwavbClick();
    void patchlistClick();
    void createbClick();
    void Button4Click();

    void done(int result) override;

signals:
    // Add Wav chose `wavPath`: the destination picker asks which sound of the game it replaces,
    // and returns once it has closed.
    void destinationWanted(const QString& wavPath);
    // The window has closed: the main window, hidden while it was up, comes back.
    void mainWindowWanted();

private:
    QGroupBox* GroupBox1;   // "Files In Patch"
    QListWidget* patchlist; // line k: full path of member k's source WAV
    QPushButton* Addb;
    QPushButton* remb;
    QPushButton* Createb;
    QPushButton* Button4;   // "CLOSE"
    QGroupBox* GroupBox2;   // "Selected File Info:"
    QLabel* Label1;         // the caption "Filename:" before srcname
    QLineEdit* srcname;
    QGroupBox* GroupBox3;   // "To Replace:"
    QLabel* Label3;         // the caption "Filename:" before tgtname
    QLabel* Label5;         // the caption "In Fast File:" before tgtffl
    QLineEdit* tgtname;
    QLineEdit* tgtffl;

    void FormClose();
    void clearBoxes();
    void showMembers();
    int selectedLine() const;  // the picked line of patchlist, -1 for none

    AppContext& ctx_;
};

} // namespace yp
