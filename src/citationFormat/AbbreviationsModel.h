#pragma once

#include <QAbstractTableModel>

#include "localData/AbbreviationsStore.h"

class EventLog;
class PublicationList;

// The table of journal abbreviations: one row per publication the store's
// filter selects, column 0 its name and one column per abbreviation list.
// Reads everything from the store when asked; keeps no copy.
class AbbreviationsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    AbbreviationsModel(AbbreviationsStore *store, EventLog *eventLog, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    void setIncludePeriods(bool includePeriods);
    void resetAll();
    void setFilter(AbbreviationsStore::Filter filter);
    void setPublicationList(PublicationList *publications);
    bool createList(const QString &name);
    bool deleteList(const QString &name);
    QString listNameFromColumn(int column) const;

private:
    AbbreviationsStore *m_store;
    EventLog *m_eventLog;
};
