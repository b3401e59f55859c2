/*
 * Keeps cited documents as tokens in a line of text, with a map from token to citation. The text
 * decides order and membership, the map supplies document and options, and a token counts as cited
 * when it equals a key exactly. User edits arrive through textChanged, which sends the query and
 * drops unmatched entries, and cursorPositionChanged, which confirms the token being left and
 * selects the one entered. Both slots stay idle while m_updating is set, so code that writes the
 * text itself has to update the indexes too.
 */
#include "DocumentListEdit.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Copies everything but the document. An option added to the citation has to be copied here and in
// setCitationOptions, which goes the other way, or it is lost between field and editor.
CitationCluster::CitationOptions documentListEditOptions(const CitationCluster::Citation &citation)
{
    CitationCluster::CitationOptions options;
    options.locatorType = citation.locatorType;
    options.locator = citation.locator;
    options.prefix = citation.prefix;
    options.suffix = citation.suffix;
    options.suppressAuthor = citation.suppressAuthor;
    return options;
}

} // namespace

// The search hint keeps its %1: reset and switchToGroup fill in the group name, and isHint
// compares the part before it.
DocumentListEdit::DocumentListEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_searchHint(tr("Search by author, title or year in %1"))
    , m_additionalReferenceHint(tr("Search for additional reference"))
{
    connect(this, &QLineEdit::textChanged, this, &DocumentListEdit::textChanged);
    connect(this, &QLineEdit::cursorPositionChanged, this,
            &DocumentListEdit::cursorPositionChanged);
}

QString DocumentListEdit::citationsSeparator()
{
    return QStringLiteral(";");
}

// Puts the former flag back instead of clearing it, so a call made inside another guarded section
// does not end that section early.
void DocumentListEdit::setTextQuietly(const QString &text)
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    setText(text);
    m_updating = wasUpdating;
}

// Gives the index of the token that holds the cursor, or -1 for a cursor past the end. A cursor
// right before a separator belongs to the token on its left: in "Smith 2001;Doe 1999", 10 gives 0,
// and 11 leaves 0 remaining after the first token and gives 1.
int DocumentListEdit::getDocumentPosition(int cursor) const
{
    const QString current = text();
    if (cursor > current.length())
        return -1;
    const QStringList tokens = current.split(citationsSeparator());
    int remaining = cursor;
    int position = 0;
    while (position < tokens.size() && tokens.at(position).length() < remaining) {
        remaining -= tokens.at(position).length() + 1;
        ++position;
    }
    return position;
}

bool DocumentListEdit::isHint(const QString &token) const
{
    const QString searchHintStart = m_searchHint.left(m_searchHint.indexOf(QLatin1String("%1")));
    return token.startsWith(searchHintStart) || token.startsWith(m_additionalReferenceHint);
}

QString DocumentListEdit::displayString(Document::Pointer document, bool disambiguate) const
{
    if (!document)
        return QString();
    QString name;
    const auto authors = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    if (!authors.isEmpty() && !authors.first().isEmpty()) {
        // The last part of the first author serves as the name. Separators are taken out of it,
        // since one inside a token would split it in two.
        name = authors.first().last();
        name.remove(citationsSeparator());
    }
    if (name.isEmpty())
        name = tr("No Author");
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    QString result = name;
    if (year != 0)
        result = name + QLatin1Char(' ') + QString::number(year);
    // Numbers the token until it is free or already stands for this document: a second document
    // shown as "Smith 2001" becomes "Smith 2001 (1)", a third "Smith 2001 (2)". The same document
    // gets its existing token back, so its occurrences share one entry.
    if (disambiguate) {
        const QString base = result;
        int counter = 1;
        while (m_citations.contains(result)) {
            if (m_citations.value(result).document == document)
                break;
            result = QStringLiteral("%1 (%2)").arg(base).arg(counter++);
        }
    }
    return result;
}

void DocumentListEdit::updateSearchForDocument(int position)
{
    const QStringList tokens = text().split(citationsSeparator());
    const QString token =
            position >= 0 && position < tokens.size() ? tokens.at(position).trimmed() : QString();
    // A hint is no search text. It clears the search but leaves m_mostRecentSearchQuery as it was.
    if (token.isEmpty() || isHint(token)) {
        emit searchQueryChanged(QString());
        return;
    }
    // Stored with any number such as " (1)", because getUuidOfRecentQuery uses it as a key into
    // m_citations. The query sent for a cited token leaves the number out, as it is no part of the
    // document's data.
    m_mostRecentSearchQuery = token;
    if (m_citations.contains(token))
        emit searchQueryChanged(displayString(m_citations.value(token).document, false));
    else
        emit searchQueryChanged(token);
}

void DocumentListEdit::textChanged(const QString &text)
{
    if (m_updating)
        return;
    updateSearchForDocument(getDocumentPosition(cursorPosition()));
    const QStringList tokens = text.split(citationsSeparator());
    // Editing a cited token turns it back into search text: once "Smith 2001" reads "Smith 200",
    // no token equals its key and the citation is dropped with its options.
    for (auto it = m_citations.begin(); it != m_citations.end();) {
        if (tokens.contains(it.key()))
            ++it;
        else
            it = m_citations.erase(it);
    }
}

void DocumentListEdit::cursorPositionChanged(int oldPosition, int newPosition)
{
    if (m_updating)
        return;
    // The calls below move the cursor and so enter this slot again on the same thread. The inner
    // call fails to get the lock and returns; waiting for it would deadlock. Each exit from here
    // on has to unlock.
    if (!m_mutex.tryLock(0))
        return;
    if (oldPosition < 0 || hasSelectedText()) {
        m_mutex.unlock();
        return;
    }
    const int target = getDocumentPosition(newPosition);
    if (target != m_currentDocumentIndex) {
        const int tokenCount = text().split(citationsSeparator()).size();
        // The old index can lie past the end when tokens were deleted. Confirming replaces one
        // token by one token, so the target computed before it stays valid.
        if (m_currentDocumentIndex >= 0 && m_currentDocumentIndex < tokenCount) {
            confirmDocument(m_currentDocumentIndex);
            emit clearSuggestionSelection();
            emit hideSuggestionList();
        }
        selectDocument(target);
        const QList<CitationCluster::Citation> cited = citations();
        if (target >= 0 && target < cited.size())
            emit updateOptionFields(documentListEditOptions(cited.at(target)));
    }
    m_currentDocumentIndex = target;
    m_mutex.unlock();
}

// Selects the token's text, so that typing replaces it. For position 1 in "Smith 2001;Doe 1999"
// the start is 11 and the end 19. An empty token selects nothing, yet it is still reported when
// the position is new.
void DocumentListEdit::selectDocument(int position)
{
    const int oldIndex = m_selectedDocumentIndex;
    m_selectedDocumentIndex = position;
    const QString current = text();
    int start = 0;
    for (int i = 0; i < position; ++i) {
        const int separator = current.indexOf(citationsSeparator(), start, Qt::CaseSensitive);
        if (separator < 0) {
            start = current.length();
            break;
        }
        start = separator + 1;
    }
    int end = current.indexOf(citationsSeparator(), start, Qt::CaseSensitive);
    if (end < 0)
        end = current.length();
    const QString selection = current.mid(start, end - start);
    if (!selection.isEmpty())
        setSelection(start, selection.length());
    if (position != oldIndex)
        emit selectedDocumentChanged(selection);
}

// Replaces the token with the document last reported through setMostRecentlySelectedDocument.
// Without one, a hint is blanked and other text stays as typed; both return an empty string, which
// callers take as nothing confirmed.
QString DocumentListEdit::confirmDocument(int position)
{
    const int cursor = cursorPosition();
    QStringList tokens = text().split(citationsSeparator());
    if (position < 0 || position >= tokens.size())
        return QString();
    const QString oldToken = tokens.at(position);
    QString newToken;
    if (m_mostRecentlySelectedDocument) {
        newToken = displayString(m_mostRecentlySelectedDocument, true);
        // Only the document is set here; the options keep their defaults until setCitationOptions
        // fills them.
        CitationCluster::Citation citation;
        citation.document = m_mostRecentlySelectedDocument;
        m_citations.insert(newToken, citation);
    } else {
        const QString trimmed = oldToken.trimmed();
        QString emptySearchHint = m_searchHint;
        emptySearchHint.replace(QLatin1String("%1"), QString());
        if (!trimmed.startsWith(m_additionalReferenceHint) && !trimmed.startsWith(emptySearchHint))
            return QString();
    }
    tokens[position] = newToken;
    const QString joined = tokens.join(citationsSeparator());
    // A quiet write skips the pruning in textChanged, so the replaced token's entry may stay in
    // the map until the next edit. citations() goes by the text and does not return it.
    if (joined != text())
        setTextQuietly(joined);

    // setText moved the cursor to the end, so its place is restored. At or after the token's start
    // it shifts by the change in length: when "smi" becomes "Smith 2001" in "smi;Doe 1999", cursor
    // 6 moves to 13, still two characters into "Doe 1999". Before the token it stays put.
    int tokenStart = 0;
    for (int i = 0; i < position; ++i)
        tokenStart += tokens.at(i).length() + 1;
    if (cursor >= tokenStart) {
        const int moved = cursor + newToken.length() - oldToken.length();
        if (moved != cursorPosition()) {
            const bool wasUpdating = m_updating;
            m_updating = true;
            setCursorPosition(moved);
            m_updating = wasUpdating;
        }
    } else if (cursor != cursorPosition()) {
        const bool wasUpdating = m_updating;
        m_updating = true;
        setCursorPosition(cursor);
        m_updating = wasUpdating;
    }
    return newToken;
}

// The argument only serves to detect that the token already stands for this document; the one
// inserted is m_mostRecentlySelectedDocument, which must be set first. True means that the token's
// text changed.
bool DocumentListEdit::confirmCurrentlySelectedDocument(const CitationCluster::Citation &citation)
{
    const int position = getDocumentPosition(cursorPosition());
    const QStringList tokens = text().split(citationsSeparator());
    if (position < 0 || position >= tokens.size())
        return false;
    const QString token = tokens.at(position);
    if (token.isEmpty())
        return false;
    if (m_citations.contains(token) && m_citations.value(token).document == citation.document)
        return false;
    const QString newToken = confirmDocument(position);
    if (newToken.isEmpty())
        return false;
    // Confirming the last token opens a place for the next reference.
    if (position == tokens.size() - 1)
        appendAdditionalDocumentHint();
    return newToken != token;
}

// Trailing separators are removed first, so exactly one stands before the hint. The hint is left
// selected, and the next character typed replaces it.
void DocumentListEdit::appendAdditionalDocumentHint()
{
    QString current = text();
    while (current.endsWith(citationsSeparator()))
        current.chop(1);
    current += citationsSeparator() + m_additionalReferenceHint;
    const bool wasUpdating = m_updating;
    m_updating = true;
    setText(current);
    setSelection(current.length() - m_additionalReferenceHint.length(),
                 m_additionalReferenceHint.length());
    m_updating = wasUpdating;
    // The guarded calls kept cursorPositionChanged from following the cursor, so the index is set
    // by hand. With -1 as the selected index, setCitationOptionsCurrent does nothing until a token
    // is selected again.
    m_currentDocumentIndex = getDocumentPosition(cursorPosition());
    m_selectedDocumentIndex = -1;
    emit clearSuggestionSelection();
    emit hideSuggestionList();
}

bool DocumentListEdit::reset(const QList<CitationCluster::Citation> &citations,
                             const QString &groupName)
{
    m_selectedDocumentIndex = -1;
    m_mostRecentSearchQuery.clear();
    m_currentDocumentIndex = 0;
    const bool wasUpdating = m_updating;
    m_updating = true;
    setText(QString());
    setCursorPosition(0);
    m_updating = wasUpdating;
    m_citations.clear();

    QStringList tokens;
    // Each citation is inserted before the next token is made, because displayString looks for
    // clashes in m_citations.
    for (const CitationCluster::Citation &citation : citations) {
        const QString token = displayString(citation.document, true);
        m_citations.insert(token, citation);
        tokens.append(token);
    }
    const QString joined = tokens.join(citationsSeparator());
    bool showsHint = false;
    if (!joined.isEmpty()) {
        setTextQuietly(joined);
        appendAdditionalDocumentHint();
    } else {
        QString hint = m_searchHint;
        hint.replace(QLatin1String("%1"), groupName);
        m_updating = true;
        setText(hint);
        selectAll();
        m_updating = wasUpdating;
        showsHint = true;
    }
    m_currentDocumentIndex = getDocumentPosition(cursorPosition());
    // No query went out during the quiet writes, so one is sent now; for a hint it is empty.
    updateSearchForDocument(m_currentDocumentIndex);
    return showsHint;
}

void DocumentListEdit::switchToGroup(const QString &groupName)
{
    const int placeholder = m_searchHint.indexOf(QLatin1String("%1"));
    // Matches the search hint for whatever group name it was filled with, so the former group's
    // hint is not mistaken for search text. The 2 skips the length of "%1".
    const QRegularExpression searchHintPattern(
            QStringLiteral("^%1.*%2$")
                    .arg(QRegularExpression::escape(m_searchHint.left(placeholder)),
                         QRegularExpression::escape(m_searchHint.mid(placeholder + 2))));
    QStringList remaining;
    const QStringList tokens = text().split(citationsSeparator(), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        if (m_citations.contains(token) || token == m_additionalReferenceHint
            || searchHintPattern.match(token).hasMatch())
            continue;
        remaining.append(token);
    }
    m_citations.clear();
    m_currentDocumentIndex = 0;
    // Search text survives the switch, while citations do not: the field is reduced to the latest
    // query. The quiet write sends no searchQueryChanged.
    if (!remaining.isEmpty()) {
        if (text() != m_mostRecentSearchQuery)
            setTextQuietly(m_mostRecentSearchQuery);
        setFocus(Qt::OtherFocusReason);
        return;
    }
    QString hint = m_searchHint;
    hint.replace(QLatin1String("%1"), groupName);
    setTextQuietly(hint);
    emit hideSuggestionList();
    const bool wasUpdating = m_updating;
    m_updating = true;
    selectAll();
    m_updating = wasUpdating;
    setFocus(Qt::OtherFocusReason);
}

// Follows the order of the text, since the hash has none. Hints and search text have no entry and
// are left out, so indexes into the result count cited tokens only.
QList<CitationCluster::Citation> DocumentListEdit::citations() const
{
    QList<CitationCluster::Citation> result;
    const QStringList tokens = text().split(citationsSeparator(), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        const auto found = m_citations.constFind(token);
        if (found != m_citations.constEnd())
            result.append(found.value());
    }
    return result;
}

void DocumentListEdit::setMostRecentlySelectedDocument(const Document::Pointer &document)
{
    m_mostRecentlySelectedDocument = document;
}

void DocumentListEdit::setCitationOptionsCurrent(const CitationCluster::CitationOptions &options)
{
    if (m_selectedDocumentIndex == -1 || m_selectedDocumentIndex >= citations().size())
        return;
    setCitationOptions(m_selectedDocumentIndex, options);
}

// Changes the entry in place and keeps its document. Positions count non-empty tokens; one without
// an entry is ignored.
void DocumentListEdit::setCitationOptions(int position,
                                          const CitationCluster::CitationOptions &options)
{
    const QStringList tokens = text().split(citationsSeparator(), Qt::SkipEmptyParts);
    if (position < 0 || position >= tokens.size())
        return;
    const auto found = m_citations.find(tokens.at(position));
    if (found == m_citations.end())
        return;
    found->locatorType = options.locatorType;
    found->locator = options.locator;
    found->prefix = options.prefix;
    found->suffix = options.suffix;
    found->suppressAuthor = options.suppressAuthor;
}

// Gives a result only if the latest query was a token that is still cited; for plain search text
// it is empty.
QString DocumentListEdit::getUuidOfRecentQuery()
{
    const auto found = m_citations.constFind(m_mostRecentSearchQuery);
    if (found == m_citations.constEnd() || !found->document)
        return QString();
    return found->document->fieldValue<QString>(DocumentEnums::UuidField);
}

QString DocumentListEdit::mostRecentSearchQuery() const
{
    return m_mostRecentSearchQuery;
}

void DocumentListEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape and the arrow keys are passed on as signals. Returning without the base class leaves
    // the event accepted, so the parent widget does not receive the key as well.
    switch (event->key()) {
    case Qt::Key_Semicolon:
        insert(citationsSeparator());
        return;
    case Qt::Key_Escape:
        emit escapeKeyPressed();
        return;
    case Qt::Key_Up:
        emit verticalCursorKeyPress(-1);
        return;
    case Qt::Key_Down:
        emit verticalCursorKeyPress(1);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

#include "moc_DocumentListEdit.cpp"
