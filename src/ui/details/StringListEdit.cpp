/*
 * Keeps a list of items purely as text: stringList() and stringSet() split it anew on each call,
 * and nothing else stores the items. A key press passes the comma rule, the length limit and the
 * completion popup before the base class inserts it; the item around the cursor then becomes the
 * completion prefix. A chosen completion comes back through acceptCompletionText(), which rewrites
 * that item up to the cursor.
 */
#include "ui/details/StringListEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegExp>
#include <QStyle>
#include <QToolTip>

#include "ui/details/TextEditCompleter.h"

// Each match is one character long; the code that steps past a separator with + 1 relies on it.
static const QRegExp &stringListEditSeparator()
{
    static const QRegExp separator(QStringLiteral(";|\\n|\\r"), Qt::CaseSensitive);
    return separator;
}

StringListEdit::StringListEdit(QWidget *parent)
    : ExpandingTextEdit(parent)
    , m_exampleLabel(nullptr, Qt::ToolTip)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_exampleLabel.setPalette(QToolTip::palette());
    m_exampleLabel.setBackgroundRole(QPalette::ToolTipBase);
    m_exampleLabel.setAutoFillBackground(true);
    m_exampleLabel.hide();
}

StringListEdit::~StringListEdit() = default;

void StringListEdit::setItemName(const QString &name)
{
    m_exampleLabel.setText(tr("%1 1; %1 2; ...").arg(name));
    // No layout sizes this parentless label, and focusInEvent() needs its height to place it above
    // the field.
    m_exampleLabel.adjustSize();
}

void StringListEdit::setCompleter(QCompleter *completer)
{
    m_itemCompleter = completer;
    completer->setWidget(this);
    connect(completer, QOverload<const QString &>::of(&QCompleter::activated), this,
            &StringListEdit::acceptCompletionText);
}

QString StringListEdit::text() const
{
    return toPlainText();
}

QStringList StringListEdit::stringList() const
{
    QStringList items;
    const QStringList parts = toPlainText().split(stringListEditSeparator(), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString item = part.trimmed();
        // Skipping empty parts is not enough: "a; ;b" splits into "a", " " and "b", and the blank
        // one is empty only once trimmed.
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

QStringList StringListEdit::stringSet() const
{
    QStringList items = stringList();
    // Compares with case: "Red" and "red" both stay.
    items.removeDuplicates();
    return items;
}

int StringListEdit::cursorPosition() const
{
    return textCursor().position();
}

QString StringListEdit::replaceCommasWithSemicolons(const QString &text)
{
    return QString(text).replace(QLatin1Char(','), QLatin1Char(';'));
}

void StringListEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Comma: {
        QTextCursor cursor = textCursor();
        cursor.insertText(QStringLiteral(";"));
        setTextCursor(cursor);
        return;
    }
    default:
        if (itemIsFull(event))
            return;
        // QCompleter offers a key typed at its popup to this edit first and acts on it only if the
        // edit leaves it ignored.
        if (TextEditCompleter::isPopupKey(event->key()) && m_itemCompleter
            && m_itemCompleter->popup()->isVisible()) {
            // The completer's popup takes the key.
            event->ignore();
            return;
        }
        break;
    }

    ExpandingTextEdit::keyPressEvent(event);
    if (event->key() == Qt::Key_Backspace || !m_itemCompleter)
        return;
    const QString plainText = toPlainText();
    // The number of separators before the cursor is the item's index. In "red; gr" with the cursor
    // at the end it is 1, giving the prefix "gr". Empty parts must be kept, or "a;;b" would shift
    // the index.
    const int itemIndex = plainText.left(cursorPosition()).count(stringListEditSeparator());
    const QString prefix = plainText.split(stringListEditSeparator(), Qt::KeepEmptyParts)
                                   .value(itemIndex)
                                   .trimmed();
    if (prefix.isEmpty())
        return;
    m_itemCompleter->setCompletionPrefix(prefix);
    m_itemCompleter->complete();
}

bool StringListEdit::itemIsFull(const QKeyEvent *event) const
{
    const QString typed = event->text();
    // Keys without printable text, such as Backspace, must reach the edit; typing over a selection
    // replaces it, and a separator starts another item.
    if (m_itemMaxLength <= 0 || typed.isEmpty() || !typed.at(0).isPrint()
        || textCursor().hasSelection() || typed.contains(stringListEditSeparator()))
        return false;
    // The item is stored trimmed: spaces around it do not count.
    const QString plainText = toPlainText();
    const int position = textCursor().position();
    // In "red; green" with the cursor at 7, the separator at 3 gives start 4 and end becomes 10,
    // so the trimmed item has 5 characters. Without a separator before it, -1 + 1 gives 0.
    const int start = plainText.left(position).lastIndexOf(stringListEditSeparator()) + 1;
    int end = plainText.indexOf(stringListEditSeparator(), position);
    if (end < 0)
        end = plainText.size();
    return plainText.mid(start, end - start).trimmed().size() >= m_itemMaxLength
            && !(typed.trimmed().isEmpty());
}

void StringListEdit::focusInEvent(QFocusEvent *event)
{
    if (!isReadOnly()) {
        m_exampleLabel.show();
        const QPoint topLeft = mapToGlobal(QPoint(0, 0));
        m_exampleLabel.move(
                topLeft.x() + QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2,
                topLeft.y() - m_exampleLabel.height());
    }
    ExpandingTextEdit::focusInEvent(event);
}

void StringListEdit::focusOutEvent(QFocusEvent *event)
{
    m_exampleLabel.hide();
    ExpandingTextEdit::focusOutEvent(event);
}

void StringListEdit::insertFromMimeData(const QMimeData *source)
{
    // Only what the user brings in has its commas turned into separators: a
    // stored item may hold a comma ("Smith, J.") and must stay one item.
    if (source->hasText() && source->text().contains(QLatin1Char(','))) {
        // Carries the plain text only, and lives just for the call below.
        QMimeData separated;
        separated.setText(replaceCommasWithSemicolons(source->text()));
        ExpandingTextEdit::insertFromMimeData(&separated);
        return;
    }
    ExpandingTextEdit::insertFromMimeData(source);
}

void StringListEdit::acceptCompletionText(const QString &completionText)
{
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    const int separator = toPlainText().left(position).lastIndexOf(stringListEditSeparator());
    const int itemStart = separator < 0 ? 0 : separator + 1;
    // The replaced range begins right after the separator and includes any space there, so the
    // space is put back: "red; gr" with "green" chosen becomes "red; green".
    const QString insertion = separator < 0 ? completionText : QLatin1Char(' ') + completionText;
    cursor.setPosition(itemStart);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    cursor.insertText(insertion);
    setTextCursor(cursor);
}

#include "moc_StringListEdit.cpp"
