#pragma once
// The main window: created once, lives until the program ends, and owns the program-wide
// state (program folder, whether the game directory is known). Its skinned face, lists and
// menus are built on top of this frame.

#include <QString>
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

    // Commands of the menus: File "E&xit" and View "&Log".
    QAction* Exit2;
    QAction* Log1;

    void exitbutClick();
    void Log1Click();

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
