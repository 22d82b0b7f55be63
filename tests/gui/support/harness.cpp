#include "tests/gui/support/harness.hpp"

#include "ui/platform/text.hpp"

#include <QCoreApplication>
#include <atomic>

namespace yp::test {

Harness::Harness(Registry* registry) {
    // A test that points XDG_CONFIG_HOME at a temporary folder of its own (to put a config file
    // there, or to keep settings across two fixtures as across a restart) keeps it.
    if (!qEnvironmentVariable("XDG_CONFIG_HOME").contains(QStringLiteral("/yowlpad-test-")))
        configHome = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", dir.mkdir("config"));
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
