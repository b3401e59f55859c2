#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <QWidget>

#include <functional>

#include "citationFormat/CitationCluster.h"
#include "httpServer/HttpCommand.h"
#include "wordProcessorIntegration/WordProcessorFormatter.h"

class DuplicateDocumentsFinder;
class EventLog;
class FormattingErrorHandler;
class PluginServer;
class StylesFetcher;

// The routes through which word-processor plug-ins insert, edit, merge and
// format citations and choose styles. Routes that wait for the user or for a
// formatting run share one pending slot: while it is taken they answer 503.
// The question whether a citation edited by hand keeps its edit has a place
// of its own, so it holds no other route: one question at a time, waiting
// for nobody, taken back when its asker goes.
class CitationHttpCommand : public HttpCommand
{
    Q_OBJECT

public:
    // What one request to merge citations may carry.
    static constexpr int MaxMergedClusters = 50;
    static constexpr int MaxMergedCitations = 250;
    static constexpr qint64 MaxMergeBodySize = qint64(4) * 1024 * 1024;
    // What any request may carry, counted before it is read: far above the
    // few thousand citations of the longest real document. Each citation
    // read becomes a document record, and the JSON tree weighs many times
    // its text.
    static constexpr int MaxClusterCitations = 1000;
    static constexpr int MaxDocumentClusters = 20000;
    static constexpr int MaxDocumentCitations = 20000;
    static constexpr int MaxClusterValues = 100000;
    static constexpr int MaxDocumentValues = 1000000;
    static constexpr int MaxFieldCodeLength = 4 * 1024 * 1024;
    static constexpr int MaxTextLength = 256 * 1024;

    CitationHttpCommand(PluginServer *pluginServer,
                        const QSharedPointer<FormattingErrorHandler> &errorHandler,
                        const QSharedPointer<DuplicateDocumentsFinder> &duplicateFinder,
                        StylesFetcher *stylesFetcher, EventLog *eventLog);
    ~CitationHttpCommand() override;

    // Whether commands made from now on answer the routes under
    // "/testMethods/"; off unless a test turns it on.
    static void setTestRoutesEnabled(bool enabled);

    // False, with 503 given, while another request waits.
    bool beginAsyncResponse(HttpResponseData *response);
    HttpResponseData *asyncResponse() const { return m_asyncResponse; }
    // The hand-edited update whose question is on screen, or null.
    HttpResponseData *questionResponse() const { return m_questionResponse; }
    void finishAsyncResponse();
    void resetCitationFormatter();
    WordProcessorFormatter *formatter() const { return m_formatter; }
    // Never null; a citation that cannot be read carries its problem as
    // the cluster's last error.
    CitationCluster::Pointer clusterFromVariantMap(QVariantMap citation) const;
    QString wordProcessorName() const { return m_wordProcessorName; }
    QString wordProcessorVersion() const { return m_wordProcessorVersion; }

private slots:
    void formattedCitationsAndBibliography_Interactive(HttpRequest *request,
                                                       HttpResponseData *response);
    void citationChoose_Interactive(HttpRequest *request, HttpResponseData *response);
    void citationEdit_Interactive(HttpRequest *request, HttpResponseData *response);
    void citationUpdate_Interactive(HttpRequest *request, HttpResponseData *response);
    void citationStyleChoose_Interactive(HttpRequest *request, HttpResponseData *response);
    void citationStyle_getCitationStylePresentationType(HttpRequest *request,
                                                        HttpResponseData *response);
    void citationStyle_getNameFromUrl(HttpRequest *request, HttpResponseData *response);
    void citationStyle_Selected(HttpRequest *request, HttpResponseData *response);
    void citationStyles_Default(HttpRequest *request, HttpResponseData *response);
    void citationStyle_Set(HttpRequest *request, HttpResponseData *response);
    void allowSetFocus(HttpRequest *request, HttpResponseData *response);
    void citationsMerge(HttpRequest *request, HttpResponseData *response);
    void citationUndoManualFormat(HttpRequest *request, HttpResponseData *response);
    void getUserAccount(HttpRequest *request, HttpResponseData *response);
    void getUserUuid(HttpRequest *request, HttpResponseData *response);
    void setWordProcessor(HttpRequest *request, HttpResponseData *response);
    void testGetCitationClusterFromUuid(HttpRequest *request, HttpResponseData *response);

    void citationStyleSelected(QString styleId);
    void citationStylePresentationType(int presentationType);
    void citationClusterUpdated(CitationCluster::Pointer cluster);
    void formattingComplete(QString styleId,
                            QVector<WordProcessorFormatter::FormattedCitation> citations,
                            QString bibHtmlFile);
    void formattingFailed(int citationIndex, QString errorMessage);

protected:
    // The citations held as JSON text in field codes, counted against the
    // route's bounds before any is read.
    QString boundExceeded(const QVariantMap &body) const override;

private:
    static QVariantMap clusterReply(const CitationCluster::Pointer &cluster);
    // Takes back the manual-edit question still open, unanswered.
    void withdrawQuestion();
    void finishQuestion();

    PluginServer *m_pluginServer;
    HttpResponseData *m_asyncResponse = nullptr;
    HttpResponseData *m_questionResponse = nullptr;
    QString m_wordProcessorName;
    QString m_wordProcessorVersion;
    WordProcessorFormatter *m_formatter = nullptr;
    QSharedPointer<FormattingErrorHandler> m_errorHandler;
    EventLog *m_eventLog;
    QSharedPointer<DuplicateDocumentsFinder> m_duplicateFinder;
    StylesFetcher *m_stylesFetcher;
    std::function<void()> m_withdrawQuestion;
};

// A window id carried in a variant; 0 when it holds none.
WId windowIdFromVariant(const QVariant &value);
