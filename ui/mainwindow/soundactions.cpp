// The main window's sound operations: playing the selected sound, extracting it to a WAV file,
// importing a WAV file over it, opening the Restore Fastfiles window, and turning any audio
// file into a WAV the game plays.
#include "platform/files.hpp"
#include "platform/soundservice.hpp"
#include "sound/extract.hpp"
#include "sound/importer.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/fastfile/openfastfile.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/convertaudio.hpp"
#include "ui/sound/propform.hpp"

#include <QFileInfo>
#include <QProgressBar>
#include <optional>
#include <string>
#include <vector>

namespace yp {

namespace {

// The bytes of a listed sound, read from the open fast file; a failed read is shown to the
// user and gives nothing.
std::optional<std::string> readListedSound(AppContext& ctx, QWidget* parent, const WavRec& rec) {
    std::optional<std::string> bytes;
    guarded(ctx.dialogs(), parent, [&] { bytes = extract::readSound(ctx.session().openPath(), rec.offset, rec.length); });
    return bytes;
}

} // namespace

void Tmainform::wavlistDblClick() {
    const WavRec* rec = session().selectedRecord();
    if (!rec) {
        ctx_.dialogs().message(this, QString::fromLatin1(importer::kNoWavSelected));
        return;
    }
    wavlist->repaint();
    // Shown at once: reading a long sound takes a moment.
    status->setText(QStringLiteral("Playing WAV"));
    status->repaint();
    const auto read = readListedSound(ctx_, this, *rec);
    if (!read) return;
    const std::string& image = *read;
    // The sound service keeps the image while it plays and stops the sound before it on its own.
    ctx_.sound().playMemory(std::vector<unsigned char>(image.begin(), image.end()));
    // The properties window moves its play position along the sound when it is the one drawn.
    if (props_)
        props_->soundStarted(session().openPath(), *rec, ctx_.sound().playback().request);
    status->setText(QStringLiteral("Ready"));
}

void Tmainform::extractClick() {
    const WavRec* rec = session().selectedRecord();
    if (!rec) {
        ctx_.dialogs().message(this, QString::fromLatin1(importer::kNoWavSelected));
        return;
    }
    if (!session().isOpen()) {
        ctx_.dialogs().message(this, QString::fromLatin1(importer::kNoFastFileOpen));
        return;
    }
    // The sound is read before the user is asked where to put it.
    const auto read = readListedSound(ctx_, this, *rec);
    if (!read) return;
    const std::string& image = *read;

    FileDialogOptions options;
    options.title = QStringLiteral("Save Sound To File");
    options.fileName = fromGame(rec->name);
    options.filter = QStringLiteral("Sound (*.wav)|*.wav");
    options.defaultExt = QStringLiteral("wav");
    options.overwritePrompt = true;
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(this, options);
    if (!chosen) return;
    // A file being replaced keeps its old content unless the whole sound was written.
    guarded(ctx_.dialogs(), this, [&] { files::atomicWrite(toPath(*chosen), image); });
}

void Tmainform::importClick() {
    importer::ImportHooks hooks;
    hooks.log = [this](const std::string& line) { ctx_.AppendLog(fromPath(line)); };
    hooks.askProceed = [this](const std::string& question) {
        return ctx_.dialogs().errorYesNo(this, fromPath(question));
    };
    hooks.chooseWav = [this]() -> std::optional<std::string> {
        FileDialogOptions options;
        options.title = QStringLiteral("Select Sound To Import");
        options.filter = QStringLiteral("Sound Files (*.wav)|*.wav");
        options.defaultExt = QStringLiteral("wav");
        const std::optional<QString> chosen = ctx_.dialogs().openFile(this, options);
        if (!chosen) return std::nullopt;
        return toPath(*chosen);
    };
    // A WAV the game would not play is named before anything of it is written; a converted one
    // goes in as the importer converted it, and its log line says what it became.
    hooks.onUnready = [this](const std::string& wavPath, const gameready::Verdict& verdict) {
        return askUnready(ctx_.dialogs(), this, wavPath, verdict);
    };

    // The session lists the rebuilt file afresh once it is complete on disk; the window says
    // so around it, and COMMON.FFL between "reloading" and "reloaded".
    RelistHooks relist = openingHooks(ctx_, this);
    const bool common = session().isOpen() && session().listing().kind == FastFileKind::Common;
    relist.before = [this, common] {
        status->setText(QString::fromLatin1(kReloadingStatus));
        status->repaint();
        if (common) ctx_.dialogs().message(this, QString::fromLatin1(kReloadingMessage));
    };
    relist.after = [this, common] {
        if (!common) return;
        ctx_.dialogs().message(this, QString::fromLatin1(kReloadedMessage));
        status->setText(QStringLiteral("Ready"));
    };

    importer::ImportResult result;
    // On an error the fast file is as it was, and nothing of the import is left on disk.
    if (!guarded(ctx_.dialogs(), this, [&] { result = session().importWav(hooks, relist); })) return;

    switch (result.outcome) {
    case importer::ImportOutcome::NoWavSelected:
    case importer::ImportOutcome::NotAWav:
        ctx_.dialogs().message(this, QString::fromLatin1(result.message.c_str()));
        return;
    case importer::ImportOutcome::NotWholeWav:
    case importer::ImportOutcome::NotGameReady:
        ctx_.dialogs().error(this, fromPath(result.message));
        return;
    case importer::ImportOutcome::NoFastFileOpen:
        ctx_.dialogs().message(this, QString::fromLatin1(result.message.c_str()));
        progressbar->hide();
        return;
    case importer::ImportOutcome::BackupDeclined:
        return;
    case importer::ImportOutcome::Cancelled:
        progressbar->hide();
        return;
    case importer::ImportOutcome::Imported:
        break;
    }
    progressbar->hide();
}

void Tmainform::PatchManager1Click() {
    ctx_.PlayInterfaceSound(QStringLiteral("zoom.wav"));
    emit restoreRequested();
    hide();
}

// Action "Con&vert Audio...": any audio file into a WAV the game plays.
void Tmainform::ConvertAudio1Click() {
    FileDialogOptions open;
    open.title = QStringLiteral("Convert Audio");
    open.filter = QStringLiteral("Audio Files (*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff)|"
                                 "*.wav;*.flac;*.ogg;*.oga;*.opus;*.mp3;*.aif;*.aiff|All Files (*)|*");
    const std::optional<QString> input = ctx_.dialogs().openFile(this, open);
    if (!input) return;

    const QFileInfo in(*input);
    FileDialogOptions save;
    save.title = QStringLiteral("Save Game-Ready WAV As");
    save.folder = in.absolutePath();
    save.fileName = in.completeBaseName() + QStringLiteral(".wav");
    save.filter = QStringLiteral("Sound (*.wav)|*.wav");
    save.defaultExt = QStringLiteral("wav");
    save.overwritePrompt = true;
    const std::optional<QString> output = ctx_.dialogs().saveFile(this, save);
    if (!output) return;

    convert::Options options;
    options.fit = true;
    std::optional<convert::Plan> written;
    status->setText(QStringLiteral("Converting"));
    status->repaint();
    try {
        ConversionProgress progress(this, toPath(*input));
        written = convert::convertFile(toPath(*input), toPath(*output), options, progress.callback());
    } catch (const convert::Cancelled&) {
        // The user stopped it: nothing was written, and nothing needs saying.
    } catch (const Error& e) {
        status->setText(QStringLiteral("Ready"));
        showError(ctx_.dialogs(), this, e);
        return;
    }
    status->setText(QStringLiteral("Ready"));
    if (!written) return;
    const QString what = describedPlan(*written);
    ctx_.AppendLog(QStringLiteral("Converted ") + *input + QStringLiteral(" To ") + *output + QStringLiteral(": ") + what);
    ctx_.dialogs().message(this, QStringLiteral("Wrote ") + *output + QStringLiteral(", a sound the game plays: ") + what);
}

} // namespace yp
