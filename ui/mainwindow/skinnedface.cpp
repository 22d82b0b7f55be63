// The main window's skinned face: the elliptic outline, dragging by the window's own surface,
// the background, the image buttons, the image menu bar and its popup menus.
#include "skin/skinfile.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/mainwindow/imagebutton.hpp"
#include "ui/mainwindow/mainform.hpp"
#include "ui/mainwindow/soundfilter.hpp"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QRegion>
#include <QWindow>

namespace yp {

namespace {

// Loads a picture built into the program's resources under ":/pictures/"; a skin's bitmaps are put
// over these later through setSkinPicture.
QPixmap builtIn(const char* name) { return QPixmap(QStringLiteral(":/pictures/") + QString::fromLatin1(name)); }

// Items pick their icon by number, so index 3 gives ":/pictures/icons/3.png"; several items share
// one number, as Extract Wav and Extract All Sounds both use 3.
QIcon menuIcon(int index) { return QIcon(QStringLiteral(":/pictures/icons/%1.png").arg(index)); }

QAction* menuItem(QMenu* menu, const char* name, const char* caption, int icon) {
    // Captions are UTF-8: an ellipsis is one character.
    QAction* a = menu->addAction(menuIcon(icon), QString::fromUtf8(caption));
    // The object name lets each item be looked up by name with findChild.
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Separators are named too, so every entry of a menu can be found by name.
void separator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QString::fromLatin1(name)); }

// Unlike menuItem, the caption is read as Latin-1, so a submenu caption must keep to Latin-1
// characters.
QMenu* subMenu(QMenu* menu, const char* name, const char* caption, int icon) {
    QMenu* sub = menu->addMenu(menuIcon(icon), QString::fromLatin1(caption));
    sub->setObjectName(QString::fromLatin1(name));
    // Both the submenu and the action that opens it carry the name, so either one can be looked
    // up.
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}

} // namespace

// Each control sits at a fixed pixel place over the 644 by 329 background, and each picture starts
// as the built-in "<name>.bmp". Every button gets the pressed and unpressed pictures at its place
// and the sound names it passes on. The skin loader later replaces these pictures by index.
void Tmainform::buildSkinnedFace() {
    bgimg = new PictureControl(QStringLiteral("bgimg"), this, QRect(0, 0, 644, 329));
    bgimg->setPicture(builtIn("bg.jpg"));

    // takesSize is handed straight to PictureControl; among the pictures here, only fileun sets
    // it.
    const auto picture = [](QWidget* panel, const char* name, const QRect& place, bool takesSize = false) {
        auto* p = new PictureControl(QString::fromLatin1(name), panel, place, takesSize);
        p->setPicture(builtIn((std::string(name) + ".bmp").c_str()));
        return p;
    };
    // The second sound name is empty unless given; only import and extract pass one.
    const auto button = [this](const char* name, PictureControl* pressed, PictureControl* unpressed,
                               const QRect& place, const char* press, const char* release = "") {
        return new ImageButton(ctx_, QString::fromLatin1(name), pressed, unpressed, place,
                               QString::fromLatin1(press), QString::fromLatin1(release));
    };
    const auto hint = [](ImageButton* b, const char* text) { b->setToolTip(QString::fromLatin1(text)); };

    // Import and Extract.
    Panel2 = new ImagePanel(QStringLiteral("Panel2"), this, QRect(125, 57, 162, 37), QColor(Qt::black));
    // The pressed and unpressed pictures share one rectangle, so they lie over each other at the
    // button's place.
    importpressed = picture(Panel2, "importpressed", QRect(0, 0, 82, 37));
    importun = picture(Panel2, "importun", QRect(0, 0, 82, 37));
    import = button("import", importpressed, importun, QRect(0, 0, 81, 37), "press.wav", "unpress.wav");
    hint(import, "Import A Wav File in the opened fast file overwriting selected sound");
    import->onClick = [this] { importClick(); };
    // The extract group starts 89 pixels into Panel2, leaving a gap after the 82-pixel import
    // pictures.
    extractpressed = picture(Panel2, "extractpressed", QRect(89, 0, 71, 37));
    extractun = picture(Panel2, "extractun", QRect(89, 0, 71, 37));
    extract = button("extract", extractpressed, extractun, QRect(89, 0, 71, 37), "press.wav", "unpress.wav");
    hint(extract, "Extract selected sound");
    extract->onClick = [this] { extractClick(); };

    // Install Patch and Create Patch.
    Panel3 = new ImagePanel(QStringLiteral("Panel3"), this, QRect(325, 192, 78, 65), QColor(Qt::black));
    instpressed = picture(Panel3, "instpressed", QRect(0, 0, 78, 31));
    instun = picture(Panel3, "instun", QRect(0, 0, 78, 31));
    instpatch = button("instpatch", instpressed, instun, QRect(0, 0, 78, 31), "button.wav");
    hint(instpatch, "Install a sound patch");
    instpatch->onClick = [this] { instpatchClick(); };
    // Create Patch starts at y 35, four pixels below Install Patch, which ends at 31.
    createpressed = picture(Panel3, "createpressed", QRect(0, 35, 78, 30));
    createun = picture(Panel3, "createun", QRect(0, 35, 78, 30));
    createpatch = button("createpatch", createpressed, createun, QRect(0, 35, 78, 30), "button.wav");
    hint(createpatch, "Create/Edit a sound patch");
    createpatch->onClick = [this] { createpatchClick(); };

    // Exit.
    Panel4 = new ImagePanel(QStringLiteral("Panel4"), this, QRect(526, 224, 60, 31), QColor(Qt::black));
    exitpressed = picture(Panel4, "exitpressed", QRect(0, 0, 60, 31));
    exitun = picture(Panel4, "exitun", QRect(0, 0, 60, 31));
    exitbut = button("exitbut", exitpressed, exitun, QRect(0, 0, 60, 31), "button.wav");
    hint(exitbut, "Exit Program");
    exitbut->onClick = [this] { exitbutClick(); };

    // Open.
    Panel5 = new ImagePanel(QStringLiteral("Panel5"), this, QRect(360, 271, 61, 35), std::nullopt);
    openpressed = picture(Panel5, "openpressed", QRect(0, 0, 61, 35));
    openun = picture(Panel5, "openun", QRect(0, 0, 61, 35));
    open = button("open", openpressed, openun, QRect(0, 0, 61, 35), "click.wav");
    hint(open, "Open a fast file");
    open->onClick = [this] { openClick(); };

    // The image menu bar; its titles carry no hints. The words sit low in their pictures (from
    // about 18 to 28 pixels down), so each title is hit down to the bar's lower edge.
    constexpr int kTitleBottom = 34;
    Panel1 = new ImagePanel(QStringLiteral("Panel1"), this, QRect(164, 0, 309, 34), std::nullopt);
    filepressed = picture(Panel1, "filepressed", QRect(0, 0, 58, 34));
    fileun = picture(Panel1, "fileun", QRect(0, 0, 58, 34), true);
    // Only the File title starts 10 pixels down, so it is hit from 10 to 34, a height of 24. The
    // other titles are hit over the bar's full height of 34.
    filemenu = button("filemenu", filepressed, fileun, QRect(0, 10, 58, kTitleBottom - 10), "menu.wav");
    filemenu->onClick = [this] { filemenuClick(); };
    actionpressed = picture(Panel1, "actionpressed", QRect(58, 0, 44, 34));
    actionun = picture(Panel1, "actionun", QRect(58, 0, 44, 34));
    actionmenu = button("actionmenu", actionpressed, actionun, QRect(57, 0, 44, kTitleBottom), "menu.wav");
    actionmenu->onClick = [this] { actionmenuClick(); };
    viewpressed = picture(Panel1, "viewpressed", QRect(102, 0, 36, 34));
    viewun = picture(Panel1, "viewun", QRect(102, 0, 36, 34));
    viewmenu = button("viewmenu", viewpressed, viewun, QRect(102, 0, 36, kTitleBottom), "menu.wav");
    viewmenu->onClick = [this] { viewmenuClick(); };
    optionspressed = picture(Panel1, "optionspressed", QRect(138, 0, 75, 34));
    optionsun = picture(Panel1, "optionsun", QRect(138, 0, 75, 34));
    optionsmenu = button("optionsmenu", optionspressed, optionsun, QRect(138, 0, 75, kTitleBottom), "menu.wav");
    optionsmenu->onClick = [this] { optionsmenuClick(); };
    helppressed = picture(Panel1, "helppressed", QRect(213, 0, 96, 34));
    helpun = picture(Panel1, "helpun", QRect(213, 0, 96, 34));
    helpmenu = button("helpmenu", helppressed, helpun, QRect(213, 0, 96, kTitleBottom), "menu.wav");
    helpmenu->onClick = [this] { helpmenuClick(); };
}

// The five popup menus belong to no menu bar; the image titles open them through menuTitleClick
// and popupMenu.
void Tmainform::buildMenus() {
    m_file = new QMenu(this);
    m_file->setObjectName(QStringLiteral("m_file"));
    NewFastFile1 = menuItem(m_file, "NewFastFile1", "&New Fast File", 0);
    separator(m_file, "N4");
    OpenFastFile1 = menuItem(m_file, "OpenFastFile1", "&Open Fast File", 1);
    Recent1 = subMenu(m_file, "Recent1", "Open &Recent", 1);
    // The recent list is rebuilt each time the submenu is about to show. It is also filled once
    // now, so it has its entries before it is first opened.
    connect(Recent1, &QMenu::aboutToShow, this, &Tmainform::fillRecentMenu);
    fillRecentMenu();
    separator(m_file, "N11");
    Exit2 = menuItem(m_file, "Exit2", "E&xit", 2);
    connect(NewFastFile1, &QAction::triggered, this, &Tmainform::NewFastFile1Click);
    // These items share their handlers with the Open and Exit image buttons, so both paths do the
    // same thing.
    connect(OpenFastFile1, &QAction::triggered, this, &Tmainform::openClick);
    connect(Exit2, &QAction::triggered, this, &Tmainform::exitbutClick);

    m_action = new QMenu(this);
    m_action->setObjectName(QStringLiteral("m_action"));
    ExtractWav2 = menuItem(m_action, "ExtractWav2", "&Extract Wav", 3);
    ExtractAll1 = menuItem(m_action, "ExtractAll1", "Extract &All Sounds...", 3);
    ImportWav2 = menuItem(m_action, "ImportWav2", "&Import Wav", 4);
    ApplyPack1 = menuItem(m_action, "ApplyPack1", "Appl&y Sound Pack...", 4);
    SoundMods1 = menuItem(m_action, "SoundMods1", "Sound &Mods\u2026", 4);
    ConvertAudio1 = menuItem(m_action, "ConvertAudio1", "Con&vert Audio...", 18);
    Patch3 = subMenu(m_action, "Patch3", "&Patch", 5);
    CreatePatch2 = menuItem(Patch3, "CreatePatch2", "&Create Patch", 6);
    InstallPatch2 = menuItem(Patch3, "InstallPatch2", "&Install Patch", 7);
    separator(m_action, "N12");
    Run1 = subMenu(m_action, "Run1", "&Run", 8);
    Texelgraft1 = menuItem(Run1, "Texelgraft1", "Texelgraft", 9);
    separator(m_action, "N5");
    RestoreFastfiles1 = menuItem(m_action, "RestoreFastfiles1", "Re&store Fastfiles", 23);
    connect(ExtractWav2, &QAction::triggered, this, &Tmainform::extractClick);
    connect(ImportWav2, &QAction::triggered, this, &Tmainform::importClick);
    connect(ExtractAll1, &QAction::triggered, this, &Tmainform::ExtractAll1Click);
    connect(ApplyPack1, &QAction::triggered, this, &Tmainform::ApplyPack1Click);
    connect(SoundMods1, &QAction::triggered, this, &Tmainform::SoundMods1Click);
    connect(ConvertAudio1, &QAction::triggered, this, &Tmainform::ConvertAudio1Click);
    connect(CreatePatch2, &QAction::triggered, this, &Tmainform::createpatchClick);
    connect(InstallPatch2, &QAction::triggered, this, &Tmainform::instpatchClick);
    connect(Texelgraft1, &QAction::triggered, this, &Tmainform::Texelgraft1Click);
    // Restore Fastfiles runs PatchManager1Click.
    connect(RestoreFastfiles1, &QAction::triggered, this, &Tmainform::PatchManager1Click);

    m_view = new QMenu(this);
    m_view->setObjectName(QStringLiteral("m_view"));
    Log1 = menuItem(m_view, "Log1", "&Log", 10);
    separator(m_view, "N1");
    Properties1 = menuItem(m_view, "Properties1", "&Properties", 12);
    // Added directly rather than through menuItem, with the same icon 12 as Properties, so its
    // object name is set by hand.
    GameSounds1 = m_view->addAction(menuIcon(12), QString::fromUtf8("&Game Sounds\u2026"));
    GameSounds1->setObjectName(QStringLiteral("GameSounds1"));
    connect(GameSounds1, &QAction::triggered, this, &Tmainform::GameSounds1Click);
    connect(Log1, &QAction::triggered, this, &Tmainform::Log1Click);
    connect(Properties1, &QAction::triggered, this, &Tmainform::Properties1Click);

    m_options = new QMenu(this);
    m_options->setObjectName(QStringLiteral("m_options"));
    AvpPath2 = menuItem(m_options, "AvpPath2", "&Avp Paths", 13);
    separator(m_options, "N3");
    Skins1 = menuItem(m_options, "Skins1", "&Skins", 14);
    // The Avp Paths item in Options runs AvpPath1Click.
    connect(AvpPath2, &QAction::triggered, this, &Tmainform::AvpPath1Click);
    connect(Skins1, &QAction::triggered, this, &Tmainform::Skins1Click);

    m_help = new QMenu(this);
    m_help->setObjectName(QStringLiteral("m_help"));
    Contents2 = menuItem(m_help, "Contents2", "&Contents", 15);
    // Shown beside the item; the F1 key itself is handled by the windows.
    Contents2->setShortcut(QKeySequence(Qt::Key_F1));
    // With a widget context, the shortcut fires only while the menu itself has focus, so this
    // action does not take F1 from the windows.
    Contents2->setShortcutContext(Qt::WidgetShortcut);
    separator(m_help, "N6");
    ZentrovaOnTheWeb1 = menuItem(m_help, "ZentrovaOnTheWeb1", "Zentrova On The Web", 16);
    About2 = menuItem(m_help, "About2", "&About", 17);
    connect(Contents2, &QAction::triggered, this, &Tmainform::Contents2Click);
    connect(ZentrovaOnTheWeb1, &QAction::triggered, this, &Tmainform::ZentrovaOnTheWeb1Click);
    connect(About2, &QAction::triggered, this, &Tmainform::About1Click);

    // The desktop's keys. The menus pop up only when their title is clicked, so the window
    // itself carries the actions for their keys to work, and the menus show the keys beside them.
    const auto key = [this](QAction* action, const QKeySequence& sequence) {
        // A shortcut works only for an action on a shown widget. Adding it to the window with a
        // window context makes the key work while the menu stays hidden.
        action->setShortcut(sequence);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    };
    key(OpenFastFile1, QKeySequence(Qt::CTRL | Qt::Key_O));
    key(ImportWav2, QKeySequence(Qt::CTRL | Qt::Key_I));
    key(ExtractWav2, QKeySequence(Qt::CTRL | Qt::Key_E));
    // Find Sound is in no menu and exists only for Ctrl+F. It focuses the filter box and selects
    // its text, so typing replaces the old filter.
    FindSound1 = new QAction(QStringLiteral("Find Sound"), this);
    FindSound1->setObjectName(QStringLiteral("FindSound1"));
    key(FindSound1, QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(FindSound1, &QAction::triggered, this, [this] {
        wavfilter->setFocus(Qt::ShortcutFocusReason);
        wavfilter->selectAll();
    });
}

// The mask comes from rect() at the time of the call and does not follow later size changes. For a
// client of 644 by 329, the size of bgimg, the ellipse spans (2,4) to (643,310). That is 642 by
// 307, since a QRect's bottom-right point is inclusive, hence the -1s.
void Tmainform::DrawEllipticRegion() {
    // The ellipse inscribed in (left + 2, top + 4) to (right, bottom - 18) of the client
    // rectangle; outside it the window is neither drawn nor hit by the mouse.
    const QRect client = rect();
    setMask(QRegion(QRect(QPoint(client.left() + 2, client.top() + 4),
                          QPoint(client.left() + client.width() - 1, client.top() + client.height() - 18 - 1)),
                    QRegion::Ellipse));
}

// When popupHook_ is set, the menu and point go to it and nothing is shown. Otherwise exec shows
// the menu and returns only once it closes.
void Tmainform::popupMenu(QMenu* menu, const QPoint& at) {
    if (popupHook_) {
        popupHook_(menu, at);
        return;
    }
    menu->exec(at);
}

// The menu pops at the window's position plus offset. With the window at (100,50), the File menu
// opens at (290,85). With the window at x -200, below File's threshold of -164, nothing opens.
void Tmainform::menuTitleClick(QMenu* menu, int threshold, const QPoint& offset) {
    // A window dragged far enough off the left of the screen would put the menu off it too.
    const QPoint origin = pos();
    if (origin.x() >= threshold) popupMenu(menu, origin + offset);
}

void Tmainform::filemenuClick() { menuTitleClick(m_file, -164, QPoint(190, 35)); }
void Tmainform::actionmenuClick() { menuTitleClick(m_action, -220, QPoint(234, 35)); }
void Tmainform::viewmenuClick() { menuTitleClick(m_view, -260, QPoint(278, 35)); }
void Tmainform::optionsmenuClick() { menuTitleClick(m_options, -300, QPoint(316, 30)); }
void Tmainform::helpmenuClick() { menuTitleClick(m_help, -320, QPoint(400, 38)); }

// The array's order is the order of the skin picture indexes the loader passes in. An index at or
// beyond kSkinPictureCount gives null.
PictureControl* Tmainform::skinPictureControl(std::size_t i) const {
    PictureControl* const controls[kSkinPictureCount] = {
        bgimg,         importpressed, importun,       extractpressed, extractun, createpressed,
        createun,      instpressed,   instun,         openpressed,    openun,    exitpressed,
        exitun,        filepressed,   fileun,         actionpressed,  actionun,  viewpressed,
        viewun,        optionspressed, optionsun,     helppressed,    helpun,
    };
    return i < kSkinPictureCount ? controls[i] : nullptr;
}

void Tmainform::setSkinPicture(std::size_t i, const QPixmap& picture) {
    // An index with no control is ignored.
    if (PictureControl* control = skinPictureControl(i)) control->setPicture(picture);
}

QPixmap Tmainform::skinPicture(std::size_t i) const {
    const PictureControl* control = skinPictureControl(i);
    // An index with no control gives an empty pixmap.
    return control ? control->picture() : QPixmap();
}

// Dragging: a left press on the window's own surface (the background, the labels, the
// progress bar: everything that is not a control of its own) moves the window. The window
// system does the move where it can; elsewhere the window follows the pointer itself.
void Tmainform::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a drag; other buttons do nothing here.
    if (event->button() != Qt::LeftButton) return;
    event->accept();
    // When the window system takes the move, dragging_ stays false and the move events that follow
    // are left alone.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    // The offset is the pointer's place relative to the window's top-left. A press at (500,300) on
    // a window at (400,250) keeps (100,50), so a pointer at (520,310) moves the window to
    // (420,260).
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void Tmainform::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    event->accept();
    move(event->globalPosition().toPoint() - dragOffset_);
}

void Tmainform::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button's release ends a drag; releasing another button leaves it going.
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

} // namespace yp
