/*
 * Shows a log's events as table rows and formats their times and attributes as text. Setting a log
 * first copies the events it already holds and then follows its eventAdded signal; both paths end
 * in the eventAdded slot, the one place where rows are added. The model keeps its own copies, so
 * rows remain readable after the log has gone. Rows only leave through clear, all at once.
 */
#include "EventModel.h"

#include <QDateTime>
#include <QMimeData>

#include "localData/EventLog.h"
#include "shared/eventloop/SignalMethodConnectionList.h"

namespace {

const SignalMethodConnectionList &eventModelConnections()
{
    static const SignalMethodConnectionList list = [] {
        SignalMethodConnectionList connections;
        // Matched as text at run time, so renaming the signal or the slot must be repeated here.
        // Qt normalises a const Event & parameter to Event, which is why this form fits the slot.
        connections.append(QPair<const char *, const char *>(SIGNAL(eventAdded(Event)),
                                                             SLOT(eventAdded(Event))));
        return connections;
    }();
    return list;
}

} // namespace

QString eventTimeString(unsigned int timestamp)
{
    return QDateTime::fromSecsSinceEpoch(timestamp).time().toString(Qt::TextDate);
}

QMap<QString, QVariant> eventAttributeMap(const Event &event)
{
    QMap<QString, QVariant> map;
    const QVector<Event::AttributeValue> attributes = event.attributes();
    // The map sorts by name: Count=3 set before Action=x is shown as "Action: x, Count: 3".
    for (const Event::AttributeValue &pair : attributes)
        map.insert(Event::attributeName(pair.first), pair.second);
    return map;
}

QString eventAttributeString(const Event &event, const QString &separator)
{
    QString text;
    const QMap<QString, QVariant> map = eventAttributeMap(event);
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it != map.constBegin())
            text += separator;
        text += it.key() + QLatin1String(": ") + it.value().toString();
    }
    return text;
}

EventModel::EventModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers({tr("Event"), tr("Seq. No."), tr("Time"), tr("Attributes")})
{ }

void EventModel::setEventLog(EventLog *log)
{
    // The old log is disconnected first, so its later events no longer arrive among those of the
    // new one.
    eventModelConnections().disconnectAll(m_eventLog, this);
    m_eventLog = log;
    if (!log) {
        clear();
        return;
    }
    // An automatic connection queues the call when the signal comes from another thread, so the
    // rows change in the model's own thread.
    eventModelConnections().connectAll(log, this, Qt::AutoConnection);
    const int total = log->count();
    for (int i = 0; i < total; ++i)
        eventAdded(log->fetchEvent(i));
}

int EventModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_events.size();
}

int EventModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant EventModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_events.size())
        return QVariant();
    const Event &event = m_events.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return Event::typeName(event.type());
        case 1:
            return event.sequenceNumber();
        case 2:
            return eventTimeString(event.timestamp());
        case 3:
            return eventAttributeString(event, QStringLiteral(", "));
        default:
            return QVariant();
        }
    }
    // The attribute column also offers the unformatted map, so a view can use single values
    // without parsing the text.
    if (role == Qt::UserRole && index.column() == 3)
        return eventAttributeMap(event);
    return QVariant();
}

QVariant EventModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_headers.value(section);
    if (section < 0 || section >= m_events.size())
        return QVariant();
    // Vertical headers show the event's sequence number, not its row number.
    return m_events.at(section).sequenceNumber();
}

QMimeData *EventModel::mimeData(const QModelIndexList &indexes) const
{
    QString html = QStringLiteral("<html>\n<table>\n<tr>");
    int previousRow = -1;
    bool first = true;
    for (const QModelIndex &index : indexes) {
        // A table row starts wherever the row number changes, so the indexes must come grouped by
        // row. The flag is needed because an invalid first index has row -1, the same as the
        // starting value.
        if (first || index.row() != previousRow)
            html += QLatin1String("</tr><tr>\n");
        first = false;
        previousRow = index.row();
        // Attribute values come from documents, servers and search boxes.
        const QString text = index.model() ? index.data(Qt::DisplayRole).toString().toHtmlEscaped()
                                           : QString();
        html += QStringLiteral("<td>%1</td>").arg(text);
    }
    html += QLatin1String("</tr>\n</table>\n</html>");
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/html"), html.toUtf8());
    return mime;
}

void EventModel::clear()
{
    // On an empty model the range below would run from 0 to -1, which is not a valid one.
    if (m_events.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_events.size() - 1);
    m_events.clear();
    endRemoveRows();
}

void EventModel::eventAdded(const Event &event)
{
    const int row = m_events.size();
    // Views must be told before the vector grows; the new row's number is the old size.
    beginInsertRows(QModelIndex(), row, row);
    m_events.append(event);
    endInsertRows();
}

#include "moc_EventModel.cpp"
