#pragma once

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include "citationFormat/StyleRepositoryClient.h"

class ApiError;
class OApiRequestStyles;
class OApiStylesFilterResult;
class OApiStylesSearchResult;

// The style repository of the web API: update checks and searches through
// its styles resource, style texts fetched as files.
class OpenApiStyleRepositoryClient : public StyleRepositoryClient
{
    Q_OBJECT

public:
    explicit OpenApiStyleRepositoryClient(QObject *parent = nullptr);

public slots:
    void checkForUpdates(const QList<StyleRepositoryClient::StyleVersion> &styles) override;
    void fetchStyle(const QString &id) override;
    void searchStyles(const QString &query, int offset, int limit) override;

private slots:
    void oapiFetchFinished(const QString &id, const QByteArray &content);
    void oapiFetchFailed(const QString &id, const ApiError &error);
    void oapiSearchFinished(const OApiStylesSearchResult &result);
    void oapiSearchFailed(const ApiError &error);

private:
    void sendUpdateCheck(int check, const QString &filter);
    void answerUpdateCheck(int check, const OApiStylesFilterResult &result);
    void failUpdateCheck(int check, const ApiError &error);
    void endUpdateCheck(int check);

    // The outstanding search; the request deletes itself once answered.
    QPointer<OApiRequestStyles> m_searchRequest;
    QHash<QString, QDateTime> m_checkedVersions;
    // An update check asks in several requests, one after another; it
    // answers once, when the last of them has (or at the first failure).
    struct UpdateCheck
    {
        QStringList unsentFilters;
        bool failed = false;
        QStringList updated;
    };
    QHash<int, UpdateCheck> m_updateChecks;
    int m_lastUpdateCheck = 0;
};
