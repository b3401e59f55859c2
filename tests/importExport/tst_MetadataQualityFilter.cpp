/*
 * Tests the filter that decides whether a document's metadata is good enough, using tables of
 * author and title strings with the verdict expected for them. One test builds a document from
 * each table row and asks for the whole verdict, another measures the longest run of letters in a
 * text, and the last installs and removes a translator to see how a new document's own title is
 * treated. The tests share no state, as each makes its own documents and filter.
 */
#include "common/TestRegistry.h"
#include "importExport/MetadataQualityFilter.h"

#include "NoTitleTranslator.h"

#include <QCoreApplication>
#include <QtTest>


class MetadataQualityFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void judgesAuthorsThenTitle_data()
    {
        QTest::addColumn<QString>("authors"); // people by "|", parts by "/"
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("plain") << "Ann/Lee" << "Study of X" << true;
        QTest::newRow("single letters") << "Ann/Lee" << "A B C D E F" << false;
        QTest::newRow("four-letter words") << "Ann/Lee" << "Data from Mars" << false;
        // "Title" is a run of five letters, as long as "Study" in the accepted row, so run length
        // alone would let this through; the title is turned down for its text.
        QTest::newRow("No Title") << "Ann/Lee" << "No Title" << false;
        QTest::newRow("No Title with spaces") << "Ann/Lee" << "  No Title \t" << false;
        QTest::newRow("empty title") << "Ann/Lee" << "" << false;
        // A digit ends a run: Abcd and efgh count as four and four, not eight, and stay below the
        // five letters of "Study".
        QTest::newRow("digits break runs") << "Ann/Lee" << "Abcd1efgh 2024" << false;
        QTest::newRow("Greek") << "Ann/Lee" << QStringLiteral("Μελέτη της θάλασσας") << true;
        QTest::newRow("Cyrillic") << "Ann/Lee" << QStringLiteral("Новые данные") << true;
        QTest::newRow("short Greek") << "Ann/Lee" << QStringLiteral("Νέα γη") << false;
        QTest::newRow("initials only") << "J./K.|A./B." << "Study of X" << false;
        // "Li" has two letters where "J." and "K." have one, and a single such part among all the
        // people is enough.
        QTest::newRow("one Li is enough") << "J./K.|Q./Li" << "Study of X" << true;
        QTest::newRow("Cyrillic name") << QStringLiteral("И./Ли") << "Study of X" << true;
        QTest::newRow("no authors") << "" << "A perfectly good title" << false;
    }

    void judgesAuthorsThenTitle()
    {
        QFETCH(QString, authors);
        QFETCH(QString, title);
        QFETCH(bool, accepted);
        Document::Pointer document = Document::create(QString());
        QList<QStringList> people;
        // Without SkipEmptyParts the empty string of the "no authors" row would give one person
        // with an empty name instead of an empty list.
        for (const QString &person : authors.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            people.append(person.split(QLatin1Char('/')));
        document->setFieldValue(Document::AuthorsField, people);
        document->setFieldValue(Document::TitleField, title);
        QCOMPARE(MetadataQualityFilter().accepts(document), accepted);
    }

    void letterRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("run");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("digits") << "12345" << 0;
        QTest::newRow("longest wins") << "ab abcde abc" << 5;
        QTest::newRow("accents") << QStringLiteral("Müller-Ørsted") << 6;
    }

    void letterRuns()
    {
        QFETCH(QString, text);
        QFETCH(int, run);
        QCOMPARE(MetadataQualityFilter().contiguousLetterCount(text), run);
    }

    void defaultTitleOfNewDocumentIsRejected()
    {
        // The translator has to be in place before the document is created, because the title is
        // set then. "Titel" has five letters, so the rejection below cannot come from run length.
        NoTitleTranslator translator;
        QCoreApplication::installTranslator(&translator);
        Document::Pointer document = Document::create(QString());
        QCOMPARE(document->fieldValue<QString>(Document::TitleField), QStringLiteral("Ohne Titel"));
        QVERIFY(!MetadataQualityFilter().acceptTitle(document));
        QCoreApplication::removeTranslator(&translator);
        QVERIFY(!MetadataQualityFilter().acceptTitle(Document::create(QString())));
    }
};

CORVANTA_TEST_CLASS(MetadataQualityFilterTest)
#include "tst_MetadataQualityFilter.moc"
