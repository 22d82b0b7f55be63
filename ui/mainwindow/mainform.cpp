#include "ui/mainwindow/mainform.hpp"

#include "platform/error.hpp"
#include "platform/registry.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/discovery.hpp"
#include "ui/mainwindow/fastfileopening.hpp"
#include "ui/mainwindow/packs.hpp"
#include "ui/mainwindow/soundactions.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/propform.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>

namespace yp {

Tmainform::Tmainform(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("mainform"));
    setWindowTitle(QStringLiteral("Yowlpad"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(6, 24, 28));
    setPalette(pal);
    // Fast files dropped from the desktop open here.
    setAcceptDrops(true);

    // The designed controls exist before the creation handler runs: it puts the stored skin
    // into their pictures.
    buildSkinnedFace();
    buildDisplays();
    buildMenus();
    observeSession();
    buildSoundFilter();
    sounds_ = std::make_unique<SoundActions>(ctx_, this, status, progressbar, wavlist, [this] { return props_.get(); });
    packs_ = std::make_unique<PackActions>(ctx_, this, status);
    opening_ = std::make_unique<FastFileOpening>(ctx_, this, fflcombo, progressbar,
                                                 [this](const QString& path) { return OpenFastFile(path); });
    discovery_ = std::make_unique<GameDiscovery>(ctx_, this, [this] { emit overrideFound(); },
                                                 [this] { emit gameDirectoryNeeded(); });

    FormCreate();
}

Tmainform::~Tmainform() = default;

GameSession& Tmainform::session() const { return ctx_.session(); }

void Tmainform::adoptPropertiesWindow(std::unique_ptr<Tpropform> window) { props_ = std::move(window); }

void Tmainform::wavlistDblClick() { sounds_->play(); }
void Tmainform::stopPlaying() { sounds_->stop(); }
void Tmainform::extractClick() { sounds_->extract(); }
void Tmainform::importClick() { sounds_->importOver(); }
void Tmainform::ConvertAudio1Click() { sounds_->convertAudio(); }
void Tmainform::ExtractAll1Click() { packs_->extractAll(); }
void Tmainform::ApplyPack1Click() { packs_->applyPack(); }
void Tmainform::SoundMods1Click() { emit soundModsRequested(); }
void Tmainform::relistWritten(const QStringList& paths) { packs_->relist(paths); }

void Tmainform::FormCreate() {
    openProgramKey();
    directoryKnown_ = false;
    applyStoredSkin();
    DrawEllipticRegion();
    programFolder_ = ctx_.programFolder();
    // Designed centred on the screen; the left edge goes to a tenth of the screen's width.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x() + screen.width() / 10, screen.y() + (screen.height() - kClientHeight) / 2);
}

void Tmainform::openProgramKey() {
    // The key is written only when it is created, on the first start on this machine; an
    // existing key is left exactly as it is, whatever it holds.
    Registry& reg = ctx_.registry();
    try {
        if (reg.openKey(kProgramKey)) return;
        reg.createKey(kProgramKey);
    } catch (const Error& e) {
        ctx_.dialogs().message(this, QStringLiteral("error opening created yowlpad key"));
        qWarning("%s", e.what());
        return;
    }
    try {
        reg.writeString(kProgramKey, "Path", toPath(ctx_.programFile()));
        reg.writeString(kProgramKey, "Version", kProgramVersion);
    } catch (const Error& e) {
        // The key is there; its values are for the user's information only.
        qWarning("%s", e.what());
    }
}

void Tmainform::FormShow() {
    if (!directoryKnown_) runGameDirectoryDiscovery();
}

void Tmainform::FormClose() { ctx_.terminate(); }

void Tmainform::exitbutClick() { ctx_.terminate(); }

void Tmainform::Log1Click() {
    ctx_.PlayInterfaceSound(QStringLiteral("zoom.wav"));
    emit logRequested();
}

void Tmainform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from the task bar is shown by the window system (spontaneously);
    // only the program's own showing counts as the window becoming visible.
    if (!event->spontaneous()) FormShow();
}

void Tmainform::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        stopPlaying();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tmainform::closeEvent(QCloseEvent* event) {
    event->accept();
    FormClose();
}

} // namespace yp
