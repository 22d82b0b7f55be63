#pragma once
// Every message box and file dialog the windows show goes through Dialogs, so a window test
// answers them from a script and sees exactly which texts and buttons were shown.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace yp {

struct IoError;

// A file dialog as the windows describe it. `filter` uses the "Description|*.ext|..." form
// (pairs of description and patterns separated by '|').
struct FileDialogOptions {
    QString title;
    QString folder;         // initial folder ("" for the current one)
    QString fileName;       // initial file name
    QString filter;
    QString defaultExt;     // added when the user types a name without extension ("" for none)
    bool overwritePrompt = false;  // save dialogs: ask before replacing an existing file
    // Choices of the caller's shown below the dialog's own controls (then always Qt's own
    // dialog, which has room for them); the caller keeps the widget and reads it afterwards.
    QWidget* extra = nullptr;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain message box with an OK button.
    virtual void message(QWidget* parent, const QString& text) = 0;
    // An error box with an OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // A warning box with an OK button: the user is told of a risk and the command stops or goes on.
    virtual void warning(QWidget* parent, const QString& text) = 0;
    // A confirmation with Yes and No buttons; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& text) = 0;
    // A warning box with Yes and No buttons, for a question whose Yes carries a risk; true for Yes.
    virtual bool warningYesNo(QWidget* parent, const QString& text) = 0;
    // An error box with Yes and No buttons: something failed, and the user decides whether to go on; true for Yes.
    virtual bool errorYesNo(QWidget* parent, const QString& text) = 0;
    // An error box with OK and Cancel buttons; true for OK.
    virtual bool errorOkCancel(QWidget* parent, const QString& text) = 0;
    // A warning box whose buttons are `buttons` (captions, '&' before a mnemonic letter), the
    // first the default: the index of the button pressed. Escape, or closing the box, answers
    // `escapeIndex`, so a box the user walks away from does what its cancelling button does.
    virtual int warningChoice(QWidget* parent, const QString& text, const QStringList& buttons, int escapeIndex) = 0;
    // The I/O error box: the system's description of a failed read, write, create, delete or rename.
    virtual void ioError(QWidget* parent, const IoError& e) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> openFile(QWidget* parent, const FileDialogOptions& options) = 0;
    virtual std::optional<QString> saveFile(QWidget* parent, const FileDialogOptions& options) = 0;
    // One or more existing files chosen at once, in the order given; nothing when cancelled.
    virtual std::optional<QStringList> openFiles(QWidget* parent, const FileDialogOptions& options) = 0;
    // `initial` may name a folder still to be made (in a folder that exists): the dialog then
    // proposes it, and taking it as it stands returns it.
    virtual std::optional<QString> folder(QWidget* parent, const QString& title, const QString& initial) = 0;
};

// The text shown in the I/O error box for `e`.
QString ioErrorText(const IoError& e);

} // namespace yp
