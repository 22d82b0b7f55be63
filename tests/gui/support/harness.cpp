#include "tests/gui/support/harness.hpp"

#include "ui/platform/text.hpp"

#include <QCoreApplication>
#include <atomic>
#include <map>
#include <string>

namespace yp::test {

namespace {

// The variables as the test program found them, before any test could set its own: a test
// that sets one before its first harness is made keeps it too.
const std::map<std::string, QByteArray> kAtStart{{"XDG_CONFIG_HOME", qgetenv("XDG_CONFIG_HOME")},
                                                 {"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")}};

} // namespace

Harness::Harness(Registry* registry) {
    // The user's settings and mods of this harness alone: a window test never reads or writes
    // the settings of whoever runs it, nor sees another test's. A test that chose its own
    // folders keeps them.
    const auto ours = [this](const char* variable, const char* folder) {
        static std::map<std::string, QByteArray> untouched;  // as the test found it, or as a harness left it
        const QByteArray now = qgetenv(variable);
        if (!untouched.count(variable)) untouched[variable] = kAtStart.at(variable);
        if (now != untouched[variable]) return;
        untouched[variable] = QByteArray::fromStdString(dir.mkdir(folder));
        qputenv(variable, untouched[variable]);
    };
    ours("XDG_CONFIG_HOME", "config");
    ours("XDG_DATA_HOME", "data");
    if (!registry) {
        gameFolder = fromPath(dir.mkdir("installed"));
        dir.write("installed/avp.exe", "MZ");
        dir.write("installed/fastfile/FFINFO.TXT", "");
        const std::string store = "WINE REGISTRY Version 2\n\n[Software\\\\Fox Interactive\\\\Aliens versus Predator] 1\n"
                                  "\"Install Path\"=\"" + regtext::escape(dir.file("installed")) + "\"\n";
        RegistryStore::parse(store, memoryRegistry.store);
    }
    ctx = std::make_unique<AppContext>(dialogs, sound, registry ? *registry : memoryRegistry, shell,
                                       fromPath(dir.file("yowlpad")));
    ctx->onTerminate = [this] { ++terminations; };
    ctx->activationName = uniqueActivationName();
}

QString Harness::writeProgramFile(const QString& name, std::string_view bytes) const {
    return fromPath(dir.write(toPath(name), bytes));
}

void Harness::uninstallGame() { memoryRegistry.store = RegistryStore(); }

QString uniqueActivationName() {
    static std::atomic<int> n{0};
    return QStringLiteral("yowlpad-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
}

} // namespace yp::test
