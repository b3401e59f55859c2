#pragma once

#include "remote/OpenApiRequest.h"

#include <QByteArray>
#include <QString>

// Downloads one file from a path of the web API and names it after the
// reply's "Content-Disposition" header.
class OpenApiFetchFile : public OpenApiRequest
{
    Q_OBJECT

public:
    explicit OpenApiFetchFile(QNetworkAccessManager *manager = nullptr);

    // Starts the download; returns the full URL text, which the signals of
    // the answer carry (that of the latest fetch when several are under way).
    QString fetchPath(const QString &path);

    // The file name in a "Content-Disposition" value: the text between the
    // quotes of the first parameter when quoted, else the whole value; only
    // its last path part, so that a caller saving under it stays in its
    // folder (empty for "." and "..").
    static QString fileNameFromContentDisposition(const QString &value);

signals:
    void downloadFinished(QString urlString, QByteArray content, QString fileName,
                          QVariant userData);
    void downloadFailed(QString urlString, ApiError apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;

private:
    QString m_urlString;
};
