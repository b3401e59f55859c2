#include "DatabaseUpgradeMethods.h"

#include <QRegularExpression>
#include <QVector>

#include "data/ExceptionSqlQueryToLog.h"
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
            "SELECT id, firstNames, lastName FROM DocumentContributors WHERE firstNames <> '' "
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
    while (query.next()) {
        const QString first = query.value(1).toString();
        const QString last = query.value(2).toString();
        const Row row {query.value(0).toLongLong(), plainGivenNames(first), plainFamilyName(last)};
        if (row.first != first || row.last != last)
            changed.append(row);
    }
    if (changed.isEmpty())
        return;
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
