#pragma once

#include <QHash>
#include <QStringList>

#include "citationFormat/StyleRepositoryClient.h"

// A style repository for tests and offline runs: serves styles from the
// program's resources, reports every given style as updated, cannot search.
class FakeStyleRepositoryClient : public StyleRepositoryClient
{
    Q_OBJECT

public:
    explicit FakeStyleRepositoryClient(QObject *parent = nullptr);

    // Style id to resource path (relative to the resource locations).
    void setStylePaths(const QHash<QString, QString> &paths) { m_stylePaths = paths; }
    int updateCheckCount() const { return m_updateCheckCount; }

public slots:
    void checkForUpdates(const QList<StyleRepositoryClient::StyleVersion> &styles) override;
    void fetchStyle(const QString &id) override;
    void searchStyles(const QString &query, int offset, int limit) override;

private slots:
    void fetchNextStyle();

private:
    QHash<QString, QString> m_stylePaths;
    QStringList m_pendingFetches;
    int m_updateCheckCount = 0;
};
