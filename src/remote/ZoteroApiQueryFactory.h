#pragma once

#include <QHash>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <QVariant>

// Builds the addresses and requests of the Zotero web API: https on the host
// the settings name, the program's User-Agent and the API version header.
class ZoteroApiQueryFactory
{
public:
    // The path is taken as decoded text: a "%" in it stands for itself.
    static QUrl createRequestUrl(const QString &path);
    // For "get" the parameters become query items; other verbs carry them
    // in the body, which the caller builds.
    static QNetworkRequest createRequest(const QUrl &url, const QString &verb,
                                         const QHash<QString, QVariant> &parameters);
};
