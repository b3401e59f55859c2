#pragma once

#include <QList>
#include <QString>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "data/search/SearchParameters.h"
#include "data/Notification.h"

// The notice above the documents list while a search is active: what is
// searched for and where, the field restrictions, a suggested spelling and
// the whole library as links, and the index progress while it waits.
// Closing it clears the search.
class SearchNotification : public Notification
{
    Q_OBJECT

public:
    enum SearchState { Searching = 0, SearchDone = 1, SearchFailed = 2, TermTooShort = 3 };
    Q_ENUM(SearchState)

    // field and tokenError take no part in the text.
    SearchNotification(const QString &searchText, const QString &alternativeSearchText,
                       const QList<SearchParameters> &parameters, const QString &scopeName,
                       bool searchesWholeLibrary, SearchState state, const QString &errorText,
                       DocumentEnums::Field field, const QString &tokenError, int shownCount);
    ~SearchNotification() override;

    // The field restrictions in lower-case words, alternatives joined by " or ".
    static QString prettyPrintSearchParameters(const QList<SearchParameters> &parameters);
    static QString prettyPrintSearchParameter(const SearchParameters &parameters);
    static void prettyPrintField(QString *text, const QString &label, DocumentEnums::Field field,
                                 const SearchParameters &parameters);

    static const QString m_allDocumentsLink;
    static const QString m_searchForLink;

public slots:
    void linkActivated(const QString &location) override;
    void close(Notification::CloseReason reason) override;
    void indexingProgressChanged(int completed, int total);
    void triggerButton(int code);

signals:
    void beginSearch(QString searchText);
    void clearFilter();
    void selectAllDocuments();
    // Spelled with Document::Field, the signature receivers connect to.
    void rename(Document::Field field, QString oldValue, QString newValue);

private:
    bool m_hasParameters;
    QString m_scopeName;
    SearchState m_state;
};
