/*
 * Lets the user pick which sound of which fast file a patch member replaces: the source WAV path
 * in a label, a fast file from a copy of the main window's fast-file box, and a sound from that
 * file's listing. On a program-driven show, FormShow copies the main window's fast-file names and
 * catalogue entries once. Choosing a fast file opens it through the main window and copies that
 * window's sound list here. OK turns the chosen row into a PatchR record for the patch builder
 * window. Box index 0 is the common file; index i above 0 is entries_[i - 1].
 */
#include "sound/replaceform.hpp"

#include "app/appcontext_gui.hpp"
#include "app/displays_gui.hpp"
#include "app/mainform.hpp"
#include "fastfile/catalogue.hpp"
#include "patch/crpatchform.hpp"
#include "patch/patchtable.hpp"
#include "platform/ascii.hpp"
#include "platform/dialogs.hpp"
#include "platform/errorbox_gui.hpp"
#include "platform/files.hpp"
#include "platform/text_gui.hpp"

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

constexpr const char* kReady = "Ready";
constexpr const char* kLoading = "Loading WavList Please Wait";
constexpr const char* kCommonFileName = "common.ffl";

// Copies every row's text in order, so row i here is row i of the main window's sound list;
// okbClick uses the row as the target index.
QStringList listLines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

} // namespace

Treplaceform::Treplaceform(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("replaceform"));
    setWindowTitle(QStringLiteral("Select WAV To Replace"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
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

    // `activated` is emitted only when the user chooses an entry, not for setCurrentIndex, so
    // FormShow's reset to -1 does not load a file.
    connect(THEFFL, &QComboBox::activated, this, [this] { THEFFLChange(); });
    connect(okb, &QPushButton::clicked, this, [this] { okbClick(); });
    // A double-click on a sound acts as OK.
    connect(replacelist, &QListWidget::itemDoubleClicked, this, [this] { okbClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

QString Treplaceform::statusText() const { return StatusBar->currentMessage(); }

void Treplaceform::setStatus(const QString& text) { StatusBar->showMessage(text); }

void Treplaceform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A path too long for its box shows its end, where the file's name is.
    const bool fits = srcwav->fontMetrics().horizontalAdvance(srcwav->text()) <= srcwav->contentsRect().width();
    srcwav->setAlignment((fits ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    srcwav->setToolTip(srcwav->text());
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only a show made by the program fills the box.
    if (!event->spontaneous()) FormShow();
}

void Treplaceform::FormShow() {
    // Filled once: later showings keep the fast file and sounds chosen last time.
    if (THEFFL->count() > 0) return;
    const Tmainform* main = ctx_.windows.mainform;
    if (!main) return;
    for (int i = 0; i < main->fflcombo->count(); ++i) THEFFL->addItem(main->fflcombo->itemText(i));
    // The count is clamped to both the entries held and CatalogueCount, with a negative count
    // taken as 0: 10 entries and CatalogueCount 7 give 7 entries, and CatalogueCount -1 gives
    // none.
    const std::size_t entries = std::min(main->fflup.size(), std::size_t(std::max(main->CatalogueCount, 0)));
    entries_.assign(main->fflup.begin(), main->fflup.begin() + std::ptrdiff_t(entries));
    // No entry starts selected, so nothing is opened until the user picks one, and okbClick
    // refuses index -1.
    THEFFL->setCurrentIndex(-1);
}

void Treplaceform::listFastFile(const QString& path) {
    Tmainform* main = ctx_.windows.mainform;
    // Existence is checked before OpenFastFile. Only a path that was a regular file at that point
    // gets the main window's list copied; otherwise the list is left empty.
    const bool exists = files::isRegularFile(toPath(path));
    main->OpenFastFile(path);
    replacelist->clear();
    if (exists) replacelist->addItems(listLines(main->wavlist));
}

void Treplaceform::THEFFLChange() {
    const int chosen = THEFFL->currentIndex();
    Tmainform* main = ctx_.windows.mainform;
    // Index -1 (nothing chosen) or a missing main window does nothing.
    if (chosen < 0 || !main) return;
    const std::string folder = toPath(main->FastFileFolder);
    if (chosen > 0) {
        setStatus(QString::fromLatin1(kLoading));
        // The main window's box shows the same entry while its fast file is open.
        if (chosen < main->fflcombo->count() && main->fflcombo->itemText(chosen) == THEFFL->itemText(chosen))
            main->fflcombo->setCurrentIndex(chosen);
        // Opening the chosen catalogue entry sounds as choosing it in the main window's box does.
        ctx_.PlayInterfaceSound(QStringLiteral("click2.wav"));
        // Subtracts one because index 0 is the common file. An index past entries_ gives a default
        // FflUp instead of reading out of range.
        const FflUp entry = std::size_t(chosen - 1) < entries_.size() ? entries_[std::size_t(chosen - 1)] : FflUp{};
        // The catalogue is outside input: a name may only lead to a file of the fast-file folder.
        if (const auto resolved = resolveCatalogueFile(folder, entry.filename)) {
            listFastFile(fromPath(*resolved));
        } else {
            replacelist->clear();
            ctx_.dialogs().message(this, QStringLiteral("FFINFO.TXT gives the fast file name \"%1\", which is not a "
                                                        "file inside the fastfile folder. Not Opened.")
                                             .arg(fromGame(entry.filename)));
        }
    } else {
        // Tries a case-insensitive match first, then falls back to the plain joined path.
        const auto found = files::findCaseInsensitive(folder, kCommonFileName);
        listFastFile(fromPath(found ? *found : files::join(folder, kCommonFileName)));
    }
    // The status and the main window's progress bar are reset on every branch, including a refused
    // catalogue name.
    setStatus(QString::fromLatin1(kReady));
    main->progressbar->hide();
}

void Treplaceform::okbClick() {
    const QListWidgetItem* chosen = replacelist->currentItem();
    const int fastFile = THEFFL->currentIndex();
    // currentItem can exist without being selected, so both are required, and so is a chosen fast
    // file.
    if (!chosen || !chosen->isSelected() || fastFile < 0) {
        ctx_.dialogs().message(this, QStringLiteral("Select A Wav to REPLACE"));
        return;
    }
    Tcrpatchform* builder = ctx_.windows.crpatchform;
    // Without the patch builder window the dialog stays open and nothing is recorded.
    if (!builder) return;

    const std::string source = toPath(srcwav->text());
    PatchR rec;
    rec.srcname = SourceName(source);
    // The row is the sound's line in the listing, because listFastFile copies the list in order.
    rec.tgtindex = replacelist->row(chosen);
    rec.tgtname = toGame(chosen->text());
    // Index 0 names the common file; catalogue names are uppercased ASCII. An index past entries_
    // leaves tgtffl as default-constructed.
    if (fastFile == 0) rec.tgtffl = kCommonFfl;
    else if (std::size_t(fastFile - 1) < entries_.size()) rec.tgtffl = upperAscii(entries_[std::size_t(fastFile - 1)].filename);
    // When guarded returns false, the dialog closes as rejected rather than accepted.
    if (!guarded(ctx_.dialogs(), this, [&] { builder->appendMember(source, std::move(rec)); })) {
        reject();
        return;
    }
    accept();
}

void Treplaceform::Button2Click() { reject(); }

} // namespace yp
