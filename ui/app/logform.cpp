/*
 * The log window is a read-only, non-wrapping text box with Save As, Clear and Close buttons.
 * AppendLog adds lines, and every change to the text runs logChange. logChange clears the whole
 * text once its length, with CR LF line breaks, passes kMaxLogText, and leaves a single notice
 * line. Saving joins the lines with CR LF and writes them as UTF-8 through an atomic write.
 */
#include "ui/app/logform.hpp"

#include "platform/files.hpp"
#include "ui/app/appcontext.hpp"
#include "ui/platform/errorbox.hpp"
#include "ui/platform/text.hpp"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace yp {

Tlogform::Tlogform(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("logform"));
    setWindowTitle(QStringLiteral("LOG"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(246, 260);

    GroupBox4 = new QGroupBox(QStringLiteral("Log:"), this);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4->setGeometry(8, 4, 230, 248);

    log = new QPlainTextEdit(GroupBox4);
    log->setObjectName(QStringLiteral("log"));
    log->setGeometry(8, 20, 214, 184);
    log->setReadOnly(true);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text starts with one line, so lines() returns something until the user clears the log.
    log->setPlainText(QStringLiteral("Program Startup"));

    Button4 = new QPushButton(QStringLiteral("Save &As"), GroupBox4);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setGeometry(8, 212, 66, 26);
    Button5 = new QPushButton(QStringLiteral("&Clear"), GroupBox4);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setGeometry(82, 212, 66, 26);
    BitBtn1 = new QPushButton(QStringLiteral("&Close"), GroupBox4);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(156, 212, 66, 26);

    logsave.title = QStringLiteral("Save Log File As");
    logsave.filter = QStringLiteral("Log Files (*.Log)|*.log");
    logsave.defaultExt = QStringLiteral("log");
    logsave.overwritePrompt = true;

    connect(log, &QPlainTextEdit::textChanged, this, &Tlogform::logChange);
    connect(Button4, &QPushButton::clicked, this, &Tlogform::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &Tlogform::Button5Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void Tlogform::AppendLog(const QString& text) { log->appendPlainText(text); }

QStringList Tlogform::lines() const {
    QStringList out;
    const QTextDocument* doc = log->document();
    // An empty QTextDocument still has one empty block. Without this check an emptied log would
    // give one empty line instead of none.
    if (doc->isEmpty()) return out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) out << b.text();
    return out;
}

qsizetype Tlogform::textLength() const {
    // Example: the lines "ab" and "cde" give characterCount 7 (five letters plus two separators)
    // and blockCount 2. That makes 7 - 1 + 1 = 7, the length of "ab\r\ncde".
    const QTextDocument* doc = log->document();
    // characterCount() holds one separator per line (the last one included); each line
    // break is two characters in the log's text.
    return doc->characterCount() - 1 + (doc->blockCount() - 1);
}

void Tlogform::logChange() {
    // clear() emits textChanged again, and so does the notice line appended after it. Both texts
    // are far below the limit, so the nested calls return at once.
    if (textLength() <= kMaxLogText) return;
    log->clear();
    AppendLog(QStringLiteral("Log Size Too Large..Cleared"));
}

void Tlogform::Button4Click() {
    const auto chosen = ctx_.dialogs().saveFile(this, logsave);
    if (!chosen) return;
    QString text;
    // Each line, the last one included, ends in CR LF.
    for (const QString& line : lines()) text += line + QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    // Any exception from the write is handed to guarded with the window's dialogs, so it does not
    // leave the click handler.
    guarded(ctx_.dialogs(), this, [&] {
        files::atomicWrite(toPath(*chosen), std::string_view(bytes.constData(), std::size_t(bytes.size())));
    });
}

void Tlogform::Button5Click() {
    // Only a Yes answer empties the text. The clear then passes through logChange like any other
    // change.
    if (ctx_.dialogs().askYesNo(this, QStringLiteral("Clear Log?"))) log->clear();
}

} // namespace yp
