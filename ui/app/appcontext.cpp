/*
 * Builds the context every window shares. The constructor stores the desktop services, works out
 * the program's places from the program file's absolute path, and routes each log line the session
 * signals into the activity log. The activity log hands each line straight to a connected
 * listener, or keeps it until takeWaiting() collects the queued lines.
 */
#include "ui/app/appcontext.hpp"

#include "ui/platform/activation.hpp"
#include "ui/platform/text.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaMethod>

namespace yp {

AppContext::AppContext(Dialogs& dialogs, SoundService& sound, Registry& registry, Shell& shell, QString programFile)
    // Ending the message loops directly: quit() would first ask every window to close, and a
    // window that may not close without an answer (the directory dialog) would ask again.
    : onTerminate([] { QCoreApplication::exit(0); }),
      activationName(QString::fromLatin1(kActivationName)),
      dialogs_(dialogs), sound_(sound), registry_(registry), shell_(shell),
      programFile_(std::move(programFile)), places_(decidePlaces(toPath(QFileInfo(programFile_).absoluteFilePath()))),
      interfaceSounds_(sound) {
    // The lambda captures this but has no context object. The connection goes away with
    // sessionSignals_, a member that is destroyed with the context itself.
    QObject::connect(&sessionSignals_, &SessionSignals::logLineSignal, [this](const std::string& line) {
        AppendLog(fromPath(line));
    });
}

QString AppContext::programFolder() const {
    QString folder = QFileInfo(programFile_).absolutePath();
    // A root folder already ends in '/', so the slash is added only when it is missing. Callers
    // can then append a file name directly.
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QString AppContext::dataFile(const QString& name) const { return fromPath(places_.find(toPath(name))); }

void ActivityLog::append(const QString& line) {
    // The signal's meta method is looked up once. isSignalConnected tells whether any slot
    // listens, so lines written before the log window connects are queued instead of being lost.
    static const QMetaMethod listened = QMetaMethod::fromSignal(&ActivityLog::appended);
    if (isSignalConnected(listened)) emit appended(line);
    else waiting_ << line;
}

void AppContext::PlayInterfaceSound(const QString& fileName) {
    interfaceSounds_.PlayInterfaceSound(toPath(fileName));
}

QString AppContext::InterfaceSoundFolder() const { return fromPath(interfaceSounds_.InterfaceSoundFolder()); }

void AppContext::terminate() const {
    if (onTerminate) onTerminate();
}

} // namespace yp
