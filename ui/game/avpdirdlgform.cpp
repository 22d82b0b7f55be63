#include "ui/game/avpdirdlgform.hpp"

#include "game/discovery.hpp"
#include "platform/files.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QEvent>

#include <algorithm>

namespace yp {

namespace {

// The dialog's own height, and what the list of places found adds below it.
constexpr int kBaseHeight = 195;
constexpr int kPlacesHeight = 90;

// A line of the places list: the folder, short enough to read in a narrow list (the home folder
// as "~"), and what it was found through. The full folder and origin are in the line's tip.
QString placeText(const gameplaces::Place& p) {
    QString dir = fromPath(p.gameDir);
    const QString home = QDir::homePath();
    if (home.size() > 1 && (dir == home || dir.startsWith(home + '/'))) dir = '~' + dir.mid(home.size());
    switch (p.kind) {
    case gameplaces::Kind::Registry: return QStringLiteral("%1  (registry)").arg(dir);
    case gameplaces::Kind::Wine: return QStringLiteral("%1  (Wine)").arg(dir);
    case gameplaces::Kind::Steam: return QStringLiteral("%1  (Steam)").arg(dir);
    }
    return dir;
}

QString placeTip(const gameplaces::Place& p) {
    const QString dir = fromPath(p.gameDir);
    switch (p.kind) {
    case gameplaces::Kind::Registry: return QStringLiteral("%1\nfrom the registry").arg(dir);
    case gameplaces::Kind::Wine: return QStringLiteral("%1\nfrom the Wine prefix %2").arg(dir, fromPath(p.origin));
    case gameplaces::Kind::Steam: return QStringLiteral("%1\nfrom the Steam library %2").arg(dir, fromPath(p.origin));
    }
    return dir;
}

// True when `folder` is `root` or lies below it.
bool isUnder(const QString& folder, const QString& root) {
    if (root == QLatin1String("/")) return folder.startsWith('/');
    return folder == root || folder.startsWith(root + '/');
}

} // namespace

Tavpdirdlg::Tavpdirdlg(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("avpdirdlg"));
    setWindowTitle(QStringLiteral("Select AVP Directory"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(311, kBaseHeight);

    GroupBox1 = new QGroupBox(QStringLiteral("Current AVP Dir:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 4, 295, 42);
    olddir = new QLabel(QStringLiteral("No Dir Specified"), GroupBox1);
    olddir->setObjectName(QStringLiteral("olddir"));
    olddir->setGeometry(8, 20, 279, 16);

    // Folders only; hidden ones too, since a game installed under Wine sits below ~/.wine.
    dirs_ = new QFileSystemModel(this);
    dirs_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    dirs_->setReadOnly(true);
    dirs_->setRootPath(QStringLiteral("/"));

    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setGeometry(8, 52, 145, 105);
    DirectoryListBox1->setModel(dirs_);
    DirectoryListBox1->setHeaderHidden(true);
    for (int column = 1; column < dirs_->columnCount(); ++column) DirectoryListBox1->hideColumn(column);
    DirectoryListBox1->header()->setStretchLastSection(false);
    DirectoryListBox1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    DirectoryListBox1->setIndentation(12);

    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(160, 52, 143, 44);
    FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

    usereg = new QCheckBox(QStringLiteral("Use Registry"), this);
    usereg->setObjectName(QStringLiteral("usereg"));
    usereg->setGeometry(160, 104, 143, 20);
    usereg->setChecked(true);

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(8, 163, 145, 24);

    Button1 = new QPushButton(QStringLiteral("&OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(160, 162, 68, 26);
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(235, 162, 68, 26);

    fillDrives();
    // The folder list starts at the current folder, like the file dialogs; that is no change
    // of the user's.
    directory_ = QDir::currentPath();
    setDriveOf(directory_);
    const QModelIndex start = dirs_->index(directory_);
    if (start.isValid()) {
        DirectoryListBox1->setCurrentIndex(start);
        DirectoryListBox1->expand(start);
        keepInView_ = true;
    }
    refreshFiles();

    // Folders are read in the background and rows keep arriving and being sorted after the
    // program has set a folder: it is brought back into view each time the list settles, until
    // the user takes the list in hand.
    scrollTimer_ = new QTimer(this);
    scrollTimer_->setSingleShot(true);
    scrollTimer_->setInterval(0);
    connect(scrollTimer_, &QTimer::timeout, this, [this] { if (keepInView_) showCurrentFolder(); });
    const auto settle = [this] { if (keepInView_) scrollTimer_->start(); };
    connect(dirs_, &QFileSystemModel::directoryLoaded, this, settle);
    connect(dirs_, &QAbstractItemModel::rowsInserted, this, settle);
    connect(dirs_, &QAbstractItemModel::layoutChanged, this, settle);
    for (QObject* part : {static_cast<QObject*>(DirectoryListBox1), static_cast<QObject*>(DirectoryListBox1->viewport()),
                          static_cast<QObject*>(DirectoryListBox1->verticalScrollBar()),
                          static_cast<QObject*>(DirectoryListBox1->horizontalScrollBar())})
        part->installEventFilter(this);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { folderPicked(current); });
    connect(FileListBox1, &QListWidget::itemSelectionChanged, this, &Tavpdirdlg::FileListBox1Click);
    connect(DriveComboBox1, &QComboBox::activated, this, &Tavpdirdlg::DriveComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &Tavpdirdlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tavpdirdlg::Button2Click);
}

QString Tavpdirdlg::gameDirectory() const {
    return fromPath(ctx_.session().gameDirectory());
}

void Tavpdirdlg::fillDrives() {
    // The places a game can be on: the root of the file system and every mounted volume.
    QStringList roots{QStringLiteral("/")};
    QStringList names{QString()};
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(),
              [](const QStorageInfo& a, const QStorageInfo& b) { return a.rootPath() < b.rootPath(); });
    for (const QStorageInfo& v : volumes) {
        if (!v.isValid() || !v.isReady() || roots.contains(v.rootPath())) continue;
        roots << v.rootPath();
        names << v.name();
    }
    DriveComboBox1->clear();
    for (qsizetype i = 0; i < roots.size(); ++i)
        DriveComboBox1->addItem(names[i].isEmpty() ? roots[i] : QStringLiteral("%1 [%2]").arg(roots[i], names[i]), roots[i]);
}

QString Tavpdirdlg::drive() const { return DriveComboBox1->currentData().toString(); }

void Tavpdirdlg::setDriveOf(const QString& folder) {
    const QString path = QDir::cleanPath(folder);
    int best = 0;
    for (int i = 1; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        if (isUnder(path, root) && root.size() > DriveComboBox1->itemData(best).toString().size()) best = i;
    }
    DriveComboBox1->setCurrentIndex(best);
    showDriveRoot(drive());
}

void Tavpdirdlg::showDriveRoot(const QString& root) {
    const QModelIndex index = dirs_->index(root);
    DirectoryListBox1->setRootIndex(index);
}

void Tavpdirdlg::setDirectory(const QString& folder) {
    directory_ = QDir::cleanPath(folder);
    setDriveOf(directory_);
    const QModelIndex index = dirs_->index(directory_);
    if (index.isValid()) {
        // The program moves the list itself; folderPicked must not count the move twice.
        moving_ = true;
        DirectoryListBox1->setCurrentIndex(index);
        moving_ = false;
        DirectoryListBox1->expand(index);
        showCurrentFolder();
        keepInView_ = true;
    }
    refreshFiles();
    DirectoryListBox1Change();
}

void Tavpdirdlg::showCurrentFolder() {
    const QModelIndex current = DirectoryListBox1->currentIndex();
    if (!current.isValid()) return;
    DirectoryListBox1->scrollTo(current, QAbstractItemView::PositionAtCenter);
    // The list is narrow: a deep folder shows from the start of its name, not its middle.
    QScrollBar* across = DirectoryListBox1->horizontalScrollBar();
    across->setValue(across->value() + DirectoryListBox1->visualRect(current).x() - 20);
}

void Tavpdirdlg::folderPicked(const QModelIndex& current) {
    if (moving_ || !current.isValid()) return;
    directory_ = dirs_->filePath(current);
    refreshFiles();
    DirectoryListBox1Change();
}

void Tavpdirdlg::refreshFiles() {
    FileListBox1->clear();
    exePath_.clear();
    if (auto exe = discovery::findGameExe(toPath(directory_))) {
        exePath_ = fromPath(*exe);
        FileListBox1->addItem(QFileInfo(exePath_).fileName());
    }
}

bool Tavpdirdlg::firstFileSelected() const {
    return FileListBox1->count() > 0 && FileListBox1->item(0)->isSelected();
}

void Tavpdirdlg::selectFirstFile() {
    if (FileListBox1->count() > 0) FileListBox1->setCurrentRow(0);
}

void Tavpdirdlg::showGameDirectory(const QString& folder) {
    olddir->setText(folder);
    setDirectory(folder);
    selectFirstFile();
    Button1->setEnabled(true);
    setDriveOf(directory());
}

void Tavpdirdlg::showPlaces(const std::vector<gameplaces::Place>& found) {
    // Made the first time there is something to offer: until then the dialog is as it always was.
    if (!places && !found.empty()) {
        placeslabel = new QLabel(QStringLiteral("Found on this computer:"), this);
        placeslabel->setObjectName(QStringLiteral("placeslabel"));
        placeslabel->setGeometry(8, kBaseHeight, 295, 16);
        places = new QListWidget(this);
        places->setObjectName(QStringLiteral("places"));
        places->setGeometry(8, kBaseHeight + 18, 295, kPlacesHeight - 26);
        places->setSelectionMode(QAbstractItemView::SingleSelection);
        // Long folders lose their middle rather than their end, which names the game's folder.
        places->setTextElideMode(Qt::ElideMiddle);
        places->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        places->setUniformItemSizes(true);
        connect(places, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { placeChosen(places->row(item)); });
        connect(places, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { placeChosen(places->row(item)); });
    }
    if (!places) return;
    places->clear();
    placeDirs_.clear();
    for (const auto& p : found) {
        placeDirs_.push_back(fromPath(p.gameDir));
        auto* item = new QListWidgetItem(placeText(p), places);
        item->setToolTip(placeTip(p));
    }
    const bool any = !found.empty();
    placeslabel->setVisible(any);
    places->setVisible(any);
    setFixedSize(311, kBaseHeight + (any ? kPlacesHeight : 0));
}

void Tavpdirdlg::placeChosen(int row) {
    if (row < 0 || std::size_t(row) >= placeDirs_.size()) return;
    // A place picked from the list is the user's own choice, as a folder picked in the tree is.
    usereg->setChecked(false);
    setDirectory(placeDirs_[std::size_t(row)]);
    selectFirstFile();
}

void Tavpdirdlg::preferChosenFolder() { usereg->setChecked(false); }

void Tavpdirdlg::openFromMenu() {
    if (!ctx_.session().gameDirectory().empty()) showGameDirectory(fromPath(ctx_.session().gameDirectory()));
    showPlaces(discovery::placesFound(ctx_.registry(), gameplaces::Environment::fromProcess()));
    exec();
}

void Tavpdirdlg::askForGame() {
    showPlaces(discovery::placesFound(ctx_.registry(), gameplaces::Environment::fromProcess()));
    exec();
}

void Tavpdirdlg::FileListBox1Click() {
    if (firstFileSelected()) Button1->setEnabled(true);
}

void Tavpdirdlg::DirectoryListBox1Change() {
    // Another folder may be another game: the main window looks for it afresh when next shown.
    emit folderChanged();
    Button1->setEnabled(firstFileSelected());
}

void Tavpdirdlg::DriveComboBox1Change() {
    const QString root = drive();
    showDriveRoot(root);
    setDirectory(root);
}

void Tavpdirdlg::Button1Click() {
    if (usereg->isChecked()) {
        if (!guarded(ctx_.dialogs(), this, [] { discovery::deleteConfigFile(discovery::configFilePath()); })) return;
        closeIfAllowed();
        return;
    }
    // The folder comes from the selected avp.exe; with none selected there is nothing to take.
    if (exePath_.isEmpty() || !firstFileSelected()) return;
    const std::string folder = discovery::withTrailingSeparator(files::parentDir(toPath(exePath_)));
    if (!guarded(ctx_.dialogs(), this, [&folder] { discovery::writeConfigFile(discovery::configFilePath(), folder); }))
        return;
    ctx_.session().setGameDirectory(folder);
    ctx_.session().setFastFileFolder(discovery::fastFileFolderOfSeparated(folder));
    closeIfAllowed();
}

void Tavpdirdlg::Button2Click() {
    if (!gameDirectory().isEmpty()) closeIfAllowed();
    else FormCloseQuery();
}

bool Tavpdirdlg::FormCloseQuery() {
    if (gameDirectory().isEmpty() &&
        !ctx_.dialogs().errorOkCancel(this, QString::fromLatin1(discovery::kMustSpecify))) {
        ctx_.dialogs().message(this, QString::fromLatin1(discovery::kQuitting));
        ctx_.terminate();
        // The program is ending: the dialog goes with it.
        QDialog::done(QDialog::Rejected);
        return false;
    }
    return !gameDirectory().isEmpty();
}

void Tavpdirdlg::closeIfAllowed() {
    if (FormCloseQuery()) QDialog::done(QDialog::Accepted);
}

void Tavpdirdlg::reject() { closeIfAllowed(); }

bool Tavpdirdlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        keepInView_ = false;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace yp
