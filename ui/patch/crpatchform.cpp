#include "ui/patch/crpatchform.hpp"

#include "patch/companions.hpp"
#include "patch/handoff.hpp"
#include "platform/files.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/companion.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"
#include "ui/platform/widgets.hpp"
#include "ui/sound/replaceform.hpp"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace yp {

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent, const char* name, const QRect& place) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // Black even inside the disabled groups.
    l->setStyleSheet(QStringLiteral("color: black;"));
    return l;
}

QLineEdit* infoBox(QWidget* parent, const char* name, const QRect& place) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(place);
    e->setReadOnly(true);
    // The groups are disabled; their boxes stay readable.
    e->setStyleSheet(QStringLiteral("QLineEdit:disabled { color: #202020; }"));
    return e;
}

} // namespace

Tcrpatchform::Tcrpatchform(AppContext& ctx, QWidget* parent)
    : QDialog(parent), handoffEndpoint(QString::fromLatin1(kPatchwright.endpoint)), ctx_(ctx) {
    setObjectName(QStringLiteral("crpatchform"));
    setWindowTitle(QStringLiteral("Create Sound Patch"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(401, 384);

    GroupBox1 = new QGroupBox(QStringLiteral("Files In Patch"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 6, 385, 214);
    patchlist = new QListWidget(GroupBox1);
    patchlist->setObjectName(QStringLiteral("patchlist"));
    patchlist->setGeometry(10, 22, 268, 182);
    patchlist->setStyleSheet(QStringLiteral("QListWidget { color: white; background: #0000c0; }"));
    Addb = dialogButton(QStringLiteral("&Add Wav"), GroupBox1, "Addb", QRect(288, 22, 88, 28));
    remb = dialogButton(QStringLiteral("&Remove Wav"), GroupBox1, "remb", QRect(288, 56, 88, 28));
    Createb = dialogButton(QStringLiteral("&Create Patch"), GroupBox1, "Createb", QRect(288, 90, 88, 28));
    Button4 = dialogButton(QStringLiteral("CLOSE"), GroupBox1, "Button4", QRect(288, 176, 88, 28));

    GroupBox2 = new QGroupBox(QStringLiteral("Selected File Info:"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(8, 226, 385, 56);
    Label1 = boldLabel(QStringLiteral("Filename:"), GroupBox2, "Label1", QRect(10, 24, 96, 24));
    srcname = infoBox(GroupBox2, "srcname", QRect(110, 24, 265, 24));
    GroupBox2->setEnabled(false);

    GroupBox3 = new QGroupBox(QStringLiteral("To Replace:"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(8, 288, 385, 88);
    Label3 = boldLabel(QStringLiteral("Filename:"), GroupBox3, "Label3", QRect(10, 24, 96, 24));
    tgtname = infoBox(GroupBox3, "tgtname", QRect(110, 24, 265, 24));
    Label5 = boldLabel(QStringLiteral("In Fast File:"), GroupBox3, "Label5", QRect(10, 54, 96, 24));
    tgtffl = infoBox(GroupBox3, "tgtffl", QRect(110, 54, 265, 24));
    GroupBox3->setEnabled(false);

    // The boxes follow the picked line, not the list's current line: focus alone makes a line
    // current without picking it, and Remove Wav must remove exactly the member shown.
    connect(patchlist, &QListWidget::itemSelectionChanged, this, [this] { patchlistClick(); });
    connect(Addb, &QPushButton::clicked, this, [this] { addwavbClick(); });
    connect(remb, &QPushButton::clicked, this, [this] { remwavbClick(); });
    connect(Createb, &QPushButton::clicked, this, [this] { createbClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // Members are added from the destination picker too: the list follows the session's patch.
    connect(&ctx_.sessionSignals(), &SessionSignals::patchChangedSignal, this, &Tcrpatchform::showMembers);
}

const PatchTable& Tcrpatchform::members() const { return ctx_.session().patch(); }

void Tcrpatchform::appendMember(const std::string& sourcePath, PatchR rec) {
    ctx_.session().appendPatchMember(sourcePath, std::move(rec));
}

void Tcrpatchform::showMembers() {
    patchlist->clear();
    for (const std::string& line : members().lines()) {
        patchlist->addItem(fromPath(line));
        patchlist->item(patchlist->count() - 1)->setToolTip(fromPath(line));
    }
}

void Tcrpatchform::clearBoxes() {
    srcname->clear();
    tgtname->clear();
    tgtffl->clear();
}

void Tcrpatchform::addwavbClick() {
    // Refused before anything is chosen: slot k must always exist for line k.
    if (members().full()) {
        ctx_.dialogs().message(this, QString::fromStdString(patchFullMessage()));
        return;
    }
    FileDialogOptions options;
    options.title = QStringLiteral("Select A Wav To Add To Patch");
    options.filter = QStringLiteral("Sound Files (*.wav)|*.wav");
    options.defaultExt = QStringLiteral("wav");
    const std::optional<QString> chosen = ctx_.dialogs().openFile(this, options);
    if (!chosen) return;
    emit destinationWanted(*chosen);
}

void Tcrpatchform::remwavbClick() {
    if (members().count() == 0) {
        ctx_.dialogs().message(this, QStringLiteral("No Entries In List"));
        return;
    }
    const int k = selectedLine();
    if (k < 0) return;
    ctx_.session().removePatchMember(std::size_t(k));
    patchlist->setCurrentRow(-1);
    clearBoxes();
}

int Tcrpatchform::selectedLine() const {
    const QList<QListWidgetItem*> picked = patchlist->selectedItems();
    return picked.isEmpty() ? -1 : patchlist->row(picked.front());
}

void Tcrpatchform::patchlistClick() {
    const int k = selectedLine();
    if (k < 0 || std::size_t(k) >= members().count()) return;
    const PatchR& rec = members().slot(std::size_t(k));
    srcname->setText(fromPath(rec.srcname));
    tgtname->setText(fromGame(rec.tgtname));
    tgtffl->setText(fromGame(rec.tgtffl));
    // A name too long for its box shows from its start.
    for (QLineEdit* box : {srcname, tgtname, tgtffl}) box->setCursorPosition(0);
}

void Tcrpatchform::createbClick() {
    const std::vector<FflUp> catalogue = ctx_.session().catalogue();

    // Every source is read before the companion is looked for, so a missing WAV is reported
    // even when no patch editor is installed.
    std::string block;
    if (!guarded(ctx_.dialogs(), this, [&] { block = buildHandoffBlock(members(), catalogue); })) return;

    const std::optional<std::string> exe = findCompanion(ctx_.registry(), kPatchwright);
    if (!exe) {
        ctx_.dialogs().message(this, QString::fromLatin1(kPatchwright.missingMessage));
        return;
    }
    // A fresh instance every time; the patch goes to whichever one listens on the endpoint,
    // so a start that fails still leaves a running editor to take it.
    const QString exePath = fromPath(*exe);
    LaunchAndWait(exePath, {QString::fromLatin1(kCompanionArgument)}, executableFolder(exePath), handoffEndpoint);
    if (!sendCopyData(handoffEndpoint, kHandoffDwData, block)) ctx_.dialogs().message(this, QStringLiteral("ooer"));
}

void Tcrpatchform::Button4Click() { close(); }

void Tcrpatchform::done(int result) {
    // The main window comes back before this one goes, so there is always a window showing.
    if (isVisible()) FormClose();
    QDialog::done(result);
}

void Tcrpatchform::FormClose() {
    // The destination picker opened fast files in the session, which the main window shows.
    ctx_.session().resetView();
    emit mainWindowWanted();
}

} // namespace yp
