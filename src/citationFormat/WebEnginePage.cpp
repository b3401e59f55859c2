/*
 * Turns the callbacks Qt WebEngine makes during a load into log lines, signals and one stored
 * error. A refused certificate fills that error first, and the loadFinished handler adds a general
 * text only when no address is stored yet. Navigation takes a separate path: clicked links end as
 * a signal, other requests are accepted unless a receiver objects.
 */
#include "citationFormat/WebEnginePage.h"

#include <QSslConfiguration>
#include <QWebEngineCertificateError>

#include "shared/log/ApplicationLog.h"

#include "moc_WebEnginePage.cpp"

WebEnginePage::WebEnginePage(QObject *parent)
    : QWebEnginePage(parent)
{
    // The stored error lasts until clearLastError(), so a later plain failure leaves the old text
    // and address in place; clear it before a load whose result matters.
    connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok && m_lastError.url.isEmpty()) {
            m_lastError.url = requestedUrl().isEmpty() ? url() : requestedUrl();
            m_lastError.text = tr("The page could not be loaded");
        }
    });
}

void WebEnginePage::clearLastError()
{
    m_lastError = LoadError();
}

QString WebEnginePage::sourceString(const QString &sourceID, int lineNumber)
{
    // For example "lib/js/a.js" and 12 give "(a.js:12)"; an id without a slash is kept whole.
    return QStringLiteral("(%1:%2)").arg(sourceID.section(QLatin1Char('/'), -1)).arg(lineNumber);
}

void WebEnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message,
                                             int lineNumber, const QString &sourceID)
{
    LOG_VERBOSE << "JS message" << sourceString(sourceID, lineNumber) << ":" << message;
    if (lineNumber == 0 && sourceID == QLatin1String("undefined")) {
        LOG_VERBOSE << "(The source location for this message is not known. Script debugging may "
                       "not be enabled in the Web Inspector)";
    }
}

bool WebEnginePage::certificateError(const QWebEngineCertificateError &error)
{
    // A server certificate that the network layer trusts explicitly (not
    // through an authority) is trusted here too, so pages and API calls
    // agree on the servers they reach.
    const QList<QSslCertificate> chain = error.certificateChain();
    // Only the first certificate, the server's own, is compared, so a listed issuer further up the
    // chain does not match.
    if (!chain.isEmpty() && error.isOverridable()
        && QSslConfiguration::defaultConfiguration().caCertificates().contains(chain.first())) {
        return true;
    }
    LOG << "SSL error on WebEnginePage" << url().toString() << error.errorDescription();
    m_lastError = {error.errorDescription(), error.url(), int(error.error())};
    return false;
}

bool WebEnginePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (type != NavigationTypeLinkClicked) {
        bool accept = true;
        if (isMainFrame)
            emit mainFrameNavigationRequested(url, int(type), &accept);
        return accept;
    }
    emit linkClicked(url);
    return false;
}
