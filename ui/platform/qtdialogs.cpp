/*
 * Implements Dialogs with modal QMessageBox and QFileDialog objects built on the stack for each
 * call and run with exec(). Every message box text passes through breakable() so long paths wrap.
 * The plain boxes share ask(), which also sets the informative line below the text. The three file
 * methods share runFileDialog, which converts the '|' filter with qtFilter and may embed the
 * caller's extra widget, giving it back to its earlier parent afterwards. folder() uses a
 * QFileDialog subclass that also accepts a folder not yet made, as long as the folder it would be
 * made in exists.
 */
#include "ui/platform/qtdialogs.hpp"

#include "platform/files.hpp"
#include "ui/platform/text.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace yp {

QString ioErrorText(const IoError& e) { return QString::fromStdString(e.message); }

namespace {

// A message box wraps its text only at spaces, so a long path or name without any would run
// past the box's edge and be cut off. Zero-width spaces let it break after a path separator
// and within any run of characters too long for a line; the text reads the same.
QString breakable(const QString& text) {
    // A run of 40 characters without whitespace gets a break; e.g. a 100-character name with no
    // separators gets breaks after characters 40 and 80, and none after 100 because nothing
    // follows.
    constexpr int kLongestRun = 40;
    const QChar zeroWidthSpace(0x200B);
    QString out;
    // Roughly one extra character per 40; separators can add more, and the string then simply
    // grows.
    out.reserve(text.size() + text.size() / kLongestRun);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        out += c;
        // Whitespace resets the run because the box can already wrap there.
        run = c.isSpace() ? 0 : run + 1;
        const bool separator = c == QLatin1Char('\\') || c == QLatin1Char('/');
        // No break goes at the end of the text or before a space, where one would add nothing;
        // e.g. "a/b" becomes "a/", a zero-width space, then "b", but a trailing "a/" stays as it
        // is.
        const bool more = i + 1 < text.size() && !text[i + 1].isSpace();
        if (more && (separator || run >= kLongestRun)) {
            out += zeroWidthSpace;
            run = 0;
        }
    }
    return out;
}

// Message boxes carry the application's title, as the program's own boxes always have.
QMessageBox::StandardButton ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def,
                                const QString& details = {}) {
    // The caller's buttons and default are used as given; exec() returns the pressed standard
    // button, which is cast back for the caller to compare.
    QMessageBox box(icon, title, breakable(text), buttons, parent);
    box.setDefaultButton(def);
    // The details go below the main text and get the same wrapping treatment.
    if (!details.isEmpty()) box.setInformativeText(breakable(details));
    return QMessageBox::StandardButton(box.exec());
}

// Falls back to the program's own name when no display name was set.
QString appTitle() {
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QStringLiteral("Yowlpad") : name;
}

// For save, the file mode is always AnyFile and `several` has no effect; for open, it picks
// between one and many existing files.
std::optional<QStringList> runFileDialog(QWidget* parent, const FileDialogOptions& o, bool save, bool several = false) {
    QFileDialog dialog(parent, o.title, o.folder, qtFilter(o.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!o.defaultExt.isEmpty()) dialog.setDefaultSuffix(o.defaultExt);
    if (!o.fileName.isEmpty()) dialog.selectFile(o.fileName);
    // Qt asks before overwriting by default, so the prompt is turned off unless the caller asked
    // for it.
    if (save && !o.overwritePrompt) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Adding the widget to the dialog's layout reparents it, so its earlier parent is kept to be
    // restored.
    QWidget* const extraParent = o.extra ? o.extra->parentWidget() : nullptr;
    if (o.extra) {
        // Only Qt's own dialog has a layout to add to; the widget spans every column in a new row
        // below the existing controls.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(o.extra, grid->rowCount(), 0, 1, grid->columnCount());
        o.extra->show();
    }
    // Accepted requires a non-empty selection, so a returned list always has a first entry.
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // The caller's widget outlives the dialog.
    if (o.extra) {
        o.extra->hide();
        // Handing the widget back before the dialog goes out of scope keeps it from being deleted
        // with the dialog's children.
        o.extra->setParent(extraParent);
    }
    if (!accepted) return std::nullopt;
    return dialog.selectedFiles();
}

} // namespace

// Takes the description|patterns pairs in order; an unpaired last part is dropped. E.g. "Wave
// (*.wav)|*.wav;*.wave|All|*.*" gives "Wave (*.wav *.wave);;All (*.*)".
QString qtFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList out;
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // A parenthesised pattern list at the end of the description would clash with the one
        // built from the patterns part, so it is removed.
        description.remove(trailingPatterns);
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces where the '|' form uses ';'.
        patterns.replace(';', ' ');
        out << QStringLiteral("%1 (%2)").arg(description, patterns.trimmed());
    }
    return out.join(QStringLiteral(";;"));
}

// Only this box carries the application's title; the others carry a fixed word for their kind.
void QtDialogs::message(QWidget* parent, const QString& text) {
    ask(parent, QMessageBox::NoIcon, appTitle(), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::error(QWidget* parent, const QString& text) {
    ask(parent, QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::warning(QWidget* parent, const QString& text) {
    ask(parent, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
}

// Yes is the default, so Enter confirms.
bool QtDialogs::askYesNo(QWidget* parent, const QString& text) {
    return ask(parent, QMessageBox::Question, QStringLiteral("Confirm"), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtDialogs::warningYesNo(QWidget* parent, const QString& text) {
    return ask(parent, QMessageBox::Warning, QStringLiteral("Warning"), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtDialogs::errorYesNo(QWidget* parent, const QString& text) {
    return ask(parent, QMessageBox::Critical, QStringLiteral("Error"), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtDialogs::errorOkCancel(QWidget* parent, const QString& text) {
    return ask(parent, QMessageBox::Critical, QStringLiteral("Error"), text,
               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

// The button at escapeIndex gets the reject role and becomes the escape button; when escapeIndex
// is outside the list, no escape button is set.
int QtDialogs::warningChoice(QWidget* parent, const QString& text, const QStringList& buttons, int escapeIndex) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), breakable(text), QMessageBox::NoButton, parent);
    std::vector<QPushButton*> pushed;
    for (qsizetype i = 0; i < buttons.size(); ++i)
        pushed.push_back(box.addButton(buttons[i], i == escapeIndex ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    if (!pushed.empty()) box.setDefaultButton(pushed.front());
    if (escapeIndex >= 0 && std::size_t(escapeIndex) < pushed.size()) box.setEscapeButton(pushed[std::size_t(escapeIndex)]);
    box.exec();
    // The index comes from the button's position in `pushed`, which follows the order of
    // `buttons`; a close that matches no button answers escapeIndex as it stands.
    const auto chosen = std::find(pushed.begin(), pushed.end(), box.clickedButton());
    return chosen == pushed.end() ? escapeIndex : int(chosen - pushed.begin());
}

// The details line reads "operation: path", with the path decoded by fromPath.
void QtDialogs::ioError(QWidget* parent, const IoError& e) {
    // The operation and the file go below the system's description, so the user knows
    // which file it was about.
    ask(parent, QMessageBox::Critical, QStringLiteral("Error"), ioErrorText(e), QMessageBox::Ok, QMessageBox::Ok,
        QString::fromStdString(e.operation) + QStringLiteral(": ") + fromPath(e.path));
}

// first() has an entry because runFileDialog returns only non-empty selections.
std::optional<QString> QtDialogs::openFile(QWidget* parent, const FileDialogOptions& options) {
    const auto chosen = runFileDialog(parent, options, false);
    if (!chosen) return std::nullopt;
    return chosen->first();
}

std::optional<QString> QtDialogs::saveFile(QWidget* parent, const FileDialogOptions& options) {
    const auto chosen = runFileDialog(parent, options, true);
    if (!chosen) return std::nullopt;
    return chosen->first();
}

std::optional<QStringList> QtDialogs::openFiles(QWidget* parent, const FileDialogOptions& options) {
    return runFileDialog(parent, options, false, true);
}

namespace {

// A folder dialog that also takes a folder still to be made, as long as the folder it would be
// made in is there: a proposed new folder can be accepted as it stands.
class NewFolderDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    // A single selection that does not exist, but whose containing folder does, closes the dialog
    // as accepted through QDialog::accept, bypassing QFileDialog's own handling; any other
    // selection goes through QFileDialog.
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && !QFileInfo::exists(chosen.front()) &&
            QFileInfo(QFileInfo(chosen.front()).absolutePath()).isDir()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

// An empty or existing `initial` opens there. A missing one opens in its containing folder with
// its name proposed; e.g. a missing "/data/packs/new" opens "/data/packs" with "new" in the name
// box.
std::optional<QString> QtDialogs::folder(QWidget* parent, const QString& title, const QString& initial) {
    const QFileInfo start(initial);
    const bool newFolder = !initial.isEmpty() && !start.exists();
    NewFolderDialog dialog(parent, title, newFolder ? start.absolutePath() : initial);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The new folder's name stands in the name box, to be taken or changed.
    if (newFolder) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.selectFile(start.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString dir = dialog.selectedFiles().first();
    // An empty selected path counts as no answer, the same as Cancel.
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

} // namespace yp
