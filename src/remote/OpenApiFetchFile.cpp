/*
 * Fetches one file and reports the outcome through two signals. fetchPath keeps the full URL in
 * m_urlString and starts the call; one of the two process methods later sends that URL with the
 * content or the error.
 */
#include "remote/OpenApiFetchFile.h"

#include <QRegExp>

OpenApiFetchFile::OpenApiFetchFile(QNetworkAccessManager *manager)
    : OpenApiRequest(QString(), 2, manager)
{ }

QString OpenApiFetchFile::fetchPath(const QString &path)
{
    m_urlString = createRequestUrl(path).toString();
    call(QStringLiteral("get"), path, CallDetails::Attributes());
    return m_urlString;
}

QString OpenApiFetchFile::fileNameFromContentDisposition(const QString &value)
{
    QString fileName = value;
    // The value attachment; filename="x/report.pdf" becomes x/report.pdf here, and the cut after
    // the last separator leaves report.pdf. Without a separator the index is -1, so the whole name
    // stays.
    fileName.replace(QRegExp(QStringLiteral("^[^=]+=\"(.+)\"")), QStringLiteral("\\1"));
    // The server's name never picks the folder.
    const int separator
            = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    fileName = fileName.mid(separator + 1);
    if (fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return QString();
    return fileName;
}

void OpenApiFetchFile::processCallResult(const QUrl &, const QVariant &result,
                                         const ApiRequest::ReplyHeaders &replyHeaders,
                                         const QVariant &userData)
{
    // Stays null when the reply has no such header; the signal goes out all the same.
    QString fileName;
    const Corvanta::CaseInsensitiveString header("Content-Disposition");
    if (replyHeaders.contains(header))
        fileName = fileNameFromContentDisposition(
                QString::fromUtf8(replyHeaders.value(header).toByteArray()));
    emit downloadFinished(m_urlString, result.toByteArray(), fileName, userData);
}

void OpenApiFetchFile::processCallFailed(const QUrl &, const ApiError &apiError, const QVariant &)
{
    emit downloadFailed(m_urlString, apiError);
}

#include "moc_OpenApiFetchFile.cpp"
