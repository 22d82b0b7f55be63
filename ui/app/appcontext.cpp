#include "ui/app/appcontext.hpp"

#include "ui/app/logform.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/activation.hpp"
#include "ui/platform/text.hpp"

#include <QCoreApplication>
#include <QFileInfo>

namespace yp {

AppContext::AppContext(Dialogs& dialogs, SoundService& sound, Registry& registry, Shell& shell, QString programFile)
    // Ending the message loops directly: quit() would first ask every window to close, and a
    // window that may not close without an answer (the directory dialog) would ask again.
    : onTerminate([] { QCoreApplication::exit(0); }),
      activationName(QString::fromLatin1(kActivationName)),
      dialogs_(dialogs), sound_(sound), registry_(registry), shell_(shell),
      programFile_(std::move(programFile)), places_(decidePlaces(toPath(QFileInfo(programFile_).absoluteFilePath()))),
      interfaceSounds_(sound) {
    QObject::connect(&sessionSignals_, &SessionSignals::logLineSignal, [this](const std::string& line) {
        AppendLog(fromPath(line));
    });
}

QString AppContext::programFolder() const {
    QString folder = QFileInfo(programFile_).absolutePath();
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

QString AppContext::dataFile(const QString& name) const { return fromPath(places_.find(toPath(name))); }

SkinnedFace* AppContext::skinnedFace() const { return windows.mainform; }
QWidget* AppContext::mainWindow() const { return windows.mainform; }

void AppContext::AppendLog(const QString& line) {
    if (windows.logform)
        windows.logform->AppendLog(line);
    else
        pendingLog_ << line;
}

void AppContext::logWindowCreated() {
    const QStringList lines = std::exchange(pendingLog_, {});
    for (const QString& line : lines) AppendLog(line);
}

void AppContext::PlayInterfaceSound(const QString& fileName) {
    interfaceSounds_.PlayInterfaceSound(toPath(fileName));
}

QString AppContext::InterfaceSoundFolder() const { return fromPath(interfaceSounds_.InterfaceSoundFolder()); }

void AppContext::terminate() const {
    if (onTerminate) onTerminate();
}

} // namespace yp
