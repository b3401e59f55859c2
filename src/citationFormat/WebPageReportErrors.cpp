/*
 * Carries console messages from the page callback through a queued signal to a slot that filters,
 * logs and records them. Messages passed to emitErrorMessage() directly take the same path, so
 * both share one length limit and one filter.
 */
#include "citationFormat/WebPageReportErrors.h"

#include "shared/log/ApplicationLog.h"

#include "moc_WebPageReportErrors.cpp"

namespace {

const int maxMessageLength = 250;

} // namespace

WebPageReportErrors::WebPageReportErrors(QObject *parent, bool embedded)
    : WebEnginePage(parent)
    , m_embedded(embedded)
{
    // Queued, so javaScriptErrors() shows a message only after the event loop has run, and the log
    // line carries the debug information set at that time, not when the message was raised.
    connect(this, &WebPageReportErrors::errorMessageSignal, this,
            &WebPageReportErrors::handleErrorMessage, Qt::QueuedConnection);
}

void WebPageReportErrors::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel,
                                                   const QString &message, int lineNumber,
                                                   const QString &sourceID)
{
    emitErrorMessage(message, lineNumber, sourceID);
}

void WebPageReportErrors::emitErrorMessage(const QString &message, int lineNumber,
                                           const QString &sourceId)
{
    emit errorMessageSignal(message.left(maxMessageLength), lineNumber,
                            m_embedded ? QStringLiteral("Embed JS") : sourceId);
}

bool WebPageReportErrors::logMessage(const QString &message)
{
    // Tests just the start of the text, which the cut to 250 characters leaves intact.
    return !message.startsWith(QLatin1String("CSL: Using localeCompare sort"));
}

void WebPageReportErrors::handleErrorMessage(const QString &message, int lineNumber,
                                             const QString &sourceId)
{
    if (!logMessage(message))
        return;
    LOG << QStringLiteral("Javascript output %1 on %2 %3. Information: %4")
                    .arg(message)
                    .arg(lineNumber)
                    .arg(sourceId, m_debugInformation);
    m_javaScriptErrors.append({message, lineNumber, sourceId});
}
