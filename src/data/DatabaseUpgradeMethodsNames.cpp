#include "DatabaseUpgradeMethods.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include "data/DocumentEnums.h"
#include "data/DocumentMapper.h"
#include "data/ExceptionSqlQueryToLog.h"
#include "data/MergeDataMapper.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlTransaction.h"

namespace {

// Given names as the citation conversion wrote them around the core it
// feared would be read otherwise: "\"\"", "\"Walter\" De", "\"\" van".
QString plainGivenNames(const QString &text)
{
    static const QRegularExpression marked(QStringLiteral("^\"([^\"]*)\"( [^\"]+)?$"));
    const QRegularExpressionMatch match = marked.match(text);
    if (!match.hasMatch())
        return text;
    return (match.captured(1) + match.captured(2)).trimmed();
}

// A family name so marked: a particle before the quotes (ending in a
// blank, an apostrophe or a hyphen), a suffix after them ("La \"Fontaine\"
// III", "\"Roe\", abbé", "d’\"Artagnan\"").
QString plainFamilyName(const QString &text)
{
    static const QRegularExpression marked(
            QStringLiteral("^([^\"]*[ '\u2019-])?\"([^\"]+)\"((,? [^\"]+)?)$"));
    const QRegularExpressionMatch match = marked.match(text);
    if (!match.hasMatch())
        return text;
    return match.captured(1) + match.captured(2) + match.captured(3);
}

// A synced document whose names the step rewrites goes to the server as an
// ordinary edit: each list keeps its stored text as the base to merge with,
// and an unchanged document is marked modified. Without that the server and
// the user's other machines would keep the marks, and the next download
// would bring them back. Run before the rows change.
void markListsToSync(SqliteDatabase::Pointer database, const QSet<QPair<qint64, QString>> &lists)
{
    ExceptionSqlQueryToLog tables(database);
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                               "('RemoteDocuments', 'DocumentDetailsBase', 'DocumentFields')"));
    int found = 0;
    while (tables.next())
        ++found;
    if (found < 3)
        return;
    QHash<QString, QString> fieldOfContribution;
    for (const DocumentMapper::ContributorField &entry : DocumentMapper::contributorFields())
        fieldOfContribution.insert(QString::fromLatin1(entry.contribution),
                                   DocumentEnums::nameFromField(entry.field));

    ExceptionSqlQueryToLog people(database);
    people.prepare(QStringLiteral("SELECT firstNames, lastName FROM DocumentContributors WHERE "
                                  "documentId = :documentId AND contribution = :contribution "
                                  "ORDER BY id ASC"));
    ExceptionSqlQueryToLog fieldId(database);
    fieldId.prepare(QStringLiteral("SELECT fieldId FROM DocumentFields WHERE name = :name"));
    ExceptionSqlQueryToLog addField(database);
    addField.prepare(QStringLiteral("INSERT INTO DocumentFields (name) VALUES (:name)"));
    ExceptionSqlQueryToLog base(database);
    base.prepare(QStringLiteral("INSERT OR IGNORE INTO DocumentDetailsBase (documentId, fieldId, "
                                "originalValue) SELECT :documentId, :fieldId, :value WHERE "
                                "EXISTS (SELECT 1 FROM RemoteDocuments WHERE documentId = "
                                ":documentId AND remoteUuid IS NOT NULL)"));
    ExceptionSqlQueryToLog modified(database);
    modified.prepare(QStringLiteral("UPDATE RemoteDocuments SET status = 'ObjectModified' WHERE "
                                    "documentId = :documentId AND status = 'ObjectUnchanged'"));
    const MergeDataMapper::Serializer serializer;
    for (const auto &list : lists) {
        const QString field = fieldOfContribution.value(list.second);
        if (field.isEmpty())
            continue;
        people.bindValue(":documentId", list.first);
        people.bindValue(":contribution", list.second);
        people.exec();
        QList<QStringList> stored;
        while (people.next()) {
            QStringList person
                    = people.value(0).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!people.value(1).toString().isEmpty())
                person.append(people.value(1).toString());
            stored.append(person);
        }
        fieldId.bindValue(":name", field);
        fieldId.exec();
        qint64 id = 0;
        if (fieldId.next()) {
            id = fieldId.value(0).toLongLong();
        } else {
            addField.bindValue(":name", field);
            addField.exec();
            id = database->lastInsertRowId();
        }
        base.bindValue(":documentId", list.first);
        base.bindValue(":fieldId", id);
        base.bindValue(":value", serializer.serialize(QVariant::fromValue(stored)));
        base.exec();
        modified.bindValue(":documentId", list.first);
        modified.exec();
    }
}

} // namespace

// Names read from a word processor's citations were stored with the double
// quotes the conversion set around a part, and an empty given name "\"\"";
// the list, search and every export showed them. Only those documents are
// touched: elsewhere quotes are a name's own (a nickname, an organisation's
// "The Group" of Ten), and a one-part name never carried the marks.
void DatabaseUpgradeMethods::removeNameMarks(SqliteDatabase::Pointer database)
{
    SqlTransaction transaction(database);
    ExceptionSqlQueryToLog query(database);
    // A library whose documents have no importer yet holds none from a
    // word processor.
    query.exec(QStringLiteral("PRAGMA table_info(Documents)"));
    bool hasImporter = false;
    while (!hasImporter && query.next())
        hasImporter = query.value(1).toString() == QLatin1String("importer");
    if (!hasImporter)
        return;
    query.exec(QStringLiteral(
            "SELECT id, firstNames, lastName, documentId, contribution FROM DocumentContributors "
            "WHERE firstNames <> '' "
            "AND (firstNames LIKE '%\"%' OR lastName LIKE '%\"%') AND documentId IN (SELECT id "
            "FROM Documents WHERE importer = "
            "'WordProcessorImporter' COLLATE NOCASE)"));
    struct Row
    {
        qint64 id;
        QString first;
        QString last;
    };
    QVector<Row> changed;
    QSet<QPair<qint64, QString>> lists;
    while (query.next()) {
        const QString first = query.value(1).toString();
        const QString last = query.value(2).toString();
        const Row row {query.value(0).toLongLong(), plainGivenNames(first), plainFamilyName(last)};
        if (row.first != first || row.last != last) {
            changed.append(row);
            lists.insert({query.value(3).toLongLong(), query.value(4).toString()});
        }
    }
    if (changed.isEmpty())
        return;
    markListsToSync(database, lists);
    ExceptionSqlQueryToLog update(database);
    update.prepare(QStringLiteral("UPDATE DocumentContributors SET firstNames = :first, lastName = "
                                  ":last WHERE id = :id"));
    for (const Row &row : changed) {
        update.bindValue(":first", row.first);
        update.bindValue(":last", row.last);
        update.bindValue(":id", row.id);
        update.exec();
    }
    LOG << "Removed the conversion's quote marks from " << changed.size() << " names";
}
