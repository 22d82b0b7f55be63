#pragma once
// Doubles of the desktop services for window tests: message boxes and file dialogs answered
// from a script, and sound, shell and registry that record what the windows asked of them.

#include "platform/registry.hpp"
#include "platform/soundservice.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/shell.hpp"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace yp::test {

// Answers message boxes and file dialogs from a queue, in order, and records every one shown.
// A dialog shown with no fitting answer queued gets No / Cancel / no file and is noted in
// unanswered(), so a test sees a box it did not expect.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        // "message", "warning", "error", "yesno", "warningyesno", "erroryesno", "okcancel", "ioerror",
        // "choice" (a warning with named buttons), "open" (one file or several), "save", "folder"
        QString kind;
        QString text;          // the box's text, or the file dialog's title
        QStringList buttons;   // e.g. {"Yes", "No"}, or a choice's captions without their '&'; empty for file dialogs
        FileDialogOptions options;
    };

    void answerButton(bool yesOrOk) { queue_.push_back(Reply{true, yesOrOk, {}, {}, {}}); }
    // Presses the button captioned `caption` (without its '&') in the next box with named buttons.
    void answerChoice(const QString& caption) { queue_.push_back(Reply{true, true, {}, {}, caption}); }
    void answerPath(const QString& path) { queue_.push_back(Reply{false, true, path, {}, {}}); }
    // Chooses `path`, and runs `whileOpen` before the dialog returns it: what happens on the
    // disk while the user is still looking at the dialog (a folder removed, say).
    void answerPath(const QString& path, std::function<void()> whileOpen) {
        queue_.push_back(Reply{false, true, path, std::move(whileOpen), {}});
    }
    void answerCancel() { queue_.push_back(Reply{false, false, {}, {}, {}}); }
    // Chooses several files at once in the next open dialog that takes several.
    void answerPaths(const QStringList& paths) { queue_.push_back(Reply{false, true, paths.join(QChar(0)), {}, {}}); }

    // Runs as each box or dialog is shown, so a test sees what the program had done by then.
    std::function<void(const Shown&)> onShow;

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;           // the text of every box shown, in order
    QStringList kinds() const;           // the kind of every box shown, in order
    const QStringList& unanswered() const { return unanswered_; }
    std::size_t pending() const { return queue_.size(); }
    void clear() { shown_.clear(); unanswered_.clear(); queue_.clear(); }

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

private:
    struct Reply {
        bool isButton;
        bool yes;      // Yes / OK, or a path chosen
        QString path;
        std::function<void()> whileOpen;
        QString choice;  // the caption pressed in a box with named buttons
    };
    bool takeButton(const QString& what);
    bool showYesNo(const QString& kind, const QString& text);
    std::optional<QString> takePath(const QString& what);

    std::deque<Reply> queue_;
    std::vector<Shown> shown_;
    QStringList unanswered_;
};

// Records every request; plays nothing, and tells how far a sound has played from a script.
class RecordingSound : public SoundService {
public:
    struct Played {
        std::string path;                  // empty for a sound from memory
        std::vector<unsigned char> image;  // the WAV image for a sound from memory
    };
    void playFile(const std::string& path) override {
        ++requests;
        played.push_back({path, {}});
    }
    void playMemory(std::vector<unsigned char> wavImage) override {
        ++requests;
        if (onPlayMemory) onPlayMemory();
        played.push_back({{}, std::move(wavImage)});
    }
    void stop() override { ++stops; }
    // Answers with the request count and whatever progress the test has scripted.
    Playback playback() const override { return {requests, progress}; }

    // The file names (without folder) of the files played, in order.
    QStringList fileNames() const;

    std::vector<Played> played;
    // Runs as a sound from memory starts, so a test sees what the windows show at that moment.
    std::function<void()> onPlayMemory;
    int stops = 0;
    std::uint64_t requests = 0;
    // How far the latest sound has played, as the test says; empty: nothing playing.
    std::optional<double> progress;
};

class RecordingShell : public Shell {
public:
    bool open(const QString& target) override {
        opened << target;
        return succeed;
    }
    QStringList opened;
    bool succeed = true;
};

// A registry held in memory, in the store's own model. `failCreate` makes key creation
// fail as a store that cannot be written would.
class MemoryRegistry : public Registry {
public:
    bool openKey(const std::string& key) override;
    void createKey(const std::string& key) override;
    std::optional<std::string> readString(const std::string& key, const std::string& name) override;
    void writeString(const std::string& key, const std::string& name, const std::string& data) override;
    std::optional<RegValue> firstValue(const std::string& key) override;

    RegistryStore store;
    bool failCreate = false;
    QStringList writes;  // "create KEY" and "set KEY NAME=DATA", in order
};

} // namespace yp::test
