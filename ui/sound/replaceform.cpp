#include "ui/sound/replaceform.hpp"

#include "fastfile/catalogue.hpp"
#include "patch/patchtable.hpp"
#include "platform/ascii.hpp"
#include "platform/files.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/fastfile/openfastfile.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>

namespace yp {

namespace {

// The status bar shows kLoading only while THEFFLChange opens a catalogue entry; every choice ends
// with kReady.
constexpr const char* kReady = "Ready";
constexpr const char* kLoading = "Loading WavList Please Wait";
// Looked up without regard to case in the fast-file folder; when that finds nothing, the plain
// joined path is opened instead.
constexpr const char* kCommonFileName = "common.ffl";

} // namespace

Treplaceform::Treplaceform(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("replaceform"));
    setWindowTitle(QStringLiteral("Select WAV To Replace"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Every child is placed by absolute geometry, so the size is fixed; the status bar takes the
    // last 20 pixels (316 + 20 = 336).
    setFixedSize(400, 336);

    GroupBox2 = new QGroupBox(QStringLiteral("Source WAV:"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 6, 384, 50);
    srcwav = new QLabel(GroupBox2);
    srcwav->setObjectName(QStringLiteral("srcwav"));
    srcwav->setGeometry(10, 22, 364, 20);
    srcwav->setTextFormat(Qt::PlainText);

    GroupBox1 = new QGroupBox(QStringLiteral("Destination WAV:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 62, 384, 214);
    THEFFL = new QComboBox(GroupBox1);
    THEFFL->setObjectName(QStringLiteral("THEFFL"));
    THEFFL->setGeometry(10, 22, 364, 24);
    THEFFL->setEditable(false);
    replacelist = new QListWidget(GroupBox1);
    replacelist->setObjectName(QStringLiteral("replacelist"));
    replacelist->setGeometry(10, 52, 364, 152);

    okb = new QPushButton(QStringLiteral("&OK"), this);
    okb->setObjectName(QStringLiteral("okb"));
    okb->setGeometry(224, 284, 80, 26);
    okb->setDefault(true);
    okb->setAutoDefault(true);
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(312, 284, 80, 26);
    Button2->setAutoDefault(false);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setGeometry(0, 316, 400, 20);
    setStatus(QString::fromLatin1(kReady));

    // activated is emitted only for a user's choice, not for setCurrentIndex, so FormShow's reset
    // to -1 opens nothing; choosing the same line again reopens and relists it.
    connect(THEFFL, &QComboBox::activated, this, [this] { THEFFLChange(); });
    connect(okb, &QPushButton::clicked, this, [this] { okbClick(); });
    connect(replacelist, &QListWidget::itemDoubleClicked, this, [this] { okbClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

// exec blocks until OK accepts, or Cancel, a failed append or the close button rejects; its result
// is not passed back.
void Treplaceform::pickDestinationFor(const QString& wavPath) {
    setSource(wavPath);
    exec();
}

void Treplaceform::setSource(const QString& wavPath) {
    source_ = wavPath;
    srcwav->setText(wavPath);
}

QString Treplaceform::statusText() const { return StatusBar->currentMessage(); }

void Treplaceform::setStatus(const QString& text) { StatusBar->showMessage(text); }

void Treplaceform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A path too long for its box shows its end, where the file's name is.
    const bool fits = srcwav->fontMetrics().horizontalAdvance(srcwav->text()) <= srcwav->contentsRect().width();
    srcwav->setAlignment((fits ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    srcwav->setToolTip(srcwav->text());
    // Spontaneous shows come from the window system, such as restoring a minimised dialog; only
    // shows the program asks for run FormShow.
    if (!event->spontaneous()) FormShow();
}

void Treplaceform::FormShow() {
    // Filled once: later showings keep the fast file and sounds chosen last time.
    if (THEFFL->count() > 0) return;
    entries_ = ctx_.session().catalogue();
    THEFFL->addItem(QStringLiteral("Common"));
    for (const FflUp& entry : entries_) THEFFL->addItem(fromGame(entry.path));
    // With index -1 no fast file is chosen, so OK refuses until the user picks a line.
    THEFFL->setCurrentIndex(-1);
}

void Treplaceform::listFastFile(const QString& path) {
    GameSession& session = ctx_.session();
    const bool exists = files::isRegularFile(toPath(path));
    openFastFileInSession(ctx_, this, path);
    // The old lines and records are dropped after the open attempt, whether or not this file can
    // be listed.
    replacelist->clear();
    shown_.clear();
    // A file that could not be listed lists nothing here, rather than another file's sounds.
    if (!exists || !session.isOpen() || session.listing().path != toPath(path)) return;
    const SessionListing& listing = session.listing();
    shown_.assign(listing.wavrec.begin(), listing.wavrec.begin() + std::ptrdiff_t(listing.listed));
    for (const WavRec& rec : shown_) replacelist->addItem(fromGame(rec.name));
}

void Treplaceform::THEFFLChange() {
    const int chosen = THEFFL->currentIndex();
    // -1 means no line is chosen.
    if (chosen < 0) return;
    GameSession& session = ctx_.session();
    const std::string folder = session.fastFileFolder();
    if (chosen > 0) {
        setStatus(QString::fromLatin1(kLoading));
        const std::size_t entryIndex = std::size_t(chosen - 1);
        // Both branches below reach endFastFileChoice at the end, which pairs with this call.
        session.beginFastFileChoice(entryIndex < entries_.size() ? std::optional<std::size_t>(entryIndex) : std::nullopt);
        // Opening the chosen catalogue entry sounds as choosing it in the main window's box does.
        ctx_.PlayInterfaceSound(QStringLiteral("click2.wav"));
        const FflUp entry = entryIndex < entries_.size() ? entries_[entryIndex] : FflUp{};
        // The catalogue is outside input: a name may only lead to a file of the fast-file folder.
        if (const auto resolved = resolveCatalogueFile(folder, entry.filename)) {
            listFastFile(fromPath(*resolved));
        } else {
            // Emptied so that OK cannot record a sound of the previously listed file under this
            // line.
            replacelist->clear();
            shown_.clear();
            ctx_.dialogs().message(this, QStringLiteral("FFINFO.TXT gives the fast file name \"%1\", which is not a "
                                                        "file inside the fastfile folder. Not Opened.")
                                             .arg(fromGame(entry.filename)));
        }
    } else {
        session.beginFastFileChoice(std::nullopt);
        const auto found = files::findCaseInsensitive(folder, kCommonFileName);
        listFastFile(fromPath(found ? *found : files::join(folder, kCommonFileName)));
    }
    setStatus(QString::fromLatin1(kReady));
    session.endFastFileChoice();
}

void Treplaceform::okbClick() {
    const QListWidgetItem* chosen = replacelist->currentItem();
    const int fastFile = THEFFL->currentIndex();
    // currentItem can stay set while nothing is selected, so selection is checked too; a fastFile
    // of -1 means no box line was chosen.
    if (!chosen || !chosen->isSelected() || fastFile < 0) {
        ctx_.dialogs().message(this, QStringLiteral("Select A Wav to REPLACE"));
        return;
    }
    const int row = replacelist->row(chosen);
    if (row < 0 || std::size_t(row) >= shown_.size()) return;
    const std::string source = toPath(source_);
    PatchR rec;
    rec.srcname = sourceName(source);
    // The row is the sound's index in the listing, because shown_ copies the listing from its
    // first record.
    rec.tgtindex = row;
    rec.tgtname = shown_[std::size_t(row)].name;
    if (fastFile == 0) rec.tgtffl = kCommonFfl;
    else if (std::size_t(fastFile - 1) < entries_.size()) rec.tgtffl = upperAscii(entries_[std::size_t(fastFile - 1)].filename);
    // When guarded returns false, the dialog closes as rejected rather than accepted.
    if (!guarded(ctx_.dialogs(), this, [&] { ctx_.session().appendPatchMember(source, std::move(rec)); })) {
        reject();
        return;
    }
    accept();
}

void Treplaceform::Button2Click() { reject(); }

} // namespace yp
