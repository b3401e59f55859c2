#include "CitationHttpCommand.h"

#include <QPointer>
#include <QVariantList>

#include <utility>

#include "citationFormat/CslStyleMetadata.h"
#include "citationFormat/CslStyles.h"
#include "data/DocumentsModel.h"
#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "localData/EventUtils.h"
#include "wordProcessorIntegration/FormattingErrorHandler.h"
#include "wordProcessorIntegration/PluginServer.h"

namespace {

bool citationHttpTestRoutes = false;

const QString citationHttpFieldCodeMarker = QStringLiteral("CSL_CITATION ");

// What one citation field may hold, in a body or in a field code's JSON.
JsonUtils::Bounds citationHttpClusterBounds(int citations, int values)
{
    JsonUtils::Bounds bounds;
    bounds.values = values;
    bounds.depth = 32;
    // An item's authors: some papers have thousands.
    bounds.listLength = 20000;
    bounds.textLength = CitationHttpCommand::MaxTextLength;
    bounds.members = {{QStringLiteral("citationItems"), citations,
                       QStringLiteral("citations in one citation field")},
                      {QStringLiteral("fieldCode"), CitationHttpCommand::MaxFieldCodeLength,
                       QStringLiteral("characters in one field code")}};
    return bounds;
}

} // namespace

CitationHttpCommand::CitationHttpCommand(
        PluginServer *pluginServer, const QSharedPointer<FormattingErrorHandler> &errorHandler,
        const QSharedPointer<DuplicateDocumentsFinder> &duplicateFinder,
        StylesFetcher *stylesFetcher, EventLog *eventLog)
    : m_pluginServer(pluginServer)
    , m_errorHandler(errorHandler)
    , m_eventLog(eventLog)
    , m_duplicateFinder(duplicateFinder)
    , m_stylesFetcher(stylesFetcher)
{
    qRegisterMetaType<CitationCluster::Pointer>("CitationCluster::Pointer");
    addPostRoute(QStringLiteral("/formattedCitationsAndBibliography/interactive"),
                 "formattedCitationsAndBibliography_Interactive", Route::JsonMimeType);
    addPostRoute(QStringLiteral("/citation/choose/interactive"), "citationChoose_Interactive",
                 Route::JsonMimeType);
    addPostRoute(QStringLiteral("/citation/edit/interactive"), "citationEdit_Interactive",
                 Route::JsonMimeType);
    addPostRoute(QStringLiteral("/citation/update/interactive"), "citationUpdate_Interactive",
                 Route::JsonMimeType);
    addPostRoute(QStringLiteral("/citationStyle/choose/interactive"),
                 "citationStyleChoose_Interactive", Route::JsonMimeType);
    addGetRoute(QStringLiteral("/citationStyle/getCitationStylePresentationType"),
                "citationStyle_getCitationStylePresentationType");
    addPostRoute(QStringLiteral("/citationStyle/getNameFromUrl"), "citationStyle_getNameFromUrl",
                 Route::JsonMimeType);
    addGetRoute(QStringLiteral("/citationStyle/selected"), "citationStyle_Selected");
    addGetRoute(QStringLiteral("/citationStyles/default"), "citationStyles_Default");
    addPostRoute(QStringLiteral("/citationStyle/set"), "citationStyle_Set", Route::JsonMimeType);
    addPostRoute(QStringLiteral("/allowSetFocus"), "allowSetFocus", Route::JsonMimeType);
    addPostRoute(QStringLiteral("/citations/merge"), "citationsMerge", Route::JsonMimeType);
    setMaxBodySize(QStringLiteral("/citations/merge"), MaxMergeBodySize);
    addPostRoute(QStringLiteral("/citation/undoManualFormat"), "citationUndoManualFormat",
                 Route::JsonMimeType);
    addGetRoute(QStringLiteral("/userAccount"), "getUserAccount");
    addGetRoute(QStringLiteral("/userUuid"), "getUserUuid");
    addPostRoute(QStringLiteral("/wordProcessor/set"), "setWordProcessor", Route::JsonMimeType);
    const JsonUtils::Bounds oneField
            = citationHttpClusterBounds(MaxClusterCitations, MaxClusterValues);
    setJsonBounds(QStringLiteral("/citation/edit/interactive"), oneField);
    setJsonBounds(QStringLiteral("/citation/update/interactive"), oneField);
    setJsonBounds(QStringLiteral("/citation/undoManualFormat"), oneField);
    setJsonBounds(QStringLiteral("/citations/merge"),
                  citationHttpClusterBounds(MaxMergedCitations, MaxClusterValues));
    JsonUtils::Bounds document = citationHttpClusterBounds(MaxClusterCitations, MaxDocumentValues);
    document.members.append({QStringLiteral("citationClusters"), MaxDocumentClusters,
                             QStringLiteral("citation fields")});
    setJsonBounds(QStringLiteral("/formattedCitationsAndBibliography/interactive"), document);
    // Gives a document's citation without any check: for the tests only.
    if (citationHttpTestRoutes)
        addPostRoute(QStringLiteral("/testMethods/citationCluster/getFromUuid"),
                     "testGetCitationClusterFromUuid", Route::JsonMimeType);

    connect(m_pluginServer, &PluginServerBase::citationStyleSelected, this,
            &CitationHttpCommand::citationStyleSelected);
    connect(m_pluginServer, &PluginServerBase::getCitationStylePresentationType, this,
            &CitationHttpCommand::citationStylePresentationType);
    connect(m_pluginServer, &PluginServerBase::citationClusterUpdated, this,
            &CitationHttpCommand::citationClusterUpdated);
}

void CitationHttpCommand::setTestRoutesEnabled(bool enabled)
{
    citationHttpTestRoutes = enabled;
}

CitationHttpCommand::~CitationHttpCommand()
{
    // Its answer would come to a command that is gone.
    withdrawQuestion();
    delete m_formatter;
}

bool CitationHttpCommand::beginAsyncResponse(HttpResponseData *response)
{
    if (m_asyncResponse) {
        response->replyWithJsonError(503, QStringLiteral("Corvanta is busy"));
        return false;
    }
    m_asyncResponse = response;
    response->setAsync();
    return true;
}

void CitationHttpCommand::finishAsyncResponse()
{
    HttpResponseData *response = m_asyncResponse;
    m_asyncResponse = nullptr;
    if (response)
        response->notifyComplete();
}

void CitationHttpCommand::resetCitationFormatter()
{
    auto *formatter = new WordProcessorFormatter(
            m_duplicateFinder, m_pluginServer, m_pluginServer->documentsModel(),
            m_pluginServer->userAccount(), m_pluginServer->nextConnectionId(), m_stylesFetcher,
            m_pluginServer->dataStore(), m_eventLog, this);
    if (formatter != m_formatter) {
        WordProcessorFormatter *old = m_formatter;
        m_formatter = formatter;
        if (old) {
            // Its results no longer answer anything; freed once control is
            // back in the event loop, in case its run is still on the stack.
            old->disconnect(this);
            old->deleteLater();
        }
    }
    if (m_errorHandler)
        m_formatter->setErrorHandler(m_errorHandler);
}

CitationCluster::Pointer CitationHttpCommand::clusterFromVariantMap(QVariantMap citation) const
{
    const QString formattedText = citation.value(QStringLiteral("formattedText")).toString();
    const int noteIndex = citation.contains(QStringLiteral("footnoteIndex"))
            ? citation.value(QStringLiteral("footnoteIndex")).toInt()
            : 0;
    DocumentsModel *model = m_pluginServer->documentsModel();
    const Account account = m_pluginServer->userAccount();
    if (citation.contains(QStringLiteral("citationCluster"))) {
        return CitationCluster::Pointer::create(
                citation.value(QStringLiteral("citationCluster")).toMap(), formattedText, model,
                account, noteIndex);
    }
    if (citation.contains(QStringLiteral("fieldCode"))) {
        return CitationCluster::Pointer::create(
                citation.value(QStringLiteral("fieldCode")).toString(), formattedText, model,
                account, noteIndex);
    }
    return CitationCluster::Pointer::create(account);
}

QString CitationHttpCommand::boundExceeded(const QVariantMap &body) const
{
    // The citation objects every route reads: the body, or its fields.
    QVariantList citations = body.value(QStringLiteral("citationClusters")).toList();
    citations.prepend(body);
    JsonUtils::Bounds bounds
            = citationHttpClusterBounds(MaxClusterCitations, currentRoute().jsonBounds.values);
    JsonUtils::Tally tally;
    int &cited = tally.elements[QStringLiteral("citationItems")];
    for (const QVariant &citation : qAsConst(citations)) {
        const QVariantMap map = citation.toMap();
        if (map.contains(QStringLiteral("citationCluster"))) {
            cited += map.value(QStringLiteral("citationCluster"))
                             .toMap()
                             .value(QStringLiteral("citationItems"))
                             .toList()
                             .size();
        } else if (map.contains(QStringLiteral("fieldCode"))) {
            const QString fieldCode = map.value(QStringLiteral("fieldCode")).toString();
            const int json = fieldCode.indexOf(citationHttpFieldCodeMarker);
            if (json >= 0) {
                const QString past = JsonUtils::boundExceeded(
                        fieldCode.midRef(json + citationHttpFieldCodeMarker.size()).toUtf8(),
                        bounds, &tally);
                if (!past.isEmpty())
                    return past;
            } else {
                // The older form lists the documents' uuids, one citation each.
                const int uuids = fieldCode.count(QLatin1Char(';')) + 1;
                if (uuids > MaxClusterCitations) {
                    return QStringLiteral("more than %1 citations in one citation field")
                            .arg(MaxClusterCitations);
                }
                cited += uuids;
            }
        }
        if (cited > MaxDocumentCitations)
            return QStringLiteral("more than %1 citations").arg(MaxDocumentCitations);
    }
    return QString();
}

QVariantMap CitationHttpCommand::clusterReply(const CitationCluster::Pointer &cluster)
{
    return {{QStringLiteral("citationCluster"), cluster->jsonData()}};
}

// Routes. Each reads its body first: a nested event loop inside a handler
// serves other requests, which replace the command's body.

void CitationHttpCommand::formattedCitationsAndBibliography_Interactive(HttpRequest *,
                                                                        HttpResponseData *response)
{
    const QVariantMap body = jsonBody();
    const QString directory = body.value(QStringLiteral("tempDirectory")).toString();
    const QString styleId = body.value(QStringLiteral("citationStyleUrl")).toString();
    if (styleId.isEmpty()) {
        response->replyWithJsonError(400, QStringLiteral("No citation style specified"));
        return;
    }
    if (!beginAsyncResponse(response))
        return;
    resetCitationFormatter();
    m_formatter->setBibliographyDirectoryPath(directory);
    m_formatter->setCitationStyle(styleId);
    m_formatter->setReturnJsonFieldCode(true);
    connect(m_formatter, &WordProcessorFormatter::formattingComplete, this,
            &CitationHttpCommand::formattingComplete);
    connect(m_formatter, &WordProcessorFormatter::formattingFailed, this,
            &CitationHttpCommand::formattingFailed);
    QList<CitationCluster::Pointer> clusters;
    const QVariantList citations = body.value(QStringLiteral("citationClusters")).toList();
    for (const QVariant &citation : citations)
        clusters.append(clusterFromVariantMap(citation.toMap()));
    m_formatter->startFormatting(clusters);
}

void CitationHttpCommand::citationChoose_Interactive(HttpRequest *, HttpResponseData *response)
{
    const QVariantMap body = jsonBody();
    if (!beginAsyncResponse(response))
        return;
    const QString hint = body.value(QStringLiteral("citationEditorHint")).toString();
    const int noteIndex = body.value(QStringLiteral("footnoteIndex")).toInt();
    const CitationCluster::Pointer cluster = CitationCluster::Pointer::create(
            QString(), QString(), m_pluginServer->documentsModel(),
            m_pluginServer->userAccount(), noteIndex);
    m_pluginServer->launchCitationEditor(hint, cluster, m_pluginServer->nextConnectionId());
}

void CitationHttpCommand::citationEdit_Interactive(HttpRequest *, HttpResponseData *response)
{
    const QVariantMap body = jsonBody();
    const CitationCluster::Pointer cluster = clusterFromVariantMap(body);
    if (cluster->citations().isEmpty()) {
        response->replyWithJsonError(400, QStringLiteral("No citations specified to edit"));
        return;
    }
    if (!beginAsyncResponse(response))
        return;
    m_pluginServer->launchCitationEditor(body.value(QStringLiteral("citationEditorHint")).toString(),
                                         cluster, m_pluginServer->nextConnectionId());
}

void CitationHttpCommand::citationUpdate_Interactive(HttpRequest *request,
                                                     HttpResponseData *response)
{
    const CitationCluster::Pointer cluster = clusterFromVariantMap(jsonBody());
    if (cluster->citations().isEmpty()) {
        response->replyWithJsonError(400, QStringLiteral("No citations specified to update"));
        return;
    }
    if (!m_errorHandler || cluster->citationType() != 2) {
        response->replyWithJson(200, clusterReply(cluster));
        return;
    }
    // One question at a time, in a place of its own, and nothing waits in a
    // loop of its own: any local process can ask, and a question per
    // request would hold every request and every connection of the port
    // behind a pile of boxes. Only this request waits for the answer.
    if (m_questionResponse) {
        response->replyWithJsonError(503, QStringLiteral("Corvanta is busy"));
        return;
    }
    m_questionResponse = response;
    response->setAsync();
    const QPointer<HttpRequest> asker(request);
    connect(request, &HttpRequest::clientGone, this,
            [this, asker, response] {
                if (!asker || m_questionResponse != response)
                    return;
                withdrawQuestion();
                response->replyWithJson(200, clusterReply(CitationCluster::emptyCluster(
                                                     m_pluginServer->userAccount())));
                finishQuestion();
            },
            Qt::QueuedConnection);
    m_withdrawQuestion = m_errorHandler->askManualEdit(
            cluster->displayedText(), cluster->currentFormattedCitation(),
            [this, response, cluster](bool keep) {
                m_withdrawQuestion = nullptr;
                if (m_questionResponse != response)
                    return;
                if (keep)
                    cluster->setManualFormatting(cluster->displayedText());
                else
                    cluster->setAutomaticFormatting();
                response->replyWithJson(200, clusterReply(cluster));
                finishQuestion();
            });
}

void CitationHttpCommand::finishQuestion()
{
    HttpResponseData *response = std::exchange(m_questionResponse, nullptr);
    if (response)
        response->notifyComplete();
}

void CitationHttpCommand::withdrawQuestion()
{
    const std::function<void()> withdraw = std::exchange(m_withdrawQuestion, nullptr);
    if (withdraw)
        withdraw();
}

void CitationHttpCommand::citationStyleChoose_Interactive(HttpRequest *,
                                                          HttpResponseData *response)
{
    const QString current = jsonBody().value(QStringLiteral("currentStyleUrl")).toString();
    if (!beginAsyncResponse(response))
        return;
    m_pluginServer->emitRequestCitationStyle(current, m_pluginServer->nextConnectionId());
}

void CitationHttpCommand::citationStyle_getCitationStylePresentationType(
        HttpRequest *, HttpResponseData *response)
{
    if (!beginAsyncResponse(response))
        return;
    m_pluginServer->emitRequestCitationStylePresentationType(m_pluginServer->nextConnectionId());
}

void CitationHttpCommand::citationStyle_getNameFromUrl(HttpRequest *, HttpResponseData *response)
{
    const QString styleId = jsonBody().value(QStringLiteral("citationStyleUrl")).toString();
    if (styleId.isEmpty()) {
        response->replyWithJsonError(400, QStringLiteral("No citation style specified"));
        return;
    }
    const QString name = CslStyles::instance()->nameFromStyleId(styleId);
    if (name.isEmpty()) {
        response->replyWithJsonError(
                404, QStringLiteral("Citation style not available: %1").arg(styleId));
        return;
    }
    response->replyWithJson(200, QVariantMap {{QStringLiteral("citationStyleName"), name}});
}

void CitationHttpCommand::citationStyle_Selected(HttpRequest *, HttpResponseData *response)
{
    response->replyWithJson(
            200,
            QVariantMap {{QStringLiteral("citationStyleId"), CslStyles::instance()->selectedStyleId()}});
}

void CitationHttpCommand::citationStyles_Default(HttpRequest *, HttpResponseData *response)
{
    QVariantList styles;
    const QList<QSharedPointer<CslStyles::StyleInformation>> recent
            = CslStyles::instance()->recentlyUsedStyles();
    for (const QSharedPointer<CslStyles::StyleInformation> &style : recent) {
        styles.append(QVariantMap {{QStringLiteral("title"), style->metadata.title()},
                                   {QStringLiteral("url"), style->metadata.id()}});
    }
    response->replyWithJson(200, QVariantMap {{QStringLiteral("citationStyles"), styles}});
}

void CitationHttpCommand::citationStyle_Set(HttpRequest *, HttpResponseData *response)
{
    const QString styleId = jsonBody().value(QStringLiteral("styleId")).toString();
    if (!beginAsyncResponse(response))
        return;
    if (WordProcessorFormatter::makeStyleAvailable(styleId, m_pluginServer, m_stylesFetcher,
                                                   m_pluginServer->nextConnectionId(),
                                                   m_errorHandler))
        citationStyleSelected(styleId);
}

void CitationHttpCommand::allowSetFocus(HttpRequest *, HttpResponseData *response)
{
    const int processId = jsonBody().value(QStringLiteral("processId")).toInt();
    if (processId == 0) {
        response->replyWithJsonError(400, QStringLiteral("Process ID not specified or invalid."));
        return;
    }
    response->replyWithJson(200, QVariantMap {{QStringLiteral("success"), true}});
}

void CitationHttpCommand::citationsMerge(HttpRequest *, HttpResponseData *response)
{
    // The work is the window thread's: bounded per request, far above the
    // few neighbouring citations a user merges in a document.
    const QVariantList citations = jsonBody().value(QStringLiteral("citationClusters")).toList();
    if (citations.size() > MaxMergedClusters) {
        response->replyWithJsonError(
                413, QStringLiteral("Too many citations to merge: %1 citation fields, at most %2")
                             .arg(citations.size())
                             .arg(MaxMergedClusters));
        return;
    }
    QList<CitationCluster::Pointer> clusters;
    QList<const CitationCluster *> others;
    int citationCount = 0;
    for (const QVariant &citation : citations) {
        clusters.append(clusterFromVariantMap(citation.toMap()));
        citationCount += clusters.last()->citations().size();
        if (citationCount > MaxMergedCitations) {
            response->replyWithJsonError(
                    413, QStringLiteral("Too many citations to merge: more than %1 citations")
                                 .arg(MaxMergedCitations));
            return;
        }
        others.append(clusters.last().data());
    }
    const CitationCluster::Pointer merged
            = CitationCluster::Pointer::create(m_pluginServer->userAccount());
    merged->merge(others);
    response->replyWithJson(200, clusterReply(merged));
}

void CitationHttpCommand::citationUndoManualFormat(HttpRequest *, HttpResponseData *response)
{
    const CitationCluster::Pointer cluster = clusterFromVariantMap(jsonBody());
    cluster->setAutomaticFormatting();
    response->replyWithJson(200, clusterReply(cluster));
}

void CitationHttpCommand::getUserAccount(HttpRequest *, HttpResponseData *response)
{
    response->replyWithJson(
            200,
            QVariantMap {{QStringLiteral("account"), m_pluginServer->userAccount().databaseKey()}});
}

void CitationHttpCommand::getUserUuid(HttpRequest *, HttpResponseData *response)
{
    response->replyWithJson(200, QVariantMap {{QStringLiteral("uuid"), m_pluginServer->userUuid()}});
}

void CitationHttpCommand::setWordProcessor(HttpRequest *, HttpResponseData *response)
{
    const QVariantMap body = jsonBody();
    if (!body.contains(QStringLiteral("wordProcessor")) || !body.contains(QStringLiteral("version"))) {
        response->replyWithJsonError(
                400,
                QStringLiteral("Request body must contain \"wordProcessor\" and \"version\" keys"));
        return;
    }
    m_wordProcessorName = body.value(QStringLiteral("wordProcessor")).toString();
    m_wordProcessorVersion = body.value(QStringLiteral("version")).toString();
    response->replyWithJson(200, QVariantMap());
}

void CitationHttpCommand::testGetCitationClusterFromUuid(HttpRequest *,
                                                         HttpResponseData *response)
{
    const QString uuid = jsonBody().value(QStringLiteral("documentUuid")).toString();
    DocumentsModel *model = m_pluginServer->documentsModel();
    const Document::Pointer document = model ? model->documentFromUuid(uuid) : Document::Pointer();
    if (!document) {
        response->replyWithJsonError(
                404, QStringLiteral("Document with UUID %1 doesn't exist").arg(uuid));
        return;
    }
    const CitationCluster::Pointer cluster = CitationCluster::Pointer::create(
            QList<Document::Pointer> {document}, m_pluginServer->userAccount());
    response->replyWithJson(200, clusterReply(cluster));
}

// Results.

void CitationHttpCommand::citationStyleSelected(QString styleId)
{
    if (m_formatter) {
        // A run that had to ask for another style goes on with this one.
        m_formatter->setCitationStyle(styleId);
        m_formatter->finishFormattingCitationsAndBibliography();
        return;
    }
    CslStyles::instance()->selectStyleForFormatCitationsAndBibliography(styleId);
    if (!m_asyncResponse)
        return;
    m_asyncResponse->replyWithJson(200, QVariantMap {{QStringLiteral("citationStyleUrl"), styleId}});
    finishAsyncResponse();
}

void CitationHttpCommand::citationStylePresentationType(int presentationType)
{
    if (!m_asyncResponse)
        return;
    m_asyncResponse->replyWithJson(
            200, QVariantMap {{QStringLiteral("presentationType"), presentationType}});
    finishAsyncResponse();
}

void CitationHttpCommand::citationClusterUpdated(CitationCluster::Pointer cluster)
{
    if (!m_asyncResponse)
        return;
    if (!cluster->citations().isEmpty()) {
        QString processor = m_wordProcessorName;
        if (!m_wordProcessorVersion.isEmpty())
            processor += QLatin1Char(' ') + m_wordProcessorVersion;
        EventUtils::recordSendDocumentsToTextProcessor(m_eventLog, processor, cluster->documents());
    }
    m_asyncResponse->replyWithJson(200, clusterReply(cluster));
    finishAsyncResponse();
}

void CitationHttpCommand::formattingComplete(
        QString styleId, QVector<WordProcessorFormatter::FormattedCitation> citations,
        QString bibHtmlFile)
{
    if (!m_asyncResponse)
        return;
    QVariantList clusters;
    for (const WordProcessorFormatter::FormattedCitation &citation : citations) {
        clusters.append(QVariantMap {{QStringLiteral("citationCluster"), citation.fieldCode},
                                     {QStringLiteral("formattedText"), citation.formattedText}});
    }
    m_asyncResponse->replyWithJson(200, QVariantMap {{QStringLiteral("citationStyleUrl"), styleId},
                                                     {QStringLiteral("citationClusters"), clusters},
                                                     {QStringLiteral("bibliography"), bibHtmlFile}});
    finishAsyncResponse();
    // Called from inside the formatter's own run: freed once that returns.
    if (m_formatter) {
        m_formatter->disconnect(this);
        m_formatter->deleteLater();
        m_formatter = nullptr;
    }
}

void CitationHttpCommand::formattingFailed(int citationIndex, QString errorMessage)
{
    if (!m_asyncResponse)
        return;
    QVariantMap error {{QStringLiteral("error"), tr("Citation formatting failed: %1").arg(errorMessage)}};
    if (citationIndex >= 0)
        error.insert(QStringLiteral("citationIndex"), citationIndex);
    m_asyncResponse->replyWithJson(400, error);
    finishAsyncResponse();
}

WId windowIdFromVariant(const QVariant &value)
{
    if (value.userType() == QMetaType::ULongLong)
        return static_cast<WId>(value.toULongLong());
    QVariant converted = value;
    if (!converted.convert(QMetaType::ULongLong))
        return 0;
    return static_cast<WId>(converted.toULongLong());
}

#include "moc_CitationHttpCommand.cpp"
