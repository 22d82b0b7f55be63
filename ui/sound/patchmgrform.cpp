#include "ui/sound/patchmgrform.hpp"

#include "platform/files.hpp"
#include "sound/backup.hpp"
#include "sound/packdiff.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/info/help.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/duration.hpp"
#include "ui/sound/applypackform.hpp"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>

namespace yp {

namespace {

enum ChangeColumn { kSound, kChange, kBefore, kAfter, kChangeColumns };

QString lengthOrNone(std::int64_t bytes) { return bytes < 0 ? QStringLiteral("-") : Tapplypack::lengthText(bytes); }

// A side of a change: its length, and how long it plays when its header says.
QString sideText(std::int64_t bytes, const gameready::HeaderFacts& facts) {
    const QString duration = bytes < 0 ? QString() : durationText(facts);
    return duration.isEmpty() ? lengthOrNone(bytes) : lengthOrNone(bytes) + QStringLiteral(" (") + duration + QLatin1Char(')');
}

} // namespace

Tpatchmgr::Tpatchmgr(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("patchmgr"));
    setWindowTitle(QStringLiteral("Restore Fastfiles"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The backups keep their place on the left; what changed since the selected one takes the right.
    setFixedSize(660, 246);

    GroupBox3 = new QGroupBox(QStringLiteral("Manual Bak Restore:"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    GroupBox3->setGeometry(8, 4, 210, 234);

    GroupBox4 = new QGroupBox(QStringLiteral("Backups Found:"), GroupBox3);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->setGeometry(8, 20, 194, 168);

    baklistdir = new QListWidget(GroupBox4);
    baklistdir->setObjectName(QStringLiteral("baklistdir"));
    baklistdir->setGeometry(8, 20, 178, 140);
    baklistdir->setSelectionMode(QAbstractItemView::SingleSelection);

    rest = new QPushButton(QStringLiteral("Restore"), GroupBox3);
    rest->setObjectName(QStringLiteral("rest"));
    rest->setGeometry(8, 196, 90, 28);
    rest->setEnabled(false);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Close"), GroupBox3);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(112, 196, 90, 28);
    BitBtn1->setAutoDefault(false);
    rest->setAutoDefault(false);

    GroupBox5 = new QGroupBox(QStringLiteral("Changes Since Backup:"), this);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    GroupBox5->setGeometry(226, 4, 426, 234);

    changes = new QTreeWidget(GroupBox5);
    changes->setObjectName(QStringLiteral("changes"));
    changes->setGeometry(8, 20, 410, 172);
    changes->setColumnCount(kChangeColumns);
    changes->setHeaderLabels({QStringLiteral("Sound"), QStringLiteral("Change"), QStringLiteral("Before"), QStringLiteral("After")});
    changes->setRootIsDecorated(false);
    changes->setUniformRowHeights(true);
    changes->setSelectionMode(QAbstractItemView::NoSelection);
    // The sound's name takes what the three short columns leave, so nothing scrolls sideways.
    changes->header()->setStretchLastSection(false);
    changes->header()->setSectionResizeMode(kSound, QHeaderView::Stretch);
    // Before and After hold a length and a duration ("12,345 (0.28 s)").
    for (const auto& [c, width] : {std::pair{kChange, 60}, std::pair{kBefore, 104}, std::pair{kAfter, 104}}) {
        changes->header()->setSectionResizeMode(c, QHeaderView::Fixed);
        changes->setColumnWidth(c, width);
    }

    changesnote = new QLabel(GroupBox5);
    changesnote->setObjectName(QStringLiteral("changesnote"));
    changesnote->setGeometry(8, 196, 410, 32);
    changesnote->setWordWrap(true);
    changesnote->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(rest, &QPushButton::clicked, this, &Tpatchmgr::restClick);
    connect(baklistdir, &QListWidget::itemSelectionChanged, this, &Tpatchmgr::showChanges);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(baklistdir->model(), &QAbstractItemModel::rowsInserted, this, &Tpatchmgr::baklistdirChange);
    connect(baklistdir->model(), &QAbstractItemModel::rowsRemoved, this, &Tpatchmgr::baklistdirChange);
    connect(baklistdir->model(), &QAbstractItemModel::modelReset, this, &Tpatchmgr::baklistdirChange);
}

// The list empties its model while QWidget's destructor deletes the children, after this
// window's own part is gone: its model must no longer reach baklistdirChange by then.
Tpatchmgr::~Tpatchmgr() { baklistdir->model()->disconnect(this); }

void Tpatchmgr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    // Centred on the screen each time it comes up.
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void Tpatchmgr::keyPressEvent(QKeyEvent* event) {
    // The list and the buttons leave F1 to the window.
    if (event->key() == Qt::Key_F1) {
        emit helpRequested();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tpatchmgr::FormShow() {
    folder_ = fromPath(ctx_.session().fastFileFolder());
    readBackups();
}

void Tpatchmgr::readBackups() {
    baklistdir->clear();
    if (!folder_.isEmpty()) {
        try {
            for (const std::string& name : backup::listBackups(toPath(folder_))) baklistdir->addItem(fromPath(name));
        } catch (const IoError&) {
            // A folder that cannot be read lists no backups, as an empty one would.
        }
    }
    baklistdirChange();
    showChanges();
}

void Tpatchmgr::showChanges() {
    changes->clear();
    const QListWidgetItem* chosen = baklistdir->currentItem();
    if (!chosen || !chosen->isSelected()) {
        changesnote->setText(QStringLiteral("Select a backup to see what changed since it was made."));
        return;
    }
    const std::string dir = toPath(folder_);
    const std::string backupPath = files::join(dir, toPath(chosen->text()));
    const std::string target = backup::restoreTarget(backupPath, dir);
    if (!files::exists(target)) {
        changesnote->setText(fromPath(files::fileName(target)) + QStringLiteral(" is not there: restoring makes it anew."));
        return;
    }
    std::vector<pack::SoundDifference> found;
    try {
        found = pack::diffFastFiles(backupPath, target);
    } catch (const IoError& e) {
        // Said here rather than in a box: selecting a line should not need a box closed.
        changesnote->setText(QStringLiteral("Could not compare: ") + ioErrorText(e));
        return;
    } catch (const Error& e) {
        changesnote->setText(QStringLiteral("Could not compare: ") + fromPath(e.what()));
        return;
    }
    for (const pack::SoundDifference& d : found) {
        auto* row = new QTreeWidgetItem(changes);
        row->setText(kSound, fromGame(d.name));
        row->setToolTip(kSound, d.path.empty() ? fromGame(d.name) : fromGame(d.path) + QLatin1Char('\\') + fromGame(d.name));
        row->setText(kChange, QString::fromLatin1(pack::kindWord(d.kind)));
        row->setText(kBefore, sideText(d.beforeLength, d.beforeFacts));
        row->setText(kAfter, sideText(d.afterLength, d.afterFacts));
        row->setTextAlignment(kBefore, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(kAfter, Qt::AlignRight | Qt::AlignVCenter);
    }
    const QString name = fromPath(files::fileName(target));
    if (found.empty()) {
        changesnote->setText(name + QStringLiteral(" holds the same sounds as the backup."));
        return;
    }
    changesnote->setText(QStringLiteral("%1 between the backup and %2; Restore puts the backup's back.")
                             .arg(found.size() == 1 ? QStringLiteral("1 sound differs")
                                                    : QStringLiteral("%1 sounds differ").arg(found.size()),
                                  name));
}

void Tpatchmgr::baklistdirChange() { rest->setEnabled(baklistdir->count() > 0); }

void Tpatchmgr::restClick() {
    const QListWidgetItem* chosen = baklistdir->currentItem();
    if (!chosen || !chosen->isSelected()) {
        ctx_.dialogs().message(this, QString::fromLatin1(backup::kNoBackupSelected));
        return;
    }
    // Whatever is restored, the main window no longer shows a fast file it may have changed.
    ctx_.session().resetView();
    const std::string dir = toPath(folder_);
    backup::RestoreResult result;
    // A copy that failed is "Error Couldnt Restore..Possible Cause DiskFull?", in a plain box.
    // The session tells every window holding data from the restored file (the editor's rows).
    if (!guarded(ctx_.dialogs(), this, [&] { result = ctx_.session().restoreBackup(files::join(dir, toPath(chosen->text()))); }))
        return;
    ctx_.dialogs().message(this, fromPath(result.message));
    if (result.outcome == backup::RestoreOutcome::Restored) readBackups();
}

void Tpatchmgr::done(int result) {
    QDialog::done(result);
    FormClose();
}

void Tpatchmgr::FormClose() {
    emit mainWindowWanted();
    hide();
}

} // namespace yp
