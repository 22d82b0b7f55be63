#pragma once
// The activity log: plain lines of what the program did, kept in memory for the whole run.
// The user reads it from the View menu, clears it or saves it to a text file.

#include "ui/platform/dialogs.hpp"

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace yp {

class AppContext;

class Tlogform : public QDialog {
    Q_OBJECT
public:
    // The whole text may hold this many characters, each line break counted as CR LF.
    static constexpr qsizetype kMaxLogText = 31767;

    explicit Tlogform(AppContext& ctx, QWidget* parent = nullptr);

    // AppendLog: the text becomes the new last line.
    void AppendLog(const QString& text);

    // The lines of the log, oldest first (none for an empty log).
    QStringList lines() const;
    // The length of the whole text with every line break counted as two characters.
    qsizetype textLength() const;

    void Button4Click();  // "Save &As"
    void Button5Click();  // "&Clear"

    FileDialogOptions logsave;

private:
    QGroupBox* GroupBox4;  // "Log:", framing the text and the three buttons
    QPlainTextEdit* log;
    QPushButton* Button4;  // "Save &As": the log to a text file
    QPushButton* Button5;  // "&Clear": empties the log
    QPushButton* BitBtn1;  // "&Close": hides the window, the log is kept

    void logChange();

    AppContext& ctx_;
};

} // namespace yp
