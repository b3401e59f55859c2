/*
 * Checks the reference recogniser against a JournalArticle model registered as a Qt resource, then
 * the free functions that tidy its fields and turn them into a Metadata record. The shipped models
 * stay hidden from the first test to the last, so a test sees the schema files it registers
 * itself. A resource has to be registered before the recogniser is built, because construction is
 * what loads the model and logs a failure. Rows of the _data functions pair an input with its
 * expected output, and the function of the same name does the checking.
 */
#include <QtTest>

#include "common/FuzzCorpus.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "old-metadata-extraction/HmmReferenceRecognizer.h"

#include "HmmTestModel.h"
#include "ReferenceFuzzInput.h"

using HmmFields = QMap<QString, QString>;

// The recogniser over a JournalArticle model it loads from the resources,
// the test's own in place of the shipped one.
class HmmReferenceRecognizerTest : public QObject
{
    Q_OBJECT

    QScopedPointer<ShippedModelsHidden> m_shippedModelsHidden;

    // The string is a function-local static, so the returned reference stays valid for the rest of
    // the run.
    static const QString &firstReference()
    {
        static const QString reference
                = QStringLiteral("Smith J, Jones K (2001) A study of things. Nature 12: 34-56.");
        return reference;
    }

private slots:
    // Held until cleanupTestCase because the "missing" row registers nothing and then expects
    // :/schemas/JournalArticle.sch not to exist.
    void initTestCase() { m_shippedModelsHidden.reset(new ShippedModelsHidden); }
    void cleanupTestCase() { m_shippedModelsHidden.reset(); }

    void loadsOnlyTheJournalArticleModel()
    {
        // Both files hold the same readable text, so Book can be absent from the models only
        // because of its name, not because it failed to parse.
        const HmmModelResource resource(QMap<QString, QByteArray> {
                {QStringLiteral("JournalArticle.sch"), hmmJournalArticleModelText()},
                {QStringLiteral("Book.sch"), hmmJournalArticleModelText()}});
        QVERIFY2(resource.isRegistered(), qPrintable(resource.error()));
        // Proves that Book.sch is visible; without this, its absence from GetModels would show
        // nothing.
        QVERIFY(QFile::exists(QStringLiteral(":/schemas/Book.sch")));

        // Made before the recogniser so that it catches what the constructor logs.
        LogCapture log;
        const HmmReferenceRecognizer recognizer;
        QCOMPARE(recognizer.GetModels().keys(), QStringList {QStringLiteral("JournalArticle")});
        QCOMPARE(recognizer.GetModels().first()->GetName(), QStringLiteral("JournalArticle"));
        QVERIFY(!log.text().contains(QStringLiteral("Invalid HMM")));
        QCOMPARE(recognizer.ExtractMetadatas({firstReference()}).size(), 1);
    }

    void modelThatCannotBeReadIsLeftOut_data()
    {
        // Tells whether the file exists, not whether it can be read: the "empty" row registers a
        // file without content and still expects the model to be left out.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("missing") << false << QByteArray();
        // Taking out one blank is enough to make the model unreadable. The replacement works on a
        // copy, and if the text held no "M= 23" it would change nothing and leave the row with a
        // valid model.
        QTest::newRow("unreadable")
                << true << QByteArray(hmmJournalArticleModelText()).replace("M= 23", "M=23");
        QTest::newRow("empty") << true << QByteArray();
    }

    void modelThatCannotBeReadIsLeftOut()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, text);
        // Null for the "missing" row. For the others the pointer keeps the resource object alive
        // until the end of the function, past the construction of the recogniser.
        QScopedPointer<HmmModelResource> resource(present ? new HmmModelResource(text) : nullptr);
        if (resource)
            QVERIFY2(resource->isRegistered(), qPrintable(resource->error()));
        QCOMPARE(QFile::exists(QStringLiteral(":/schemas/JournalArticle.sch")), present);

        LogCapture log;
        const HmmReferenceRecognizer recognizer;
        QVERIFY(recognizer.GetModels().isEmpty());
        // Taken before the first ExtractMetadatas call, so the warning has to come from the
        // construction.
        const QString logged = log.text();
        QVERIFY2(logged.contains(QStringLiteral(
                         "WARNING: Invalid HMM input file: ':/schemas/JournalArticle.sch'")),
                 qPrintable(logged));
        // Without a model, one reference, several or none give an empty result.
        QVERIFY(recognizer.ExtractMetadatas({firstReference()}).isEmpty());
        QVERIFY(recognizer.ExtractMetadatas({firstReference(), QStringLiteral("Brown A (2003) T.")})
                        .isEmpty());
        QVERIFY(recognizer.ExtractMetadatas({}).isEmpty());
    }

    void recognisesReferences_data()
    {
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QStringList>("authors"); // of the last record
        QTest::addColumn<int>("records");

        const QString later = QStringLiteral("--- (2003) Another study. Cell 5: 1-9.");
        // Dashes repeat authors of the record before. Here there is none, so the reference gives
        // no record, although its year, title and journal are present.
        QTest::newRow("dashes on the first reference") << QStringList {later} << QStringList() << 0;
        // Three dashes take over one author only: the record before has Smith J and Jones K, and
        // the new one gets just Smith J.
        QTest::newRow("dashes after a record")
                << QStringList {firstReference(), later} << QStringList {"Smith J"} << 2;
        // Each triple takes the next author, with nothing in between.
        QTest::newRow("two triples after two authors")
                << QStringList {firstReference(),
                                QStringLiteral("------ (2003) Another study. Cell 5: 1-9.")}
                << QStringList {"Smith JJones K"} << 2;
        // The "and" between the triples keeps the two names apart, so they arrive as two authors
        // and not as one run-together string.
        QTest::newRow("two triples joined by and")
                << QStringList {firstReference(),
                                QStringLiteral("--- and --- (2003) Another study. Cell 5: 1-9.")}
                << QStringList {"Smith J", "Jones K"} << 2;
        // An address inside the reference costs the whole record, not just the part that holds it.
        QTest::newRow("e-mail address") << QStringList {QStringLiteral(
                "Smith J (2001) j.smith@uni.edu A study. Cell 5: 1-9.")}
                                        << QStringList() << 0;
        QTest::newRow("blanks only") << QStringList {QStringLiteral("   ")} << QStringList() << 0;
    }

    void recognisesReferences()
    {
        QFETCH(QStringList, references);
        QFETCH(QStringList, authors);
        QFETCH(int, records);
        // Declared before the recogniser, which reads the model while it is constructed.
        const HmmModelResource resource(hmmJournalArticleModelText());
        QVERIFY2(resource.isRegistered(), qPrintable(resource.error()));
        const HmmReferenceRecognizer recognizer;

        const QVector<Metadata> result = recognizer.ExtractMetadatas(references.toVector());
        QCOMPARE(result.size(), records);
        // Rows without records stop here, as first() and last() need a vector that is not empty.
        if (records == 0)
            return;
        // Rows that expect records begin with firstReference(), so the first record has fixed
        // values. Checking them also shows that resolving dashes in a later reference leaves the
        // earlier record as it was.
        const Metadata &first = result.first();
        QCOMPARE(first.GetAuthors(), (QStringList {"Smith J", "Jones K"}));
        QCOMPARE(first.GetYear(), 2001);
        QCOMPARE(first.GetDocumentType(), 1);
        QCOMPARE(result.last().GetAuthors(), authors);
    }

    // The plain product of several hundred token probabilities is below
    // the smallest double; the reference is recognised all the same.
    void longReferenceGivesARecord()
    {
        const HmmModelResource resource(hmmJournalArticleModelText());
        QVERIFY2(resource.isRegistered(), qPrintable(resource.error()));
        const HmmReferenceRecognizer recognizer;
        QString reference;
        for (int i = 0; i < 200; ++i)
            reference += QStringLiteral("Smith J, ");
        reference += QStringLiteral("Jones K (2001) A study of things. Nature 12: 34-56.");

        // The short reference follows the long one to show that the long one does not spoil the
        // next result.
        const QVector<Metadata> records
                = recognizer.ExtractMetadatas({reference, firstReference()});
        QCOMPARE(records.size(), 2);
        // 200 repeats of "Smith J" and the final "Jones K" make 201: equal names are kept, not
        // merged.
        QCOMPARE(records.first().GetAuthors().size(), 201);
        QCOMPARE(records.first().GetAuthors().last(), QStringLiteral("Jones K"));
        QCOMPARE(records.first().GetYear(), 2001);
    }

    void postprocessesTitleAndJournal_data()
    {
        QTest::addColumn<HmmFields>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("journal");

        const QString title = QStringLiteral("title");
        const QString journal = QStringLiteral("journal");
        // The closing quotation mark ends the title, and whatever follows it becomes the journal.
        QTest::newRow("quoted title")
                << HmmFields {{title, QStringLiteral("\"Deep learning\" Nature 521")}}
                << "Deep learning"
                << "Nature 521";
        // The rest of the title goes in front of the journal text already there: "Nature" and "
        // 521, " give "Nature 521", with the outer comma and blank trimmed.
        QTest::newRow("quoted title before a journal")
                << HmmFields {{title, QStringLiteral("\"Deep learning\" Nature")},
                              {journal, QStringLiteral(" 521, ")}}
                << "Deep learning"
                << "Nature 521";
        // Tails are cut from the end, and each goes in front of the ones moved before it, so the
        // parts of the abbreviation keep their order. The final full stop is lost.
        QTest::newRow("tails move one by one")
                << HmmFields {{title, QStringLiteral("A study of things. J. Biol. Chem.")}}
                << "A study of things"
                << "J. Biol. Chem";
        // The count includes the full stop and the blank: ". Journal of Things" is 2 + 17 = 19
        // characters.
        QTest::newRow("tail of 19 characters moves")
                << HmmFields {{title, QStringLiteral("A study. Journal of Things")}} << "A study"
                << "Journal of Things";
        // One letter more makes 20, which is too long to move, so the title keeps everything and
        // the journal stays empty.
        QTest::newRow("tail of 20 characters stays")
                << HmmFields {{title, QStringLiteral("A study. Journal of Thingss")}}
                << "A study. Journal of Thingss"
                << "";
        // A leading "et al." is dropped from the title, and commas are trimmed from the end of the
        // title and from both ends of the journal.
        QTest::newRow("et al. and a final comma")
                << HmmFields {{title, QStringLiteral("et al. A long study of many things,")},
                              {journal, QStringLiteral(", Nature,")}}
                << "A long study of many things"
                << "Nature";
        // A question mark separates title and journal as a full stop does, and is dropped as well.
        QTest::newRow("question mark")
                << HmmFields {{title, QStringLiteral("Why do things happen at all? Cell")}}
                << "Why do things happen at all"
                << "Cell";
        QTest::newRow("neither title nor journal")
                << HmmFields {{QStringLiteral("author"), QStringLiteral("Smith J")}} << ""
                << "";
    }

    void postprocessesTitleAndJournal()
    {
        QFETCH(HmmFields, fields);
        QFETCH(QString, title);
        QFETCH(QString, journal);
        // Works in place on the local copy that QFETCH made, so the row's own data is not touched.
        PostprocessResults(fields);
        // value() returns an empty string for a missing key too, so only contains() can show that
        // both keys are created when the input has neither.
        QVERIFY(fields.contains(QStringLiteral("title")));
        QVERIFY(fields.contains(QStringLiteral("journal")));
        QCOMPARE(fields.value(QStringLiteral("title")), title);
        QCOMPARE(fields.value(QStringLiteral("journal")), journal);
    }

    void convertsFieldsToRecords_data()
    {
        QTest::addColumn<HmmFields>("fields");
        QTest::addColumn<QStringList>("authors");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("volume");
        // Bit mask of the fields that were set. It tells a field that was never set from one that
        // is merely empty.
        QTest::addColumn<int>("setFields");

        // Present in the mask of every row, because the document type comes from the model name
        // and not from the fields.
        const int type = Metadata::DocumentTypeField;
        QTest::newRow("author text with a colon")
                << HmmFields {{QStringLiteral("author"), QStringLiteral(": Smith J, Jones K")}}
                << QStringList {"Smith J", "Jones K"} << ""
                << "" << (type | Metadata::AuthorsField);
        // The part before the colon becomes the volume: "12:345-350" gives volume 12 and pages
        // 345-350. Both are custom values and share one flag.
        QTest::newRow("volume before the pages")
                << HmmFields {{QStringLiteral("pages"), QStringLiteral("12:345-350")}}
                << QStringList() << "345-350"
                << "12" << (type | Metadata::CustomField);
        // Nothing stands before the colon, so the volume stays empty, but the colon is still
        // removed from the pages.
        QTest::newRow("colon without volume")
                << HmmFields {{QStringLiteral("pages"), QStringLiteral(":345")}} << QStringList()
                << "345"
                << "" << (type | Metadata::CustomField);
        // Letters, digits and the hyphen stay; full stops and blanks go, even those around the
        // hyphen.
        QTest::newRow("symbols removed")
                << HmmFields {{QStringLiteral("pages"), QStringLiteral("pp. 213 - 219")},
                              {QStringLiteral("volume"), QStringLiteral("Vol. 12")}}
                << QStringList() << "pp213-219"
                << "Vol12" << (type | Metadata::CustomField);
        // The pages text offers volume 12, but the volume field wins with 14, its parentheses
        // removed.
        QTest::newRow("volume field replaces the one before the pages")
                << HmmFields {{QStringLiteral("pages"), QStringLiteral("12:345")},
                              {QStringLiteral("volume"), QStringLiteral("(14)")}}
                << QStringList() << "345"
                << "14" << (type | Metadata::CustomField);
        // Empty texts set no flag, so the mask holds the document type alone.
        QTest::newRow("empty title and journal")
                << HmmFields {{QStringLiteral("title"), QString()},
                              {QStringLiteral("journal"), QString()}}
                << QStringList() << ""
                << "" << type;
        // Text in the year field that contains no year leaves the year flag unset.
        QTest::newRow("year text without a year")
                << HmmFields {{QStringLiteral("year"), QStringLiteral("(in press)")}}
                << QStringList() << ""
                << "" << type;
    }

    void convertsFieldsToRecords()
    {
        QFETCH(HmmFields, fields);
        QFETCH(QStringList, authors);
        QFETCH(QString, pages);
        QFETCH(QString, volume);
        QFETCH(int, setFields);
        const Metadata record = ConvertToMetadata(QStringLiteral("JournalArticle"), fields);
        QCOMPARE(record.GetDocumentType(), 1);
        QCOMPARE(record.GetAuthors(), authors);
        QCOMPARE(record.GetCustom(QStringLiteral("pages")).toString(), pages);
        QCOMPARE(record.GetCustom(QStringLiteral("volume")).toString(), volume);
        // Compared as a whole, so one flag too many fails the row just as a missing one does.
        QCOMPARE(record.GetSetFields(), setFields);
        QVERIFY(record.GetTitle().isEmpty());
    }

    void documentTypesAndAuthorResults()
    {
        // The lookup depends on case: "JournalArticle" gives 1, while the same name in lower case
        // gives 6.
        QCOMPARE(GetDocumentType(QStringLiteral("JournalArticle")), 1);
        QCOMPARE(GetDocumentType(QStringLiteral("WorkingPaper")), 5);
        QCOMPARE(GetDocumentType(QStringLiteral("journalarticle")), 6);
        // Entries with other keys are skipped and the first author entry wins, so B is ignored.
        QCOMPARE(GetAuthors({{QStringLiteral("title"), QStringLiteral("T")},
                             {QStringLiteral("author"), QStringLiteral("A")},
                             {QStringLiteral("author"), QStringLiteral("B")}}),
                 QStringLiteral("A"));
        QVERIFY(GetAuthors({}).isEmpty());
    }

    void fuzzSeedsPassTheChecks_data()
    {
        // The columns must exist before the helper adds its rows. The test itself fetches only the
        // path.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        addFuzzCorpusRows(QStringLiteral("references"), 5);
    }

    void fuzzSeedsPassTheChecks()
    {
        QFETCH(QString, path);
        const HmmModelResource resource(hmmJournalArticleModelText());
        QVERIFY2(resource.isRegistered(), qPrintable(resource.error()));
        const HmmReferenceRecognizer recognizer;
        // A recogniser without models returns nothing for any reference, so the seeds would have
        // nothing to exercise.
        QVERIFY(!recognizer.GetModels().isEmpty());
        // Captures the recogniser by reference, so one loaded model serves the whole check. An
        // empty string means that the seed passed.
        const QString failure = checkFuzzSeed(path, [&](const QByteArray &data) {
            return checkReferenceFuzzInput(data, recognizer);
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

CORVANTA_TEST_CLASS(HmmReferenceRecognizerTest)

#include "tst_HmmReferenceRecognizer.moc"
