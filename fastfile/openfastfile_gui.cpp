// Opening a fast file into the main window: from the fast-file box, the Open dialog, a file
// dropped on the window, and from the other windows that reopen a file they have changed.
#include "app/appcontext_gui.hpp"
#include "app/displays_gui.hpp"
#include "app/mainform.hpp"
#include "fastfile/catalogue.hpp"
#include "fastfile/commonffl.hpp"
#include "fastfile/rffl.hpp"
#include "platform/dialogs.hpp"
#include "platform/files.hpp"
#include "platform/text_gui.hpp"
#include "sound/propform.hpp"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace yp {

namespace {

constexpr const char* kMissingFile = "File Doesn't Exist..Make Sure FFL Exists in fasfile folder in DivU Dir";
constexpr const char* kCommonName = "Common.ffl";
constexpr const char* kCommonDescription = "Common Sounds";

// The internal path less its first two components: "sound\Env\MyLevel" shows as "MyLevel".
QString describePath(const std::string& path) {
    std::string rest = path;
    for (int i = 0; i < 2; ++i)
        if (const auto cut = rest.find('\\'); cut != std::string::npos) rest.erase(0, cut + 1);
    return fromGame(rest);
}

// An offset as exactly 8 upper-case hexadecimal digits.
QString offsetText(std::int32_t offset) {
    return QStringLiteral("%1").arg(static_cast<std::uint32_t>(offset), 8, 16, QLatin1Char('0')).toUpper();
}

QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

// The extension with its dot, as the file name ends ("" when the name has no dot).
QString extensionOf(const QString& path) {
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

void Tmainform::showSoundLabels(const WavRec& rec) {
    wavlabel->setText(fromGame(rec.name));
    wavaddresslabel->setText(offsetText(rec.offset));
    lengthlabel->setText(QString::number(rec.length));
}

void Tmainform::ResetFastFileView() {
    fflname->setText(QStringLiteral("No FFL Opened"));
    wavlist->clear();
    numwavs->setText(QStringLiteral("0"));
    wavaddresslabel->setText(QStringLiteral("0"));
    lengthlabel->setText(QStringLiteral("0"));
    ffldesc->setText(QStringLiteral("No FFL Opened"));
    wavlabel->setText(QStringLiteral("No File Selected"));
    setWavlistShowHint(false);
    if (Tpropform* props = ctx_.windows.propform) props->clearDetails();
    fflcombo->setCurrentIndex(-1);
    progressbar->hide();
}

bool Tmainform::OpenFastFile(const QString& path) {
    const std::string diskPath = toPath(path);
    if (!files::isRegularFile(diskPath)) {
        ctx_.dialogs().error(this, QString::fromLatin1(kMissingFile));
        return false;
    }
    OpenFastFilePath = path;

    // Fast files are opened for writing too; one copied from a CD comes read-only.
    if (files::isReadOnly(diskPath)) {
        ctx_.AppendLog(path + QStringLiteral(" Is Read Only, Fixing"));
        try {
            files::setReadOnly(diskPath, false);
        } catch (const IoError& e) {
            ctx_.dialogs().ioError(this, e);
            return false;
        }
    }

    ctx_.AppendLog(QStringLiteral("Attempting to open ") + path);
    wavlist->clear();
    std::optional<File> file;
    try {
        file.emplace(diskPath, File::Mode::ReadWrite);
    } catch (const IoError& e) {
        ctx_.dialogs().ioError(this, e);
        return false;
    }

    // COMMON.FFL is known by its name alone, whatever it holds.
    if (commonffl::isCommonFfl(diskPath)) {
        ctx_.AppendLog(QString::fromLatin1(kCommonName));
        fflname->setText(QString::fromLatin1(kCommonName));
        numwavs->setText(QStringLiteral("0"));
        // The window's table for COMMON.FFL has 136 records, the ones after the last sound
        // empty; an archive with more sounds gets a record for each.
        wavrec.assign(commonffl::kDesignedRecords, WavRec{});
        progressbar->setMaximum(commonffl::kDesignedRecords);
        progressbar->setValue(0);
        status->setText(QStringLiteral("Loading FFL"));
        setWavlistShowHint(true);
        progressbar->show();
        const commonffl::CommonListing listing =
            commonffl::readCommonFfl(*file, [this](const WavRec& rec, std::size_t index) {
                if (index < wavrec.size()) wavrec[index] = rec;
                else wavrec.push_back(rec);
                wavlist->addItem(fromGame(rec.name));
                progressbar->setMaximum(std::max(progressbar->maximum(), wavlist->count()));
                progressbar->setValue(wavlist->count());
                numwavs->setText(QString::number(index + 1));
            });
        if (listing.ending == commonffl::Ending::Failed) {
            ctx_.dialogs().ioError(this, *listing.error);
            return false;
        }
        status->setText(QStringLiteral("Ready"));
        file.reset();
        showSoundLabels(wavrec.front());
        if (listing.ending == commonffl::Ending::Normal) {
            // The end of the file came inside a name otherwise: nothing is selected then.
            wavlist->setCurrentRow(0);
            if (!ShowSoundDetails(wavrec.front())) return false;
        }
        ffldesc->setText(QString::fromLatin1(kCommonDescription));
        return true;
    }

    rffl::ListingEvents events;
    const auto logFileId = [this](const rffl::FastFileListing& listing) {
        if (listing.fileId) ctx_.AppendLog(QStringLiteral("File Id = ") + fromGame(*listing.fileId));
    };
    events.onAccepted = [&](const rffl::FastFileListing& listing) {
        logFileId(listing);
        fflname->setText(fileNamePart(path));
        ctx_.AppendLog(QStringLiteral("Is A Fast File"));
        // A negative count lists no sounds at all; the display says how many there will be.
        numwavs->setText(QString::number(std::max(listing.count, 0)));
        wavrec.clear();
        progressbar->setMaximum(std::max(listing.count, 0));
        progressbar->setValue(0);
        status->setText(QStringLiteral("Loading FFL"));
        setWavlistShowHint(true);
        progressbar->show();
    };
    events.onEntry = [this](const WavRec& rec, std::size_t index) {
        wavrec.push_back(rec);
        wavlist->addItem(fromGame(rec.name));
        if (index == 0) {
            wavlist->setCurrentRow(0);
            wavlabel->setText(wavlist->item(0)->text());
        }
        wavaddresslabel->setText(offsetText(rec.offset));
        lengthlabel->setText(QString::number(rec.length));
        progressbar->setValue(wavlist->count());
    };
    const rffl::FastFileListing listing = rffl::readFastFile(*file, events);

    if (!listing.accepted) {
        logFileId(listing);
        if (listing.error) {
            ctx_.dialogs().ioError(this, *listing.error);
            return false;
        }
        ctx_.dialogs().message(this, QString::fromLatin1(rffl::refusalMessage(listing.refusal)));
        ctx_.AppendLog(listing.refusal == rffl::Refusal::NotFastFile ? QStringLiteral("Is Not Fast File")
                                                                      : QStringLiteral("Is Not SOUND Fast File"));
        file.reset();
        ResetFastFileView();
        return false;
    }
    if (listing.error) {
        // The sounds read so far stay listed, and the window still says it is loading.
        ctx_.dialogs().ioError(this, *listing.error);
        return false;
    }
    status->setText(QStringLiteral("Ready"));
    file.reset();

    if (wavrec.empty()) {
        // A fast file without sounds: nothing to select and nothing to describe.
        wavlabel->setText(QStringLiteral("No File Selected"));
        wavaddresslabel->setText(QStringLiteral("0"));
        lengthlabel->setText(QStringLiteral("0"));
        if (Tpropform* props = ctx_.windows.propform) props->clearDetails();
        ffldesc->setText(QString());
        return true;
    }
    showSoundLabels(wavrec.front());
    if (!ShowSoundDetails(wavrec.front())) return false;
    ffldesc->setText(describePath(wavrec.front().path));
    return true;
}

void Tmainform::LoadCatalogue() {
    fflcombo->clear();
    fflcombo->addItem(QStringLiteral("Common"));
    std::optional<Catalogue> catalogue;
    try {
        catalogue = readCatalogue(toPath(FastFileFolder));
    } catch (const IoError& e) {
        fflcombo->setCurrentIndex(-1);
        ctx_.dialogs().ioError(this, e);
        return;
    }
    if (!catalogue) {
        fflcombo->setCurrentIndex(-1);
        ctx_.dialogs().message(this, QString::fromLatin1(kCatalogueMissingQuitting));
        ctx_.terminate();
        return;
    }
    fflup = std::move(catalogue->fflup);
    CatalogueCount = catalogue->count;
    for (int i = 0; i < CatalogueCount; ++i) fflcombo->addItem(fromGame(fflup[std::size_t(i)].path));
    fflcombo->setCurrentIndex(-1);
}

void Tmainform::fflcomboChange() {
    const int chosen = fflcombo->currentIndex();
    if (chosen < 0) return;
    const QString text = fflcombo->currentText();
    if (chosen == 0) {
        ctx_.PlayInterfaceSound(QStringLiteral("click2.wav"));
        const std::string name = toPath(text + QStringLiteral(".ffl"));
        const std::string folder = toPath(FastFileFolder);
        const auto found = files::findCaseInsensitive(folder, name);
        OpenFastFile(fromPath(found ? *found : files::join(folder, name)));
    } else {
        // Every catalogue line with this internal path is opened in turn; the last one stays.
        const std::vector<FflUp> lines = fflup;
        for (int i = 0; i < CatalogueCount && std::size_t(i) < lines.size(); ++i) {
            const FflUp& entry = lines[std::size_t(i)];
            if (fromGame(entry.path) != text) continue;
            ctx_.PlayInterfaceSound(QStringLiteral("click2.wav"));
            // The catalogue is outside input: a name may only lead to a file of this folder.
            const auto resolved = resolveCatalogueFile(toPath(FastFileFolder), entry.filename);
            if (!resolved) {
                ctx_.dialogs().message(this, QStringLiteral("FFINFO.TXT gives the fast file name \"%1\", which is "
                                                            "not a file inside the fastfile folder. Not Opened.")
                                                 .arg(fromGame(entry.filename)));
                continue;
            }
            OpenFastFile(fromPath(*resolved));
        }
    }
    progressbar->hide();
}

void Tmainform::openClick() {
    FileDialogOptions options;
    options.title = QStringLiteral("Open a Fast File");
    options.folder = FastFileFolder;
    options.fileName = OpenFastFilePath;
    options.filter = QStringLiteral("Fast Files (*.ffl)|*.ffl");
    options.defaultExt = QStringLiteral("ffl");
    const std::optional<QString> chosen = ctx_.dialogs().openFile(this, options);
    if (!chosen) return;
    OpenFastFile(*chosen);
    fflcombo->setCurrentIndex(-1);
    progressbar->hide();
}

void Tmainform::filesDropped(const QStringList& paths) {
    if (paths.size() >= 2) {
        ctx_.dialogs().message(this, QStringLiteral("Only Drop ONE FILE!!"));
        return;
    }
    if (paths.isEmpty() || extensionOf(paths.front()).toUpper() != QLatin1String(".FFL")) return;
    ctx_.AppendLog(QStringLiteral("FFL Dropped"));
    OpenFastFile(paths.front());
    progressbar->hide();
}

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
