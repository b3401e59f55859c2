/*
 * Checks JournalKnowledgeBase against SQLite and CSV files that the tests write into one temporary
 * directory. The database helper fills nine word-list tables plus journals, authors and cities,
 * and each test then opens a knowledge base on such a file, or on a path that cannot work. Three
 * areas are covered: loading the word lists, loading the journals file, and answering field
 * queries built from a request and a condition. The helpers report failure through an empty path,
 * so a test has to check that before it goes on.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "old-metadata-extraction/JournalKnowledgeBase.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"

using KnowledgeRequest = OldClient::IKnowledgeBase::Request;
using KnowledgeCondition = OldClient::IKnowledgeBase::Condition;
using KnowledgeResponse = OldClient::IKnowledgeBase::Response;

// The directory is shared by the tests, so each one picks its own database name. Reusing a name
// would make CREATE TABLE fail on the existing table, and makeDatabase would then return an empty
// path.
class JournalKnowledgeBaseTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The word-list tables, each with a first entry named after it, and
    // the tables of the field queries.
    static const QStringList &wordListTables()
    {
        // The order matters: loadsEveryWordList pairs entry i of this list with getter i of its
        // own list. A new table must be added at the same position in both.
        static const QStringList tables {
                QStringLiteral("abstract_names"), QStringLiteral("author_skip_words"),
                QStringLiteral("countries"),      QStringLiteral("institution_names"),
                QStringLiteral("issue_names"),    QStringLiteral("keyword_names"),
                QStringLiteral("pages_names"),    QStringLiteral("references_names"),
                QStringLiteral("volume_names")};
        return tables;
    }

    // Opens read-write and creates the file if needed. The same helper serves to build a database
    // and to change one while a knowledge base has it open.
    static SqliteDatabase::Pointer writable(const QString &path)
    {
        return SqliteDatabase::create(path,
                                      SqliteDatabase::ReadWrite | SqliteDatabase::Create
                                              | SqliteDatabase::NoWriteAheadLog,
                                      nullptr);
    }

    // Gives back just success or failure, so that calls can be chained with && or || and stop at
    // the first statement that fails.
    static bool run(SqliteDatabase::Pointer db, const QString &sql)
    {
        SqliteQuery query(db);
        return query.exec(sql);
    }

    // A journals database; skipTable leaves one word-list table out.
    QString makeDatabase(const QString &name, const QString &skipTable = QString())
    {
        // An empty return value stands for any failed statement. Callers test it with isEmpty()
        // before using the path, since a half-built database would make later checks misleading.
        const QString path = m_dir.filePath(name);
        SqliteDatabase::Pointer db = writable(path);
        for (const QString &table : wordListTables()) {
            if (table == skipTable)
                continue;
            // The skip-word table names its text column differently from the other eight, so a
            // loader that used one column name for all of them would fail here.
            const QString column = table == QLatin1String("author_skip_words")
                    ? QStringLiteral("SkipWord")
                    : QStringLiteral("Name");
            // arg() replaces each occurrence of %1, so one argument fills both the table name and
            // the row texts: for "countries" the rows are (1, 'countries 1') and (2, 'countries
            // 2'). Texts that carry the table name reveal a list loaded from the wrong table.
            if (!run(db, QStringLiteral("CREATE TABLE %1 (id INTEGER, %2 TEXT)").arg(table, column))
                || !run(db,
                        QStringLiteral("INSERT INTO %1 VALUES (1, '%1 1'), (2, '%1 2')")
                                .arg(table)))
                return QString();
        }
        // The third journal, O'Brien's %Review, holds a quote and a percent sign for the binding
        // checks in fieldQueries. Its quotes are doubled here because this text is SQL, and its
        // percent sign survives because arg() is not applied to this string.
        const bool ok
                = run(db,
                      QStringLiteral("CREATE TABLE journals (JournalName TEXT, Discipline TEXT, "
                                     "Subdiscipline TEXT, ImpactFactor REAL)"))
                && run(db,
                       QStringLiteral("INSERT INTO journals VALUES ('Nature', 'Biology', "
                                      "'Genetics', 40.1), "
                                      "('Cell', 'Biology', 'Cells', 30.0), "
                                      "('O''Brien''s %Review', 'Physics', 'Optics', 1.5)"))
                && run(db, QStringLiteral("CREATE TABLE authors (author TEXT)"))
                && run(db, QStringLiteral("INSERT INTO authors VALUES ('Smith'), ('Jones')"))
                && run(db, QStringLiteral("CREATE TABLE cities (City TEXT)"))
                && run(db, QStringLiteral("INSERT INTO cities VALUES ('Oslo')"));
        // The && chain above stops at the first failure, so a path is returned only when the last
        // insert has succeeded too.
        return ok ? path : QString();
    }

    // WriteOnly truncates, so writing to a name again replaces the old content; journalsFile
    // relies on this for its second load. The file is closed when the QFile goes out of scope,
    // before a caller can read it.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

    // A null journal list and an empty one both give an empty result. Tests that care about the
    // difference check GetJournalsInfo() itself.
    static QStringList journalNames(const JournalKnowledgeBase &kb)
    {
        QStringList names;
        if (kb.GetJournalsInfo()) {
            for (const JournalInfo &info : *kb.GetJournalsInfo())
                names.append(info.GetName());
        }
        return names;
    }

    // With the defaults this is an unconditioned query. The distinct flag and the limit keep the
    // values a new condition has, so tests of those build the condition by hand.
    static KnowledgeResponse ask(JournalKnowledgeBase &kb, const QString &field,
                                 int op = KnowledgeCondition::NoCondition,
                                 const QString &column = QString(),
                                 const QString &value = QString())
    {
        KnowledgeRequest request;
        request.m_field = field;
        KnowledgeCondition condition;
        condition.m_operator = op;
        condition.m_column = column;
        condition.m_value = value;
        return kb.GetKnowledge(request, condition);
    }

private slots:
    // Qt Test runs this once before the test functions and skips them if it fails, so they need
    // not check the directory again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void loadsEveryWordList()
    {
        const QString db = makeDatabase(QStringLiteral("full.sqlite"));
        QVERIFY(!db.isEmpty());
        JournalKnowledgeBase kb;
        // An empty journals path does not make init fail; the word lists alone decide the result
        // here.
        QVERIFY(kb.init(db, QString()));
        const QVector<const QVector<QString> *> lists {
                &kb.GetAbstractNames(),   &kb.GetAuthorSkipWords(), &kb.GetCountriesNames(),
                &kb.GetInstitutesNames(), &kb.GetIssueNames(),      &kb.GetKeywordNames(),
                &kb.GetPageNames(),       &kb.GetReferencesNames(), &kb.GetVolumeNames()};
        for (int i = 0; i < lists.size(); ++i) {
            const QString table = wordListTables().at(i);
            // The comparison covers order as well as content. At i = 2 the countries getter must
            // return "countries 1" and then "countries 2".
            QCOMPARE(*lists.at(i),
                     (QVector<QString> {table + QStringLiteral(" 1"),
                                        table + QStringLiteral(" 2")}));
        }
    }

    // A failed init is not all or nothing: the word lists stay empty, yet the journals path is
    // kept and can still be loaded afterwards.
    void missingDatabase()
    {
        const QString csv = writeFile(QStringLiteral("missing-db.csv"), "0,Nature,Biology\n");
        // The capture has to exist before init runs, because the message is logged during that
        // call.
        LogCapture log;
        JournalKnowledgeBase kb;
        QVERIFY(!kb.init(m_dir.filePath(QStringLiteral("absent.sqlite")), csv));
        QVERIFY(log.text().contains(QLatin1String("ERROR: Cannot locate journals database.")));
        QVERIFY(kb.GetAbstractNames().isEmpty());
        QVERIFY(kb.GetVolumeNames().isEmpty());
        // The pointer is null until a load has been attempted, which init alone does not do.
        QVERIFY(!kb.GetJournalsInfo());
        // The journals file was still recorded.
        QVERIFY(kb.LoadJournalsInfo());
        QCOMPARE(journalNames(kb), QStringList {QStringLiteral("Nature")});
    }

    void unopenableDatabase()
    {
        // A directory exists at the path but opens as no database.
        const QString path = m_dir.filePath(QStringLiteral("folder.sqlite"));
        // The path exists, so the check for a missing file passes and the failure comes from
        // opening it. The two log checks below keep these cases apart.
        QVERIFY(QDir().mkpath(path));
        LogCapture log;
        JournalKnowledgeBase kb;
        QVERIFY(!kb.init(path, QString()));
        QVERIFY(log.text().contains(QLatin1String("Cannot open journals database.")));
        QVERIFY(!log.text().contains(QLatin1String("Cannot locate")));
        QVERIFY(kb.GetAbstractNames().isEmpty());
        // JournalName is a supported field, so the status reports the unusable database and not an
        // unknown field.
        QCOMPARE(ask(kb, QStringLiteral("JournalName")).m_status,
                 int(KnowledgeResponse::QueryFailed));
    }

    // Loading stops at the first table that fails. The keyword and volume tables exist and hold
    // two rows each, so their empty lists show that the loader gave up at issue_names and did not
    // skip over it.
    void failingWordListKeepsEarlierLists()
    {
        const QString db
                = makeDatabase(QStringLiteral("no-issues.sqlite"), QStringLiteral("issue_names"));
        QVERIFY(!db.isEmpty());
        JournalKnowledgeBase kb;
        QVERIFY(!kb.init(db, QString()));
        QCOMPARE(kb.GetAbstractNames().size(), 2);
        QCOMPARE(kb.GetInstitutesNames().size(), 2);
        QVERIFY(kb.GetIssueNames().isEmpty());
        QVERIFY(kb.GetKeywordNames().isEmpty());
        QVERIFY(kb.GetVolumeNames().isEmpty());
    }

    void journalsFile()
    {
        const QString csv = writeFile(QStringLiteral("journals.csv"),
                                      "1,Nature,Biology,Genetics,40.5,Nat.,ignored\n"
                                      "2,Short Record\n"
                                      "3,,Dropped,,,\n"
                                      "4,\"Cell, Reports\",Biology,Cells,n/a,\n"
                                      "5,Zeta\n");
        QVERIFY(!csv.isEmpty());
        JournalKnowledgeBase kb;
        // The result is left unchecked because the absent database makes init return false; the
        // call is needed to record the journals path.
        kb.init(m_dir.filePath(QStringLiteral("absent.sqlite")), csv);
        QVERIFY(kb.LoadJournalsInfo());
        QCOMPARE(journalNames(kb),
                 (QStringList {QStringLiteral("Nature"), QStringLiteral("Short Record"),
                               QStringLiteral("Cell, Reports"), QStringLiteral("Zeta")}));
        // The checks through this reference all come before the second load, which replaces the
        // journals.
        const QVector<JournalInfo> &journals = *kb.GetJournalsInfo();
        QCOMPARE(journals.at(0).GetLoweredName(), QStringLiteral("nature"));
        QCOMPARE(journals.at(0).GetDiscipline(), QStringLiteral("Biology"));
        QCOMPARE(journals.at(0).GetSubDiscipline(), QStringLiteral("Genetics"));
        QCOMPARE(journals.at(0).GetImpactFactor(), 40.5);
        QCOMPARE(journals.at(0).GetAbbreviations(), QVector<QString> {QStringLiteral("Nat.")});
        QVERIFY(journals.at(0).GetRefFormat().isEmpty());
        // Two columns: a name and nothing else.
        QVERIFY(journals.at(1).GetDiscipline().isEmpty());
        QVERIFY(journals.at(1).GetSubDiscipline().isEmpty());
        QCOMPARE(journals.at(1).GetImpactFactor(), 0.0);
        QVERIFY(journals.at(1).GetAbbreviations().isEmpty());
        // An empty fifth column is no abbreviation, and a non-number no factor.
        QVERIFY(journals.at(2).GetAbbreviations().isEmpty());
        // The factor column holds "n/a", which does not reject the record: the journal stays and
        // its factor is 0.
        QCOMPARE(journals.at(2).GetImpactFactor(), 0.0);

        // A second load reads the file afresh.
        QVERIFY(writeFile(QStringLiteral("journals.csv"), "9,Science,Physics\n") == csv);
        QVERIFY(kb.LoadJournalsInfo());
        QCOMPARE(journalNames(kb), QStringList {QStringLiteral("Science")});
    }

    void missingJournalsFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("absent.csv"));
        LogCapture log;
        JournalKnowledgeBase kb;
        kb.init(m_dir.filePath(QStringLiteral("absent.sqlite")), path);
        QVERIFY(!kb.LoadJournalsInfo());
        QVERIFY(log.text().contains(QLatin1String("Failed to load journals file")));
        QVERIFY(log.text().contains(path));
        // After a failed load the list is present but empty, unlike the null pointer before a
        // first load.
        QVERIFY(kb.GetJournalsInfo());
        QVERIFY(kb.GetJournalsInfo()->isEmpty());
    }

    void statements_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("distinct");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("statement");

        // The value never appears in the statement; a placeholder named after the column stands
        // for it. A limit of -1 leaves the LIMIT clause out.
        QTest::newRow("example")
                << "Discipline"
                << "JournalName" << int(KnowledgeCondition::Equal) << true << -1
                << "SELECT DISTINCT Discipline FROM journals WHERE JournalName = :JournalName";
        // Zero is a real limit and is written out, so it must not be treated like the -1 that
        // means no limit.
        QTest::newRow("not equal, limit 0")
                << "JournalName"
                << "Discipline" << int(KnowledgeCondition::NotEqual) << false << 0
                << "SELECT JournalName FROM journals WHERE Discipline <> :Discipline LIMIT 0";
        QTest::newRow("like on cities") << "City"
                                        << "City" << int(KnowledgeCondition::Like) << false << 3
                                        << "SELECT City FROM cities WHERE City LIKE :City LIMIT 3";
        // A column is given, but without a condition it is ignored and no WHERE clause appears.
        QTest::newRow("authors, no condition")
                << "author"
                << "author" << int(KnowledgeCondition::NoCondition) << true << -1
                << "SELECT DISTINCT author FROM authors";
        QTest::newRow("unknown operator") << "City"
                                          << "City" << 7 << false << -1 << QString();
        // A column name becomes part of the statement text and cannot be bound like a value, so
        // anything that is not a plain name yields an empty statement.
        QTest::newRow("column that is no name")
                << "JournalName"
                << "x = 1 OR 1" << int(KnowledgeCondition::Equal) << false << -1 << QString();
    }

    void statements()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(int, op);
        QFETCH(bool, distinct);
        QFETCH(int, limit);
        QFETCH(QString, statement);
        KnowledgeRequest request;
        request.m_field = field;
        KnowledgeCondition condition;
        condition.m_column = column;
        condition.m_operator = op;
        condition.m_distinct = distinct;
        condition.m_limit = limit;
        // BuildStatement is static, so these rows need neither a database nor an initialised
        // object.
        QCOMPARE(JournalKnowledgeBase::BuildStatement(request, condition), statement);
    }

    void fieldQueries()
    {
        const QString db = makeDatabase(QStringLiteral("queries.sqlite"));
        QVERIFY(!db.isEmpty());
        JournalKnowledgeBase kb;
        QVERIFY(kb.init(db, QString()));
        // Compared as sets, since the order of the supported fields is not part of what is
        // checked.
        const QStringList supported = kb.GetSupportedFields();
        QCOMPARE(QSet<QString>(supported.begin(), supported.end()),
                 (QSet<QString> {QStringLiteral("JournalName"), QStringLiteral("Discipline"),
                                 QStringLiteral("Subdiscipline"), QStringLiteral("ImpactFactor"),
                                 QStringLiteral("City"), QStringLiteral("author")}));
        // init has already set up the field queries, and a further Initialize on the same object
        // is refused.
        QVERIFY(!kb.Initialize(db));

        const KnowledgeResponse title = ask(kb, QStringLiteral("Title"));
        QCOMPARE(title.m_status, int(KnowledgeResponse::UnsupportedField));
        QVERIFY(title.m_results.isEmpty());

        KnowledgeResponse response
                = ask(kb, QStringLiteral("Discipline"), KnowledgeCondition::Equal,
                      QStringLiteral("JournalName"), QStringLiteral("Nature"));
        QCOMPARE(response.m_status, int(KnowledgeResponse::Success));
        QCOMPARE(response.m_results, QVector<QString> {QStringLiteral("Biology")});

        // The authors and cities come from the second view of the file.
        QCOMPARE(ask(kb, QStringLiteral("author")).m_results,
                 (QVector<QString> {QStringLiteral("Smith"), QStringLiteral("Jones")}));
        QCOMPARE(ask(kb, QStringLiteral("City"), KnowledgeCondition::Like, QStringLiteral("City"),
                     QStringLiteral("O%"))
                         .m_results,
                 QVector<QString> {QStringLiteral("Oslo")});

        // Quotes and percent signs are data, never statement text.
        response = ask(kb, QStringLiteral("Discipline"), KnowledgeCondition::Equal,
                       QStringLiteral("JournalName"), QStringLiteral("O'Brien's %Review"));
        QCOMPARE(response.m_results, QVector<QString> {QStringLiteral("Physics")});
        // Pasted into the statement, this value would make the condition true for each journal.
        // Bound, it is simply a name no journal has, hence success without results.
        response = ask(kb, QStringLiteral("Discipline"), KnowledgeCondition::Equal,
                       QStringLiteral("JournalName"), QStringLiteral("x' OR '1'='1"));
        QCOMPARE(response.m_status, int(KnowledgeResponse::Success));
        QVERIFY(response.m_results.isEmpty());

        KnowledgeRequest request;
        request.m_field = QStringLiteral("JournalName");
        // Limit 0 separates an empty answer from a failed one: the status is still Success.
        KnowledgeCondition limited;
        limited.m_limit = 0;
        response = kb.GetKnowledge(request, limited);
        QCOMPARE(response.m_status, int(KnowledgeResponse::Success));
        QVERIFY(response.m_results.isEmpty());

        // 9 is no known operator, so no statement can be built, and the caller sees that as
        // QueryFailed.
        limited.m_operator = 9;
        QCOMPARE(kb.GetKnowledge(request, limited).m_status, int(KnowledgeResponse::QueryFailed));
    }

    void unconditionedQueriesRunOnce()
    {
        const QString db = makeDatabase(QStringLiteral("cache.sqlite"));
        QVERIFY(!db.isEmpty());
        // Connections of one process share SQLite's cache, whose first opener
        // decides whether it can be written: the writer opens first.
        const SqliteDatabase::Pointer writer = writable(db);
        JournalKnowledgeBase kb;
        QVERIFY(kb.init(db, QString()));
        const QVector<QString> first = ask(kb, QStringLiteral("City")).m_results;
        QCOMPARE(first, QVector<QString> {QStringLiteral("Oslo")});

        // Rome is added after the first answer. A fresh query would return two cities, so getting
        // Oslo alone again proves that the stored answer was used.
        QVERIFY(run(writer, QStringLiteral("INSERT INTO cities VALUES ('Rome')")));
        // The same statement answers from the cache; a conditioned one runs.
        QCOMPARE(ask(kb, QStringLiteral("City")).m_results, first);
        QCOMPARE(ask(kb, QStringLiteral("City"), KnowledgeCondition::Equal, QStringLiteral("City"),
                     QStringLiteral("Rome"))
                         .m_results,
                 QVector<QString> {QStringLiteral("Rome")});
    }

    // The field is checked before the database: an unsupported field is reported as such even when
    // nothing has been opened.
    void closedDatabaseFails()
    {
        JournalKnowledgeBase kb;
        const KnowledgeResponse response = ask(kb, QStringLiteral("JournalName"));
        QCOMPARE(response.m_status, int(KnowledgeResponse::QueryFailed));
        QVERIFY(response.m_results.isEmpty());
        QCOMPARE(ask(kb, QStringLiteral("Title")).m_status,
                 int(KnowledgeResponse::UnsupportedField));
    }
};

// The include below is needed because a Q_OBJECT class defined in a .cpp file has its generated
// meta-object code in a matching .moc file.
CORVANTA_TEST_CLASS(JournalKnowledgeBaseTest)

#include "tst_JournalKnowledgeBase.moc"
