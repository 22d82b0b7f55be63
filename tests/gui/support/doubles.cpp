/*
 * Each dialog method first appends what it shows to shown_ and calls onShow, then takes its answer
 * from the front of the reply queue, so replies must be queued in the order the boxes appear. A
 * reply of the wrong kind is not consumed: the box falls back to No, Cancel, no file or the escape
 * button, and its text is noted as unanswered. The registry double wraps an in-memory store and
 * logs each key creation and string write as text.
 */
#include "tests/gui/support/doubles.hpp"

#include "platform/files.hpp"

#include <QFileInfo>
#include <cerrno>

namespace yp::test {

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const auto& s : shown_) out << s.text;
    return out;
}

QStringList ScriptedDialogs::kinds() const {
    QStringList out;
    for (const auto& s : shown_) out << s.kind;
    return out;
}

bool ScriptedDialogs::takeButton(const QString& what) {
    // A path reply at the front is left in place for the dialog it was meant for; this box answers
    // No and is noted.
    if (queue_.empty() || !queue_.front().isButton) {
        unanswered_ << what;
        return false;
    }
    const bool yes = queue_.front().yes;
    queue_.pop_front();
    return yes;
}

std::optional<QString> ScriptedDialogs::takePath(const QString& what) {
    if (queue_.empty() || queue_.front().isButton) {
        unanswered_ << what;
        return std::nullopt;
    }
    // The reply is popped before whileOpen runs, so a dialog that whileOpen itself causes takes
    // the next reply, not this one.
    const Reply reply = queue_.front();
    queue_.pop_front();
    if (reply.whileOpen) reply.whileOpen();
    // An answerCancel reply is consumed here but still yields no path.
    if (!reply.yes) return std::nullopt;
    return reply.path;
}

void ScriptedDialogs::message(QWidget*, const QString& text) {
    shown_.push_back({QStringLiteral("message"), text, {QStringLiteral("OK")}, {}});
    if (onShow) onShow(shown_.back());
}

void ScriptedDialogs::error(QWidget*, const QString& text) {
    shown_.push_back({QStringLiteral("error"), text, {QStringLiteral("OK")}, {}});
    if (onShow) onShow(shown_.back());
}

void ScriptedDialogs::warning(QWidget*, const QString& text) {
    shown_.push_back({QStringLiteral("warning"), text, {QStringLiteral("OK")}, {}});
    if (onShow) onShow(shown_.back());
}

bool ScriptedDialogs::showYesNo(const QString& kind, const QString& text) {
    shown_.push_back({kind, text, {QStringLiteral("Yes"), QStringLiteral("No")}, {}});
    if (onShow) onShow(shown_.back());
    return takeButton(text);
}

bool ScriptedDialogs::askYesNo(QWidget*, const QString& text) { return showYesNo(QStringLiteral("yesno"), text); }

bool ScriptedDialogs::warningYesNo(QWidget*, const QString& text) {
    return showYesNo(QStringLiteral("warningyesno"), text);
}

bool ScriptedDialogs::errorYesNo(QWidget*, const QString& text) { return showYesNo(QStringLiteral("erroryesno"), text); }

bool ScriptedDialogs::errorOkCancel(QWidget*, const QString& text) {
    shown_.push_back({QStringLiteral("okcancel"), text, {QStringLiteral("OK"), QStringLiteral("Cancel")}, {}});
    if (onShow) onShow(shown_.back());
    return takeButton(text);
}

int ScriptedDialogs::warningChoice(QWidget*, const QString& text, const QStringList& buttons, int escapeIndex) {
    QStringList captions;
    // Every '&' is removed so a test names "&Save" as "Save"; each caption is taken by value,
    // leaving the caller's list intact.
    for (QString caption : buttons) captions << caption.remove(QLatin1Char('&'));
    shown_.push_back({QStringLiteral("choice"), text, captions, {}});
    if (onShow) onShow(shown_.back());
    // Only a scripted choice of one of these buttons answers; anything else is a box the
    // test did not expect, walked away from.
    const qsizetype index = queue_.empty() || !queue_.front().isButton ? -1 : captions.indexOf(queue_.front().choice);
    if (index < 0) {
        unanswered_ << text;
        // Unmatched, the reply stays queued and the box returns the caller's escapeIndex.
        return escapeIndex;
    }
    queue_.pop_front();
    return int(index);
}

void ScriptedDialogs::ioError(QWidget*, const IoError& e) {
    shown_.push_back({QStringLiteral("ioerror"), ioErrorText(e), {QStringLiteral("OK")}, {}});
    if (onShow) onShow(shown_.back());
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const FileDialogOptions& options) {
    shown_.push_back({QStringLiteral("open"), options.title, {}, options});
    if (onShow) onShow(shown_.back());
    return takePath(options.title);
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget*, const FileDialogOptions& options) {
    shown_.push_back({QStringLiteral("save"), options.title, {}, options});
    if (onShow) onShow(shown_.back());
    return takePath(options.title);
}

std::optional<QStringList> ScriptedDialogs::openFiles(QWidget*, const FileDialogOptions& options) {
    shown_.push_back({QStringLiteral("open"), options.title, {}, options});
    if (onShow) onShow(shown_.back());
    const std::optional<QString> chosen = takePath(options.title);
    if (!chosen) return std::nullopt;
    // answerPaths joins its list with NUL characters, so splitting on QChar(0) gets the list back;
    // a single answerPath gives a one-element list.
    return chosen->split(QChar(0));
}

std::optional<QString> ScriptedDialogs::folder(QWidget*, const QString& title, const QString& initial) {
    FileDialogOptions o;
    o.title = title;
    o.folder = initial;
    shown_.push_back({QStringLiteral("folder"), title, {}, o});
    if (onShow) onShow(shown_.back());
    return takePath(title);
}

QStringList RecordingSound::fileNames() const {
    QStringList out;
    // A sound played from memory has an empty path and so adds an empty name.
    for (const auto& p : played) out << QFileInfo(QString::fromStdString(p.path)).fileName();
    return out;
}

bool MemoryRegistry::openKey(const std::string& key) { return store.hasKey(key); }

void MemoryRegistry::createKey(const std::string& key) {
    // Throws before touching the store, so with failCreate set no key appears and nothing is
    // logged.
    if (failCreate) throw IoError::fromErrno("write", "system.reg", EACCES);
    // Creating a key that already exists does nothing and logs nothing, so writes holds each key's
    // creation at most once.
    if (!store.hasKey(key)) {
        store.createKey(key, 0);
        writes << QStringLiteral("create ") + QString::fromStdString(key);
    }
}

std::optional<std::string> MemoryRegistry::readString(const std::string& key, const std::string& name) {
    auto v = store.value(key, name);
    // A value of another type reads as absent, like a missing one.
    if (!v || v->type != RegValue::Type::String) return std::nullopt;
    return v->data;
}

void MemoryRegistry::writeString(const std::string& key, const std::string& name, const std::string& data) {
    // setString fails for a key never created, so a write needs createKey first; nothing is logged
    // when it throws.
    if (!store.setString(key, name, data)) throw Refused("No such registry key: " + key);
    writes << QStringLiteral("set %1 %2=%3").arg(QString::fromStdString(key), QString::fromStdString(name),
                                                 QString::fromStdString(data));
}

std::optional<RegValue> MemoryRegistry::firstValue(const std::string& key) { return store.firstValue(key); }

} // namespace yp::test
