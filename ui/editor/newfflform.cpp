/*
 * The fast-file editor window builds its menus, toolbar, row list and info panels in code. It
 * keeps an EditorDocument, doc_, that holds the rows, the paths, the registration text and the
 * save state. Each user action changes doc_ first and then redraws through showRows and
 * showDocument. Adding a sound goes through the incoming importer with its conversion and
 * clean-up. Saving runs the save guards, writes doc_ and reads the file back, and registering goes
 * through the session. sourceRewritten_ records that the file the rows came from has been
 * overwritten, so playing or saving those rows offers a reload instead.
 */
#include "ui/editor/newfflform.hpp"

#include "editor/loader.hpp"
#include "editor/registration.hpp"
#include "editor/saving.hpp"
#include "editor/writer.hpp"
#include "platform/error.hpp"
#include "platform/files.hpp"
#include "platform/soundservice.hpp"
#include "sound/gameready.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/fastfile/openfastfile.hpp"
#include "ui/info/help.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/rememberedplaces.hpp"
#include "ui/platform/shell.hpp"
#include "ui/platform/text.hpp"
#include "ui/sound/convertaudio.hpp"
#include "ui/sound/preparechoices.hpp"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>
#include <utility>

namespace yp {

namespace {

// "Bits" has no width of its own: wide enough for "16 bit", narrow enough that the six columns
// fit the list without a horizontal scroll bar.
constexpr int kStandardColumnWidth = 44;

// The number given is the picture's file name among the resource icons.
QIcon picture(int index) { return QIcon(QStringLiteral(":/pictures/icons/%1.png").arg(index)); }

// The row images: 0 for a sound of a loaded fast file, 1 for a WAV file from disk.
QIcon rowImage(RowKind kind) { return picture(kind == RowKind::File ? 0 : 13); }

// Makes a bold label in the given colour, set through the palette's WindowText. The window uses it
// for the values it marks out: the internal path, the registration and the file size.
QLabel* markedLabel(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The locale's separators when each is one single-byte character; the usual ones otherwise.
char separatorOf(const QString& text, char fallback) {
    // Example: a comma group separator gives ','. A narrow no-break space (U+202F) is above 0xFF
    // and gives the fallback, as does any separator longer than one character.
    if (text.size() == 1 && text.at(0).unicode() < 0x100) return char(text.at(0).unicode());
    return fallback;
}

} // namespace

// The window registers itself with the session as a listener, and the destructor removes it, so
// the session is not left holding this window after it is destroyed.
Tnewffl::Tnewffl(AppContext& ctx, QWidget* parent) : QMainWindow(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("newffl"));
    // Single border: a system menu and a minimise button, no resizing.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    buildMenus();
    buildControls();
    // Each control carries its member's name, so tools and tests can find it by that name.
    const std::pair<QObject*, const char*> named[] = {
        {newfflb, "newfflb"}, {openfflb, "openfflb"}, {savefflb, "savefflb"}, {registerfflb, "registerfflb"},
        {helpb, "helpb"}, {GroupBox1, "GroupBox1"}, {ffl, "ffl"}, {addwavb, "addwavb"}, {removewavb, "removewavb"},
        {playwavb, "playwavb"}, {GroupBox2, "GroupBox2"}, {Label1, "Label1"}, {fflpath, "fflpath"},
        {fflpathbox, "fflpathbox"}, {setbutton, "setbutton"}, {Label3, "Label3"}, {reglabel, "reglabel"},
        {GroupBox3, "GroupBox3"}, {registerinavpb, "registerinavpb"}, {GroupBox4, "GroupBox4"},
        {SpeedButton4, "SpeedButton4"}, {fslabel, "fslabel"}, {fsize, "fsize"}, {sizefmt, "sizefmt"},
        {sizefmtGroup, "sizefmtGroup"}, {sizeKB, "sizeKB"}, {sizeMB, "sizeMB"}, {BitBtn1, "BitBtn1"},
        {StatusBar1, "StatusBar1"},
        {File1, "File1"}, {Action1, "Action1"}, {Help1, "Help1"}, {New1, "New1"}, {Open1, "Open1"}, {Save1, "Save1"},
        {SaveAs1, "SaveAs1"}, {Exit1, "Exit1"}, {AddWav1, "AddWav1"}, {RemoveWav1, "RemoveWav1"},
        {RegisterFFL1, "RegisterFFL1"}, {Contents1, "Contents1"}, {AboutFastfileEditor1, "AboutFastfileEditor1"},
        {PopupMenu1, "PopupMenu1"}, {AddWav2, "AddWav2"}, {RemoveWav2, "RemoveWav2"},
        {PlaySelectedWav1, "PlaySelectedWav1"},
    };
    // Every pointer in the table must already exist, so the naming runs after buildMenus and
    // buildControls.
    for (const auto& [control, name] : named) control->setObjectName(QString::fromLatin1(name));

    // The design size, unless the fonts need more.
    QSize size(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // expandedTo only grows each dimension. A larger sizeHint, from bigger fonts, wins; a smaller
    // one leaves the design size. setFixedSize then stops any resizing.
    size = size.expandedTo(sizeHint());
    setFixedSize(size);
    // The window is centred on the primary screen's available area. Without a screen it stays
    // where the system places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));

    // FormCreate: an empty, untitled document.
    NewDocument();
    ctx_.session().addListener(this);
}

// Pairs with the addListener call in the constructor.
Tnewffl::~Tnewffl() { ctx_.session().removeListener(this); }

void Tnewffl::buildMenus() {
    // Each menu entry is connected to a member slot. An empty key sequence leaves the entry
    // without a shortcut.
    auto action = [this](QMenu* menu, const char* caption, const QKeySequence& key, void (Tnewffl::*slot)()) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    New1 = action(File1, "&New", QKeySequence(Qt::CTRL | Qt::Key_N), &Tnewffl::New1Click);
    New1->setIcon(picture(0));
    Open1 = action(File1, "&Open", QKeySequence(Qt::CTRL | Qt::Key_O), &Tnewffl::Open1Click);
    Open1->setIcon(picture(1));
    File1->addSeparator();
    // Menu Save and the toolbar's save button share savefflbClick. EnableSaving turns both on or
    // off together with Save As.
    Save1 = action(File1, "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), &Tnewffl::savefflbClick);
    Save1->setIcon(picture(4));
    SaveAs1 = action(File1, "Save &As", {}, &Tnewffl::SaveAs1Click);
    File1->addSeparator();
    Exit1 = action(File1, "&Exit", {}, &Tnewffl::Exit1Click);
    Exit1->setIcon(picture(2));

    Action1 = menuBar()->addMenu(QStringLiteral("&Action"));
    // Ctrl+A stays Select All, in the list as everywhere else; adding is Insert's, as for rows elsewhere.
    AddWav1 = action(Action1, "&Add Wav", QKeySequence(Qt::Key_Insert), &Tnewffl::addwavbClick);
    Action1->addSeparator();
    RemoveWav1 = action(Action1, "&Remove Wav", QKeySequence(Qt::CTRL | Qt::Key_R), &Tnewffl::removewavbClick);
    Action1->addSeparator();
    // Ctrl+R is Remove Wav's; Register takes the letter of its own mnemonic.
    RegisterFFL1 = action(Action1, "R&egister FFL", QKeySequence(Qt::CTRL | Qt::Key_E), &Tnewffl::registerinavpbClick);
    RegisterFFL1->setIcon(picture(10));

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    Contents1 = action(Help1, "&Contents", {}, &Tnewffl::helpbClick);
    Contents1->setIcon(picture(15));
    Help1->addSeparator();
    AboutFastfileEditor1 = action(Help1, "&About Fastfile Editor", {}, &Tnewffl::AboutFastfileEditor1Click);
    AboutFastfileEditor1->setIcon(picture(17));

    // The row list's context menu. aboutToShow copies the enabled states of the Remove and Play
    // buttons onto its entries.
    PopupMenu1 = new QMenu(this);
    AddWav2 = action(PopupMenu1, "&Add Wav", {}, &Tnewffl::addwavbClick);
    RemoveWav2 = action(PopupMenu1, "&Remove Wav", {}, &Tnewffl::removewavbClick);
    PopupMenu1->addSeparator();
    PlaySelectedWav1 = action(PopupMenu1, "&Play Selected Wav", {}, &Tnewffl::playwavbClick);
    PlaySelectedWav1->setIcon(picture(8));
    connect(PopupMenu1, &QMenu::aboutToShow, this, &Tnewffl::PopupMenu1Popup);
}

void Tnewffl::buildControls() {
    auto tool = [this](QToolBar* bar, int icon, const char* hint, void (Tnewffl::*slot)()) {
        auto* b = new QToolButton(bar);
        b->setIcon(picture(icon));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromLatin1(hint));
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    auto button = [this](const char* caption, const char* hint, void (Tnewffl::*slot)(), QWidget* parent) {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        if (hint) b->setToolTip(QString::fromLatin1(hint));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setEnabled(false);
    // The main window's own context menu is off, so right-clicking the toolbar offers no menu to
    // hide it. The row list sets its own policy below.
    setContextMenuPolicy(Qt::NoContextMenu);
    newfflb = tool(bar, 0, "New Fastfile", &Tnewffl::New1Click);
    openfflb = tool(bar, 1, "Open Fastfile", &Tnewffl::Open1Click);
    savefflb = tool(bar, 4, "Save Fastfile", &Tnewffl::savefflbClick);
    bar->addSeparator();
    registerfflb = tool(bar, 10, "Register Fastfile In FFINFO.TXT", &Tnewffl::registerinavpbClick);
    bar->addSeparator();
    helpb = tool(bar, 15, "Help On Fastfile Editor", &Tnewffl::helpbClick);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(4, 4, 4, 2);
    outer->setSpacing(4);

    // The rows.
    GroupBox1 = new QGroupBox(QStringLiteral("Fast File Contents"), central);
    auto* contents = new QVBoxLayout(GroupBox1);
    contents->setContentsMargins(3, 4, 3, 4);
    ffl = new QTreeWidget(GroupBox1);
    ffl->setRootIsDecorated(false);
    ffl->setUniformRowHeights(true);
    ffl->setAllColumnsShowFocus(true);
    ffl->setSelectionMode(QAbstractItemView::SingleSelection);
    ffl->setSelectionBehavior(QAbstractItemView::SelectRows);
    ffl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ffl->setIconSize(QSize(16, 16));
    ffl->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList captions;
    for (const auto& column : kEditorColumns) captions << QString::fromLatin1(column.caption);
    ffl->setHeaderLabels(captions);
    ffl->header()->setStretchLastSection(false);
    // kEditorColumns gives each column's caption and width. A width of 0 or less takes
    // kStandardColumnWidth.
    for (int i = 0; i < int(kEditorColumns.size()); ++i)
        ffl->setColumnWidth(i, kEditorColumns[std::size_t(i)].width > 0 ? kEditorColumns[std::size_t(i)].width
                                                                          : kStandardColumnWidth);
    // The selection stays visible while another control has the focus.
    QPalette palette = ffl->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    ffl->setPalette(palette);
    // The double-click goes through playwavbClick, which plays whichever row is selected.
    connect(ffl, &QTreeWidget::itemDoubleClicked, this, [this] { playwavbClick(); });
    connect(ffl, &QTreeWidget::itemSelectionChanged, this, &Tnewffl::fflChange);
    connect(ffl, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QPoint global = ffl->viewport()->mapToGlobal(at);
        // When popupHook is set, it receives the menu and its position instead of the menu running
        // its own loop. PopupMenu1Popup is called by hand because aboutToShow fires only when the
        // menu really opens.
        if (popupHook) {
            PopupMenu1Popup();
            popupHook(PopupMenu1, global);
        } else {
            PopupMenu1->exec(global);
        }
    });
    contents->addWidget(ffl, 1);
    auto* rowButtons = new QHBoxLayout;
    addwavb = button("Add Wav", "Add A Wav To Fastfile", &Tnewffl::addwavbClick, GroupBox1);
    removewavb = button("Remove Wav", "Remove Selected Wav From Fastfile", &Tnewffl::removewavbClick, GroupBox1);
    playwavb = button("Play Wav", "Play Selected Wav", &Tnewffl::playwavbClick, GroupBox1);
    rowButtons->addWidget(addwavb);
    rowButtons->addWidget(removewavb);
    rowButtons->addWidget(playwavb);
    rowButtons->addStretch(1);
    contents->addLayout(rowButtons);
    outer->addWidget(GroupBox1, 1);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(6);

    // What the fast file is: internal path, registration, size.
    GroupBox2 = new QGroupBox(QStringLiteral("Fast File Info:"), central);
    auto* info = new QGridLayout(GroupBox2);
    info->setContentsMargins(6, 4, 6, 6);
    info->setVerticalSpacing(3);
    Label1 = new QLabel(QStringLiteral("Internal Path:"), GroupBox2);
    fflpath = markedLabel(QString::fromLatin1(kDefaultInternalPath), Qt::red, GroupBox2);
    fflpath->setToolTip(QStringLiteral("Internal Path"));
    fflpath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fflpathbox = new QLineEdit(QString::fromLatin1(kDefaultPathBox), GroupBox2);
    // Every edit is copied into the document at once. The internal path changes only when Set or
    // Return applies it.
    connect(fflpathbox, &QLineEdit::textChanged, this, [this](const QString& text) { doc_.fflpathbox = toGame(text); });
    connect(fflpathbox, &QLineEdit::returnPressed, this, &Tnewffl::setbuttonClick);
    setbutton = button("Set", "Click To SET The Internal Path", &Tnewffl::setbuttonClick, GroupBox2);
    Label3 = new QLabel(QStringLiteral("Fast File Registered:"), GroupBox2);
    reglabel = markedLabel(QString::fromLatin1(kRegisteredNo), Qt::red, GroupBox2);
    reglabel->setToolTip(QStringLiteral("Is Fastfile Registered For Use In DivU"));
    fslabel = new QLabel(QStringLiteral("FFL File Size:"), GroupBox2);
    fsize = markedLabel(QStringLiteral("0.00 KB"), Qt::blue, GroupBox2);
    fsize->setToolTip(QStringLiteral("Fastfile File Size"));
    info->addWidget(Label1, 0, 0);
    info->addWidget(fflpath, 0, 1, 1, 2);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QString::fromLatin1(kSetPathPrefix), GroupBox2));
    pathRow->addWidget(fflpathbox, 1);
    pathRow->addWidget(setbutton);
    info->addLayout(pathRow, 1, 0, 1, 3);
    info->addWidget(Label3, 2, 0);
    info->addWidget(reglabel, 2, 1, 1, 2);
    info->addWidget(fslabel, 3, 0);
    info->addWidget(fsize, 3, 1, 1, 2);
    info->setColumnStretch(1, 1);
    lower->addWidget(GroupBox2, 1);

    sizefmt = new QGroupBox(QStringLiteral("FFL Size In:"), central);
    sizefmt->setToolTip(QStringLiteral("View FFL Size In MB or KB"));
    auto* units = new QVBoxLayout(sizefmt);
    units->setContentsMargins(6, 4, 6, 6);
    sizeKB = new QRadioButton(QStringLiteral("KB"), sizefmt);
    sizeMB = new QRadioButton(QStringLiteral("MB"), sizefmt);
    sizeKB->setChecked(true);
    sizefmtGroup = new QButtonGroup(sizefmt);
    // The button ids are the SizeUnit values. sizefmtClick ignores the id and reads the radio
    // buttons instead.
    sizefmtGroup->addButton(sizeKB, int(SizeUnit::KB));
    sizefmtGroup->addButton(sizeMB, int(SizeUnit::MB));
    units->addWidget(sizeKB);
    units->addWidget(sizeMB);
    units->addStretch(1);
    connect(sizefmtGroup, &QButtonGroup::idClicked, this, &Tnewffl::sizefmtClick);
    lower->addWidget(sizefmt);

    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    GroupBox3 = new QGroupBox(QStringLiteral("Options"), central);
    auto* options = new QVBoxLayout(GroupBox3);
    options->setContentsMargins(6, 4, 6, 6);
    registerinavpb = button("Register FFL", "Register Fastfile In FFINFO.TXT", &Tnewffl::registerinavpbClick, GroupBox3);
    options->addWidget(registerinavpb);
    side->addWidget(GroupBox3);
    GroupBox4 = new QGroupBox(QStringLiteral("Help"), central);
    auto* help = new QVBoxLayout(GroupBox4);
    help->setContentsMargins(6, 4, 6, 6);
    SpeedButton4 = button("Open &Help", "Open Fastfile Editor Help", &Tnewffl::helpbClick, GroupBox4);
    help->addWidget(SpeedButton4);
    side->addWidget(GroupBox4);
    BitBtn1 = button("&Close", nullptr, &Tnewffl::Exit1Click, central);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    side->addStretch(1);
    side->addWidget(BitBtn1);
    lower->addLayout(side);
    outer->addLayout(lower);
    setCentralWidget(central);

    StatusBar1 = statusBar();
    StatusBar1->setSizeGripEnabled(false);
    // The status bar's only panel; setStatus and statusText write and read it.
    statusPanel_ = new QLabel(QString::fromLatin1(kStatusReady), StatusBar1);
    StatusBar1->addWidget(statusPanel_, 1);
}

QString Tnewffl::statusText() const { return statusPanel_->text(); }

void Tnewffl::setStatus(const QString& text) {
    statusPanel_->setText(text);
    // repaint draws the new text at once, not at the next pass of the event loop, so a status set
    // before a long call shows during that call.
    statusPanel_->repaint();
}

int Tnewffl::selectedRow() const {
    const QList<QTreeWidgetItem*> chosen = ffl->selectedItems();
    // The list allows a single selection, so the first selected item is the only one. -1 means
    // nothing is selected.
    return chosen.isEmpty() ? -1 : ffl->indexOfTopLevelItem(chosen.front());
}

// --- Showing the document -------------------------------------------------------------------

void Tnewffl::showRows() {
    // The selected index is taken before clear() and restored if that row still exists. A redraw
    // after adding keeps the selection; one that leaves fewer rows than the index drops it.
    const int keep = selectedRow();
    // Signals are blocked so that clearing and refilling the list does not run fflChange at each
    // step.
    const QSignalBlocker quiet(ffl);
    ffl->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(doc_.rows.size()));
    for (const EditorRow& row : doc_.rows) {
        auto* item = new QTreeWidgetItem;
        // Each cell is the row's text for that column, converted from the game's encoding.
        for (int c = 0; c < int(kEditorColumns.size()); ++c) item->setText(c, fromGame(row.cell(c)));
        item->setIcon(0, rowImage(row.kind));
        // The row kind is kept in column 0's user data, beside the icon that shows it.
        item->setData(0, Qt::UserRole, int(row.kind));
        items << item;
    }
    ffl->addTopLevelItems(items);
    if (keep >= 0 && keep < ffl->topLevelItemCount()) {
        ffl->setCurrentItem(ffl->topLevelItem(keep));
        ffl->topLevelItem(keep)->setSelected(true);
    }
}

void Tnewffl::showDocument() {
    setWindowTitle(fromPath(doc_.title()));
    fflpath->setText(fromGame(doc_.fflpath));
    // The box is rewritten only when its text differs from the document. A redraw while the user
    // types therefore leaves the cursor where it is.
    if (toGame(fflpathbox->text()) != doc_.fflpathbox) fflpathbox->setText(fromGame(doc_.fflpathbox));
    reglabel->setText(fromGame(doc_.reglabel));
    // The buttons and menu entries are brought in line with the document's own saving flag.
    EnableSaving(doc_.savingEnabled);
    fflChange();
    RefreshSizeDisplay();
}

void Tnewffl::EnableSaving(bool value) {
    doc_.EnableSaving(value);
    savefflb->setEnabled(value);
    Save1->setEnabled(value);
    SaveAs1->setEnabled(value);
}

void Tnewffl::fflChange() {
    doc_.fflChange();
    // Remove and Play follow whether the list has any rows, not whether one is selected.
    // removewavbClick and playwavbClick check the selection themselves.
    const bool any = ffl->topLevelItemCount() > 0;
    removewavb->setEnabled(any);
    RemoveWav1->setEnabled(any);
    playwavb->setEnabled(any);
}

void Tnewffl::PopupMenu1Popup() {
    RemoveWav2->setEnabled(removewavb->isEnabled());
    PlaySelectedWav1->setEnabled(playwavb->isEnabled());
}

void Tnewffl::RefreshSizeDisplay() {
    const QLocale locale;
    // The unit is stored before the check. With neither button checked, the size text keeps its
    // last value.
    doc_.sizeUnit = sizeMB->isChecked() ? SizeUnit::MB : SizeUnit::KB;
    if (!sizeKB->isChecked() && !sizeMB->isChecked()) return;
    // Example: a German locale passes '.' as the group separator and ',' as the decimal point. A
    // separator that fails separatorOf falls back to ',' and '.'.
    fsize->setText(QString::fromStdString(
        doc_.sizeDisplay(separatorOf(locale.groupSeparator(), ','), separatorOf(locale.decimalPoint(), '.'))));
}

void Tnewffl::sizefmtClick() { RefreshSizeDisplay(); }

// --- Documents --------------------------------------------------------------------------------

void Tnewffl::NewDocument() {
    // A new document clears the rewritten mark, since its rows no longer come from any file.
    doc_.NewDocument();
    sourceRewritten_ = false;
    showRows();
    showDocument();
}

void Tnewffl::New1Click() { NewDocument(); }

bool Tnewffl::LoadIntoEditor(const QString& path) {
    GameSession& session = ctx_.session();
    const std::string diskPath = toPath(path);
    // beginLoad first names the file with no rows, so the window shows which file is opening
    // before the session opens it.
    doc_.beginLoad(diskPath, session.catalogue(), session.catalogueCount());
    sourceRewritten_ = false;
    showRows();
    showDocument();
    // The main window lists the file as it is opened and logs the opening, as it always did
    // when the editor loaded a file; a missing or refused file is reported from there, once.
    const bool opened = openFastFileInSession(ctx_, this, path);
    bool whole = false;
    try {
        // A refusal has been shown already; the document then names the file and has no rows.
        whole = loadIntoDocument(doc_, diskPath, session.catalogue(), session.catalogueCount()).empty() && opened;
    } catch (const IoError& e) {
        // The rows read so far stay, marked. The box is shown once: the opening above has
        // shown it already when it failed too.
        if (opened) ctx_.dialogs().ioError(this, e);
    }
    showRows();
    showDocument();
    session.resetView();
    return whole;
}

void Tnewffl::Open1Click() {
    FileDialogOptions options;
    options.title = QStringLiteral("Open Fastfile");
    // The open dialog starts in the remembered fast-file folder, with openFolder_ given as the
    // fallback.
    options.folder = rememberedFolder(PlaceKind::FastFiles, openFolder_);
    options.fileName = fromPath(doc_.currentFileName);
    options.filter = QStringLiteral("Fastfiles|*.ffl");
    options.defaultExt = QStringLiteral("ffl");
    const std::optional<QString> chosen = ctx_.dialogs().openFile(this, options);
    if (!chosen) return;
    rememberFileFolder(PlaceKind::FastFiles, *chosen);
    // Saving is turned off only after a whole load. A partial load keeps the saving state
    // showDocument took from the document.
    if (LoadIntoEditor(*chosen)) EnableSaving(false);
}

// --- Rows -----------------------------------------------------------------------------------

void Tnewffl::addwavbClick() {
    FileDialogOptions options;
    options.title = QStringLiteral("Add Wav To FFL");
    options.folder = rememberedFolder(PlaceKind::Wavs, QDir::homePath());
    options.filter = QStringLiteral("Wave Audio Files (*.wav)|*.wav");
    options.defaultExt = QStringLiteral("WAV");
    // A new fast file replaces no sound: the clean-up choices alone go beside the dialog.
    PrepareChoices choices(false);
    options.extra = &choices;
    const std::optional<QStringList> chosen = ctx_.dialogs().openFiles(this, options);
    // A cancelled dialog or an empty selection adds nothing, and leaves the remembered folder and
    // choices unchanged.
    if (!chosen || chosen->isEmpty()) return;
    rememberFileFolder(PlaceKind::Wavs, chosen->front());
    // The clean-up choices are remembered once for the batch, and the same options are used for
    // every file.
    choices.remember();
    const prepare::Options preparation = choices.options();
    // Each file in turn, with its own questions; one turned down or refused leaves the others.
    for (const QString& file : *chosen) addWav(file, preparation);
}

void Tnewffl::addWav(const QString& file, const prepare::Options& preparation) {
    const std::string wavPath = toPath(file);
    std::optional<convert::Plan> converted;
    std::optional<prepare::Report> prepared;
    try {
        // examineWav decides from the file whether the size question is needed.
        const AddWavDecision decision = doc_.examineWav(wavPath);
        showDocument();   // the mark comes before the file is examined
        // Shown only once a conversion starts: made earlier, its dialog could come up over the
        // question whether to convert.
        std::optional<ConversionProgress> progress;
        const convert::ProgressFn told = [&](double fraction) {
            if (!progress) progress.emplace(this, wavPath);
            return progress->callback()(fraction);
        };
        const incoming::UnreadyDecider decide = [&](const std::string& path, const gameready::Verdict& verdict) {
            return askUnready(ctx_.dialogs(), this, path, verdict);
        };
        const incoming::Preparation cleanUp{preparation, std::nullopt};
        // A clean-up is passed to take only when at least one option is chosen; with none, the
        // pointer is null.
        const std::optional<incoming::Sound> sound =
            incoming_.take(wavPath, decide, told, preparation.any() ? &cleanUp : nullptr);
        if (!sound) return;   // as the size question's No: the mark stays
        converted = sound->conversion;
        // A converted copy always fits the game's limit, far below the size worth asking about.
        if (!converted && decision.step == AddWavStep::Ask &&
            !ctx_.dialogs().warningYesNo(this, fromGame(decision.message)))
            return;
        // sound->bytesFrom is the converted or prepared copy when one was made, and the user's
        // file otherwise.
        doc_.addWavRow(sound->bytesFrom);
        // The row is the user's file, converted or prepared: it keeps that file's name.
        if (sound->bytesFrom != wavPath) doc_.rows.back().filename = files::fileName(wavPath);
        prepared = sound->prepared;
    } catch (const convert::Cancelled&) {
        return;   // cancelled while converting: as Cancel in the box
    } catch (const Error& e) {
        // Examination may have changed the document, so it is redrawn before the error box.
        showDocument();
        // A refusal quotes the file's name as the fast file will hold it.
        showError(ctx_.dialogs(), this, e, fromGame);
        return;
    }
    showRows();
    showDocument();
    if (converted) {
        // The status bar has one line: what was chosen to fit is left to the log.
        convert::Plan brief = *converted;
        // The status reads the file name, " converted: " and the plan without its choice text. The
        // log line gets the full description.
        brief.choice.clear();
        setStatus(fromPath(files::fileName(wavPath)) + QStringLiteral(" converted: ") + describedPlan(brief));
        ctx_.AppendLog(fromPath(importer::convertedLogLine(wavPath, convert::describePlan(*converted))));
    }
    // Clean-up results go only to the log, not to the status bar.
    if (prepared) ctx_.AppendLog(fromPath(incoming::preparedLogLine(wavPath, *prepared)));
}

void Tnewffl::removewavbClick() {
    const int row = selectedRow();
    // removeRow refuses a row outside the document, including -1 for no selection; the list is
    // then left alone.
    if (!doc_.removeRow(row)) return;
    const QSignalBlocker quiet(ffl);
    // The one item is taken out and deleted instead of redrawing every row. Signals are blocked,
    // so fflChange runs once, from showDocument.
    delete ffl->takeTopLevelItem(row);
    ffl->clearSelection();
    showDocument();
}

void Tnewffl::playwavbClick() {
    const int row = selectedRow();
    // Nothing plays without a selection, or for an index past the document's rows.
    if (row < 0 || std::size_t(row) >= doc_.rows.size()) return;
    setStatus(QString::fromLatin1(kStatusPlaying));
    const EditorRow& r = doc_.rows[std::size_t(row)];
    // A row from disk plays its WAV file. A row of the loaded fast file is read into memory from
    // that file, so the file must not have been rewritten.
    if (r.kind == RowKind::File) {
        ctx_.sound().playFile(r.wav.source);
    } else {
        try {
            checkSourceNotRewritten();
            const std::string bytes = doc_.entryBytes(std::size_t(row));
            ctx_.sound().playMemory(std::vector<unsigned char>(bytes.begin(), bytes.end()));
        } catch (const SourceChanged& e) {
            // The status goes back to ready before the reload question, since nothing played.
            setStatus(QString::fromLatin1(kStatusReady));
            offerReload(e);
            return;
        } catch (const IoError& e) {
            ctx_.dialogs().ioError(this, e);
            return;
        } catch (const Error& e) {
            setStatus(QString::fromLatin1(kStatusReady));
            ctx_.dialogs().error(this, fromPath(e.what()));
            return;
        }
    }
    setStatus(QString::fromLatin1(kStatusReady));
}

void Tnewffl::setbuttonClick() {
    // The box text is copied again because Return reaches this slot as well. setInternalPath reads
    // doc_.fflpathbox.
    doc_.fflpathbox = toGame(fflpathbox->text());
    // A refusal is handed to guarded with game-encoded names. The display is redrawn only when the
    // path was set.
    if (!guarded(ctx_.dialogs(), this, [&] { doc_.setInternalPath(); }, fromGame)) return;
    showRows();
    showDocument();
}

// --- Saving ---------------------------------------------------------------------------------

bool Tnewffl::saveGuardsPass() {
    // Proceed saves. RefuseCommon warns and stops. AskOriginal warns first and saves only on a
    // Yes.
    switch (saveGuard(doc_)) {
    case SaveGuard::Proceed: return true;
    case SaveGuard::RefuseCommon: ctx_.dialogs().warning(this, QString::fromLatin1(kCommonSaveWarning)); return false;
    case SaveGuard::AskOriginal:
        ctx_.dialogs().warning(this, QString::fromLatin1(kOriginalSaveWarning));
        return ctx_.dialogs().warningYesNo(this, QString::fromLatin1(kOriginalSaveQuestion));
    }
    // Reached only for a value outside the enumeration; nothing is saved then.
    return false;
}

namespace {
FileDialogOptions saveDialogOptions(const std::string& fileName, const QString& folder) {
    FileDialogOptions options;
    options.title = QStringLiteral("Save Fastfile As");
    options.folder = folder;
    options.fileName = fromPath(fileName);
    options.filter = QStringLiteral("Fastfiles|*.ffl");
    options.defaultExt = QStringLiteral("ffl");
    options.overwritePrompt = true;
    return options;
}
} // namespace

void Tnewffl::savefflbClick() {
    if (!saveGuardsPass()) return;
    // Save asks for a name only when saveTarget calls for it; Save As always asks.
    if (saveTarget(doc_) == SaveTarget::AskForName) {
        const std::optional<QString> chosen =
            ctx_.dialogs().saveFile(this, saveDialogOptions(doc_.saveFileName, openFolder_));
        if (!chosen) return;
        // The chosen name is stored in the document before the write, and stays there even if the
        // write fails.
        doc_.saveFileName = toPath(*chosen);
    }
    WriteFastFile(fromPath(doc_.saveFileName));
}

void Tnewffl::SaveAs1Click() {
    if (!saveGuardsPass()) return;
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(this, saveDialogOptions(doc_.saveFileName, openFolder_));
    if (!chosen) return;
    doc_.saveFileName = toPath(*chosen);
    WriteFastFile(*chosen);
}

void Tnewffl::checkSourceNotRewritten() const {
    // This is thrown before the source is read or written, so the caller can offer to read the
    // file again.
    if (sourceRewritten_) throw SourceChanged(doc_.currentFileName);
}

void Tnewffl::fastFileWritten(const std::string& path) {
    // Only a write to the file the rows were read from sets the mark; writes to other files leave
    // it as it is.
    if (rowsReadFrom(doc_, path)) sourceRewritten_ = true;
}

bool Tnewffl::WriteFastFile(const QString& path) {
    const std::string target = toPath(path);
    try {
        // The document is not written while its source has been rewritten. offerReload asks to
        // read that file again instead.
        checkSourceNotRewritten();
        writeDocument(doc_, target);
    } catch (const SourceChanged& e) {
        offerReload(e);
        return false;
    } catch (const IoError& e) {
        ctx_.dialogs().ioError(this, e);
        return false;
    } catch (const Error& e) {
        ctx_.dialogs().error(this, fromPath(e.what()));
        return false;
    }
    // Every other window holding data from the file learns of the write; the document itself
    // is taken from the written file below, so the write leaves it nothing to re-check.
    ctx_.session().fastFileWritten(target);
    // This window's own mark is cleared, since the document is now reloaded from the file just
    // written.
    sourceRewritten_ = false;
    const std::vector<FflUp> fflup = ctx_.session().catalogue();
    const int count = ctx_.session().catalogueCount();
    // A document with no rows is not read back. beginLoad and finishLoad name the written file
    // directly.
    if (doc_.rows.empty()) {
        // A file without sounds lists nothing when read back: the document simply names it.
        doc_.beginLoad(target, fflup, count);
        doc_.finishLoad(target);
        showRows();
        showDocument();
        EnableSaving(false);
        return true;
    }
    // A copy of what was written, compared below with what reading the file back produces.
    const EditorDocument written = doc_;
    const bool whole = LoadIntoEditor(path);
    // Saving is turned off only when the file reloads whole and lists back the same as the copy.
    if (whole && listsBackAs(written, doc_)) {
        EnableSaving(false);
        return true;
    }
    // The file is saved, but the editor cannot show it as it is: it keeps what the user made,
    // marked, rather than a shorter list that the next save would write.
    if (whole) ctx_.dialogs().error(this, path + QString::fromLatin1(kListedBackDifferently));
    // keepWrittenDocument puts the written rows back in place of the reloaded ones. The function
    // still returns true, because the file is on disk.
    keepWrittenDocument(doc_, written, target, fflup, count);
    showRows();
    showDocument();
    return true;
}

void Tnewffl::offerReload(const SourceChanged& changed) {
    // Only a Yes reloads. The file reloaded is the path the exception names.
    if (!ctx_.dialogs().askYesNo(this, fromPath(changed.what()))) return;
    if (LoadIntoEditor(fromPath(changed.path))) EnableSaving(false);
}

// --- Registration ---------------------------------------------------------------------------

void Tnewffl::registerinavpbClick() {
    RegistrationUi ui;
    ui.message = [this](const std::string& text) { ctx_.dialogs().message(this, fromGame(text)); };
    ui.ask = [this](const std::string& text) { return ctx_.dialogs().askYesNo(this, fromGame(text)); };
    bool written = false;
    // A refusal quotes a fast file's name as the catalogue holds it. The session reloads the
    // catalogue it wrote, so the main window's fast-file box lists the new line at once.
    const bool decided = guarded(ctx_.dialogs(), this, [&] { written = ctx_.session().registerFastFile(doc_, ui); }, fromGame);
    // Neither a refusal nor a declined registration changes the label.
    if (!decided || !written) return;
    doc_.reglabel = kRegisteredYes;
    reglabel->setText(QString::fromLatin1(kRegisteredYes));
}

// --- Help, About, showing and closing ---------------------------------------------------------

void Tnewffl::helpbClick() {
    // The help page is found through the program's data places. When the shell cannot open it, the
    // user is told.
    if (!ctx_.shell().open(ctx_.dataFile(QString::fromLatin1(kHelpFile))))
        reportHelpNotOpened(ctx_, this, QString::fromLatin1(kHelpMissing));
}

void Tnewffl::AboutFastfileEditor1Click() { ctx_.dialogs().message(this, QString::fromLatin1(kAboutText)); }

void Tnewffl::Exit1Click() { close(); }

void Tnewffl::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only shows the program causes refresh openFolder_; restoring from minimised does not.
    if (!event->spontaneous()) FormShow();
}

// openFolder_ follows the session's fast-file folder at each show, for the open and save dialogs.
void Tnewffl::FormShow() { openFolder_ = fromPath(ctx_.session().fastFileFolder()); }

void Tnewffl::closeEvent(QCloseEvent* event) {
    // Nothing is asked: the document stays in the hidden window for the next visit.
    FormClose();
    event->accept();
}

void Tnewffl::FormClose() {
    // The document and the window stay as they are; only the main window's return is signalled.
    emit mainWindowWanted();
}

} // namespace yp
