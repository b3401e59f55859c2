/*
 * Builds the notice's rich text in the constructor from up to three parts: a message about the
 * query, the field restrictions and a link to all documents. Activated links come back through
 * linkActivated(), which turns their address into signals. Closing takes the same path with an
 * empty search link, so it clears the search just as such a link would. While the state is
 * Searching, index progress replaces the whole text.
 */
#include "data/search/SearchNotification.h"

#include <QIcon>
#include <QStringList>

// This address is compared whole; the next is only a prefix, followed by "://" and the text to
// search for.
const QString SearchNotification::m_allDocumentsLink = QStringLiteral("searchIn://allDocuments");
const QString SearchNotification::m_searchForLink = QStringLiteral("searchFor");

SearchNotification::SearchNotification(const QString &searchText,
                                       const QString &alternativeSearchText,
                                       const QList<SearchParameters> &parameters,
                                       const QString &scopeName, bool searchesWholeLibrary,
                                       SearchState state, const QString &errorText,
                                       DocumentEnums::Field, const QString &, int shownCount)
    : Notification(QIcon(), QString(), false)
    , m_hasParameters(!parameters.isEmpty())
    , m_scopeName(scopeName)
    , m_state(state)
{
    connect(this, &Notification::triggered, this, &SearchNotification::triggerButton);

    QString query = searchText.trimmed();
    // One quote comes off each end, since the patterns below add their own. A lone quote leaves an
    // empty query, which then counts as no text.
    if (query.startsWith(QLatin1Char('"')))
        query.remove(0, 1);
    if (query.endsWith(QLatin1Char('"')))
        query.chop(1);

    // Typed and stored texts go into rich text: each is escaped on its way in.
    const QString shownQuery = query.toHtmlEscaped();
    const QString shownScope = scopeName.toHtmlEscaped();

    QString message;
    if (state == TermTooShort) {
        // Set first, so that a restriction reads as a continuation of it.
        message = errorText.toHtmlEscaped();
    } else if (!alternativeSearchText.isEmpty()) {
        // %4 is both the link's address and its visible text. With restrictions the suggestion
        // stands in brackets, because their text is appended right after it.
        const QString suggestion = parameters.isEmpty()
                ? tr("Results for \"%1\" in \"%2\"; did you mean <a href=\"%3://%4\">%4</a>?")
                : tr("Results for \"%1\" in \"%2\". (did you mean <a href=\"%3://%4\">%4</a>?)");
        message = suggestion.arg(shownQuery, shownScope, m_searchForLink,
                                 alternativeSearchText.toHtmlEscaped());
    } else if (!query.isEmpty()) {
        QString pattern;
        switch (state) {
        case Searching:
            pattern = tr("Searching for \"%1\" in \"%2\"");
            break;
        case SearchDone:
            pattern = shownCount != 0 ? tr("Results for \"%1\" in \"%2\"")
                                      : tr("No results for \"%1\" in \"%2\"");
            break;
        case SearchFailed:
            pattern = tr("Unable to search for \"%1\" in \"%2\"");
            break;
        case TermTooShort:
            break;
        }
        // Both texts go in with one arg() call, which replaces in a single pass: a "%2" typed in
        // the query stays as typed instead of taking the scope name.
        message = pattern.arg(shownQuery, shownScope);
    } else if (parameters.isEmpty()) {
        message = tr("Empty search query");
    }

    QString restriction = prettyPrintSearchParameters(parameters).toHtmlEscaped();
    if (!restriction.isEmpty()) {
        // An empty message means the restriction has to open the sentence: a tag "physics" reads "
        // in documents tagged physics" after a message, but "Showing documents tagged physics"
        // alone.
        if (!message.isEmpty())
            restriction.prepend(tr(" in documents "));
        else if (state == SearchFailed)
            restriction.prepend(tr("Unable to show documents "));
        else
            restriction.prepend(tr("Showing documents "));
    }

    // The error follows whichever part comes last, so that it ends the sentence before the link is
    // added.
    if (state == SearchFailed) {
        const QString error = QStringLiteral(". %1").arg(errorText.toHtmlEscaped());
        if (!restriction.isEmpty())
            restriction += error;
        else if (!message.isEmpty())
            message += error;
    }

    QString link;
    if (state != TermTooShort && !searchesWholeLibrary)
        link = tr(". Search in <a href=\"%1\">All Documents</a>").arg(m_allDocumentsLink);

    setText(message + restriction + link);
    setCloseActionText(tr("Clear"));
}

SearchNotification::~SearchNotification() = default;

QString SearchNotification::prettyPrintSearchParameters(const QList<SearchParameters> &parameters)
{
    QStringList texts;
    for (const SearchParameters &entry : parameters)
        texts.append(prettyPrintSearchParameter(entry));
    // Lower-cases the terms along with the labels, so a tag "Physics" is shown as "physics".
    return texts.join(tr(" or ")).toLower();
}

QString SearchNotification::prettyPrintSearchParameter(const SearchParameters &parameters)
{
    QString text;
    // The order of these calls is the order of the text, and excluded terms are not mentioned.
    // Tags "physics" and "optics" with author "Smith" give "tagged physics, optics and authored by
    // Smith".
    prettyPrintField(&text, tr("tagged"), DocumentEnums::TagsField, parameters);
    prettyPrintField(&text, tr("authored by"), DocumentEnums::AuthorsField, parameters);
    prettyPrintField(&text, tr("with keyword"), DocumentEnums::KeywordsField, parameters);
    prettyPrintField(&text, tr("published in"), DocumentEnums::PublicationField, parameters);
    prettyPrintField(&text, tr("where title contains"), DocumentEnums::TitleField, parameters);
    return text;
}

void SearchNotification::prettyPrintField(QString *text, const QString &label,
                                          DocumentEnums::Field field,
                                          const SearchParameters &parameters)
{
    const QStringList terms = parameters.mustContain(field);
    if (terms.isEmpty())
        return;
    if (!text->isEmpty())
        text->append(tr(" and "));
    text->append(QStringLiteral("%1 %2").arg(label, terms.join(QLatin1String(", "))));
}

void SearchNotification::linkActivated(const QString &location)
{
    if (location == m_allDocumentsLink) {
        emit selectAllDocuments();
        return;
    }
    if (!location.startsWith(m_searchForLink))
        return;
    QString text = location;
    text.remove(m_searchForLink + QLatin1String("://"));
    emit beginSearch(text);
    if (text.isEmpty() && m_hasParameters)
        emit clearFilter();
}

void SearchNotification::indexingProgressChanged(int completed, int total)
{
    // The state is fixed at construction, so a notice made for a finished or failed search keeps
    // its text.
    if (m_state != Searching)
        return;
    // Nothing is known of an empty total.
    const int percent = total != 0 ? qRound(completed * 100.0 / total) : 0;
    setText(tr("Updating search index - %1% complete").arg(percent));
}

void SearchNotification::close(Notification::CloseReason reason)
{
    // Sent for every close reason, and before the base class closes the notice.
    linkActivated(m_searchForLink + QLatin1String("://"));
    Notification::close(reason);
}

void SearchNotification::triggerButton(int) { }

#include "moc_SearchNotification.cpp"
