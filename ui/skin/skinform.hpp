#pragma once
// The skin selector: lists the skin folders, shows the chosen skin's description, tries a skin
// on the main window ("Preview") and makes it the one the next start loads ("&OK").

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace yp {

class AppContext;

class TSkinform : public QDialog {
    Q_OBJECT
public:
    explicit TSkinform(AppContext& ctx, QWidget* parent = nullptr);

    AppContext& context() const { return ctx_; }

    // The skinlist row selected when the window finished opening (-1 for none): Cancel goes
    // back to it.
    int SelectorIndexAtOpen = -1;

    void FormShow();
    void skinlistClick();
    void previewClick();
    void Button4Click();
    void Button5Click();
    void Button1Click();

signals:
    // Preview and OK: the main window puts on the skin in `folder` at once (nothing is written).
    void previewRequested(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QGroupBox* GroupBox1;  // "Skins:", framing the list, the description, Preview and Get New Skins
    QListWidget* skinlist;
    QListWidget* skindirlist;  // hidden: the folder listing the entries are copied from
    QGroupBox* GroupBox2;  // "Selected Skin Properties:", framing the description; display only
    QListWidget* ListBox2;  // the fixed captions "Skin Name:" to "Desc:" beside skindata's rows
    QListWidget* skindata;
    QPushButton* preview;
    QPushButton* Button1;  // "Get New Skins"
    QPushButton* Button4;  // "&OK"
    QPushButton* Button5;  // "&Cancel"

    QString skinFolder(const QString& name) const;

    // The skin folders' names as listed, one a skinlist row: what a row stands for is taken from
    // here, never read back from the "[name]" the row shows.
    QStringList skinNames_;

    AppContext& ctx_;
};

} // namespace yp
