#pragma once
// Help and web links: handing a help page, a web address or a mail link to the desktop, and
// the F1 key that opens the main help from the windows that have one.

#include <QObject>
#include <QString>

class QWidget;

namespace yp {

class AppContext;

enum class ShowState { Normal, Maximised };

// OpenWithShell: hands `target` to the desktop's open action; true when the desktop took it.
// Every caller shows its own message when it did not. The desktop decides how the program it
// starts shows its window, so `state` says what the command asks for and nothing enforces it.
bool OpenWithShell(AppContext& ctx, const QString& target, ShowState state);

// Tells the user why a help page did not open: the error box saying that the desktop has no
// program to open it, when that is why; otherwise the message box `missing` of the caller.
void reportHelpNotOpened(AppContext& ctx, QWidget* parent, const QString& missing);

// F1, with any of Shift, Ctrl or Alt held, anywhere in a window that offers the main help asks
// for it (the application has the main window's Contents2Click answer). Installed once on the
// application, so a control added to those windows later needs nothing of its own; the
// windows that do not offer it (the about, properties, splash and editor windows: the editor
// has its own help) are left alone.
class HelpKey : public QObject {
    Q_OBJECT
public:
    explicit HelpKey(QObject* parent);

    // Marks `window` as one where F1 opens the main help.
    static void offerMainHelp(QWidget* window);

signals:
    void helpRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool opensHelp(const QObject* receiver);
};

} // namespace yp
