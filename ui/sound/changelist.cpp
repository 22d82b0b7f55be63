#include "ui/sound/changelist.hpp"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace yp::changelist {

namespace {

// However long the reasons, the list stays about this wide and wraps them.
constexpr int kReasonsWidth = 300;

// The tree view sizes its rows as if no text wrapped: this gives the reasons' column the height
// of its text wrapped to the column's width, so a long reason shows whole on more lines.
class WrappedText : public QStyledItemDelegate {
public:
    explicit WrappedText(QTreeView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const int icon = item.icon.isNull() ? 0 : item.decorationSize.width() + 8;
        const int width = view_->columnWidth(index.column()) - icon - 8;
        if (width <= 0 || item.text.isEmpty()) return size;
        const QRect text = item.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, item.text);
        size.setHeight(std::max(size.height(), text.height() + 4));
        return size;
    }

private:
    QTreeView* view_;
};

int reasonsColumn(const QTreeWidget* list) { return list->columnCount() - 1; }

} // namespace

void setUp(QTreeWidget* list, const QStringList& captions) {
    list->setObjectName(QStringLiteral("changelist"));
    list->setColumnCount(int(captions.size()));
    list->setHeaderLabels(captions);
    list->setRootIsDecorated(false);
    // A long reason wraps onto more lines of its row instead of running off the right edge.
    list->setUniformRowHeights(false);
    list->setWordWrap(true);
    list->setTextElideMode(Qt::ElideNone);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setAlternatingRowColors(true);
    // A list to read, not to pick from: Enter goes to OK.
    list->setFocusPolicy(Qt::NoFocus);
}

bool showGameReady(QTreeWidgetItem* row, const QStringList& reasons) {
    const int column = reasonsColumn(row->treeWidget());
    QStyle* style = row->treeWidget()->style();
    // The same mark the sound list gives a sound the game will not play; a sound it plays gets a
    // tick, which also keeps its "Yes" clear of the lengths beside it.
    if (reasons.isEmpty()) {
        row->setIcon(column, style->standardIcon(QStyle::SP_DialogApplyButton));
        row->setText(column, QStringLiteral("Yes"));
        return true;
    }
    row->setIcon(column, style->standardIcon(QStyle::SP_MessageBoxWarning));
    row->setText(column, reasons.join(QStringLiteral("; ")));
    row->setToolTip(column, QStringLiteral("The game will not play this sound:\n") + reasons.join(QLatin1Char('\n')));
    return false;
}

void fitColumns(QTreeWidget* list) {
    const int reasons = reasonsColumn(list);
    for (int c = 0; c < reasons; ++c) {
        list->resizeColumnToContents(c);
        list->setColumnWidth(c, list->columnWidth(c) + 16);
    }
    list->resizeColumnToContents(reasons);
    list->setColumnWidth(reasons, std::min(list->columnWidth(reasons) + 16, kReasonsWidth));
    list->header()->setStretchLastSection(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setItemDelegateForColumn(reasons, new WrappedText(list));
    // The rows' heights follow the reasons' width: the view measures them again when it changes.
    QObject::connect(list->header(), &QHeaderView::sectionResized, list, [list, reasons](int column) {
        if (column == reasons) list->doItemsLayout();
    });
}

void offerComparing(QTreeWidget* list, QDialogButtonBox* buttons, const QString& tip,
                    const std::function<void(int row)>& compare) {
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFocusPolicy(Qt::StrongFocus);
    if (list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
    QPushButton* ab = buttons->addButton(QStringLiteral("&A/B..."), QDialogButtonBox::ActionRole);
    ab->setObjectName(QStringLiteral("abbutton"));
    ab->setToolTip(tip);
    QObject::connect(ab, &QPushButton::clicked, list, [list, compare] { compare(list->currentIndex().row()); });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
                     [list, compare](QTreeWidgetItem* item) { compare(list->indexOfTopLevelItem(item)); });
}

QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QVBoxLayout* layOut(QDialog* dialog, QWidget* intro, QTreeWidget* list, const QList<QWidget*>& below) {
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(intro);
    layout->addWidget(list, 1);
    for (QWidget* w : below) layout->addWidget(w);
    return layout;
}

void fitDialog(QDialog* dialog, QTreeWidget* list, int least, int most, int height) {
    const int wanted = list->header()->length() + 2 * list->frameWidth() + 40;
    dialog->resize(std::clamp(wanted, least, most), height);
}

} // namespace yp::changelist
