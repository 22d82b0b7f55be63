#pragma once
// Restore Fastfiles: lists the backups in the fast-file folder and puts a chosen one back in
// place of its fast file. Beside the list, what changed since the selected backup was made: the
// sounds of the fast file that differ from the backup's, were added or were removed, so the user
// sees what a restore would undo. While it is shown the main window is hidden; closing it in any
// way brings the main window back.

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace yp {

class AppContext;

class Tpatchmgr : public QDialog {
    Q_OBJECT
public:
    explicit Tpatchmgr(AppContext& ctx, QWidget* parent = nullptr);
    ~Tpatchmgr() override;

    AppContext& context() const { return ctx_; }

    // Re-reads the backups ("*.bak", any case) of the fast-file folder into baklistdir.
    void readBackups();
    void baklistdirChange();
    void restClick();
    // Fills `changes` with what differs between the selected backup and the fast file it
    // restores over; a short line in `changesnote` says why the list is empty, or what could
    // not be read.
    void showChanges();

    // The folder baklistdir lists (the session's fast-file folder when it was shown).
    QString folder() const { return folder_; }

    void done(int result) override;

signals:
    // F1: the main help, as the main window's Help > Contents opens it.
    void helpRequested();
    // The window has closed: the main window, hidden while it was up, comes back.
    void mainWindowWanted();

protected:
    void showEvent(QShowEvent* event) override;
    // F1, whatever the shift state, anywhere in the window: the main help.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QGroupBox* GroupBox3;  // "Manual Bak Restore:", framing the backups, Restore and Close
    QGroupBox* GroupBox4;  // "Backups Found:", framing baklistdir
    QListWidget* baklistdir;
    QPushButton* rest;
    QPushButton* BitBtn1;  // "&Close"
    QGroupBox* GroupBox5;  // "Changes Since Backup:", framing changes and changesnote
    QTreeWidget* changes;
    QLabel* changesnote;

    void FormShow();
    void FormClose();

    AppContext& ctx_;
    QString folder_;
};

} // namespace yp
