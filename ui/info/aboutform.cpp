/*
 * Builds the fixed-size About box: a black window with a stretched picture behind it, bold yellow
 * facts, two red underlined links that open a web page and a mail message through the shell, a
 * corner spot that closes the box on a left press, and credits that scroll upwards inside a
 * clipping panel. Timer1 starts on each show the program causes. It moves the credits 5 pixels per
 * tick and wraps them back to kCreditsTop once they have passed wholly above the panel. Closing
 * runs done, which plays the closing sound and stops the timer; showCredits rewinds the credits
 * after the modal run.
 */
#include "ui/info/aboutform.hpp"

#include "info/weblinks.hpp"
#include "platform/soundservice.hpp"
#include "skin/interfacesound.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/info/help.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/text.hpp"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace yp {

// The press is accepted only for the left button, which lets the label receive the matching
// release; presses of other buttons go on to the parent.
void LinkLabel::mousePressEvent(QMouseEvent* event) {
    event->setAccepted(event->button() == Qt::LeftButton);
}

// The link fires only on a left release that is still inside the label, so pressing and then
// dragging off it cancels the click; with no onClick set, nothing happens.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
}

// Presses of every button are reported, not only the left one; onPress decides which button
// counts, and nothing happens when onPress is empty.
void ClickSpot::mousePressEvent(QMouseEvent* event) {
    if (onPress) onPress(event->button());
}

namespace {

const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

// The window was laid out in MS Sans Serif; where that is missing, a sans serif of the same
// widths (Arial's) keeps each text inside the place made for it.
QFont sansSerif(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans")});
    // The style hint lets font matching fall back to any sans serif when none of the listed
    // families is installed.
    font.setStyleHint(QFont::SansSerif);
    // The size is set in pixels rather than points, so the text keeps to the rectangles, which are
    // placed in pixels.
    font.setPixelSize(pixels);
    return font;
}

// Labels size themselves to their text: the place given is the one the text takes in the
// window's own font, and a wider face makes the label wider rather than cutting the text.
void place(QLabel* label, const QRect& where) {
    label->setGeometry(where);
    // For example, a 109-pixel place whose text needs 120 pixels becomes 120 wide at the same
    // height; text that fits leaves the place as it was given.
    if (label->sizeHint().width() > where.width()) label->resize(label->sizeHint().width(), where.height());
}

// The facts take their yellow from the dialog's palette; only the font, 16 pixels and bold, is set
// here.
QLabel* fact(QWidget* parent, const char* name, const char* text, const QRect& where) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = sansSerif(16);
    font.setBold(true);
    label->setFont(font);
    place(label, where);
    return label;
}

// Setting WindowText without a colour group makes the link red in every group, in place of the
// yellow it would take from the dialog.
LinkLabel* link(QWidget* parent, const char* name, const char* text, const QRect& where) {
    auto* label = new LinkLabel(QString::fromLatin1(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = sansSerif(19);
    font.setUnderline(true);
    label->setFont(font);
    place(label, where);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kRed);
    label->setPalette(pal);
    return label;
}

} // namespace

QString Tabout::creditsText() {
    return QStringLiteral(
        "YOWLPAD\n"
        "the sound editor for the fast files\n"
        "of Aliens versus Predator\n"
        "\n"
        "- Design and programming -\n"
        "Zentrova\n"
        "\n"
        "- Pictures, skins and sounds -\n"
        "Zentrova\n"
        "\n"
        "- Testing -\n"
        "the Zentrova testers, who broke\n"
        "more fast files than they fixed\n"
        "\n"
        "- Thanks to -\n"
        "every modder who took a fast file\n"
        "apart before us and shared what\n"
        "was found inside it;\n"
        "\n"
        "the level builders who needed new\n"
        "sounds for their maps and kept\n"
        "asking for a tool like this one;\n"
        "\n"
        "the skin makers, who gave the\n"
        "main window more faces than we\n"
        "ever drew;\n"
        "\n"
        "everyone who sent a bug report,\n"
        "a skin or an idea.\n"
        "\n"
        "- Made with -\n"
        "Qt, SDL and CMake, and tested\n"
        "with GoogleTest.\n"
        "\n"
        "- Files -\n"
        "RFFL fast files, COMMON.FFL and\n"
        "FFINFO.TXT, as the game reads\n"
        "them. Every change is made on a\n"
        "copy and every fast file is\n"
        "backed up before its first import.\n"
        "\n"
        "Aliens versus Predator belongs to\n"
        "its makers and publishers.\n"
        "Yowlpad is a tool made by fans\n"
        "for fans, and is not made or\n"
        "endorsed by them.\n"
        "\n"
        "Keep a copy of your game folder\n"
        "before you change its sounds.\n"
        "\n"
        "Happy modding, and keep\n"
        "the aliens screaming.\n"
        "\n"
        "            Zentrova\n"
        "      www.zentrova.example");
}

// The beep is FormClose's fallback when no closing sound is found; an empty beep makes that
// fallback silent.
Tabout::Tabout(AppContext& ctx, QWidget* parent)
    : QDialog(parent), beep([] { QApplication::beep(); }), ctx_(ctx) {
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral("About Yowlpad"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(678, 482);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    // All three colour groups are set, so inactive or disabled widgets still show yellow text on
    // black.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::WindowText, kYellow);
        pal.setColor(g, QPalette::Text, kYellow);
    }
    setPalette(pal);
    setFont(sansSerif(11));

    abtbg = new QLabel(this);
    abtbg->setObjectName(QStringLiteral("abtbg"));
    // The picture is stretched over the whole window and is created first, so the widgets made
    // after it are drawn above it.
    abtbg->setGeometry(rect());
    abtbg->setScaledContents(true);
    abtbg->setPixmap(QPixmap(QStringLiteral(":/pictures/about.jpg")));

    Label1 = fact(this, "Label1", "Version 2.01 (28/05/2000)", QRect(408, 48, 209, 20));
    exesize = fact(this, "exesize", "EXE Size: 1.54MB", QRect(408, 80, 148, 20));
    Label2 = fact(this, "Label2", "5050 Lines Of Code", QRect(408, 120, 160, 20));
    Label3 = fact(this, "Label3", "Win32 Debug", QRect(408, 160, 109, 20));
    zentrovawww = link(this, "zentrovawww", "Zentrova Homepage", QRect(424, 240, 174, 24));
    support = link(this, "support", "Support/Bug Reports", QRect(424, 272, 175, 24));
    zentrovawww->onClick = [this] { zentrovawwwClick(); };
    support->onClick = [this] { supportClick(); };

    // A left press on this spot in the bottom-right corner closes the window; the tooltip is the
    // only thing that names it.
    Shape1 = new ClickSpot(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(640, 440, 41, 41);
    Shape1->setToolTip(QStringLiteral("close"));
    Shape1->onPress = [this](Qt::MouseButton button) { Shape1MouseDown(button); };

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(24, 157, 270, 234);
    Panel1->setFrameShape(QFrame::NoFrame);
    // As Memo1's parent, the panel clips the memo to its 270 by 234 rectangle; the memo is 720
    // pixels tall, so most of the credits lie outside that rectangle at any moment.
    Panel1->setAutoFillBackground(true);

    // The credits are taller than the box; only the part inside Panel1 shows, so moving the
    // text up inside the panel scrolls it.
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(0, kCreditsTop, 273, 720);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setReadOnly(true);
    // The memo is disabled so that clicks and focus cannot reach the text; the Disabled group gets
    // the same colours below, so the text does not grey out.
    Memo1->setEnabled(false);
    QPalette memo = Memo1->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memo.setColor(g, QPalette::Base, Qt::black);
        memo.setColor(g, QPalette::Text, kYellow);
    }
    Memo1->setPalette(memo);
    Memo1->setPlainText(creditsText());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // At 5 pixels every 150 ms, the credits rise about 33 pixels per second.
    Timer1->setInterval(150);
    connect(Timer1, &QTimer::timeout, this, &Tabout::Timer1Timer);

    // The window is centred on the primary screen's full geometry, not its available area, before
    // it is first shown.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.center() - rect().center());
    FormCreate();
}

void Tabout::FormCreate() {
    // The pointing hand, its fingertip at (10, 1), over both links.
    const QCursor hand(QPixmap(QStringLiteral(":/pictures/handpoint.png")), 10, 1);
    zentrovawww->setCursor(hand);
    support->setCursor(hand);
}

void Tabout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show that the program causes starts the timer; a spontaneous show from the window
    // system, such as restoring after a minimise, leaves the timer as it is.
    if (!event->spontaneous()) FormShow();
}

void Tabout::FormShow() { Timer1->start(); }

// FormClose runs before QDialog's own handling of the result, so the sound is played and the timer
// is stopped on every close that reaches done.
void Tabout::done(int result) {
    FormClose();
    QDialog::done(result);
}

void Tabout::FormClose() {
    // The closing sound is asked for by the bare name "zoom": here that is a sound of that
    // name in the interface sound folder, with or without ".wav"; failing that, the
    // desktop's own alert sound.
    const std::string folder = toPath(ctx_.InterfaceSoundFolder());
    std::string sound = findInterfaceSound(folder, "zoom");
    if (sound.empty()) sound = findInterfaceSound(folder, "zoom.wav");
    if (!sound.empty())
        ctx_.sound().playFile(sound);
    else if (beep)
        beep();
    // The credits stop where they are; they only return to the top through rewindCredits or when
    // they wrap.
    Timer1->stop();
}

void Tabout::Timer1Timer() {
    // For example, with the 720-pixel memo the wrap comes once y reaches -720, that is, when the
    // memo's bottom edge has risen to the panel's top.
    Memo1->move(Memo1->x(), Memo1->y() - 5);
    if (Memo1->y() <= -Memo1->height()) Memo1->move(Memo1->x(), kCreditsTop);
}

void Tabout::zentrovawwwClick() {
    // A false result from OpenWithShell is shown as the system having no handler for web
    // addresses.
    if (!OpenWithShell(ctx_, QString::fromLatin1(MakerWebSite), ShowState::Maximised))
        ctx_.dialogs().message(this, QStringLiteral("System Not Setup To Run URL Commands"));
}

void Tabout::supportClick() {
    // The mail target carries a fixed subject line as its query.
    const QString target = QStringLiteral("mailto:") + QString::fromLatin1(SupportAddress) +
                           QStringLiteral("?subject=Yowlpad Support");
    if (!OpenWithShell(ctx_, target, ShowState::Maximised))
        ctx_.dialogs().message(this, QStringLiteral("System Not Setup To Run MAILTO Commands"));
}

void Tabout::Shape1MouseDown(Qt::MouseButton button) {
    // Presses of other buttons are ignored; close reaches QDialog's reject and from there done, so
    // the closing sound plays here as well.
    if (button == Qt::LeftButton) close();
}

void Tabout::rewindCredits() { Memo1->move(Memo1->x(), kCreditsTop); }

void Tabout::showCredits() {
    // exec runs the dialog modally and returns after done; the rewind then puts the credits back
    // at the top, ready for the next showing.
    exec();
    rewindCredits();
}

} // namespace yp
