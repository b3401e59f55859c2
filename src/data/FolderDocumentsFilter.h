#pragma once

#include <QList>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QUrl>

#include "data/Filter.h"

class UpdateTimer;

// Narrows the documents model to the documents of the selected collection
// and its sub-collections; takes drops of documents (filed in that
// collection) and of files and links (handed on through urlsDropped).
class FolderDocumentsFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FolderDocumentsFilter(QObject *parent = nullptr);

    Filter *filterObject() const { return m_filter; }
    // Applies a pending timed refresh at once.
    void ensureUpToDate();

    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

public slots:
    void setFilterObject(Filter *filter);
    void invalidateFilterSlot();

signals:
    void urlsDropped(QList<QUrl> urls, QString source);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void addFilters(Filter *filter);

    QPointer<Filter> m_filter;
    QList<QPointer<Filter>> m_filters;
    UpdateTimer *m_updateTimer = nullptr;
};
