#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include "citationFormat/CslStyleMetadata.h"

// The remote catalogue of CSL styles as the styles fetcher sees it: which
// installed styles have newer versions, the text of one style, and pages of
// search results. Every answer comes back as a signal.
class StyleRepositoryClient : public QObject
{
    Q_OBJECT

public:
    struct StyleVersion
    {
        QString id;
        QDateTime updated; // invalid when unknown
    };

    struct SearchResults
    {
        int offset = 0;
        int total = 0;
        QString query;
        QList<CslStyleMetadata> styles;
    };

    explicit StyleRepositoryClient(QObject *parent = nullptr);

public slots:
    virtual void checkForUpdates(const QList<StyleRepositoryClient::StyleVersion> &styles) = 0;
    virtual void fetchStyle(const QString &id) = 0;
    virtual void searchStyles(const QString &query, int offset, int limit) = 0;

signals:
    void updateCheckSuccess(const QStringList &updatedStyleIds);
    void updateCheckFailed(const QString &error);
    void searchCanceled();
    void searchSuccess(const StyleRepositoryClient::SearchResults &results);
    void searchFailed(const QString &error);
    void fetchedStyle(const QByteArray &styleContent);
    void fetchFailed(const QString &error);
};

Q_DECLARE_METATYPE(StyleRepositoryClient::StyleVersion)
Q_DECLARE_METATYPE(StyleRepositoryClient::SearchResults)
