#pragma once

#include <QAbstractListModel>

#include "citationFormat/CslStyles.h"
#include "citationFormat/StyleRepositoryClient.h"

// The styles an online search found, one row per match: placeholders until
// their page arrives, installed styles marked as such. The row editor's
// button asks for a download.
class MoreCslStyles : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit MoreCslStyles(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void setStylesInformation(const StyleRepositoryClient::SearchResults &results);

signals:
    void downloadFileId(const QString &styleId, CslStyles::ActionPostDownload actionPostDownload);

public slots:
    void citationStylesStatusChanged();
    void styleDeleted(const QString &id);

private:
    void markStylesAsFound();
    void markStyle(const QString &id, CslStyles::StyleStatus status);

    QList<CslStyles::StyleInformation> m_rows;
    QString m_query;
    bool m_fresh = true;
};
