#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include "localData/Event.h"

class EventLog;

// The local time of day of a time stamp (seconds since 1970 UTC).
QString eventTimeString(unsigned int timestamp);
// Attribute names to values, ordered by name.
QMap<QString, QVariant> eventAttributeMap(const Event &event);
// "Name: value" entries in name order.
QString eventAttributeString(const Event &event, const QString &separator);

// The event list of the debug console: one row per event of a log, growing
// as the log announces new events; selections copy as an HTML table.
class EventModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit EventModel(QObject *parent = nullptr);

    // Appends the log's events after the rows already present; null empties
    // the model (the log of a library being closed).
    void setEventLog(EventLog *log);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The caller owns the result.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

public slots:
    void clear();

private slots:
    void eventAdded(const Event &event);

private:
    // Guarded: the log goes with its library, which may close first.
    QPointer<EventLog> m_eventLog;
    QVector<Event> m_events;
    QStringList m_headers;
};
