/*
 * Edits a list of people as text, one item per separator, and turns it into lists with the given
 * names first and the family name last. While the user types, cursor signals drive a hint above
 * the editor and a completion popup below it; a separator key or loss of focus runs correctText,
 * which tidies the names. Names given to setStoredPeople are followed through later edits by
 * followEdit, which keeps m_trackedText and m_itemOrigins in step. Reading the people back then
 * returns an unchanged name exactly as it was stored, and parses the other items.
 */
#include "ui/details/PeopleEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMultiHash>
#include <QRegularExpression>
#include <QStringListModel>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/FieldsModel.h"
#include "importExport/PersonNameShapes.h"
#include "ui/details/NameHighlighter.h"
#include "ui/widgets/CompleterDelegate.h"
#include "ui/widgets/ToolTipLabel.h"

// The hint and the popup are children of the editor's parent, not of the editor. They can
// therefore lie outside its rectangle, and they are placed in the parent's coordinates.
PeopleEdit::PeopleEdit(const QString &separator, QWidget *parent)
    : ExpandingTextEdit(parent)
    , m_hintLabel(new ToolTipLabel(parent))
    , m_separator(separator)
    , m_autoCompletePopup(new QListView(parent))
    , m_autoCompleteListModel(new QStringListModel(this))
    , m_delegate(new CompleterDelegate(nullptr, this))
    , m_institutionHint(tr(" (Institution/Organization)"))
{
    new NameHighlighter(separator, this);

    // Floats above the cursor, drawn as the program's tool tips are.
    m_hintLabel->setTextFormat(Qt::RichText);
    m_hintLabel->hide();

    m_autoCompletePopup->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_autoCompletePopup->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_autoCompletePopup->setMinimumHeight(150);
    m_autoCompletePopup->setMinimumWidth(250);
    m_autoCompletePopup->setSizePolicy(QSizePolicy::MinimumExpanding,
                                       QSizePolicy::MinimumExpanding);
    m_autoCompletePopup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_autoCompletePopup->setItemDelegate(m_delegate);
    m_autoCompletePopup->setModel(m_autoCompleteListModel);
    m_autoCompletePopup->hide();

    connect(this, &QTextEdit::cursorPositionChanged, this, &PeopleEdit::displayHint);
    connect(this, &QTextEdit::selectionChanged, this, &PeopleEdit::displayHint);
    connect(this, &QTextEdit::cursorPositionChanged, this, &PeopleEdit::displayAutoComplete);
    connect(this, &QTextEdit::selectionChanged, this, &PeopleEdit::displayAutoComplete);
    connect(m_autoCompletePopup, &QListView::clicked, this,
            &PeopleEdit::acceptAutoCompleteSuggestion);
    connect(this, &QTextEdit::textChanged, this, &PeopleEdit::adjustTypeLine);
    // Unlike textChanged, this signal tells where the text changed, which followEdit needs. It is
    // tied to the document held now; a replacement document would need its own connection.
    connect(document(), &QTextDocument::contentsChange, this, &PeopleEdit::followEdit);
}

PeopleEdit::~PeopleEdit() = default;

// Puts a typed name into the form "family, given". "john smith" has no comma, so the last word
// moves to the front, giving "smith, john", and the two single words are capitalised to "Smith,
// John". "martin luther king" becomes "King, martin luther": two given names are left as typed.
QString PeopleEdit::formatName(const QString &name)
{
    QString r = name;
    if (!r.contains(QLatin1Char(',')) && !isBodyName(r)) {
        const QStringList parts = r.split(QLatin1Char(' '));
        if (parts.size() > 1)
            r = parts.last() + QStringLiteral(", ")
                    + parts.mid(0, parts.size() - 1).join(QLatin1Char(' '));
    }
    // A trailing comma is dropped, and a missing space after a comma is added. The split below
    // relies on that space, as it skips two characters.
    r.remove(QRegularExpression(QStringLiteral(",$")));
    r.replace(QRegularExpression(QStringLiteral(",(\\w)")), QStringLiteral(", \\1"));

    QString first;
    QString last = r;
    const int comma = r.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        // The bound matters for "Smith,,". One comma has been removed, so the length is 6 and the
        // comma stands at 5, which gives -1 and is raised to 0.
        first = r.right(qMax(0, r.length() - comma - 2));
        last = r.left(comma);
    }
    // A family name of several words keeps its case, because a particle may belong in lower case:
    // "van gogh, vincent" becomes "van gogh, Vincent".
    if (!last.isEmpty() && last.split(QLatin1Char(' ')).size() == 1)
        last[0] = last.at(0).toUpper();
    if (!first.isEmpty()) {
        // Parts without a word character, such as a lone dash, do not count as names.
        const QRegularExpression word(QStringLiteral("\\w"));
        int words = 0;
        for (const QString &part : first.split(QLatin1Char(' ')))
            words += part.contains(word) ? 1 : 0;
        if (words == 1)
            first[0] = first.at(0).toUpper();
    }
    first = first.simplified();
    last = last.simplified();
    if (first.isEmpty())
        return last;
    if (last.isEmpty())
        return first;
    return QStringLiteral("%1, %2").arg(last, first);
}

// Decides whether formatName leaves a text without a comma in its order. "Pasteur Institute" has
// two words, so it fails here and would become "Institute, Pasteur"; the user can keep it whole by
// taking the institution entry in the popup.
bool PeopleEdit::isBodyName(const QString &text)
{
    // Two words are as often a person's; three that end in "Organization"
    // or "Institute" are a body's.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.size() >= 3 && !text.contains(QLatin1Char(','))
            && PersonNameShapes::isBodyNameWord(words.last());
}

bool PeopleEdit::canBeBody(const QString &text)
{
    // One word is kept whole anyway, and a comma makes a person of it.
    return !text.contains(QLatin1Char(','))
            && text.simplified().contains(QLatin1Char(' '));
}

// Splits one item into given names followed by the family name: "King, Martin Luther" gives
// "Martin", "Luther", "King". Without a comma the whole text is the one entry, so a body's name
// stays in one piece.
QStringList PeopleEdit::personOfItem(const QString &s)
{
    const int comma = s.lastIndexOf(QLatin1Char(','));
    if (comma < 0)
        return QStringList(s);
    const QRegularExpression nonSpace(QStringLiteral("[^\\s]"));
    QStringList person;
    // Splitting at single spaces yields empty words where spaces stand at the ends or in a row.
    // These must not become given names.
    const auto addGivenNames = [&person, &nonSpace](const QString &text) {
        for (const QString &word : text.split(QLatin1Char(' '))) {
            if (word.contains(nonSpace))
                person.append(word);
        }
    };
    // "King, Martin Luther, Jr.": the suffix goes with the family name, as
    // "King, Jr., Martin Luther" puts it there.
    const int first = s.indexOf(QLatin1Char(','));
    const QString suffix = s.mid(comma + 1).trimmed();
    // With "King, Martin Luther, Jr." the commas are at 4 and 18. The text between them gives
    // "Martin" and "Luther", and the last entry becomes "King, Jr.".
    if (first < comma && s.count(QLatin1Char(',')) == 2
        && DocumentToCiteprocJson::isNameSuffix(suffix, true)) {
        const QString family = s.left(first).simplified();
        addGivenNames(s.mid(first + 1, comma - first - 1));
        if (!family.isEmpty() && !person.isEmpty()) {
            person.append(family + QStringLiteral(", ") + suffix);
            return person;
        }
        // The suffix reading failed because the family name or the given names were missing. Names
        // it collected must go before the last comma is used as the divider instead, or they would
        // appear twice.
        person.clear();
    }
    addGivenNames(s.mid(comma + 1));
    // The family name goes last even when it is empty, since the code that shows a person takes
    // the last entry for it.
    person.append(s.left(comma).simplified());
    return person;
}

// The way back from a list to text: "Martin", "Luther", "King" gives "King, Martin Luther". A
// single entry is returned untouched, spaces included.
QString PeopleEdit::formatName(const QStringList &person)
{
    if (person.isEmpty())
        return QString();
    if (person.size() == 1)
        return person.first();
    return (person.last() + QStringLiteral(", ")
            + person.mid(0, person.size() - 1).join(QLatin1Char(' ')))
            .simplified();
}

// Walks the document item by item with its own cursor, rewriting names in place and, with
// removeEmpty, deleting blank items. includeCurrentLine decides whether the name being typed may
// be rewritten too.
void PeopleEdit::correctText(bool removeEmpty, bool includeCurrentLine)
{
    QTextDocument *doc = document();
    // The search works within one paragraph at a time, so a line-break separator is not itself
    // found and the end-of-text alternative marks where the item stops. A separator inside a line
    // is matched directly.
    const QRegularExpression items(QRegularExpression::escape(m_separator) + QStringLiteral("|$"));
    const bool singleLine = !m_separator.contains(QLatin1Char('\n'));
    QTextCursor cursor(doc);
    int item = 0;
    bool skip = false;
    bool firstPass = true;
    // An item still showing a stored name keeps its text: its line type
    // follows the item's place, which a name added above it moves.
    const QVector<int> stored = itemOrigins(toPlainText().split(m_separator));
    // Two counters run side by side. This one includes blank items and indexes the origins, which
    // were worked out before the text is altered; item counts filled ones and indexes m_lineTypes.
    int rawItem = -1;
    while (!cursor.atEnd()) {
        ++rawItem;
        // There is no separator to step over before the first item, nor after a blank item was
        // removed, as its separator went with it.
        if (!firstPass && !skip) {
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor,
                                m_separator.length());
            if (singleLine) {
                // Items of one line are always separated by "; ".
                if (doc->characterAt(cursor.position()) != QLatin1Char(' '))
                    cursor.insertText(QStringLiteral(" "));
                else
                    cursor.movePosition(QTextCursor::NextCharacter);
            }
        }
        firstPass = false;
        const QTextCursor match = doc->find(items, cursor);
        const QTextBlock block = cursor.block();
        const int end
                = match.isNull() ? block.position() + block.length() - 1 : match.selectionStart();
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        const QString text = cursor.selectedText().simplified();
        if (!text.isEmpty()) {
            const QString formatted = formatName(text);
            if (item >= m_lineTypes.size())
                m_lineTypes.append(AutoFormat);
            const bool storedText = stored.value(rawItem, -1) >= 0;
            // Rewriting needs all of these: the form differs, the item is not a stored name, its
            // type is still AutoFormat, and the current line is either allowed or not concerned.
            if (formatted != text && !storedText && m_lineTypes.at(item) == AutoFormat
                && (includeCurrentLine || textCursor().blockNumber() != item))
                cursor.insertText(formatted);
            // Leaves the cursor at the end of the item, where the next pass expects the separator.
            cursor.clearSelection();
            ++item;
            skip = false;
        } else if (removeEmpty) {
            // In "A", blank, "B" on three lines, the blank line's separator is deleted and the
            // cursor then stands before "B". The next pass must not move first, hence skip.
            if (cursor.hasSelection())
                cursor.removeSelectedText();
            for (int i = 0; i < m_separator.length(); ++i)
                cursor.deleteChar();
            skip = true;
        } else {
            cursor.clearSelection();
        }
    }
}

// Makes the present text the starting point for tracking. Each item gets the index of its stored
// person, or -1 when none matches.
void PeopleEdit::setStoredPeople(const QList<QStringList> &people)
{
    m_storedPeople = people;
    m_trackedText = toPlainText();
    m_itemOrigins = originsByText(m_trackedText.split(m_separator));
}

// Gives the text by which a stored person is recognised. It is simplified even for a single entry,
// because it is compared with simplified items.
QString PeopleEdit::shownText(const QStringList &person)
{
    if (person.isEmpty())
        return QString();
    QString text = person.last();
    if (person.size() > 1)
        text += QStringLiteral(", ") + person.mid(0, person.size() - 1).join(QLatin1Char(' '));
    return text.simplified();
}

QVector<int> PeopleEdit::originsByText(const QStringList &items) const
{
    QVector<int> origins(items.size(), -1);
    QVector<bool> claimed(m_storedPeople.size(), false);
    claimByText(items, &origins, &claimed);
    return origins;
}

void PeopleEdit::claimByText(const QStringList &items, QVector<int> *origins,
                             QVector<bool> *claimed) const
{
    // Each stored name stands for one item at most, the first of its text
    // not yet taken: a second item of the same text is the user's.
    QMultiHash<QString, int> byText;
    // Runs backwards because QMultiHash finds the most recently inserted value first. If persons 0
    // and 2 have the same text, 2 goes in before 0, so the first matching item gets 0.
    for (int i = m_storedPeople.size() - 1; i >= 0; --i) {
        if (!claimed->at(i) && !m_storedPeople.at(i).isEmpty())
            byText.insert(shownText(m_storedPeople.at(i)), i);
    }
    for (int i = 0; i < items.size() && !byText.isEmpty(); ++i) {
        // An item that already has its origin from tracking is left alone.
        if (origins->at(i) >= 0)
            continue;
        const auto found = byText.find(items.at(i).simplified());
        if (found == byText.end())
            continue;
        (*origins)[i] = found.value();
        (*claimed)[found.value()] = true;
        byText.erase(found);
    }
}

QVector<int> PeopleEdit::itemOrigins(const QStringList &items) const
{
    QVector<int> origins(items.size(), -1);
    QVector<bool> claimed(m_storedPeople.size(), false);
    // The items followed through the edits first, then the others by text:
    // a line cut and pasted elsewhere is still the name it was.
    if (items.join(m_separator) == m_trackedText && m_itemOrigins.size() == items.size()) {
        // A tracked origin counts only if it is in range, not yet taken, and the item still reads
        // as that stored name. Whatever fails is left at -1 for the search by text.
        for (int i = 0; i < items.size(); ++i) {
            const int origin = m_itemOrigins.at(i);
            if (origin < 0 || origin >= m_storedPeople.size() || claimed.at(origin)
                || items.at(i).simplified() != shownText(m_storedPeople.at(origin)))
                continue;
            origins[i] = origin;
            claimed[origin] = true;
        }
    }
    claimByText(items, &origins, &claimed);
    return origins;
}

// Carries the item origins over one change of the document. It finds the changed stretch, keeps
// the origins before and after it, and decides about the items at its edges. When the change
// cannot be placed, it matches by text again.
void PeopleEdit::followEdit(int position, int removed, int added)
{
    Q_UNUSED(added)
    const QString before = m_trackedText;
    const QString after = toPlainText();
    // A change of format alone is reported too, but moves no item.
    if (before == after)
        return;
    // Updated ahead of the returns below, both of which leave origins belonging to this new text.
    m_trackedText = after;
    const QStringList oldItems = before.split(m_separator);
    const QStringList newItems = after.split(m_separator);
    // The document counts a last paragraph mark that the text does not
    // show: the change is measured on the text.
    int cut = qMin(removed, before.size() - position);
    // Replacing cut characters by put characters must account for the difference in length. Say
    // "ab" becomes "aXb" and the report is position 1, removed 1: cut is 1 and put is 2. The
    // shared "b" is then trimmed below, leaving cut 0 and put 1, the inserted "X".
    int put = cut + after.size() - before.size();
    // The document reports a paste as the rest of the paragraph replaced
    // too: the change starts where it says, and ends where the texts part.
    while (cut > 0 && put > 0 && position + cut <= before.size() && position + put <= after.size()
           && before.at(position + cut - 1) == after.at(position + put - 1)) {
        --cut;
        --put;
    }
    // Here the origins cannot be carried over: their number does not fit, the range is impossible,
    // the text was replaced as a whole, or the texts differ outside the change. Filling an empty
    // text also counts as a whole replacement, with position and cut both 0.
    if (m_itemOrigins.size() != oldItems.size() || position < 0 || cut < 0 || put < 0
        || position + put > after.size() || (position == 0 && cut == before.size())
        || before.leftRef(position) != after.leftRef(position)
        || before.midRef(position + cut) != after.midRef(position + put)) {
        m_itemOrigins = originsByText(newItems);
        return;
    }
    // Separators before a position give the index of the item there. Take lines A, B, C with "B"
    // and its line break deleted: position 2, cut 2, put 0. The first item is 1, the last old item
    // 2 and the last new item 1; the two starts below come to 2 and 4.
    const int firstItem = before.leftRef(position).count(m_separator);
    const int lastOldItem = before.leftRef(position + cut).count(m_separator);
    const int lastNewItem = after.leftRef(position + put).count(m_separator);
    int firstStart = 0;
    for (int i = 0; i < firstItem; ++i)
        firstStart += oldItems.at(i).size() + m_separator.size();
    int lastStart = firstStart;
    for (int i = firstItem; i < lastOldItem; ++i)
        lastStart += oldItems.at(i).size() + m_separator.size();
    // Items before the change keep their origins. Those it touches start at -1, as if newly typed.
    QVector<int> origins = m_itemOrigins.mid(0, firstItem);
    QVector<int> changed(lastNewItem - firstItem + 1, -1);
    // An item the change only follows or only precedes is still the same
    // item: deleting the first of two equal lines leaves the second.
    const bool firstWhole = position >= firstStart + oldItems.at(firstItem).size();
    // In the example of A, B and C the change ends at 4, where C starts, so C is whole. B is not,
    // since the change starts before its end.
    const bool lastWhole = position + cut <= lastStart;
    if (firstWhole && newItems.at(firstItem) == oldItems.at(firstItem))
        changed[0] = m_itemOrigins.at(firstItem);
    // C's origin moves to the new item 1, giving origins 0 and 2. The further tests keep an origin
    // already set from being overwritten, and keep one old item from passing its origin to two new
    // ones.
    if (lastWhole && newItems.at(lastNewItem) == oldItems.at(lastOldItem)
        && changed.constLast() < 0 && (lastOldItem != firstItem || changed.constFirst() < 0))
        changed.last() = m_itemOrigins.at(lastOldItem);
    origins += changed;
    // The three pieces together hold one origin per new item, which the size test above requires
    // at the next edit.
    origins += m_itemOrigins.mid(lastOldItem + 1);
    m_itemOrigins = origins;
}

QList<QStringList> PeopleEdit::people() const
{
    return readPeople(nullptr);
}

// Runs parallel to people(): an index into the stored people for an unchanged name, -1 for one the
// user entered.
QVector<int> PeopleEdit::peopleOrigins() const
{
    QVector<int> origins;
    readPeople(&origins);
    return origins;
}

// True while the surviving stored names stand at their old indexes. Removing the last name keeps
// the order; a new name between the first two gives 0, -1, 1, and the 1 at index 2 makes it false.
bool PeopleEdit::keepsOrder() const
{
    const QVector<int> origins = peopleOrigins();
    for (int i = 0; i < origins.size(); ++i) {
        if (origins.at(i) >= 0 && origins.at(i) != i)
            return false;
    }
    return true;
}

QList<QStringList> PeopleEdit::readPeople(QVector<int> *origins) const
{
    QList<QStringList> persons;
    const QStringList parts = toPlainText().split(m_separator);
    const QVector<int> stored = itemOrigins(parts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString s = parts.at(i).simplified();
        if (s.isEmpty())
            continue;
        // A stored person is returned as stored because the text may not show how the names were
        // divided. "Mary Ann" kept as one given name would be parsed from "Smith, Mary Ann" as
        // two.
        const int origin = stored.at(i);
        persons.append(origin >= 0 ? m_storedPeople.at(origin) : personOfItem(s));
        if (origins)
            origins->append(origin);
    }
    return persons;
}

QString PeopleEdit::getCurrentName() const
{
    return textCursor().block().text();
}

int PeopleEdit::getCurrentLine() const
{
    return textCursor().blockNumber();
}

QString PeopleEdit::getCurrentLineText() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.isNull())
        return QString();
    // value() yields an empty text if the split has no such line.
    return toPlainText().split(QLatin1Char('\n')).value(cursor.blockNumber());
}

// Ranks a suggestion by its runs of letters. A run that begins with a query word adds 1, one that
// equals it adds 2, on top of a base of 1. "Smith, John" against "smith" and "jo" scores 1 + 2 + 1
// = 4.
int PeopleEdit::scoreMatch(const QString &value, const QStringList &words) const
{
    int score = 1;
    QStringList runs;
    QString run;
    for (const QChar ch : value) {
        // Digits, hyphens and other signs end a run, so "Anne-Marie" counts as two names.
        const bool letter = (ch.unicode() < 0x80
                             && ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
                                 || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))))
                || (ch.unicode() >= 0x80 && ch.isLetter());
        if (letter) {
            run.append(ch);
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    for (const QString &r : qAsConst(runs)) {
        for (const QString &word : words) {
            if (r.startsWith(word, Qt::CaseInsensitive))
                score += r.compare(word, Qt::CaseInsensitive) == 0 ? 2 : 1;
        }
    }
    return score;
}

void PeopleEdit::setText(const QString &text)
{
    QTextEdit::setText(text);
    // Done after the text is set, because the cursor signals of that change can bring the popup
    // up.
    m_autoCompletePopup->hide();
}

void PeopleEdit::setAutoCompleteEnabled(bool on)
{
    // Focus comes first, since displayAutoComplete hides the popup when neither it nor the editor
    // has the focus.
    setFocus(Qt::OtherFocusReason);
    m_autoCompleteEnabled = on;
    positionAutoComplete();
    m_autoCompletePopup->setVisible(on);
    m_autoCompletePopup->raise();
}

void PeopleEdit::displayHint()
{
    if (textCursor().hasSelection() || !hasFocus() || isReadOnly()) {
        m_hintLabel->hide();
        return;
    }
    const QString first = QStringLiteral("<i>%1</i>").arg(tr("First Names"));
    const QString last = tr("Last Name");
    const QString line = textCursor().block().text();
    // In "King, Martin" the comma is at 4. With the cursor at 4 or before, the family name is
    // bold; from 5 on, the given names are.
    const int comma = line.lastIndexOf(QLatin1Char(','));
    const QString pattern = comma < 0 || comma >= textCursor().positionInBlock()
            ? QStringLiteral("<b>%1</b>, %2")
            : QStringLiteral("%1, <b>%2</b>");
    // The label shows rich text, in which a plain line break would not start a new line.
    QString separator = m_separator;
    separator.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    m_hintLabel->setText(pattern.arg(last, first) + separator
                         + QStringLiteral("%1, %2").arg(last, first) + separator + QChar(0x2026));
    // Width and height are used below to place the label, so it must have taken the size of its
    // new text.
    m_hintLabel->adjustSize();
    const int frame = QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // Centred on the cursor, but not further left than the editor's own edge.
    const int x = qMax(this->x(),
                       this->x() + cursorRect().left() + frame + 2 - m_hintLabel->width() / 2);
    const int y = this->y() - m_hintLabel->height() - QFontMetrics(currentFont()).descent() - 1;
    m_hintLabel->move(x, y);
    m_hintLabel->show();
    m_hintLabel->raise();
}

// Places the popup directly beneath the editor and as wide, so it has to be called again after the
// editor has moved or grown.
void PeopleEdit::positionAutoComplete()
{
    const QRect wanted(x(), y() + height(), width(),
                       qMax(m_autoCompletePopup->minimumSizeHint().height(),
                            m_autoCompletePopup->minimumHeight()));
    if (m_autoCompletePopup->geometry() != wanted)
        m_autoCompletePopup->setGeometry(wanted);
}

void PeopleEdit::showPopup()
{
    if (m_autoCompletePopup->isHidden())
        m_autoCompletePopup->show();
    m_autoCompletePopup->raise();
}

// Runs on cursor and selection signals and decides between hiding the popup and refilling it from
// the words on the current line.
void PeopleEdit::displayAutoComplete()
{
    if (!m_autoCompleteModel || !isVisible() || isReadOnly()
        || (!hasFocus() && !m_autoCompletePopup->hasFocus()) || textCursor().hasSelection()) {
        m_autoCompletePopup->hide();
        return;
    }
    const QString name = getCurrentName();
    const int block = textCursor().blockNumber();
    if (block != m_lastBlockNumber) {
        // Nothing is proposed on a line until its text changes.
        m_lastBlockNumber = block;
        m_lastName = name;
        setFocus();
        m_autoCompleteEnabled = true;
        positionAutoComplete();
        m_autoCompletePopup->setCurrentIndex(m_autoCompleteListModel->index(0));
        m_autoCompletePopup->hide();
        return;
    }
    // m_lastName is the line as it read when the cursor came to it, so moving within an unchanged
    // line proposes nothing. The flag is off after a suggestion was taken or Escape pressed.
    if (name == m_lastName || !m_autoCompleteEnabled) {
        m_autoCompletePopup->hide();
        return;
    }
    // "Smith, Jo" is searched as "smith" and "jo", so the order of family and given names does not
    // matter.
    QString query = name;
    query.replace(QLatin1Char(','), QLatin1Char(' '));
    const QStringList words = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    m_delegate->setHighlightedPhrases(words);
    updateAutoCompleteModel(words);
    if (m_autoCompleteListModel->rowCount() > 0) {
        positionAutoComplete();
        showPopup();
    } else {
        m_autoCompletePopup->hide();
    }
}

// Rebuilds the popup's list: collects the distinct names, keeps those that fit the query words,
// adds the typed text as an institution where possible, and sorts the result.
void PeopleEdit::updateAutoCompleteModel(const QStringList &words)
{
    m_autoCompleteModel->update();
    QStringList values;
    for (const QString &value : m_autoCompleteModel->displayedStrings()) {
        const QString trimmed = value.trimmed();
        if (!values.contains(trimmed))
            values.append(trimmed);
    }
    if (!words.isEmpty()) {
        if (!m_lastQueryWord.isEmpty() && words.last().startsWith(m_lastQueryWord)) {
            // The word was extended: narrow what the popup already offers.
            values = m_autoCompleteListModel->stringList();
            // This entry is the user's own text with the hint attached, not a known name, so it
            // must not be matched as one.
            values.removeAll(m_typedCandidate);
        }
        m_lastQueryWord = words.last();
    }
    QList<CompletionCandidate> candidates;
    for (const QString &value : qAsConst(values)) {
        bool matches = true;
        // Every query word has to begin a word of the name: "jo" fits "Smith, John", "ohn" does
        // not. Escaping keeps a typed dot or bracket literal, and an empty query lets all names
        // through.
        for (const QString &word : words) {
            const QRegularExpression start(QStringLiteral("\\b") + QRegularExpression::escape(word),
                                           QRegularExpression::CaseInsensitiveOption);
            if (!start.match(value).hasMatch()) {
                matches = false;
                break;
            }
        }
        if (matches)
            candidates.append({value, scoreMatch(value, words)});
    }
    // The typed text as a body's name, where it can be one.
    const QString typed = getCurrentLineText();
    m_typedCandidate = canBeBody(typed) ? typed + m_institutionHint : QString();
    // Two exact matches score 5 in scoreMatch, so 9999 lies far above ordinary names.
    if (!m_typedCandidate.isEmpty())
        candidates.append({m_typedCandidate, 9999});
    // The operands are swapped, so the candidate that compares greatest comes first.
    std::sort(candidates.begin(), candidates.end(),
              [](const CompletionCandidate &a, const CompletionCandidate &b) { return b < a; });
    QStringList texts;
    for (const CompletionCandidate &candidate : qAsConst(candidates))
        texts.append(candidate.text);
    m_autoCompleteListModel->setStringList(texts);
}

// Replaces the cursor's line with the chosen entry. It needs a valid current row in the popup:
// without one the value is empty, and the line would be emptied.
void PeopleEdit::acceptAutoCompleteSuggestion()
{
    const QModelIndex current = m_autoCompletePopup->currentIndex();
    QString value = current.data(Qt::DisplayRole).toString();
    // The hint is there for display and must not get into the name.
    if (!m_typedCandidate.isEmpty() && value == m_typedCandidate)
        value.chop(m_institutionHint.length());
    const int line = getCurrentLine();
    // The list may be shorter than the text has lines, so it is filled up before the line is
    // marked.
    while (m_lineTypes.size() <= line)
        m_lineTypes.append(AutoFormat);
    // Marked before correctText runs, which would otherwise turn a chosen "Pasteur Institute"
    // around.
    m_lineTypes[line] = KeepAsEntered;

    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(value);
    setTextCursor(cursor);

    correctText(true, false);
    setFocus();
    // The insertion above can reopen the popup through the cursor signals. It is therefore
    // switched off and hidden at the end; moving to another line switches it on again.
    m_autoCompleteEnabled = false;
    positionAutoComplete();
    m_autoCompletePopup->hide();
}

void PeopleEdit::adjustTypeLine()
{
    const int line = getCurrentLine();
    // A line cut down to one character or none counts as begun anew. It loses the mark left by an
    // accepted suggestion, and completion is allowed again.
    if (line < m_lineTypes.size() && getCurrentName().length() <= 1) {
        m_lineTypes[line] = AutoFormat;
        m_autoCompleteEnabled = true;
    }
}

// The editor keeps the focus while the popup is open, so the popup's keys are handled here. A key
// that does not apply to it goes on to the editor.
void PeopleEdit::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = m_autoCompletePopup->currentIndex();
    const int rows = m_autoCompleteListModel->rowCount();
    const bool popupShown = m_autoCompletePopup->isVisible();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (popupShown && current.isValid()) {
            acceptAutoCompleteSuggestion();
            return;
        }
        break;
    case Qt::Key_Escape:
        setFocus();
        m_autoCompleteEnabled = false;
        m_autoCompletePopup->hide();
        return;
    case Qt::Key_Space:
        if (event->modifiers() & Qt::ControlModifier) {
            setFocus();
            m_autoCompleteEnabled = true;
            // Shows the list as it was last filled; the next change of the text refills it.
            showPopup();
            return;
        }
        break;
    case Qt::Key_Up:
        if (popupShown && current.isValid()) {
            // The selection wraps around: with 5 rows, Up from row 0 goes to row 4, and Down from
            // row 4 goes to row 0.
            const int row = current.row() == 0 ? rows - 1 : current.row() - 1;
            m_autoCompletePopup->setCurrentIndex(m_autoCompleteListModel->index(row));
            return;
        }
        break;
    case Qt::Key_Down:
        if (popupShown) {
            // With no row selected yet, Down starts at the first one, whereas Up is left to the
            // editor.
            const int row = !current.isValid() || current.row() >= rows - 1 ? 0 : current.row() + 1;
            m_autoCompletePopup->setCurrentIndex(m_autoCompleteListModel->index(row));
            return;
        }
        break;
    default:
        break;
    }
    ExpandingTextEdit::keyPressEvent(event);
}

void PeopleEdit::keyReleaseEvent(QKeyEvent *event)
{
    // On release the separator is already in the text, so the name before it can be tidied. Blank
    // items are kept, or the line just opened for the next name would be deleted.
    ExpandingTextEdit::keyReleaseEvent(event);
    if (isSeparatorKey(Qt::Key(event->key())))
        correctText(false, false);
}

void PeopleEdit::focusInEvent(QFocusEvent *event)
{
    displayHint();
    ExpandingTextEdit::focusInEvent(event);
}

void PeopleEdit::focusOutEvent(QFocusEvent *event)
{
    m_hintLabel->hide();
    // Focus that moves to the popup does not end the edit, and tidying now could alter the line a
    // suggestion is about to replace. Otherwise the current line is tidied too, as the user has
    // left it.
    if (!m_autoCompletePopup->hasFocus()) {
        m_autoCompletePopup->hide();
        correctText(true, true);
    }
    ExpandingTextEdit::focusOutEvent(event);
}

#include "moc_PeopleEdit.cpp"
