#include "tests/gui/support/harness.hpp"

#include "platform/text_gui.hpp"

#include <QCoreApplication>
#include <atomic>

namespace yp::test {

Harness::Harness(Registry* registry) {
    ctx = std::make_unique<AppContext>(dialogs, sound, registry ? *registry : memoryRegistry, shell,
                                       fromPath(dir.file("yowlpad")));
    ctx->onTerminate = [this] { ++terminations; };
    ctx->activationName = uniqueActivationName();
}

QString Harness::writeProgramFile(const QString& name, std::string_view bytes) const {
    return fromPath(dir.write(toPath(name), bytes));
}

QString uniqueActivationName() {
    static std::atomic<int> n{0};
    return QStringLiteral("yowlpad-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(++n);
}

} // namespace yp::test
