#include "ui/skin/skinform.hpp"

#include "info/weblinks.hpp"
#include "platform/files.hpp"
#include "skin/skinfile.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/info/help.hpp"
#include "ui/platform/dialogs.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"
#include "ui/platform/widgets.hpp"

#include <QGroupBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>

namespace yp {

namespace {

constexpr int kRowHeight = 19;

QListWidget* descriptionList(QWidget* parent, const char* name, const QColor& text, const QRect& place) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(place);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows are laid out for their width: a text that runs over is cut at the edge like
    // any list box's, not shortened with an ellipsis.
    list->setTextElideMode(Qt::ElideNone);
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(16);
    list->setFont(font);
    // The rows sit on the window's face in their own colour; the group holding them is
    // disabled only so nothing in it takes the mouse or the keyboard, not to grey them out.
    QPalette pal = list->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Base, pal.color(QPalette::Active, QPalette::Window));
        pal.setColor(g, QPalette::Text, text);
    }
    list->setPalette(pal);
    return list;
}

void setRows(QListWidget* list, const QStringList& rows) {
    list->clear();
    for (const QString& row : rows) {
        auto* item = new QListWidgetItem(row, list);
        item->setSizeHint(QSize(list->width(), kRowHeight));
    }
}

// The rows the description shows before any skin is chosen.
const QStringList& placeholderRows() {
    static const QStringList rows{QStringLiteral("Default"), QStringLiteral("Guy Who Created Skin"),
                                  QStringLiteral("His Email, or Not Specified"), QString::fromLatin1(MakerWebSite),
                                  QStringLiteral("The Default Skin!")};
    return rows;
}

// The list of skins. A list view makes its first row current when it takes the focus with
// nothing current, and a current row is a chosen skin here: after "Skin Loading Error" the
// window would then offer, preview and save a skin the user never picked. This one keeps no
// row current until the user clicks one or moves to one with the keys.
class SkinList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* event) override {
        if (currentIndex().isValid()) {
            QListWidget::focusInEvent(event);
            return;
        }
        {
            const QSignalBlocker quiet(selectionModel());
            QListWidget::focusInEvent(event);
            selectionModel()->clearCurrentIndex();
        }
        viewport()->update();
    }
};

} // namespace

TSkinform::TSkinform(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("Skinform"));
    setWindowTitle(QStringLiteral("Skin Selector:"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(427, 253);

    GroupBox1 = new QGroupBox(QStringLiteral("Skins:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 409, 209);

    skinlist = new SkinList(GroupBox1);
    skinlist->setObjectName(QStringLiteral("skinlist"));
    skinlist->setGeometry(8, 24, 105, 145);
    skinlist->setSelectionMode(QAbstractItemView::SingleSelection);

    skindirlist = new QListWidget(GroupBox1);
    skindirlist->setObjectName(QStringLiteral("skindirlist"));
    skindirlist->setGeometry(208, 120, 57, 33);
    skindirlist->hide();

    GroupBox2 = new QGroupBox(QStringLiteral("Selected Skin Properties:"), GroupBox1);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setGeometry(120, 16, 281, 153);
    GroupBox2->setEnabled(false);

    ListBox2 = descriptionList(GroupBox2, "ListBox2", Qt::black, QRect(8, 24, 81, 121));
    setRows(ListBox2, {QStringLiteral("Skin Name:"), QStringLiteral("Creator:"), QStringLiteral("Email:"),
                       QStringLiteral("Home Page:"), QStringLiteral("Desc:")});
    skindata = descriptionList(GroupBox2, "skindata", Qt::red, QRect(96, 24, 177, 121));
    setRows(skindata, placeholderRows());

    preview = dialogButton(QStringLiteral("Preview"), GroupBox1, "preview", QRect(8, 176, 105, 25));
    preview->setEnabled(false);
    Button1 = dialogButton(QStringLiteral("Get New Skins"), GroupBox1, "Button1", QRect(120, 176, 97, 25));
    Button4 = dialogButton(QStringLiteral("&OK"), this, "Button4", QRect(264, 224, 75, 25));
    Button5 = dialogButton(QStringLiteral("&Cancel"), this, "Button5", QRect(344, 224, 75, 25));

    // Programmatic selections block the list's signals, so only the user's choice of a row
    // (by mouse or keyboard) runs the click handler from here.
    connect(skinlist, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) skinlistClick();
    });
    connect(preview, &QPushButton::clicked, this, &TSkinform::previewClick);
    connect(Button1, &QPushButton::clicked, this, &TSkinform::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &TSkinform::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TSkinform::Button5Click);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    move(screen.center() - rect().center());
}

QString TSkinform::skinFolder(const QString& name) const {
    // A skin the user added overrides the shipped one of the same name; a name found nowhere is
    // reported under the folder skins are written to.
    const Places& places = ctx_.places();
    if (const auto found = findSkinFolder(places.readFolders, toPath(name))) return fromPath(*found);
    return fromPath(files::join(skinsFolder(places.dataFolder), toPath(name)));
}

void TSkinform::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TSkinform::FormShow() {
    {
        const QSignalBlocker quiet(skinlist);
        skinlist->clear();
        skindirlist->clear();
        skinNames_.clear();
        guarded(ctx_.dialogs(), this, [&] {
            for (const std::string& name : listSkinFolders(ctx_.places().readFolders))
                skinNames_ << fromPath(name);
        });
        for (const QString& name : skinNames_) {
            const QString entry = QLatin1Char('[') + name + QLatin1Char(']');
            skindirlist->addItem(entry);
            skinlist->addItem(entry);
        }
    }

    const SkinState& skin = ctx_.skin();
    const QString current = fromPath(skin.CurrentSkinName);
    int chosen = -1;
    for (int i = 0; i < skinNames_.size(); ++i) {
        const bool match = skin.StartedWithDefaultSkin ? skinNames_[i] == QLatin1String("default") : skinNames_[i] == current;
        if (match) chosen = i;
    }
    if (chosen < 0) {
        // Nothing is chosen until the user picks a skin: no description of an earlier one, and
        // nothing that Preview could show or OK could save.
        setRows(skindata, placeholderRows());
        preview->setEnabled(false);
        ctx_.dialogs().message(this, QStringLiteral("Skin Loading Error..Check cfg files and dirs"));
    } else {
        {
            const QSignalBlocker quiet(skinlist);
            skinlist->setCurrentRow(chosen);
        }
        skinlistClick();
    }
    SelectorIndexAtOpen = chosen;
}

void TSkinform::skinlistClick() {
    const int row = skinlist->currentRow();
    if (row < 0 || row >= skinNames_.size()) return;
    const QString name = skinNames_[row];
    ctx_.skin().CurrentSkinName = toPath(name);

    const std::string folder = toPath(skinFolder(name));
    const auto skinFile = files::findCaseInsensitive(folder, kSkinFileName);
    if (!skinFile || !files::isRegularFile(*skinFile)) {
        ctx_.dialogs().message(this, QStringLiteral("Skin.cfg in that dir not found or incorrect!"));
        setRows(skindata, {QStringLiteral("SKIN FILE ERROR")});
        preview->setEnabled(false);
        return;
    }
    std::vector<std::string> values;
    if (!guarded(ctx_.dialogs(), this, [&] { values = ReadSkinValues(*skinFile); })) return;
    QStringList rows;
    for (std::size_t i = 0; i < values.size() && i < kSkinDescriptionCount; ++i) rows << fromGame(values[i]);
    setRows(skindata, rows);
    if (values.size() < kSkinDescriptionCount) {
        ctx_.dialogs().error(this, QStringLiteral("The skin file %1 has only %2 value lines; the five lines that "
                                                  "describe the skin (name, creator, e-mail, home page, "
                                                  "description) are not all there.")
                                       .arg(fromPath(*skinFile))
                                       .arg(values.size()));
        return;
    }
    preview->setEnabled(true);
}

void TSkinform::previewClick() {
    emit previewRequested(skinFolder(fromPath(ctx_.skin().CurrentSkinName)));
}

void TSkinform::Button4Click() {
    // Only a skin the user has in the list and whose skin file was read is saved.
    if (skinlist->currentRow() >= 0 && preview->isEnabled()) {
        previewClick();
        guarded(ctx_.dialogs(), this, [&] { writeCurrentSkin(ctx_.places().configFolder, ctx_.skin().CurrentSkinName); });
    }
    accept();
}

void TSkinform::Button5Click() {
    if (SelectorIndexAtOpen >= 0 && SelectorIndexAtOpen < skinlist->count()) {
        {
            const QSignalBlocker quiet(skinlist);
            skinlist->setCurrentRow(SelectorIndexAtOpen);
        }
        skinlistClick();
        previewClick();
    }
    reject();
}

void TSkinform::Button1Click() {
    const QString target = QString::fromLatin1(MakerWebSite) + QStringLiteral("/Yowlpad/Skins");
    if (!OpenWithShell(ctx_, target, ShowState::Maximised))
        ctx_.dialogs().message(this, QStringLiteral("System Not Setup To Run URL Commands"));
}

} // namespace yp
