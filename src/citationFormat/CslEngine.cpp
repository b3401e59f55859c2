#include "citationFormat/CslEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslStyleMetadata.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "citationFormat/JSCitations.h"
#include "citationFormat/StyleLocales.h"
#include "citationFormat/WebPageReportErrors.h"
#include "libCorvanta/JsonUtils.h"
#include "localData/AbbreviationsStore.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/ShippedResources.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/utils/FileUtils.h"

#include "moc_CslEngine.cpp"

namespace {

// A page not ready this long after it loaded, and after as many turns of
// its own, a tenth of a second apart, as fill that time, is not going to
// be. Both must pass: on a loaded machine the page's turns come slowly, and
// the limit stretches with them. A page that answers nothing at all (a
// script that never ends) is given up at the rendering time limit.
const int engineLoadTimeLimitMs = 5000;
const int pageTurnIntervalMs = 100;
const int minimumPageTurns = engineLoadTimeLimitMs / pageTurnIntervalMs;
const int readinessPollMs = 10;
// A page that dies this often without ever getting ready again is not
// loaded any more.
const int maxProcessorRestarts = 3;
const quint32 applicationWorld = QWebEngineScript::ApplicationWorld;

void waitWhileLoading(const int &status)
{
    while (status == CslEngine::Loading)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
}

} // namespace

CslEngine::CslEngine(AbbreviationsStore *store, QObject *parent, const QString &folder)
    : QObject(parent)
    , m_folder(folder.isEmpty() ? ShippedResources::find(ShippedResources::CiteprocFolder) : folder)
{
    m_bridge = new JSCitations(this);
    setAbbreviationsStore(store);
    connect(m_bridge, &JSCitations::bibliographySet, this, &CslEngine::bibliographyReady,
            Qt::QueuedConnection);
    connect(this, &CslEngine::styleEngineLoaded, this, &CslEngine::processApplyStyle,
            Qt::QueuedConnection);
    connect(this, &CslEngine::nextProcessApplyStyle, this, &CslEngine::processApplyStyle,
            Qt::QueuedConnection);
    loadCiteproc();
}

CslEngine::~CslEngine()
{
    waitWhileLoading(m_status);
}

void CslEngine::setAbbreviationsStore(AbbreviationsStore *store)
{
    m_abbreviationsStore = store;
    if (store) {
        connect(store, &AbbreviationsStore::abbreviationsChanged, this,
                &CslEngine::invalidateResults, Qt::QueuedConnection);
    }
}

void CslEngine::loadCiteproc()
{
    if (m_styleLoaded)
        return;
    if (Settings::global()->value(Settings::Debug_DisableCitationRendering).toBool()) {
        m_page = new WebPageReportErrors(this, true);
        loadFinished(false, tr("Citation rendering has been disabled"));
        return;
    }
    const QDir folder(m_folder);
    m_pageHtml = FileUtils::readFile(folder.absoluteFilePath(
            ShippedResources::fileName(ShippedResources::CiteprocPage)));

    QWebEngineScript channel;
    channel.setName(QStringLiteral("qwebchannel.js"));
    channel.setSourceCode(FileUtils::readFile(QStringLiteral(":/qtwebchannel/qwebchannel.js")));
    channel.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channel.setWorldId(applicationWorld);

    QWebEngineScript processor;
    processor.setName(QStringLiteral("corvanta-combined.js"));
    processor.setSourceCode(FileUtils::readFile(
            folder.absoluteFilePath(ShippedResources::fileName(ShippedResources::CiteprocScript))));
    processor.setInjectionPoint(QWebEngineScript::DocumentReady);
    processor.setWorldId(applicationWorld);
    m_pageScripts = {channel, processor};

    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("CorvantaDorazer"), m_bridge);
    openPage();
}

void CslEngine::openPage()
{
    m_status = Loading;
    m_loadTimer.invalidate();
    m_turnAsked = false;
    if (m_page)
        m_page->deleteLater();
    // Signals of a page given up may still be on their way: only the
    // current page's count.
    const int generation = ++m_pageGeneration;
    m_page = new WebPageReportErrors(this, true);
    connect(
            m_page, &QWebEnginePage::loadFinished, this,
            [this, generation](bool ok) {
                if (generation == m_pageGeneration)
                    loadFinished(ok);
            },
            Qt::QueuedConnection);
    connect(
            m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this, generation](QWebEnginePage::RenderProcessTerminationStatus status,
                               int exitCode) {
                if (generation == m_pageGeneration)
                    renderProcessEnded(int(status), exitCode);
            },
            Qt::QueuedConnection);
    for (const QWebEngineScript &script : qAsConst(m_pageScripts))
        m_page->scripts().insert(script);
    m_page->setWebChannel(m_channel, applicationWorld);
    m_page->setHtml(m_pageHtml, QUrl());
}

void CslEngine::renderProcessEnded(int status, int exitCode)
{
    LOG << "The citation processor's page ended: status" << status << "exit code" << exitCode;
    // Whatever the page held is gone with it: the request it ran, the
    // locales it kept and its readiness.
    m_localesDefined = false;
    m_bridge->setEngineReady(false);
    m_waitingRequest.reset();
    // Loading from here on: what the failed request's receivers ask for
    // next waits for the new page.
    m_status = Loading;
    m_loadTimer.invalidate();
    if (m_pendingRequest)
        endPendingRequestWithError(processorStoppedMessage());
    if (++m_restarts > maxProcessorRestarts) {
        loadFinished(false, processorStoppedMessage());
        return;
    }
    openPage();
}

void CslEngine::loadFinished(bool ok, const QString &error)
{
    if (ok) {
        m_loadTimer.start();
        m_pageTurns = 0;
        m_lastTurn.invalidate();
        checkEngineReady();
        return;
    }
    if (!error.isEmpty()) {
        m_errorMessage = error;
    } else {
        m_errorMessage = tr("Failed to load citeproc-js engine");
        qWarning() << "Failed to load citeproc-js engine" << error
                   << (m_page ? m_page->lastError().text : QString());
    }
    m_status = Failed;
    m_waitingRequest.reset();
    if (m_pendingRequest)
        endPendingRequestWithError(m_errorMessage);
}

void CslEngine::checkEngineReady()
{
    // A poll of a page given up ends here; the new page's load starts its own.
    if (m_status != Loading || !m_loadTimer.isValid())
        return;
    if (m_bridge->engineReady()) {
        m_status = Ready;
        m_restarts = 0;
        quietChannel();
        // Handed over while the page is idle after its load: reading,
        // writing and parsing every locale was most of the program's and
        // the page's extra work on a user's first citation.
        defineLocales();
        if (m_waitingRequest) {
            const WaitingRequest waiting = *m_waitingRequest;
            m_waitingRequest.reset();
            sendRequest(waiting.clusters, waiting.options);
        }
        emit styleEngineLoaded();
        return;
    }
    const qint64 waited = m_loadTimer.elapsed();
    if ((waited >= engineLoadTimeLimitMs && m_pageTurns >= minimumPageTurns)
        || waited >= renderingTimeLimit()) {
        loadFinished(false);
        return;
    }
    // The next turn asked for a while after the last one: a page that gets
    // a moment between its long tasks answers once in that moment.
    if (!m_turnAsked && (!m_lastTurn.isValid() || m_lastTurn.elapsed() >= pageTurnIntervalMs))
        askForPageTurn();
    QTimer::singleShot(readinessPollMs, this, &CslEngine::checkEngineReady);
}

void CslEngine::quietChannel()
{
    // An idle client of the channel is asked for property updates every
    // 50 ms, and the bridge has no properties: the timer only woke the
    // program twenty times a second, all the while the page formats. The
    // client's idle message starts it even while updates are blocked, so
    // the block is set anew (which stops the timer) once that message may
    // have come.
    if (!m_channel)
        return;
    m_channel->setBlockUpdates(false);
    m_channel->setBlockUpdates(true);
}

void CslEngine::askForPageTurn()
{
    m_turnAsked = true;
    // The engine may be gone when the page hands back its last answers.
    const QPointer<CslEngine> self(this);
    const int generation = m_pageGeneration;
    m_page->runJavaScript(QStringLiteral("0"), applicationWorld,
                          [self, generation](const QVariant &) {
                              if (!self || generation != self->m_pageGeneration)
                                  return;
                              self->m_turnAsked = false;
                              self->m_lastTurn.start();
                              ++self->m_pageTurns;
                          });
}

void CslEngine::loadStyle(const QString &path)
{
    m_styleFilePath = path;
    if (m_status != Failed)
        m_errorMessage.clear();
    if (m_page)
        m_page->clearJavaScriptErrors();
    QByteArray content;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        content = file.readAll();
    else
        setErrorMessage(tr("Cannot open CSL file %1").arg(path));
    m_title = CslStyleMetadata::parse(content).title();
    // A string literal: no style text can end it and run as script.
    m_styleScript = QStringLiteral("var Corvanta_style = %1;")
                            .arg(scriptString(QString::fromUtf8(content)));
    m_styleLoaded = true;
}

void CslEngine::reloadStyle()
{
    loadStyle(m_styleFilePath);
}

void CslEngine::setLocaleCode(const QString &code)
{
    m_localeCode = code;
    if (m_styleLoaded) {
        loadStyle(m_styleFilePath);
        m_styleLoaded = false;
    }
}

void CslEngine::invalidateResults()
{
    m_resultsInvalidated = true;
    emit resultsInvalidated();
}

void CslEngine::waitToBeLoaded() const
{
    waitWhileLoading(m_status);
}

QString CslEngine::processorVersion() const
{
    waitToBeLoaded();
    return QStringLiteral("Unknown");
}

bool CslEngine::engineReady() const
{
    return m_bridge->engineReady();
}

void CslEngine::executeJavascript(const QString &script)
{
    if (m_page)
        m_page->runJavaScript(script, applicationWorld);
}

void CslEngine::setErrorMessage(const QString &message)
{
    m_errorMessage = message;
    LOG << message;
}

QString CslEngine::scriptString(const QString &text)
{
    // JSON escapes quotes, backslashes and control characters; "<" and the
    // line and paragraph separators are escaped as well, so the literal
    // cannot end a script element either.
    QString literal = QString::fromUtf8(JsonUtils::formatJson(text, false));
    literal.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    literal.replace(QChar(0x2028), QLatin1String("\\u2028"));
    literal.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return literal;
}

void CslEngine::formatCitationsAndBibliographyAsync(
        const QList<QSharedPointer<CitationCluster>> &clusters, OutputOptions options)
{
    m_pendingRequest = ++m_requestId;
    m_bridge->clean(m_pendingRequest);
    m_waitingRequest.reset();
    if (m_status == Loading) {
        m_waitingRequest = WaitingRequest {clusters, options};
        return;
    }
    sendRequest(clusters, options);
}

void CslEngine::sendRequest(const QList<QSharedPointer<CitationCluster>> &clusters,
                            OutputOptions options)
{
    QStringList titles;
    for (const QSharedPointer<CitationCluster> &cluster : clusters) {
        for (const Document::Pointer &document : cluster->documents())
            titles << (document ? QLatin1Char('|')
                                       + document->fieldValue<QString>(DocumentEnums::TitleField)
                                : QStringLiteral("| Null Document"));
    }
    if (m_page)
        m_page->setDebugInformation(QStringLiteral("CSL Style:") + m_title
                                    + QStringLiteral("Documents:") + titles.join(QString()));

    quietChannel();

    QHash<Document::Pointer, int> index;
    const QString items = DocumentToCiteprocJson::convert(clusters, &index, m_showAccess);
    executeJavascript(QStringLiteral("var journalAbbreviations = %1;")
                              .arg(journalAbbreviationsJson(clusters)));
    defineLocales();

    const bool rtf = options.testFlag(Rtf);
    m_bridge->setBibliographyFormat(rtf ? JSCitations::Rtf : JSCitations::Html);

    QString tags = QStringLiteral("var global_tags = new Object;\n");
    for (auto it = m_tags.constBegin(); it != m_tags.constEnd(); ++it)
        tags += QStringLiteral("global_tags[%1]=%2;\n")
                        .arg(scriptString(it.key()), scriptString(it.value()));
    executeJavascript(tags);

    // The request's script is written into one text: the items of a
    // thousand citations are copied once, not once per join.
    const bool record = applicationDebugLog()->isEnabled(DebugLog::Verbose);
    QStringList clusterJsons;
    QString script;
    script.reserve(items.size() + m_styleScript.size() + 400 * clusters.size() + 400);
    // A request for the bibliography alone hands the processor no clusters:
    // their script is written only for the verbose log's record.
    const bool bibliographyOnly = options.testFlag(BibliographyOnly);
    if (!bibliographyOnly || record) {
        QString unsent;
        appendClusters(clusters, index, bibliographyOnly ? &unsent : &script,
                       record ? &clusterJsons : nullptr);
    }
    if (record)
        writeCiteprocUnitTestToVerboseLog(clusterJsons, items);
    script += QLatin1Char('\n');
    script += m_styleScript;
    script += QLatin1String("\nprocessCitations(Corvanta_style, ");
    script += scriptString(m_localeCode);
    script += bibliographyOnly ? QLatin1String(", [], ")
                               : QLatin1String(", Corvanta_citationClusters, ");
    script += items;
    script += options.testFlag(FreshProcessor) ? QLatin1String(", false, ")
                                               : QLatin1String(", true, ");
    script += m_resultsInvalidated ? QLatin1String("true, ") : QLatin1String("false, ");
    script += scriptString(rtf ? QStringLiteral("rtf") : QStringLiteral("html"));
    script += QLatin1String(", ") + QString::number(m_pendingRequest) + QLatin1String(");");
    m_resultsInvalidated = false;

    if (m_page)
        m_page->clearJavaScriptErrors();
    executeJavascript(script);
}

void CslEngine::appendClusters(const QList<QSharedPointer<CitationCluster>> &clusters,
                               const QHash<Document::Pointer, int> &index, QString *script,
                               QStringList *clusterJsons)
{
    *script += QLatin1String("var Corvanta_citationClusters = [];\n");
    for (int i = 0; i < clusters.size(); ++i) {
        const QSharedPointer<CitationCluster> &cluster = clusters.at(i);
        QString id = QStringLiteral("CITATION-%1").arg(i);
        QVariantList items;
        for (const CitationCluster::Citation &citation : cluster->citations()) {
            if (!citation.document) {
                id += JSCitations::documentNotInLibrary;
                // The placeholder item stands for every missing document.
                items << QVariantMap {
                        {QStringLiteral("id"),
                         QStringLiteral("ITEM-%1").arg(index.value(Document::Pointer()))}};
                continue;
            }
            // The processor has each document's data among the request's
            // items.
            items << cluster->jsonDataFromCitation(citation, index.value(citation.document),
                                                   CitationCluster::WithoutItemData);
        }
        QVariantMap json = cluster->jsonData(items);
        json.insert(QStringLiteral("citationID"), id);
        *script += QLatin1String("Corvanta_citationClusters[") + QString::number(i)
                + QLatin1String("] = ");
        const int start = script->size();
        DocumentToCiteprocJson::serialize(json, script);
        if (clusterJsons)
            clusterJsons->append(script->mid(start));
        *script += QLatin1String(";\n");
    }
}

void CslEngine::writeCiteprocUnitTestToVerboseLog(const QStringList &clusterJsons,
                                                  const QString &items) const
{
    if (!applicationDebugLog()->isEnabled(DebugLog::Verbose))
        return;
    // Laid out as the processor's own test fixtures, so that a logged
    // request can be replayed as one.
    QString style;
    QFile file(m_styleFilePath);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        style = QString::fromUtf8(file.readAll());

    QString citations = QStringLiteral("[");
    for (int i = 0; i < clusterJsons.size(); ++i)
        citations += (i ? QStringLiteral(",[") : QStringLiteral("[")) + clusterJsons.at(i)
                + QLatin1Char(']');
    citations += QLatin1Char(']');

    // The items object becomes the fixture's list of items: without the
    // item keys and without the object's own braces.
    static const QRegularExpression itemKey(QStringLiteral("\"ITEM-[0-9]+\" : "));
    QString input = items;
    input.remove(itemKey);
    if (input.startsWith(QLatin1Char('{')) && input.endsWith(QLatin1Char('}')))
        input = input.mid(1, input.size() - 2);
    input = QStringLiteral("[\n%1\n]").arg(input);

    const QStringList record {QStringLiteral(">>===== MODE =====>>"),
                              QStringLiteral("bibliography"),
                              QStringLiteral("<<===== MODE =====<<"),
                              QStringLiteral(">>===== RESULT =====>>"),
                              QStringLiteral("unknown at the time of writing it"),
                              QStringLiteral("<<===== RESULT =====<<"),
                              QStringLiteral(">>===== CSL =====>>"),
                              style,
                              QStringLiteral("<<===== CSL =====<<"),
                              QStringLiteral(">>===== CITATIONS =====>>"),
                              citations,
                              QStringLiteral("<<===== CITATIONS =====<<"),
                              QStringLiteral(">>===== INPUT =====>>"),
                              input,
                              QStringLiteral("<<===== INPUT =====<<")};
    for (const QString &text : record)
        LOG_VERBOSE << text;
}

QString
CslEngine::journalAbbreviationsJson(const QList<QSharedPointer<CitationCluster>> &clusters) const
{
    QVariantMap abbreviations;
    if (m_abbreviationsStore) {
        for (const QSharedPointer<CitationCluster> &cluster : clusters) {
            for (const Document::Pointer &document : cluster->documents()) {
                if (!document)
                    continue;
                const QString publication
                        = document->fieldValue<QString>(DocumentEnums::PublicationField);
                if (!publication.isEmpty())
                    abbreviations.insert(publication,
                                         m_abbreviationsStore->abbreviation(publication));
            }
        }
    }
    return DocumentToCiteprocJson::serialize(abbreviations);
}

void CslEngine::defineLocales()
{
    if (m_localesDefined)
        return;
    executeJavascript(QStringLiteral("var locales = %1;").arg(localesJson()));
    // A script run before the page is ready may be lost with the page it
    // ran in.
    m_localesDefined = m_status == Ready;
}

QString CslEngine::localesJson()
{
    if (m_localesJson.isEmpty()) {
        QVariantMap locales;
        for (const StyleLocales::LocaleInfo &locale : StyleLocales::readLocales())
            locales.insert(locale.code, StyleLocales::localeContent(locale.code));
        m_localesJson = DocumentToCiteprocJson::serialize(locales);
    }
    return m_localesJson;
}

void CslEngine::bibliographyReady()
{
    // A result of a request that has ended (answered, failed or timed out)
    // belongs to nobody.
    if (m_bridge->request() != m_pendingRequest || m_pendingRequest == 0)
        return;
    const QList<WebPageReportErrors::JavaScriptError> errors
            = m_page ? m_page->javaScriptErrors() : QList<WebPageReportErrors::JavaScriptError>();
    for (const WebPageReportErrors::JavaScriptError &error : errors) {
        if (error.message.startsWith(QLatin1String("CSL error: "))) {
            failRequest();
            return;
        }
    }
    processCitationsAndBibliography(m_bridge->citationsAndBibliography(),
                                    m_bridge->bibliographyFormat());
}

void CslEngine::failRequest()
{
    const QList<WebPageReportErrors::JavaScriptError> errors = m_page->javaScriptErrors();
    QString message = errors.size() == 1
            ? tr("JavaScript error found:") + QLatin1Char('\n')
            : tr("%1 JavaScript errors found:").arg(errors.size()) + QLatin1Char('\n');
    for (const WebPageReportErrors::JavaScriptError &error : errors)
        message += QStringLiteral("\n%1, %2, %3")
                           .arg(error.message)
                           .arg(error.lineNumber)
                           .arg(error.sourceId);
    endPendingRequestWithError(message);
}

void CslEngine::endPendingRequestWithError(const QString &message)
{
    m_errorMessage = message;
    const int request = m_pendingRequest;
    m_pendingRequest = 0;
    m_results.clear();
    m_lastProcessorOutput.clear();
    if (request == m_applyStyleRequest)
        finishApplyStyle(QStringList());
    else
        emit formattedCitationsAndBibliography(QStringList());
}

QString CslEngine::decodeCharacterReferences(const QString &text)
{
    // Most citations hold no reference: they are kept as they are, without
    // a search of their own.
    if (!text.contains(QLatin1String("&#")))
        return text;
    static const QRegularExpression reference(QStringLiteral("&#([0-9]+);"));
    QString decoded;
    int last = 0;
    bool inTag = false;
    QRegularExpressionMatchIterator it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QStringRef before = text.midRef(last, match.capturedStart() - last);
        for (const QChar c : before) {
            if (c == QLatin1Char('<'))
                inTag = true;
            else if (c == QLatin1Char('>'))
                inTag = false;
        }
        decoded += before;
        bool ok = false;
        const uint code = match.captured(1).toUInt(&ok);
        // "&", "<" and ">" stay escaped: decoded, a title's "<script>" would
        // become markup. So do quotes inside a tag, where they would end an
        // attribute's value.
        const bool markup = code == '&' || code == '<' || code == '>'
                || (inTag && (code == '"' || code == '\''));
        if (ok && code <= 0x10FFFF && !markup)
            decoded += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        else
            decoded += match.captured(0);
        last = match.capturedEnd();
    }
    decoded += text.midRef(last);
    return decoded;
}

QString CslEngine::finishHtmlBibliography(const QString &bibliography)
{
    const QString p24 = QStringLiteral("<p style='margin-left:24pt;text-indent:-24.0pt'>");
    const QString p32 = QStringLiteral("<p style='margin-left:32pt;text-indent:-32.0pt'>");
    QString text = bibliography;
    for (const char *form : {"hanging-indent", "hanging-indent-field-align"}) {
        const QString open = QStringLiteral("<%1>").arg(QLatin1String(form));
        if (text.contains(open)) {
            text.replace(QLatin1String("<p>"), QLatin1String("</p>") + p24);
            text.replace(open, p24);
            text.replace(QStringLiteral("</%1>").arg(QLatin1String(form)), QLatin1String("</p>"));
            return text;
        }
    }
    if (text.contains(QLatin1String("<second-field-align>"))) {
        text.replace(QLatin1String("<p>"), QLatin1String("</p>") + p32);
        text.replace(QLatin1String("<second-field-align>"), p32);
        text.replace(QLatin1String("</second-field-align> "),
                     QLatin1String("</second-field-align>"));
        text.replace(QLatin1String("</second-field-align>"),
                     QLatin1String("<span style='mso-tab-count:1'> </span>"));
    }
    return text;
}

void CslEngine::processCitationsAndBibliography(QStringList list, int format)
{
    if (!list.isEmpty()) {
        QString bibliography = list.takeLast();
        for (QString &citation : list)
            citation = decodeCharacterReferences(citation);
        if (format == JSCitations::Rtf)
            bibliography = QStringLiteral("{\\rtf\n%1\n}").arg(bibliography);
        else
            bibliography = finishHtmlBibliography(bibliography);
        list << bibliography;
    }
    m_lastProcessorOutput = list;
    const int request = m_pendingRequest;
    m_pendingRequest = 0;
    m_results = m_lastProcessorOutput;
    if (request == m_applyStyleRequest)
        finishApplyStyle(m_results);
    else
        emit formattedCitationsAndBibliography(m_results);
}

QStringList
CslEngine::formattedCitationsAndBibliography(const QList<QSharedPointer<CitationCluster>> &clusters,
                                             OutputOptions options)
{
    m_results.clear();
    formatCitationsAndBibliographyAsync(clusters, options);
    const int request = m_pendingRequest;
    QElapsedTimer waited;
    waited.start();
    const int limit = renderingTimeLimit();
    // The wait sleeps until an event comes: polling would take a core from
    // the processor, which runs in a process of its own. The timer wakes it
    // at the limit.
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    limitTimer.start(limit + 1);
    while (m_pendingRequest == request && m_status != Failed) {
        if (waited.elapsed() > limit) {
            m_pendingRequest = 0;
            setErrorMessage(renderingTimeoutMessage(limit));
            return QStringList();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                        | QEventLoop::WaitForMoreEvents);
    }
    return m_pendingRequest == request ? QStringList() : m_results;
}

void CslEngine::keepProcessorPriority()
{
    const char *const variable = "QTWEBENGINE_CHROMIUM_FLAGS";
    const QByteArray flag("--disable-renderer-backgrounding");
    QByteArray flags = qgetenv(variable);
    if (flags.split(' ').contains(flag))
        return;
    qputenv(variable, flags.isEmpty() ? flag : flags + ' ' + flag);
}

int CslEngine::renderingTimeLimit()
{
    return Settings::global()
            ->store()
            ->value(QStringLiteral("debug/citationRenderingTimeLimit"), 30000)
            .toInt();
}

QString CslEngine::renderingTimeoutMessage(int limit)
{
    return tr("The citation processor did not answer within %1 ms").arg(limit);
}

QString CslEngine::processorStoppedMessage()
{
    return tr("The citation processor stopped unexpectedly and is being restarted");
}

void CslEngine::applyStyle(const Document::Pointer &document, OutputOptions options)
{
    m_applyStyleQueue.enqueue({document, options, QString(), QString(), QString()});
    if (m_status == Loading)
        return;
    if (m_status == Failed) {
        document->setFieldValue(DocumentEnums::CitationField,
                                QStringLiteral("Error: %1").arg(m_errorMessage));
        return;
    }
    emit nextProcessApplyStyle();
}

QString CslEngine::formattedItem(const Document::Pointer &document) const
{
    return DocumentToCiteprocJson::serialize(
            DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-1"), m_showAccess));
}

void CslEngine::processApplyStyle()
{
    if (m_applyStyleQueue.isEmpty() || m_documentInFlight || m_status != Ready || m_pendingRequest)
        return;
    m_documentInFlight = m_applyStyleQueue.dequeue();
    if (!m_documentInFlight->document->fieldValue<QString>(DocumentEnums::CitationField)
                 .isEmpty()) {
        m_documentInFlight.reset();
        emit nextProcessApplyStyle();
        return;
    }
    m_documentInFlight->item = formattedItem(m_documentInFlight->document);
    m_documentInFlight->style = m_styleScript;
    m_documentInFlight->locale = m_localeCode;
    const auto cluster = QSharedPointer<CitationCluster>::create(
            QList<Document::Pointer> {m_documentInFlight->document}, Account());
    formatCitationsAndBibliographyAsync({cluster}, m_documentInFlight->options);
    m_applyStyleRequest = m_pendingRequest;
}

void CslEngine::finishApplyStyle(const QStringList &list)
{
    m_applyStyleRequest = 0;
    if (!m_documentInFlight)
        return;
    const DocumentOptions done = *m_documentInFlight;
    const Document::Pointer document = done.document;
    m_documentInFlight.reset();
    // A document edited while the processor worked would keep a citation of
    // its old values, and one formatted while another style or locale was
    // chosen the old one's (after the citation column cleared it): it is
    // formatted again instead.
    if (!list.isEmpty()
        && (formattedItem(document) != done.item || done.style != m_styleScript
            || done.locale != m_localeCode)) {
        m_applyStyleQueue.prepend(done);
        processApplyStyle();
        return;
    }
    document->setFieldValue(DocumentEnums::CitationField,
                            list.isEmpty() ? QStringLiteral("Error: %1").arg(m_errorMessage)
                                           : list.last());
    processApplyStyle();
}
