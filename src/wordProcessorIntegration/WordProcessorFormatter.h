#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include "citationFormat/CitationCluster.h"
#include "data/Document.h"
#include "shared/account/Account.h"
#include "wordProcessorIntegration/DuplicateDocumentPair.h"

class DataStore;
class DocumentsModel;
class DuplicateDocumentsFinder;
class EventLog;
class Filter;
class FormattingErrorHandler;
class PluginServer;
class StylesFetcher;

// Formats every citation cluster of one word-processor document and its
// bibliography in one style: cited references missing from the library are
// offered for import and matched against it, trashed cited documents are
// restored or replaced, the style is downloaded when needed, and the
// bibliography is written to an RTF file. One formatter serves one request.
class WordProcessorFormatter : public QObject
{
    Q_OBJECT

public:
    struct FormattedCitation
    {
        // The field-code text, or the cluster's JSON data as a map.
        QVariant fieldCode;
        // Empty when the cluster keeps the user's own text.
        QString formattedText;
    };

    WordProcessorFormatter(QSharedPointer<DuplicateDocumentsFinder> finder,
                           PluginServer *pluginServer, DocumentsModel *documentsModel,
                           const Account &account, int connectionId, StylesFetcher *stylesFetcher,
                           DataStore *dataStore, EventLog *eventLog, QObject *parent = nullptr);
    ~WordProcessorFormatter() override;

    void setErrorHandler(const QSharedPointer<FormattingErrorHandler> &handler);
    QSharedPointer<FormattingErrorHandler> errorHandler() const { return m_errorHandler; }
    // Where the bibliography file goes; used only when it is an existing
    // folder of the user's own.
    void setBibliographyDirectoryPath(const QString &path);
    void setCitationStyle(const QString &styleId);
    QString citationStyle() const { return m_styleId; }
    void setReturnJsonFieldCode(bool returnJson);
    QString bibliographyFile() const { return m_bibliographyFile; }

    // The outcome comes later through formattingComplete or formattingFailed;
    // a style that cannot be had pauses the run without either until
    // finishFormattingCitationsAndBibliography() is called again.
    void startFormatting(const QList<CitationCluster::Pointer> &clusters);
    void finishFormattingCitationsAndBibliography();

    // False after the user was told and the plug-in asked for another style.
    static bool makeStyleAvailable(const QString &styleId, PluginServer *pluginServer,
                                   StylesFetcher *stylesFetcher, int connectionId,
                                   QSharedPointer<FormattingErrorHandler> errorHandler);
    // How long a style download may take before the style counts as missing.
    static void setStyleDownloadTimeLimit(int milliseconds);
    static int styleDownloadTimeLimit();
    static bool promptForManualEdit(const CitationCluster::Pointer &cluster,
                                    QSharedPointer<FormattingErrorHandler> errorHandler);
    static QString textToRtf(const QString &text);
    static void removeCitationFromListCitationsInformation(
            QList<CitationCluster::Citation> *citations, Document::Pointer document);
    // Every cluster cites the replacement of a replaced document, each
    // citation keeping its locator, affixes and author suppression.
    static void replaceDocuments(const QList<CitationCluster::Pointer> &clusters,
                                 const QHash<Document::Pointer, Document::Pointer> &replacements);

signals:
    void formattingComplete(QString styleId,
                            QVector<WordProcessorFormatter::FormattedCitation> citations,
                            QString bibHtmlFile);
    void formattingFailed(int citationIndex, QString errorMessage);
    void tooManyUnknownReferences(int number, bool allowOptionToFormat);

public slots:
    void importReferences(Filter *filterToImportTo);

private slots:
    void processDuplicateDocumentClusters(int searchId, QList<QList<QString>> duplicateClusters);
    void addDocumentsFinished(QList<Document::Pointer> documents);
    void importRejected();

private:
    void promptToImportRefsAndContinueFormatting();
    void importedDuplicateResultsReceived(const QList<DuplicateDocumentPair> &pairs);
    void getFormattedCitationsAndBibliography2();
    void trashedDuplicateResultsReceived(const QList<DuplicateDocumentPair> &pairs);
    void getFormattedCitationsAndBibliography3();
    void startDuplicateSearch(const QList<Document::Pointer> &documents, int stage);
    void endDuplicateSearch();
    void disconnectImportAnswers();
    // Empty when the file could not be written.
    QString saveBibliography(const QString &text) const;
    QString bibliographyDirectory() const;
    void abortFormatting(int citationIndex, const QString &message);

    int m_connectionId;
    PluginServer *m_pluginServer;
    DocumentsModel *m_documentsModel;
    Account m_account;
    int m_stage = 0;
    QList<CitationCluster::Pointer> m_clusters;
    QHash<QString, Document::Pointer> m_pendingDocuments;
    QSharedPointer<DuplicateDocumentsFinder> m_duplicatesFinder;
    int m_searchId = -1;
    Filter *m_importFilter = nullptr;
    bool m_findDuplicatesStarted = false;
    QString m_styleId;
    QString m_bibliographyFile;
    StylesFetcher *m_stylesFetcher;
    DataStore *m_dataStore;
    EventLog *m_eventLog;
    bool m_returnJsonFieldCode = false;
    QSharedPointer<FormattingErrorHandler> m_errorHandler;
    QString m_bibliographyDirectoryPath;

    static int s_styleDownloadTimeLimit;
};

Q_DECLARE_METATYPE(WordProcessorFormatter::FormattedCitation)
