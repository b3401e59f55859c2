/*
 * Checks the KnowledgeBaseUtil functions, which turn questions about journals and disciplines into
 * knowledge base queries. One database of five journals is written before the tests and opened by
 * a shared knowledge base that they only read. A last test asks the same kind of questions of a
 * knowledge base that cannot answer, and of a null one.
 */
#include <QTemporaryDir>
#include <QtTest>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/JournalKnowledgeBase.h"
#include "old-metadata-extraction/KnowledgeBaseUtil.h"

#include "KnowledgeBaseFile.h"

// The journal and discipline questions over a journals database written
// here.
class KnowledgeBaseUtilTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after the directory, so it is destroyed first and has let go of the database before
    // the directory is removed.
    JournalKnowledgeBase m_kb;

private slots:
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("journals.sqlite"));
        // Each row is a journal name, its discipline and its subdiscipline. The gaps are
        // deliberate: Cell lacks a subdiscipline and Optics Letters a discipline.
        QVERIFY(writeKnowledgeBaseFile(path, {},
                                       {{"Nature", "Biology", "Genetics"},
                                        {"Cell", "Biology", ""},
                                        {"Optics Letters", "", "Optics"},
                                        {"Physics Today", "Physics", "General"},
                                        {"Misc Notes", "Other", ""}}));
        QVERIFY(m_kb.init(path, QString()));
    }

    void fullDiscipline_data()
    {
        QTest::addColumn<QString>("journal");
        QTest::addColumn<QString>("discipline");
        QTest::newRow("both") << "Nature"
                              << "Biology/Genetics";
        // The slash stays even when nothing follows it.
        QTest::newRow("no subdiscipline") << "Cell"
                                          << "Biology/";
        // Optics Letters does have the subdiscipline Optics, but without a discipline the whole
        // result is empty.
        QTest::newRow("no discipline") << "Optics Letters"
                                       << "";
        QTest::newRow("unknown journal") << "Journal of Nothing"
                                         << "";
        // Journal names are matched case-sensitively.
        QTest::newRow("other case") << "nature"
                                    << "";
    }

    void fullDiscipline()
    {
        QFETCH(QString, journal);
        QFETCH(QString, discipline);
        QCOMPARE(KnowledgeBaseUtil::GetFullDiscipline(&m_kb, journal), discipline);
    }

    void listsDisciplinesAndJournals()
    {
        // The empty discipline is left out; "Other" comes last, twice here
        // because the journals list it themselves.
        QCOMPARE(KnowledgeBaseUtil::GetDisciplines(&m_kb),
                 (QStringList {"Biology", "Physics", "Other", "Other"}));
        // Biology has two journals, but the empty subdiscipline of Cell is left out.
        QCOMPARE(KnowledgeBaseUtil::GetSubdisciplines(&m_kb, QStringLiteral("Biology")),
                 QStringList {"Genetics"});
        // The argument is a LIKE pattern, and leaving it out returns all five journals.
        QCOMPARE(KnowledgeBaseUtil::GetJournals(&m_kb, QStringLiteral("%Letters")),
                 QStringList {"Optics Letters"});
        QCOMPARE(KnowledgeBaseUtil::GetJournals(&m_kb).size(), 5);
        QCOMPARE(KnowledgeBaseUtil::GetDiscipline(&m_kb, QStringLiteral("Physics Today")),
                 QStringLiteral("Physics"));
        QCOMPARE(KnowledgeBaseUtil::GetSubdiscipline(&m_kb, QStringLiteral("Physics Today")),
                 QStringLiteral("General"));
    }

    void knowledgeBaseWithoutAnswers()
    {
        // Never initialised: every query fails.
        JournalKnowledgeBase closed;
        // "Other" is added independently of the query, so the list is never empty here, not even
        // for a null knowledge base.
        QCOMPARE(KnowledgeBaseUtil::GetDisciplines(&closed), QStringList {"Other"});
        QVERIFY(KnowledgeBaseUtil::GetFullDiscipline(&closed, QStringLiteral("Nature")).isEmpty());
        QVERIFY(KnowledgeBaseUtil::GetJournals(&closed).isEmpty());
        QCOMPARE(KnowledgeBaseUtil::GetDisciplines(nullptr), QStringList {"Other"});
    }
};

CORVANTA_TEST_CLASS(KnowledgeBaseUtilTest)

#include "tst_KnowledgeBaseUtil.moc"
