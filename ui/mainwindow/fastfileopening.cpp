// Opening a fast file through the session (the FastFileOpening part) and showing it in the main
// window: from the fast-file box, the Open dialog, a file dropped on the window and the reload
// after an import;
// the destination picker and the fast-file editor open through the same session call
// (openFastFileInSession, ui/fastfile/), and the main window, observing the session, shows those too.
#include "ui/mainwindow/fastfileopening.hpp"

#include "fastfile/catalogue.hpp"
#include "fastfile/listing.hpp"
#include "platform/files.hpp"
#include "sound/importer.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/fastfile/openfastfile.hpp"
#include "ui/mainwindow/displays.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/mainwindow/soundactions.hpp"
#include "ui/mainwindow/soundfilter.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/rememberedplaces.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/propform.hpp"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace yp {

namespace {

// The shared-sounds archive as the box's first line names it.
constexpr const char* kCommonFileName = "Common.ffl";

QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

// The extension with its dot, as the file name ends ("" when the name has no dot).
QString extensionOf(const QString& path) {
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

FastFileOpening::FastFileOpening(AppContext& ctx, QWidget* window, QComboBox* fflcombo, QProgressBar* progressbar,
                                 std::function<bool(const QString&)> open)
    : ctx_(ctx), window_(window), fflcombo_(fflcombo), progressbar_(progressbar), open_(std::move(open)) {}

void FastFileOpening::loadCatalogue() {
    try {
        ctx_.session().loadCatalogue();
    } catch (const IoError& e) {
        fflcombo_->clear();
        fflcombo_->addItem(QStringLiteral("Common"));
        fflcombo_->setCurrentIndex(-1);
        ctx_.dialogs().ioError(window_, e);
        return;
    }
    if (ctx_.session().catalogueMissing()) {
        ctx_.dialogs().message(window_, QString::fromLatin1(kCatalogueMissingQuitting));
        ctx_.terminate();
    }
}

void FastFileOpening::chooseInBox() {
    const int chosen = fflcombo_->currentIndex();
    if (chosen < 0) return;
    if (chosen == 0) {
        ctx_.PlayInterfaceSound(QStringLiteral("click2.wav"));
        const std::string name = kCommonFileName;
        const std::string folder = ctx_.session().fastFileFolder();
        const auto found = files::findCaseInsensitive(folder, name);
        open_(fromPath(found ? *found : files::join(folder, name)));
    } else {
        // Every catalogue line with window_ internal path is opened in turn; the last one stays.
        const std::vector<FflUp> lines = ctx_.session().catalogue();
        const std::size_t line = std::size_t(chosen - 1);
        const std::optional<std::string> chosenPath =
            line < lines.size() ? std::optional<std::string>(lines[line].path) : std::nullopt;
        for (const FflUp& entry : lines) {
            if (entry.path != chosenPath) continue;
            ctx_.PlayInterfaceSound(QStringLiteral("click2.wav"));
            // The catalogue is outside input: a name may only lead to a file of window_ folder.
            const auto resolved = resolveCatalogueFile(ctx_.session().fastFileFolder(), entry.filename);
            if (!resolved) {
                ctx_.dialogs().message(window_, QStringLiteral("FFINFO.TXT gives the fast file name \"%1\", which is "
                                                            "not a file inside the fastfile folder. Not Opened.")
                                                 .arg(fromGame(entry.filename)));
                continue;
            }
            open_(fromPath(*resolved));
        }
    }
    progressbar_->hide();
}

void FastFileOpening::chooseInDialog() {
    FileDialogOptions options;
    options.title = QStringLiteral("Open a Fast File");
    // Where the user last opened a fast file; the game's fast-file folder the first time.
    options.folder = rememberedFolder(PlaceKind::FastFiles, fromPath(ctx_.session().fastFileFolder()));
    options.fileName = fromPath(ctx_.session().openPath());
    options.filter = QStringLiteral("Fast Files (*.ffl)|*.ffl");
    options.defaultExt = QStringLiteral("ffl");
    const std::optional<QString> chosen = ctx_.dialogs().openFile(window_, options);
    if (!chosen) return;
    rememberFileFolder(PlaceKind::FastFiles, *chosen);
    openChosen(*chosen);
}

void FastFileOpening::openChosen(const QString& path) {
    open_(path);
    fflcombo_->setCurrentIndex(-1);
    progressbar_->hide();
}

void FastFileOpening::dropped(const QStringList& paths) {
    if (paths.size() >= 2) {
        ctx_.dialogs().message(window_, QStringLiteral("Only Drop ONE FILE!!"));
        return;
    }
    if (paths.isEmpty() || extensionOf(paths.front()).toUpper() != QLatin1String(".FFL")) return;
    ctx_.AppendLog(QStringLiteral("FFL Dropped"));
    open_(paths.front());
    progressbar_->hide();
}

void Tmainform::showSoundLabels(const WavRec& rec) {
    wavlabel->setText(fromGame(rec.name));
    wavaddresslabel->setText(fromPath(hex8(rec.offset)));
    lengthlabel->setText(QString::number(rec.length));
}

void Tmainform::ResetFastFileView() { session().resetView(); }

void Tmainform::showViewReset() {
    // The sound list empties itself: its model follows the session.
    fflname->setText(QString::fromLatin1(kNoFflOpened));
    numwavs->setText(QStringLiteral("0"));
    wavaddresslabel->setText(QStringLiteral("0"));
    lengthlabel->setText(QStringLiteral("0"));
    ffldesc->setText(QString::fromLatin1(kNoFflOpened));
    wavlabel->setText(QStringLiteral("No File Selected"));
    setWavlistShowHint(false);
    if (props_) props_->clearDetails();
    fflcombo->setCurrentIndex(-1);
    progressbar->hide();
}

void Tmainform::observeSession() {
    SessionSignals& events = ctx_.sessionSignals();
    connect(&events, &SessionSignals::listingStartedSignal, this, &Tmainform::showListingStarted);
    connect(&events, &SessionSignals::soundListedSignal, this, &Tmainform::showSoundListed);
    connect(&events, &SessionSignals::listingFinishedSignal, this, &Tmainform::showListingFinished);
    connect(&events, &SessionSignals::viewResetSignal, this, &Tmainform::showViewReset);
    connect(&events, &SessionSignals::catalogueChangedSignal, this, &Tmainform::showCatalogue);
    // A fast file chosen in another window shows here as if chosen in the box, whose line
    // says which one while it is open.
    connect(&events, &SessionSignals::fastFileChoiceStartedSignal, this, [this](std::optional<std::size_t> entry) {
        if (!entry) return;
        const int line = int(*entry) + 1;
        if (line < fflcombo->count() && fflcombo->itemText(line) == fromGame(session().catalogue()[*entry].path))
            fflcombo->setCurrentIndex(line);
    });
    connect(&events, &SessionSignals::fastFileChoiceEndedSignal, progressbar, &QWidget::hide);
    // The list is the user's way of choosing a sound: whatever row it shows is the session's choice.
    connect(wavlist, &SoundList::currentRowChanged, this, [this](int row) {
        session().select(row < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(row)));
    });
}

bool Tmainform::OpenFastFile(const QString& path) {
    listedDetailsShown_ = true;
    const bool opened = openFastFileInSession(ctx_, this, path);
    // Only a file that was listed is worth offering again.
    if (opened && session().isOpen()) addRecentFastFile(path);
    return opened && listedDetailsShown_;
}

void Tmainform::fillRecentMenu() {
    Recent1->clear();
    const QStringList recent = recentFastFiles();
    if (recent.isEmpty()) {
        Recent1->addAction(QStringLiteral("No Recent Fast Files"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString& path = recent[i];
        const QFileInfo info(path);
        // The number is the item's key; an '&' in a name is shown, not taken for a key.
        QString name = info.fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QString folder = QDir::toNativeSeparators(info.absolutePath());
        folder.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = Recent1->addAction(QStringLiteral("&%1 %2  (%3)").arg(i + 1).arg(name, folder));
        item->setObjectName(QStringLiteral("recentFastFile%1").arg(i + 1));
        item->setToolTip(path);
        connect(item, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
}

void Tmainform::wavsDropped(const QStringList& paths) {
    // Fast files dropped on the list open as anywhere on the window.
    const bool fastFiles = std::all_of(paths.begin(), paths.end(), [](const QString& p) {
        return extensionOf(p).toUpper() == QLatin1String(".FFL");
    });
    if (fastFiles) {
        filesDropped(paths);
        return;
    }
    if (paths.size() >= 2) {
        ctx_.dialogs().message(this, QStringLiteral("Only Drop ONE FILE!!"));
        return;
    }
    if (paths.isEmpty() || paths.front().isEmpty()) return;
    ctx_.AppendLog(QStringLiteral("WAV Dropped"));
    sounds_->importOver(paths.front());
}

void Tmainform::openRecent(const QString& path) { opening_->openChosen(path); }

bool Tmainform::reopenLastFastFile() {
    if (session().isOpen() || session().fastFileFolder().empty()) return false;
    const QStringList recent = recentFastFiles();
    // A file since moved or deleted is not an error worth a box at start.
    if (recent.isEmpty() || !QFileInfo(recent.front()).isFile()) return false;
    opening_->openChosen(recent.front());
    return true;
}

void Tmainform::showListingStarted(const SessionListing& listing) {
    fflname->setText(fromPath(listing.shownName));
    // A negative count lists no sounds at all; the display says how many there will be.
    numwavs->setText(QString::number(listing.count));
    progressbar->setMaximum(listing.kind == FastFileKind::Common ? int(listing.wavrec.size()) : listing.count);
    progressbar->setValue(0);
    status->setText(QStringLiteral("Loading FFL"));
    setWavlistShowHint(true);
    progressbar->show();
}

void Tmainform::showSoundListed(const WavRec& rec, std::size_t index) {
    // The line itself is the sound list model's: it follows the session.
    if (session().listing().kind == FastFileKind::Common) {
        progressbar->setMaximum(std::max(progressbar->maximum(), wavlist->count()));
        numwavs->setText(QString::number(index + 1));
    } else {
        if (index == 0) {
            wavlist->setCurrentRow(0);
            wavlabel->setText(fromGame(rec.name));
        }
        wavaddresslabel->setText(fromPath(hex8(rec.offset)));
        lengthlabel->setText(QString::number(rec.length));
    }
    progressbar->setValue(wavlist->count());
}

void Tmainform::showListingFinished(const SessionListing& listing) {
    status->setText(QStringLiteral("Ready"));
    if (listing.kind == FastFileKind::Sound && listing.wavrec.empty()) {
        // A fast file without sounds: nothing to select and nothing to describe.
        wavlabel->setText(QStringLiteral("No File Selected"));
        wavaddresslabel->setText(QStringLiteral("0"));
        lengthlabel->setText(QStringLiteral("0"));
        if (props_) props_->clearDetails();
        ffldesc->setText(QString());
        return;
    }
    showSoundLabels(listing.wavrec.front());
    const bool describe = listing.kind == FastFileKind::Sound || !listing.endedInsideName;
    if (describe) {
        // The end of COMMON.FFL came inside a name otherwise: nothing is selected then.
        if (listing.kind == FastFileKind::Common) wavlist->setCurrentRow(0);
        if (!showSoundDetails(listing.wavrec.front())) {
            listedDetailsShown_ = false;
            return;
        }
    }
    ffldesc->setText(fromGame(listing.description));
}


void Tmainform::showCatalogue() {
    fflcombo->clear();
    fflcombo->addItem(QStringLiteral("Common"));
    for (const FflUp& entry : session().catalogue()) fflcombo->addItem(fromGame(entry.path));
    fflcombo->setCurrentIndex(-1);
}





void Tmainform::LoadCatalogue() { opening_->loadCatalogue(); }
void Tmainform::fflcomboChange() { opening_->chooseInBox(); }
void Tmainform::openClick() { opening_->chooseInDialog(); }
void Tmainform::openChosenFile(const QString& path) { opening_->openChosen(path); }

void Tmainform::showSoundOf(const QString& path, int index) {
    show();
    raise();
    activateWindow();
    const std::string wanted = toPath(path);
    const auto isOpen = [&] { return session().isOpen() && session().openPath() == wanted; };
    if (!isOpen()) openChosenFile(path);
    if (!isOpen() || index < 0 || index >= wavlist->count()) return;
    // A line the filter box hides is shown: the user asked to see it.
    if (wavlist->isRowHidden(index)) wavfilter->clear();
    wavlist->setCurrentRow(index);
    wavlistClick();
}
void Tmainform::filesDropped(const QStringList& paths) { opening_->dropped(paths); }

void Tmainform::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void Tmainform::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    // Every dropped item counts; only a file on this machine can be opened.
    QStringList paths;
    for (const QUrl& url : urls) paths << (url.isLocalFile() ? url.toLocalFile() : QString());
    // The program the files came from waits until the drop is answered: answer it now, and
    // show boxes and open the file once the drop is over.
    QMetaObject::invokeMethod(this, [this, paths] { filesDropped(paths); }, Qt::QueuedConnection);
}

} // namespace yp
