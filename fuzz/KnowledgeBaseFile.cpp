/*
 * Creates an SQLite file and fills it table by table with prepared inserts, stopping at the first
 * statement that fails. The word lists come first, all with the same two-column shape, then the
 * journals. No transaction is opened here, so tables written before a failure stay in the file.
 * The path should name a new file, because CREATE TABLE fails on a table that already exists.
 */
#include "KnowledgeBaseFile.h"

#include <QVariant>

#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"

bool writeKnowledgeBaseFile(const QString &path, const QMap<QString, QStringList> &wordLists,
                            const QList<QStringList> &journals)
{
    SqliteDatabase::Pointer db = SqliteDatabase::create(
            path,
            SqliteDatabase::ReadWrite | SqliteDatabase::Create | SqliteDatabase::NoWriteAheadLog,
            nullptr);
    if (!db)
        return false;
    // Only these names are looked up in wordLists; a key spelled differently is ignored without an
    // error.
    const QStringList tables {QStringLiteral("abstract_names"), QStringLiteral("author_skip_words"),
                              QStringLiteral("countries"),      QStringLiteral("institution_names"),
                              QStringLiteral("issue_names"),    QStringLiteral("keyword_names"),
                              QStringLiteral("pages_names"),    QStringLiteral("references_names"),
                              QStringLiteral("volume_names")};
    for (const QString &table : tables) {
        // This is the one table whose text column has another name.
        const QString column = table == QLatin1String("author_skip_words")
                ? QStringLiteral("SkipWord")
                : QStringLiteral("Name");
        SqliteQuery create(db);
        if (!create.exec(
                    QStringLiteral("CREATE TABLE %1 (id INTEGER, %2 TEXT)").arg(table, column)))
            return false;
        int id = 0;
        for (const QString &word : wordLists.value(table)) {
            SqliteQuery insert(db);
            // A table name cannot be a bound parameter, so it is inserted into the SQL text, while
            // the word itself is bound and may contain quotes. Ids restart at 1 in each table.
            if (!insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (:id, :word)").arg(table)))
                return false;
            insert.bindValue(QStringLiteral(":id"), ++id);
            insert.bindValue(QStringLiteral(":word"), word);
            if (!insert.exec())
                return false;
        }
    }
    SqliteQuery create(db);
    if (!create.exec(QStringLiteral("CREATE TABLE journals (JournalName TEXT, Discipline TEXT, "
                                    "Subdiscipline TEXT, ImpactFactor REAL)")))
        return false;
    for (const QStringList &journal : journals) {
        SqliteQuery insert(db);
        if (!insert.prepare(QStringLiteral(
                    "INSERT INTO journals VALUES (:name, :discipline, :subdiscipline, 1.0)")))
            return false;
        // value(i) yields an empty string past the end of the list, so a journal given as just a
        // name gets NULL for both other columns, the same as {"Cell", "Biology", ""} does for its
        // last one.
        const auto value = [&journal](int i) {
            const QString text = journal.value(i);
            return text.isEmpty() ? QVariant() : QVariant(text);
        };
        insert.bindValue(QStringLiteral(":name"), value(0));
        insert.bindValue(QStringLiteral(":discipline"), value(1));
        insert.bindValue(QStringLiteral(":subdiscipline"), value(2));
        if (!insert.exec())
            return false;
    }
    return true;
}
