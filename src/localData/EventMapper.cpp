/*
 * Writes events to two tables, one row per event and one per attribute, and reads the unsent ones
 * back. The event id ties the tables together and is also the sequence number. In the expected
 * cycle, events are saved, fetched with getUnsentEvents, marked up to the last delivered id with
 * markAsSent and finally pruned with deleteOldEvents. Marking and pruning both work on id ranges,
 * so they depend on ids growing with age.
 */
#include "EventMapper.h"

#include <QHash>
#include <QRegExp>

#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteUtils.h"

namespace {

// The two statements of saving, prepared once for a whole batch.
class EventSaveStatements
{
public:
    explicit EventSaveStatements(const SqliteDatabase::Pointer &database)
        : m_database(database)
        , m_event(database, nullptr)
        , m_attribute(database, nullptr)
    {
        m_event.prepare(
                QStringLiteral("INSERT OR REPLACE INTO EventLog (id, type, timestamp, sent) "
                               "VALUES (:id, :type, :timestamp, :sent)"));
        m_attribute.prepare(
                QStringLiteral("INSERT OR REPLACE INTO EventAttributes (eventId, attribute, value) "
                               "VALUES (:eventId, :attribute, :value)"));
    }

    void save(const Event &event)
    {
        // The sequence number becomes the row id, which is how getUnsentEvents can restore it
        // later.
        m_event.bindValue(":id", event.sequenceNumber());
        m_event.bindValue(":type", Event::typeName(event.type()));
        m_event.bindValue(":timestamp", event.timestamp());
        m_event.bindValue(":sent", event.sent());
        const bool written = m_event.exec();
        // The statement is reset after each run, also a failed one, so it can be bound again for
        // the next event.
        m_event.reset();
        // Attribute rows of an event row that failed would land on whatever
        // row was inserted last.
        if (!written)
            return;

        // Read once before the attribute inserts, because those inserts can change the
        // connection's last row id.
        const int eventId = static_cast<int>(m_database->lastInsertRowId());
        const QVector<Event::AttributeValue> attributes = event.attributes();
        for (const Event::AttributeValue &pair : attributes) {
            m_attribute.bindValue(":eventId", eventId);
            m_attribute.bindValue(":attribute", Event::attributeName(pair.first));
            // Values are stored as text: the number 3 is written as "3".
            m_attribute.bindValue(":value", pair.second.toString());
            m_attribute.exec();
            m_attribute.reset();
        }
    }

private:
    SqliteDatabase::Pointer m_database;
    SqlQuery m_event;
    SqlQuery m_attribute;
};

int eventMapperQueryInt(const SqliteDatabase::Pointer &database, const QString &sql)
{
    // MIN and MAX over an empty table give NULL, which converts to 0.
    return SqliteUtils::queryResultOneData(database, sql).toInt();
}

} // namespace

EventMapper::EventMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : MapperBase(std::move(database), errorHandler)
{ }

void EventMapper::save(const QVector<Event> &events)
{
    SqlTransaction transaction(database());
    EventSaveStatements statements(database());
    for (const Event &event : events)
        statements.save(event);
    transaction.end();
}

void EventMapper::save(const Event &event)
{
    // Prepares both statements for this one event and opens no transaction of its own, so the list
    // overload suits batches better.
    EventSaveStatements(database()).save(event);
}

QVector<Event> EventMapper::getUnsentEvents()
{
    // Keyed by id so that the second query can find the event each attribute row belongs to.
    QHash<uint, Event> events;
    SqlQuery eventQuery(database(), nullptr);
    // The flag can be held as text or as a number, so both forms are matched, here and in the
    // attribute query.
    if (eventQuery.exec(QStringLiteral(
                "SELECT id,type,timestamp,sent FROM EventLog WHERE sent='false' OR sent=0"))) {
        while (eventQuery.next()) {
            const uint id = eventQuery.value(0).toUInt();
            const Event::Type type = Event::typeFromName(eventQuery.value(1).toString());
            // An event whose type name is unknown is left out, and its attribute rows then find no
            // entry below and are dropped too.
            if (type == Event::NoTypeSet)
                continue;
            Event event(type);
            event.setSequenceNumber(static_cast<int>(id));
            event.setTimestamp(eventQuery.value(2).toUInt());
            const QVariant sent = eventQuery.value(3);
            event.setSent(sent.toString() == QLatin1String("true") || sent.toInt() == 1);
            events.insert(id, event);
        }
    }

    // The whole value has to be a lowercase uuid in braces; a uuid inside longer text is left
    // alone.
    static const QRegExp bracedUuid(QStringLiteral(
            "\\{[a-f,0-9]{8}-[a-f,0-9]{4}-[a-f,0-9]{4}-[a-f,0-9]{4}-[a-f,0-9]{12}\\}"));
    SqlQuery remoteUuidQuery(database(), nullptr);
    remoteUuidQuery.prepare(
            QStringLiteral("SELECT remoteUuid FROM RemoteDocuments INNER JOIN Documents ON id = "
                           "RemoteDocuments.documentId WHERE Documents.uuid=:attributeAsString"));

    SqlQuery attributeQuery(database(), nullptr);
    if (attributeQuery.exec(
                QStringLiteral("SELECT eventId,attribute,value FROM EventAttributes LEFT JOIN "
                               "EventLog ON EventAttributes.eventId = "
                               "EventLog.id WHERE eventLog.sent='false' OR eventLog.sent=0"))) {
        while (attributeQuery.next()) {
            const uint id = attributeQuery.value(0).toUInt();
            const Event::Attribute attribute
                    = Event::attributeFromName(attributeQuery.value(1).toString());
            // The iterator stays valid while it is used, as this loop inserts nothing into the
            // hash.
            auto found = events.find(id);
            if (attribute == Event::UnknownAttribute || found == events.end())
                continue;
            QVariant value = attributeQuery.value(2);
            const QString text = value.toString();
            if (bracedUuid.exactMatch(text)) {
                remoteUuidQuery.bindValue(":attributeAsString", text);
                // Without a matching remote document the value keeps the local uuid.
                if (remoteUuidQuery.exec() && remoteUuidQuery.next())
                    value = remoteUuidQuery.value(0);
                remoteUuidQuery.reset();
            }
            // Goes through set, so long text is cut again and a later row for the same attribute
            // replaces an earlier one.
            found->set(attribute, value);
        }
    }
    // Hash order is arbitrary; a caller that needs age order can sort, as Event compares by
    // sequence number.
    return events.values().toVector();
}

void EventMapper::markAsSent(qulonglong lastIdSent)
{
    SqlQuery query(database(), nullptr);
    // Covers every row up to the id, including events that getUnsentEvents left out for their
    // unknown type.
    query.prepare(QStringLiteral("UPDATE EventLog SET sent=1 WHERE ID <= :lastIdSent"));
    query.bindValue(":lastIdSent", lastIdSent);
    query.exec();
}

int EventMapper::firstEventId()
{
    return eventMapperQueryInt(database(), QStringLiteral("SELECT MIN(id) from EventLog"));
}

int EventMapper::lastEventId()
{
    return eventMapperQueryInt(database(), QStringLiteral("SELECT MAX(id) from EventLog"));
}

int EventMapper::sentEventCount()
{
    return eventMapperQueryInt(
            database(),
            QStringLiteral("SELECT COUNT(*) from EventLog WHERE sent='true' OR sent=1"));
}

int EventMapper::totalNumberEvents()
{
    return eventMapperQueryInt(database(), QStringLiteral("SELECT COUNT(*) from EventLog"));
}

void EventMapper::deleteElementsIdLessThan(int bound)
{
    // Attributes first, so none is left without its event.
    for (const QString &sql :
         {QStringLiteral("DELETE FROM EventAttributes WHERE eventId < :deleteLessThan"),
          QStringLiteral("DELETE FROM EventLog WHERE id < :deleteLessThan")}) {
        // The bound itself is kept, and a bound at or below the smallest id deletes nothing.
        SqlQuery query(database(), nullptr);
        query.prepare(sql);
        query.bindValue(":deleteLessThan", bound);
        query.exec();
    }
}

void EventMapper::deleteOldEvents()
{
    // Counts are turned into ids, which takes ids as gapless and sent events as the oldest. With
    // ids 1 to 3000 and the first 500 sent, the bound is 1 + 500 - 200 = 301, so sent events 301
    // to 500 remain. With 50 events, all sent, it is -149 and nothing goes.
    deleteElementsIdLessThan(firstEventId() + sentEventCount() - KeptSentEvents);
    // Both numbers are queried again after the first deletion. In the same example 301 + 2700 -
    // 2000 = 1001, leaving ids 1001 to 3000. This limit ignores the sent flag, so unsent events
    // 501 to 1000 go as well.
    deleteElementsIdLessThan(firstEventId() + totalNumberEvents() - KeptEvents);
}
