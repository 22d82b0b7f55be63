/*
 * Builds the Wav Properties tool window with fixed pixel geometry and fills it from a sound's
 * details. The constructor lays out two sunken text panels for name and path, a caption list and a
 * value list inside one panel that ignores the mouse, and a verdict label above the Close button.
 * showDetails, showValueLines and clearDetails refill the value list and then call showGameReady,
 * which places the label and button and refits the window's height. showEvent moves the window
 * only on shows the program asks for.
 */
#include "sound/propform.hpp"

#include "app/gamesession.hpp"
#include "platform/text_gui.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace yp {

namespace {

constexpr int kMargin = 6;
// With kMargin on each side this gives the window's 236-pixel width.
constexpr int kContentWidth = 224;
// This is Panel1's bottom edge, its top of 58 plus its height of 114, and the verdict label starts
// 4 pixels below it.
constexpr int kListsBottom = 172;
constexpr int kButtonHeight = 26;

// The panel reads "No Wav Selected" until a show or clear method sets its text; clearDetails
// leaves it empty rather than putting that caption back.
QLabel* panelText(QWidget* parent, const char* name, const QRect& place) {
    auto* l = new QLabel(QStringLiteral("No Wav Selected"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setIndent(4);
    return l;
}

QListWidget* fixedList(QWidget* parent, const char* name, const QRect& place) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(place);
    // The lists only show; nothing in them can be picked.
    l->setSelectionMode(QAbstractItemView::NoSelection);
    l->setFocusPolicy(Qt::NoFocus);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return l;
}

} // namespace

Tpropform::Tpropform(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("propform"));
    setWindowTitle(QStringLiteral("Wav Properties"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    // This is the size that showGameReady gives for empty text: the button top is 180, and 180
    // plus 26 plus 6 makes 212.
    setFixedSize(236, 212);

    selwav = panelText(this, "selwav", QRect(6, 6, 224, 22));
    pathprop = panelText(this, "pathprop", QRect(6, 32, 224, 22));

    // Panel1 takes no input: the two lists side by side read as one table.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(6, 58, 224, 114);
    Panel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ListBox1 = fixedList(Panel1, "ListBox1", QRect(0, 0, 92, 114));
    ListBox1->addItems({QStringLiteral("PCM"), QStringLiteral("Sample Rate:"), QStringLiteral("Channels:"),
                        QStringLiteral("Sample Size:"), QString(), QStringLiteral("File Size")});
    infolist = fixedList(Panel1, "infolist", QRect(94, 0, 130, 114));

    gameready = new QLabel(this);
    gameready->setObjectName(QStringLiteral("gameready"));
    gameready->setWordWrap(true);
    gameready->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gameready->setTextFormat(Qt::PlainText);

    BitBtn1 = new QPushButton(QStringLiteral("&Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    // With empty text this hides the verdict label and places the Close button, which has no
    // geometry until this call.
    showGameReady(QString());
}

void Tpropform::showGameReady(const QString& text) {
    // The text is set before the height is asked for, because heightForWidth measures the label's
    // current text.
    gameready->setText(text);
    // The reasons can take several lines: the window grows to show them whole, and the Close
    // button stays below them.
    const int height = text.isEmpty() ? 0 : gameready->heightForWidth(kContentWidth);
    gameready->setGeometry(kMargin, kListsBottom + 4, kContentWidth, height);
    gameready->setVisible(!text.isEmpty());
    // A QRect's bottom() is its last row, hence the +1: a 30-pixel label at 176 ends at 205, so
    // the button top is 212 and the window height 244.
    const int buttonTop = text.isEmpty() ? kListsBottom + 8 : gameready->geometry().bottom() + 1 + kMargin;
    BitBtn1->setGeometry(80, buttonTop, 76, kButtonHeight);
    setFixedSize(kMargin + kContentWidth + kMargin, buttonTop + kButtonHeight + kMargin);
}

QStringList Tpropform::infoLines() const {
    QStringList out;
    for (int i = 0; i < infolist->count(); ++i) out << infolist->item(i)->text();
    return out;
}

void Tpropform::clearDetails() {
    selwav->setText(QString());
    pathprop->setText(QString());
    // The captions in ListBox1 are left as they are; only the values and the verdict go.
    infolist->clear();
    showGameReady(QString());
}

void Tpropform::showValueLines(const std::vector<std::string>& lines) {
    infolist->clear();
    for (const std::string& line : lines) infolist->addItem(fromGame(line));
    showGameReady(QString());
}

void Tpropform::showDetails(const SoundDetails& details) {
    // showValueLines clears the list and the verdict first, so the empty line and the length land
    // after the value lines.
    showValueLines(details.lines);
    selwav->setText(fromGame(details.name));
    pathprop->setText(fromGame(details.path));
    infolist->addItem(QString());
    infolist->addItem(QString::number(details.length));
    // Only a sound the game will not play gets the verdict's reasons, wrapped in a sentence.
    showGameReady(details.verdict.ready()
                      ? QStringLiteral("The game plays this sound.")
                      : QStringLiteral("The game will not play this sound: ") +
                            QString::fromStdString(details.verdict.text()) + QLatin1Char('.'));
}

void Tpropform::FormShow() {
    // Every showing puts the window at the screen's left edge, halfway down.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.x(), screen.y() + screen.height() / 2);
}

void Tpropform::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored, so only shows made by the program move the window.
    if (!event->spontaneous()) FormShow();
}

} // namespace yp
