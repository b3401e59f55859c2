/*
 * Checks the translation between the program's document types, fields and locators and their CSL
 * names, in both directions. Table-driven cases take their rows from the slot with the same name
 * and a _data suffix, and Qt Test runs the test slot once per row. Type and locator rows also
 * carry the value expected on the way back, because some mappings cannot be reversed. The last
 * case runs the command line option and checks the printed report, type by type, against the same
 * conversion functions the earlier cases test one by one.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "citationFormat/CslEquivalents.h"
#include "data/Document.h"
#include "data/FieldDescriptor.h"
#include "shared/application/BuildConfiguration.h"
#include "ui/startup/CommandLineOptions.h"

#include <QtTest>

class CslEquivalentsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before any data slot, so types_data() asks Document for type
    // names only after initClass() has run.
    void initTestCase() { Document::initClass(); }

    // Three rows do not come back as the type they started from. ComputerProgram and MaxTypeId are
    // written as "article", which reads as Generic, and WorkingPaper is written as "report", which
    // reads as Report. The readBack column records this loss, so a change that makes one of them
    // reversible has to change its row too.
    void types_data()
    {
        // Enum values travel through the table as int and are cast back in the test. QFETCH has to
        // name the same type as the column, otherwise Qt Test aborts the run.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("cslType");
        QTest::addColumn<int>("readBack");
        using D = DocumentEnums;
        const QList<std::tuple<D::Type, const char *, D::Type>> rows = {
                {D::Generic, "article", D::Generic},
                {D::Bill, "bill", D::Bill},
                {D::Book, "book", D::Book},
                {D::BookSection, "chapter", D::BookSection},
                {D::Case, "legal_case", D::Case},
                {D::ComputerProgram, "article", D::Generic},
                {D::ConferenceProceedings, "paper-conference", D::ConferenceProceedings},
                {D::EncyclopediaArticle, "entry-encyclopedia", D::EncyclopediaArticle},
                {D::Film, "motion_picture", D::Film},
                {D::Hearing, "speech", D::Hearing},
                {D::JournalArticle, "article-journal", D::JournalArticle},
                {D::MagazineArticle, "article-magazine", D::MagazineArticle},
                {D::NewspaperArticle, "article-newspaper", D::NewspaperArticle},
                {D::Patent, "patent", D::Patent},
                {D::Report, "report", D::Report},
                {D::Statute, "legislation", D::Statute},
                {D::Thesis, "thesis", D::Thesis},
                {D::TelevisionBroadcast, "broadcast", D::TelevisionBroadcast},
                {D::WebPage, "webpage", D::WebPage},
                {D::WorkingPaper, "report", D::Report},
                {D::MaxTypeId, "article", D::Generic},
        };
        for (const auto &row : rows) {
            // The number after the slash keeps the row names distinct even where two types have
            // the same name. The temporary string lives until the end of the statement, which is
            // long enough because newRow() copies the tag.
            QTest::newRow(qPrintable(Document::typeName(std::get<0>(row)) + "/"
                                     + QString::number(std::get<0>(row))))
                    << int(std::get<0>(row)) << QString::fromLatin1(std::get<1>(row))
                    << int(std::get<2>(row));
        }
    }

    void types()
    {
        QFETCH(int, type);
        QFETCH(QString, cslType);
        QFETCH(int, readBack);
        QCOMPARE(CslEquivalents::corvantaToCslType(static_cast<DocumentEnums::Type>(type)),
                 cslType);
        // Reads the text from the row rather than the result of the call above. Both are equal
        // here, since a failed QCOMPARE has already left the function.
        QCOMPARE(int(CslEquivalents::cslToCorvantaType(cslType)), readBack);
    }

    // Matching is case-sensitive, and "Report" is the row that proves it: "report" in small
    // letters reads as Report, so Generic can only come from the capital. "Article" would give
    // Generic under either rule, as "article" itself reads as Generic.
    void textsNoTypeCarriesReadAsGeneric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("capital Article") << "Article";
        QTest::newRow("unknown") << "dataset";
        QTest::newRow("capital Report") << "Report";
    }

    void textsNoTypeCarriesReadAsGeneric()
    {
        QFETCH(QString, text);
        QCOMPARE(CslEquivalents::cslToCorvantaType(text), DocumentEnums::Generic);
    }

    void fields()
    {
        const QStringList variables = CslEquivalents::simpleFields();
        // Fixes the length first, since the loop below would pass without a word on a shortened or
        // empty list. The same 19 is part of the 27 lines per type expected in
        // reportOfTheCommandLineOption().
        QCOMPARE(variables.size(), 19);
        // Going from variable to field and back must return the same variable. This also means
        // that no two of the simple variables can share one document field, because the way back
        // could name just one of them.
        for (const QString &variable : variables)
            QCOMPARE(CslEquivalents::corvantaToCslField(CslEquivalents::documentField(variable)),
                     variable);
        // The loop above would still pass if two pairs were swapped consistently in both
        // directions, so some pairs are checked by name.
        QCOMPARE(CslEquivalents::corvantaToCslField(DocumentEnums::DoiField),
                 QStringLiteral("DOI"));
        QCOMPARE(CslEquivalents::corvantaToCslField(DocumentEnums::LegalStatusField),
                 QStringLiteral("status"));
        QCOMPARE(CslEquivalents::documentField(QStringLiteral("citation-label")),
                 DocumentEnums::CitationKeyField);
        QCOMPARE(CslEquivalents::corvantaToCslField(DocumentEnums::PublicationField),
                 QStringLiteral("container-title"));
        QCOMPARE(CslEquivalents::documentField(QStringLiteral("number")),
                 DocumentEnums::RevisionNumberField);
        // Pages have no fixed CSL variable: which one applies depends on the document type, and
        // cslFieldForPages() decides it, as pagesAndPmid() shows. A null string here tells the
        // caller that no single name exists.
        QVERIFY(CslEquivalents::corvantaToCslField(DocumentEnums::PagesField).isNull());
    }

    // Reading accepts more than writing produces. "subverbo" and "sub verbo" both read as
    // SubVerboLocator, but only "sub verbo" is written, hence the separate third column. An empty
    // label and one with a capital letter both read as NoLocator.
    void locators_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("locator");
        // What the program writes for the locator it read.
        QTest::addColumn<QString>("written");
        QTest::newRow("sub verbo")
                << "sub verbo" << int(CslEquivalents::SubVerboLocator) << "sub verbo";
        QTest::newRow("earlier one-word form")
                << "subverbo" << int(CslEquivalents::SubVerboLocator) << "sub verbo";
        QTest::newRow("page") << "page" << int(CslEquivalents::PageLocator) << "page";
        QTest::newRow("volume") << "volume" << int(CslEquivalents::VolumeLocator) << "volume";
        QTest::newRow("empty") << "" << int(CslEquivalents::NoLocator) << "";
        QTest::newRow("capital") << "Page" << int(CslEquivalents::NoLocator) << "";
    }

    void locators()
    {
        QFETCH(QString, label);
        QFETCH(int, locator);
        QFETCH(QString, written);
        const auto type = static_cast<CslEquivalents::LocatorType>(locator);
        QCOMPARE(int(CslEquivalents::cslToCorvantaLocator(label)), locator);
        // QString compares null and empty as equal, so the rows that expect "" accept the null
        // string that everyLocatorHasItsLabel() demands for NoLocator.
        QCOMPARE(CslEquivalents::corvantaToCslLocator(type), written);
    }

    // A CSL label the program has no locator for is told in the log, once.
    void locatorWithoutCounterpartIsLogged()
    {
        // The capture has to exist before the first lookup. No row of locators_data() uses
        // "canon", so these are the first lookups of that label in this class and the single
        // message falls inside the capture.
        LogCapture log;
        QCOMPARE(CslEquivalents::cslToCorvantaLocator(QStringLiteral("canon")),
                 CslEquivalents::NoLocator);
        QCOMPARE(CslEquivalents::cslToCorvantaLocator(QStringLiteral("canon")),
                 CslEquivalents::NoLocator);
        QCOMPARE(CslEquivalents::cslToCorvantaLocator(QStringLiteral("page")),
                 CslEquivalents::PageLocator);
        // Two lookups, one occurrence: the second must stay silent, and the message may name the
        // label just once for the count to be 1.
        QCOMPARE(log.text().count(QStringLiteral("canon")), 1);
        QVERIFY(!log.text().contains(QLatin1String("page")));
    }

    void everyLocatorHasItsLabel()
    {
        const QMetaEnum locators = QMetaEnum::fromType<CslEquivalents::LocatorType>();
        // The 17 keys are NoLocator and 16 locators with a label. An added enumerator fails here
        // first, as a reminder that it needs a label in both directions.
        QCOMPARE(locators.keyCount(), 17);
        QVERIFY(CslEquivalents::corvantaToCslLocator(CslEquivalents::NoLocator).isNull());
        // Starts at 1 because NoLocator is expected to be the first key; it has no label and was
        // checked above. QMetaEnum keeps the keys in the order of declaration.
        for (int i = 1; i < locators.keyCount(); ++i) {
            // Takes the value from the meta-enum instead of using the index, so the enumerators
            // need not be numbered without gaps.
            const auto type = static_cast<CslEquivalents::LocatorType>(locators.value(i));
            const QString label = CslEquivalents::corvantaToCslLocator(type);
            QVERIFY2(!label.isEmpty(), locators.key(i));
            QCOMPARE(CslEquivalents::cslToCorvantaLocator(label), type);
        }
        // Each key after NoLocator has just been shown to have a label, so null here means that 99
        // is outside the table and is not answered with another locator's label.
        QVERIFY(CslEquivalents::corvantaToCslLocator(static_cast<CslEquivalents::LocatorType>(99))
                        .isNull());
    }

    void pagesAndPmid()
    {
        // A book or working paper stands alone, so its pages are a total. A book section lies
        // inside a larger work, where the pages are a position, and Generic is treated the same
        // way.
        QCOMPARE(CslEquivalents::cslFieldForPages(DocumentEnums::WorkingPaper),
                 QStringLiteral("number-of-pages"));
        QCOMPARE(CslEquivalents::cslFieldForPages(DocumentEnums::Book),
                 QStringLiteral("number-of-pages"));
        QCOMPARE(CslEquivalents::cslFieldForPages(DocumentEnums::Generic), QStringLiteral("page"));
        QCOMPARE(CslEquivalents::cslFieldForPages(DocumentEnums::BookSection),
                 QStringLiteral("page"));

        // Zero stands for "no id" in both directions: it is written as a null string, and text
        // that is not a number is read back as zero.
        QVERIFY(CslEquivalents::corvantaToCslPmid(0).isNull());
        QCOMPARE(CslEquivalents::corvantaToCslPmid(12345), QStringLiteral("12345"));
        // The largest unsigned 64-bit value. Passed through a signed type it would be written as
        // -1, and through a double its last digits would change.
        QCOMPARE(CslEquivalents::corvantaToCslPmid(Q_UINT64_C(18446744073709551615)),
                 QStringLiteral("18446744073709551615"));
        // The whole text must be a number. "12a" may not be cut down to 12, and "-5" may not wrap
        // around to 18446744073709551611.
        QCOMPARE(CslEquivalents::cslToCorvantaPmid(QStringLiteral("12a")), Q_UINT64_C(0));
        QCOMPARE(CslEquivalents::cslToCorvantaPmid(QStringLiteral("-5")), Q_UINT64_C(0));
        QCOMPARE(CslEquivalents::cslToCorvantaPmid(QStringLiteral("123")), Q_UINT64_C(123));
    }

    // The last item is the CSL side, and those before it are joined with commas. An empty item
    // disappears together with its comma: "", "Month", "x" gives "Month -> x" and not ", Month ->
    // x".
    void formatEquivalence_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("line");
        QTest::newRow("two") << QStringList {"Title", "title"} << "Title -> title";
        QTest::newRow("date") << QStringList {"Year", "Month", "Day", "issued"}
                              << "Year, Month, Day -> issued";
        QTest::newRow("empty leading") << QStringList {"", "Month", "x"} << "Month -> x";
    }

    void formatEquivalence()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, line);
        QCOMPARE(CslEquivalents::formatEquivalence(items), line);
    }

    // The report as the command line prints it for "--show-csl-mappings".
    void reportOfTheCommandLineOption()
    {
        // The report ends with the application version, which is a process-wide setting, so it
        // gets a known value before the option is handled.
        QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
        QString output;
        QTextStream out(&output);
        CommandLineOptions options;
        QVERIFY(options.handleOptions(
                {QStringLiteral("prog"), QStringLiteral("--show-csl-mappings")}, out));
        out.flush();
        QCOMPARE(output, CslEquivalents::equivalencesInfo());

        const QString version = QStringLiteral("Corvanta Version 9.8.7 (Build %1)\n")
                                        .arg(BuildConfiguration::buildVersion());
        // The two line feeds are the 2 that is subtracted with the version's length below. Left in
        // place, they would make split() return an extra empty block at the end, and the block
        // count would be one higher than the number of types.
        QVERIFY(output.endsWith(QLatin1String("\n\n") + version));

        // Every block ends with a line feed and is followed by an empty line.
        const QStringList blocks
                = output.left(output.size() - version.size() - 2).split(QStringLiteral("\n\n"));
        const QList<DocumentEnums::Type> types = Document::typeIds();
        // Blocks are matched to types by position, so equal counts are needed before blocks.at(i)
        // is used in the loop.
        QCOMPARE(blocks.size(), types.size());
        for (int i = 0; i < types.size(); ++i) {
            const DocumentEnums::Type type = types.at(i);
            QStringList lines = blocks.at(i).split(QLatin1Char('\n'));
            QCOMPARE(lines.first(),
                     QStringLiteral("* TYPE: %1 -> %2")
                             .arg(Document::typeName(type),
                                  CslEquivalents::corvantaToCslType(type)));
            // The heading has to go before the lines are counted and compared with their sorted
            // copy. It starts with "*", which sorts after the leading spaces of the field lines.
            lines.removeFirst();
            // A thesis block has a 28th line, the note on the publisher. It is taken off here so
            // that the count and the form of the remaining lines are the same for all types.
            if (type == DocumentEnums::Thesis) {
                QCOMPARE(lines.takeLast(),
                         QStringLiteral("Note: if %1 is empty, CSL \"publisher\" contains %2")
                                 .arg(FieldDescriptor::fieldCaption(DocumentEnums::PublisherField,
                                                                    type),
                                      FieldDescriptor::fieldCaption(DocumentEnums::InstitutionField,
                                                                    type)));
            }
            // 19 simple fields and the eight with rules of their own, sorted.
            QCOMPARE(lines.size(), 27);
            QStringList sorted = lines;
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(lines, sorted);
            for (const QString &line : qAsConst(lines)) {
                QVERIFY2(line.startsWith(QLatin1String("  "))
                                 && line.contains(QLatin1String(" -> ")),
                         qPrintable(line));
                QVERIFY(!line.startsWith(QLatin1String("Note:")));
            }
            // Captions are asked for with the type, since a field may be labelled differently from
            // one type to another. The expected line is therefore rebuilt for each block.
            const QString issued
                    = QStringLiteral("  %1, %2, %3 -> issued")
                              .arg(FieldDescriptor::fieldCaption(DocumentEnums::YearField, type),
                                   FieldDescriptor::fieldCaption(DocumentEnums::MonthField, type),
                                   FieldDescriptor::fieldCaption(DocumentEnums::DayField, type));
            QVERIFY2(lines.contains(issued), qPrintable(issued));
            QVERIFY(lines.contains(
                    QStringLiteral("  %1 -> DOI")
                            .arg(FieldDescriptor::fieldCaption(DocumentEnums::DoiField, type))));
        }
        // Counted over the whole output, so a note in any block besides the one for Thesis would
        // be noticed.
        QCOMPARE(output.count(QStringLiteral("Note:")), 1);
    }
};

// The class with Q_OBJECT is declared in a source file, so the .moc file included after this line
// must supply its meta-object code. Qt Test finds the slots through it.
CORVANTA_TEST_CLASS(CslEquivalentsTest)
#include "tst_CslEquivalents.moc"
