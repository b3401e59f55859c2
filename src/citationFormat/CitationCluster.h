#pragma once

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

#include "citationFormat/CslEquivalents.h"
#include "data/Document.h"
#include "shared/account/Account.h"

class DocumentsModel;

// One citation field of a word-processor document: the cited documents in
// field order with their options, the CSL citation JSON the field carries,
// the documents' web links, the field code and the formatting state of the
// citation (automatic, kept manual edit, or edited and undecided).
class CitationCluster
{
public:
    using Pointer = QSharedPointer<CitationCluster>;

    struct CitationOptions
    {
        CslEquivalents::LocatorType locatorType = CslEquivalents::NoLocator;
        QString locator;
        QString prefix;
        QString suffix;
        bool suppressAuthor = false;
    };

    struct Citation
    {
        Document::Pointer document;
        CslEquivalents::LocatorType locatorType = CslEquivalents::NoLocator;
        QString locator;
        QString prefix;
        QString suffix;
        bool suppressAuthor = false;
    };

    static const QString documentNotFoundTitle;
    static const QString cslCitationSchemaUri;
    static const QString defaultFieldCode;

    explicit CitationCluster(const Account &account);
    CitationCluster(const QList<Document::Pointer> &documents, const Account &account);
    CitationCluster(const QList<Citation> &citations, const Account &account);
    // Reads a field code and the text the field showed; a field that cannot
    // be read gives no citations and containsError().
    CitationCluster(const QString &fieldCode, const QString &shownText, const DocumentsModel *model,
                    const Account &account, int noteIndex);
    // From cluster JSON a plug-in sent already parsed.
    CitationCluster(const QVariantMap &json, const QString &shownText, const DocumentsModel *model,
                    const Account &account, int noteIndex);

    static Pointer emptyCluster(const Account &account);

    void setDocuments(const QList<Citation> &citations);
    void setDocuments(const QList<Document::Pointer> &documents);
    QList<Citation> citations() const { return m_citations; }
    // The footnote that holds the cluster in a note style; 0 in running text.
    void setNoteIndex(int noteIndex) { m_noteIndex = noteIndex; }
    // Repeats included, in citation order.
    QList<Document::Pointer> documents() const;
    QList<Document::Pointer> documentsToImport() const { return m_documentsToImport; }
    int documentsWithNoData() const { return m_documentsWithNoData; }
    bool containsError() const { return !m_lastError.isEmpty(); }
    QString lastError() const { return m_lastError; }
    QString displayedText() const { return m_displayedText; }
    QString previouslyFormattedCitation() const { return m_previouslyFormattedCitation; }

    enum ItemData { WithItemData, WithoutItemData };
    // The item of a cite; with the document's own data under "itemData"
    // unless the processor has it from elsewhere.
    QVariantMap jsonDataFromCitation(const Citation &citation, int number,
                                     ItemData itemData = WithItemData) const;
    QVariantMap jsonDataFromDocument(const Document::Pointer &document, int number) const;
    QVariantList citationItems() const;
    QVariantMap jsonData() const;
    // As jsonData(), with the given citation items in place of the cluster's.
    QVariantMap jsonData(const QVariantList &citationItems) const;
    // "&", "<" and ">" escaped, so the text is safe inside any document markup.
    QString json() const;

    // "http://" and the account's host, or "unknownServer" without an e-mail.
    QString protocolAndServer() const;
    QString corvantaUri(const Document::Pointer &document) const;
    QStringList uris(const Document::Pointer &document) const;
    // Those of uris() on this account's host.
    QStringList corvantaUris(const Document::Pointer &document) const;
    void addUris(const Document::Pointer &document, const QStringList &uris);
    void setUris(const Document::Pointer &document, const QStringList &uris);
    static QString stripUuidBrackets(const QString &uuid);

    void initFromJson(const QVariantMap &json, const DocumentsModel *model);
    Document::Pointer createPlaceholderDocument(const QString &uuid) const;
    void reportFieldCodeParsingError();
    // Null when there are no citations.
    QString fieldCode() const;

    // 0 automatic, 1 manual formatting kept, 2 edited and undecided.
    void determineCitationType();
    int citationType();
    QString formattedCitation() const;
    QString currentFormattedCitation() const;
    QString manualFormatting() const;
    void setManualFormatting(const QString &text);
    void setAutomaticFormatting();
    void setCurrentFormattedCitation(QString text);
    static QString formatToPlainText(const QString &text);
    // Title, authors, year, publication, volume and issue: one text for two
    // records of one document.
    static QString temporaryDocumentString(const Document::Pointer &document);
    void merge(const CitationCluster &other);
    // As merge() of each in turn, in one pass over them all.
    void merge(const QList<const CitationCluster *> &others);

    // Tells of a field in another CSL citation schema, without waiting: the
    // window shows it where it can; an empty prompt gives a box that waits
    // for nobody, never a second one while it is open.
    using SchemaWarningPrompt = std::function<void(const QString &message)>;
    static void setSchemaWarningPrompt(const SchemaWarningPrompt &prompt);

private:
    void init(const Account &account);
    void readFieldCode(const QString &fieldCode, const DocumentsModel *model);
    void checkSchema();
    QRegularExpression corvantaLinkPattern() const;
    void setProductObject(const QVariantMap &product);

    mutable QString m_fieldCode;
    QString m_displayedText;
    mutable QVariantMap m_json;
    QList<Document::Pointer> m_documentsToImport;
    QHash<Document::Pointer, QVariant> m_itemJson;
    QList<Citation> m_citations;
    Account m_account;
    QString m_previouslyFormattedCitation;
    int m_documentsWithNoData = 0;
    int m_citationType = 0;
    QString m_lastError;
    int m_noteIndex = 0;
    mutable QHash<Document::Pointer, QString> m_corvantaUriByDocument;
};

uint qHash(const CitationCluster::CitationOptions &options, uint seed = 0);
uint qHash(const CitationCluster::Citation &citation, uint seed = 0);
