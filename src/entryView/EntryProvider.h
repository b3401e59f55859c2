#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "entryView/Entry.h"
#include "entryView/EntryColumnInfo.h"

class EntryCellDelegate;
class EntryHeaderDelegate;
class EntryQuery;
class QMimeData;

// Owns the rows of an entry table, describes its columns and makes the
// objects that draw them; told by queries which rows, columns and sort the
// view shows. Announces its results through its two signals.
class EntryProvider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Every column it can show, in model column order.
    virtual QVector<EntryColumnInfo> getAllAvailableColumns() = 0;
    // Null paints the section the standard way; the provider keeps ownership.
    virtual EntryHeaderDelegate *createHeaderDelegate(const QString &name, int column) = 0;
    // Called once per pooled cell object; the provider keeps ownership.
    virtual EntryCellDelegate *createCellDelegate(const QString &name, int column) = 0;
    // Null lets the controller use a plain EntryQuery; the provider keeps ownership.
    virtual EntryQuery *createQueryObject() = 0;
    // The query is cleared right after this returns.
    virtual void processQuery(EntryQuery *query) = 0;
    // Must answer any row number, with an invalid entry for a row it lacks.
    virtual Entry &getEntry(int row) = 0;
    virtual bool setEntry(int row, const Entry &entry) = 0;
    virtual bool isReadOnly(int row) = 0;
    virtual QVariant tooltip(int row, int column) = 0;
    virtual QStringList mimeTypes() = 0;
    // A row may appear several times, once per selected cell.
    virtual QMimeData *mimeData(const QList<int> &rows) = 0;
    virtual bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                 const QModelIndex &parent)
            = 0;
    virtual bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                              const QModelIndex &parent)
            = 0;

signals:
    void entriesChanged(int startRow, int count);
    void entryCountChanged(int entryCount);
};
