/*
 * Declares QtDialogs, the Dialogs implementation that shows real Qt message boxes and file
 * dialogs, and qtFilter, the conversion that each of its file dialogs applies to
 * FileDialogOptions::filter.
 */
#pragma once
// Dialogs on QMessageBox and QFileDialog.

#include "ui/platform/dialogs.hpp"

#include <QString>

namespace yp {

// Holds no state: each call builds its own modal box or dialog, runs it and returns the answer, so
// one instance can serve every window.
class QtDialogs : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override;
    void error(QWidget* parent, const QString& text) override;
    void warning(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& text) override;
    bool warningYesNo(QWidget* parent, const QString& text) override;
    bool errorYesNo(QWidget* parent, const QString& text) override;
    bool errorOkCancel(QWidget* parent, const QString& text) override;
    int warningChoice(QWidget* parent, const QString& text, const QStringList& buttons, int escapeIndex) override;
    void ioError(QWidget* parent, const IoError& e) override;
    std::optional<QString> openFile(QWidget* parent, const FileDialogOptions& options) override;
    std::optional<QString> saveFile(QWidget* parent, const FileDialogOptions& options) override;
    std::optional<QStringList> openFiles(QWidget* parent, const FileDialogOptions& options) override;
    std::optional<QString> folder(QWidget* parent, const QString& title, const QString& initial) override;
};

// "Log Files (*.Log)|*.log" becomes "Log Files (*.log)": Qt reads the patterns from the
// parentheses of each description.
QString qtFilter(const QString& filter);

} // namespace yp
