#pragma once

#include <QHash>
#include <QLineEdit>
#include <QMetaType>
#include <QMutex>
#include <QString>

#include "citationFormat/CitationCluster.h"
#include "data/Document.h"

// The citation editor's one-line field: cited documents and search text as
// tokens separated by ";". The token under the cursor is handed out as the
// search query; a token becomes a document when the editor reports the one
// highlighted in its results and the user confirms it.
class DocumentListEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DocumentListEdit(QWidget *parent = nullptr);

    static QString citationsSeparator();

    // True when the field shows the search hint because nothing is cited.
    bool reset(const QList<CitationCluster::Citation> &citations, const QString &groupName);
    QList<CitationCluster::Citation> citations() const;
    void switchToGroup(const QString &groupName);
    bool confirmCurrentlySelectedDocument(const CitationCluster::Citation &citation);
    void setMostRecentlySelectedDocument(const Document::Pointer &document);
    void setCitationOptionsCurrent(const CitationCluster::CitationOptions &options);
    QString getUuidOfRecentQuery();
    QString mostRecentSearchQuery() const;
    QString displayString(Document::Pointer document, bool disambiguate) const;

signals:
    void selectedDocumentChanged(const QString &selection);
    void verticalCursorKeyPress(int direction);
    void escapeKeyPressed();
    void searchQueryChanged(const QString &searchTerm);
    void hideSuggestionList();
    void clearSuggestionSelection();
    void updateOptionFields(const CitationCluster::CitationOptions &citationInformation);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void textChanged(const QString &text);
    void cursorPositionChanged(int oldPosition, int newPosition);

private:
    int getDocumentPosition(int cursor) const;
    bool isHint(const QString &token) const;
    void updateSearchForDocument(int position);
    void selectDocument(int position);
    QString confirmDocument(int position);
    void appendAdditionalDocumentHint();
    void setCitationOptions(int position, const CitationCluster::CitationOptions &options);
    void setTextQuietly(const QString &text);

    QMutex m_mutex;
    QString m_searchHint;
    QString m_additionalReferenceHint;
    QString m_mostRecentSearchQuery;
    int m_currentDocumentIndex = 0;
    QHash<QString, CitationCluster::Citation> m_citations;
    Document::Pointer m_mostRecentlySelectedDocument;
    bool m_updating = false;
    int m_selectedDocumentIndex = -1;
};

Q_DECLARE_METATYPE(CitationCluster::CitationOptions)
