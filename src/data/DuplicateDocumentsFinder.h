#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QRunnable>
#include <QSet>
#include <QString>
#include <QThread>
#include <QThreadPool>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "data/Document.h"
#include "data/DocumentEnums.h"

// Finds groups of probable duplicates among documents without comparing all
// pairs: fields are cut into word tokens once for all numbered searches, on
// an importer thread of its own; shared title tokens propose candidate pairs
// and the pairs similar enough are joined into clusters on a private pool.
class DuplicateDocumentsFinder : public QObject
{
    Q_OBJECT

public:
    enum FieldFlag { UseForTokens = 1, UseForLinks = 2, UseForSimilarity = 4 };

    struct FieldParameters
    {
        FieldParameters() = default;
        FieldParameters(DocumentEnums::Field field, float weight, float minSimilarity,
                        int wordsPerToken, float auxiliary, int flags)
            : field(field)
            , weight(weight)
            , minSimilarity(minSimilarity)
            , wordsPerToken(wordsPerToken)
            , auxiliary(auxiliary)
            , flags(flags)
        { }

        DocumentEnums::Field field = DocumentEnums::NullField;
        float weight = 0;
        float minSimilarity = 0;
        qint32 wordsPerToken = 0;
        // Kept with the others; nothing reads it.
        float auxiliary = 0;
        qint32 flags = 0;
    };

    struct SearchParameters
    {
        qint32 minWordsForStopWords = 9;
        qint32 minWordsForShortWords = 8;
        qint32 maxShortWordLength = 2;
        float clusterThreshold = 0.5f;
        QStringList stopWords = defaultStopWords();
        QList<QChar> removedCharacters
                = {QLatin1Char('-'), QLatin1Char('\''), QLatin1Char('<'), QLatin1Char('>')};
        QList<QChar> separatorCharacters
                = {QLatin1Char(':'), QLatin1Char(','), QLatin1Char(';'), QLatin1Char('.'),
                   QLatin1Char('+'), QLatin1Char('*'), QLatin1Char('?'), QLatin1Char('!'),
                   QLatin1Char('/'), QLatin1Char('~')};
        QList<QPair<QString, QString>> replacements;

        static QStringList defaultStopWords();
    };

    // The token dictionary of one field: token text to id, and id to the
    // uuids of the documents holding it.
    class TokensCollection
    {
    public:
        TokensCollection();
        explicit TokensCollection(SearchParameters &parameters);

        QSet<unsigned int> addTokens(const QString &uuid, const QString &text, int wordsPerToken);
        QString token(unsigned int id) const;
        int tokensCount() const { return m_documentsByToken.size(); }
        QSet<QString> getIdsFromTokenId(unsigned int id) const
        {
            return m_documentsByToken.at(static_cast<int>(id));
        }
        void reset();

    private:
        QStringList tokenTexts(const QString &text, int wordsPerToken) const;

        // Read at every call, never copied: parameter changes apply at once.
        const SearchParameters *m_parameters = nullptr;
        quint32 m_nextTokenId = 0;
        QVector<QSet<QString>> m_documentsByToken;
        QHash<QString, unsigned int> m_tokenIds;
    };

    class TokenizedDocument
    {
    public:
        TokenizedDocument() = default;
        explicit TokenizedDocument(const Document::Pointer &document);

        QString uuid() const { return m_uuid; }
        Document::Pointer source() const { return m_document; }
        bool imported() const { return m_imported; }
        void markImported() { m_imported = true; }

        QHash<DocumentEnums::Field, QSet<unsigned int>> tokens;
        // "doi:…", "pmid:…", "arxiv:…": one per identifier the document has.
        QStringList identifiers;
        QString clusterId;
        quint8 useCount = 0;

    private:
        QString m_uuid;
        Document::Pointer m_document;
        bool m_imported = false;
    };

    struct Search
    {
        void reserve() { active = true; }
        void release()
        {
            documents.clear();
            active = false;
        }
        void addDocuments(const QList<QString> &uuids)
        {
            documents.append(uuids);
            active = true;
        }

        QList<QString> documents;
        int id = -1;
        bool active = false;
    };

    class ImporterThread : public QThread
    {
    public:
        ImporterThread(DuplicateDocumentsFinder *finder, int batchSize);

        void stop();
        void enqueue(const QList<Document::Pointer> &documents);
        void reset();
        void setPause(bool paused);

    protected:
        void run() override;

    private:
        bool hasWork();
        void wake();

        DuplicateDocumentsFinder *m_finder;
        QList<Document::Pointer> m_queue;
        std::atomic<bool> m_stop {false};
        std::atomic<bool> m_paused {false};
        int m_batchSize;
        std::mutex m_queueMutex;
        std::mutex m_waitMutex;
        std::condition_variable m_wakeUp;
    };

    class UpdateClustersTask : public QRunnable
    {
    public:
        explicit UpdateClustersTask(DuplicateDocumentsFinder *finder)
            : m_finder(finder)
        { }
        void run() override;

    private:
        DuplicateDocumentsFinder *m_finder;
    };

    class ProcessSearchTask : public QRunnable
    {
    public:
        ProcessSearchTask(int searchId, DuplicateDocumentsFinder *finder,
                          const QList<QString> &restrictTo)
            : m_searchId(searchId)
            , m_finder(finder)
            , m_restrictTo(restrictTo)
        { }
        void run() override;

    private:
        int m_searchId;
        DuplicateDocumentsFinder *m_finder;
        QList<QString> m_restrictTo;
    };

    explicit DuplicateDocumentsFinder(QObject *parent = nullptr);
    ~DuplicateDocumentsFinder() override;

    static DuplicateDocumentsFinder *buildDefault(QObject *parent = nullptr);

    int newSearch();
    void deleteSearch(int searchId);
    void reset();
    Search search(int searchId) const;
    QPair<int, int> addDocumentsProgress(int searchId) const;

    QList<float> similarity(const Document::Pointer &document,
                            const QList<Document::Pointer> &documents);
    QList<float> similarity(const QString &uuid, const QList<QString> &uuids) const;
    float similarity(const TokenizedDocument &a, const TokenizedDocument &b) const;
    static float fieldSimilarity(const TokenizedDocument &a, const TokenizedDocument &b,
                                 DocumentEnums::Field field);
    bool uniqueIdDiscard(const TokenizedDocument &a, const TokenizedDocument &b) const;

    QHash<QString, QSet<QString>> clusters() const;
    bool indexed(const QString &uuid) const;
    bool keepUpdating() const;
    bool stopping() const { return m_stopping; }
    bool clustersNeedUpdate() const { return m_documentsAdded || m_parametersChanged; }
    ImporterThread *importer() { return &m_importer; }
    void updateClusters();

    // Tokenises one batch on the calling thread.
    void addDocumentsWorker(const QList<Document::Pointer> &documents);

public slots:
    void setSearchParameters(const DuplicateDocumentsFinder::SearchParameters &parameters);
    DuplicateDocumentsFinder::SearchParameters searchParameters() const;
    void addFieldParameters(const DuplicateDocumentsFinder::FieldParameters &parameters);
    DuplicateDocumentsFinder::FieldParameters fieldParameters(DocumentEnums::Field field) const;
    void removeFieldParameters(DocumentEnums::Field field);
    void removeFieldParameters(const DuplicateDocumentsFinder::FieldParameters &parameters);
    void addDocument(int searchId, const Document::Pointer &document);
    void addDocuments(int searchId, const QList<Document::Pointer> &documents);
    void findDuplicates(int searchId, const QList<QString> &restrictTo);
    void findDuplicates(int searchId);

signals:
    void findDuplicatesResults(int searchId, QList<QList<QString>> results);
    void findDuplicatesStarted(int searchId);
    void findDuplicatesFinished(int searchId);
    void duplicatesFound(int nbDuplicates);
    void addDocumentsStarted(QList<Document::Pointer> uuids);
    void addDocumentsFinished(QList<Document::Pointer> uuids);

private:
    using Link = QPair<QString, QString>;

    void releaseSearch(int searchId);
    void processSearch(int searchId, const QList<QString> &restrictTo);
    // Callers hold m_documentsMutex.
    void tokenizeInto(TokenizedDocument &record);
    static QStringList identifierKeys(const Document::Pointer &document);
    // Callers hold m_documentsMutex.
    void linkSharedIdentifiers();
    // Whether joining the two records, with the clusters they are in, would
    // take two different works for one. Callers hold m_documentsMutex.
    bool differentWorksJoined(const TokenizedDocument &a, const TokenizedDocument &b) const;
    QString fieldText(const Document::Pointer &document, DocumentEnums::Field field) const;
    // Emits on the finder's own thread: from a worker, through a queued
    // hand-over.
    template<typename Emit>
    void emitOnOwnThread(Emit &&emitCall);

    QHash<DocumentEnums::Field, FieldParameters> m_fieldParameters;
    SearchParameters m_searchParameters;
    QHash<DocumentEnums::Field, TokensCollection> m_tokens;
    QHash<QString, TokenizedDocument> m_tokenizedDocuments;
    QHash<Link, int> m_links;
    // The links of documents that share an identifier: duplicates whatever
    // their other fields say (a PDF whose title was not found, say).
    QSet<Link> m_identifierLinks;
    QHash<QString, QSet<QString>> m_clusters;
    QVector<Search> m_searches;
    std::atomic<int> m_activeSearches {0};
    std::atomic<bool> m_documentsAdded {false};
    std::atomic<bool> m_parametersChanged {false};
    std::atomic<bool> m_stopping {false};
    // Guards the documents, the token collections, the links, the clusters
    // and the parameters other threads read.
    mutable std::mutex m_documentsMutex;
    // The search table is written here and read by search tasks.
    mutable std::mutex m_searchesMutex;
    ImporterThread m_importer;
    QThreadPool m_threadPool;
};

Q_DECLARE_METATYPE(DuplicateDocumentsFinder::FieldParameters)
Q_DECLARE_METATYPE(DuplicateDocumentsFinder::SearchParameters)
