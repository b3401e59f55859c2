/*
 * Writes small PDFs into a temporary directory and reads them back through the adapter that gives
 * the PDF text extractor the line interface of the old metadata extraction. initTestCase has to
 * come first, because it writes the three PDFs that the line-reading cases open by name. The
 * article case writes its own PDF, journal list and word lists, then runs the rule-based extractor
 * over the adapter. Cases share files on disk but no reader: each opens its PDF through a new
 * OpenPdf.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "common/TestRegistry.h"
#include "importExport/PdfTextExtractorAdapter.h"
#include "old-metadata-extraction/JournalKnowledgeBase.h"
#include "old-metadata-extraction/OldMetadataExtractor.h"
#include "old-metadata-extraction/PublicationJournalExtractor2.h"
#include "old-metadata-extraction/PublicationJournalExtractor3.h"
#include "textExtraction/PdfTextExtractor.h"
#include "textExtraction/TestPdf.h"

#include "KnowledgeBaseFile.h"
#include "PagesFormatReader.h"

// The reference models live in the core library; the import pipeline
// registers them before it extracts, as this test does.
static void initPdfAdapterTestModels()
{
    // The macro declares an external function and calls it, so it has to be expanded in a function
    // outside any namespace. Resources linked in from a static library may stay unregistered
    // without this call.
    Q_INIT_RESOURCE(OldMetadataExtraction);
}

// The rule-based extractor's view of PDFs written here, through the PDF
// text extractor.
class PdfTextExtractorAdapterTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Keeps the three linked objects alive together. The adapter points to the extractor and the
    // extractor to the file, so the members are declared in that order: they are destroyed in
    // reverse, and neither pointer outlives its target.
    struct OpenPdf
    {
        // The adapter gets the extractor's address before the extractor has a device. That is
        // enough, because the device is set in the body, before a caller can ask for a page.
        explicit OpenPdf(const QString &path)
            : file(path)
            , adapter(&extractor)
        {
            extractor.setDevice(&file);
        }

        QFile file;
        PdfTextExtractor extractor;
        PdfTextExtractorAdapter adapter;
    };

    static QStringList texts(const QVector<OldClient::Line> &lines)
    {
        return PagesFormatReader::texts(lines);
    }

    // The lines TestPdf::addPageOfLines writes: "<prefix> 0" on.
    static QStringList numbered(int n, const QString &prefix)
    {
        // numbered(2, "only") gives "only 0" and "only 1"; n = 0 gives an empty list.
        QStringList result;
        for (int i = 0; i < n; ++i)
            result.append(prefix + QLatin1Char(' ') + QString::number(i));
        return result;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        initPdfAdapterTestModels();
        // Two pages with no lines on them: the file has pages but nothing to extract.
        TestPdf empty;
        empty.addPageOfLines(0);
        empty.addPageOfLines(0);
        QVERIFY(empty.write(path(QStringLiteral("empty.pdf"))));
        // Pages of different length and prefix, so that a line from the wrong page or a wrong
        // count shows up in the comparison.
        TestPdf two;
        two.addPageOfLines(6, "first");
        two.addPageOfLines(2, "second");
        QVERIFY(two.write(path(QStringLiteral("two.pdf"))));
        TestPdf twoLines;
        twoLines.addPageOfLines(2, "only");
        QVERIFY(twoLines.write(path(QStringLiteral("short.pdf"))));
    }

    void pdfWithoutText()
    {
        // The adapter counts 0 pages although the file was written with two, so a document without
        // text looks the same as one without pages. Page 1 exists in the file and page 0 does not,
        // yet both must give an empty list.
        OpenPdf pdf(path(QStringLiteral("empty.pdf")));
        QCOMPARE(pdf.adapter.GetNumberOfPages(), 0);
        QVERIFY(pdf.adapter.GetLines(0, -1, 0).isEmpty());
        QVERIFY(pdf.adapter.GetLines(1, -1, 0).isEmpty());
        QVERIFY(pdf.adapter.GetText(2, false).trimmed().isEmpty());
    }

    void readsLines_data()
    {
        // Pages count from 1. A count of -1 asks for every line, and a count above what the page
        // holds gives just the lines there are. A negative start counts back from the end of the
        // page.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("five of a two-line page")
                << "short.pdf" << 1 << 5 << 0 << numbered(2, "only");
        QTest::newRow("every line") << "two.pdf" << 1 << -1 << 0 << numbered(6, "first");
        // Start -3 on a page of six lines is index 3, so the result is "first 3" to "first 5", the
        // same as mid(3).
        QTest::newRow("last three")
                << "two.pdf" << 1 << 3 << -3 << QStringList(numbered(6, "first").mid(3));
        QTest::newRow("five of two") << "two.pdf" << 2 << 5 << 0 << numbered(2, "second");
        // The page has indexes 0 and 1, so start 2 is the first one past the end and gives an
        // empty list, as do the page numbers outside 1 to 2 below.
        QTest::newRow("start past the end") << "two.pdf" << 2 << 5 << 2 << QStringList();
        QTest::newRow("page 0") << "two.pdf" << 0 << -1 << 0 << QStringList();
        QTest::newRow("page 3 of 2") << "two.pdf" << 3 << -1 << 0 << QStringList();
    }

    void readsLines()
    {
        QFETCH(QString, file);
        QFETCH(int, page);
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(QStringList, lines);
        OpenPdf pdf(path(file));
        QCOMPARE(texts(pdf.adapter.GetLines(page, count, start)), lines);
    }

    void restOfTheInterface()
    {
        OpenPdf pdf(path(QStringLiteral("two.pdf")));
        QCOMPARE(pdf.adapter.EstimateNativeness(QStringLiteral("any.txt")), 1.0);
        QVERIFY(pdf.adapter.GetExtensions().isEmpty());
        QVERIFY(pdf.adapter.GetFile().isEmpty());
        QVERIFY(pdf.adapter.GetMetaInfo().isEmpty());
        // Neither call touches the document set on the extractor: the adapter still counts the two
        // pages of two.pdf afterwards and reads their text.
        pdf.adapter.OpenFile(QStringLiteral("other.pdf"));
        pdf.adapter.CloseFile();
        QCOMPARE(pdf.adapter.GetNumberOfPages(), 2);
        // "first 5" is the last line of page 1 and "second 0" the first of page 2, so the two
        // checks show that the text stops exactly at the page border.
        const QString first = pdf.adapter.GetText(1, false);
        QVERIFY(first.contains(QStringLiteral("first 5")));
        QVERIFY(!first.contains(QStringLiteral("second 0")));
        QVERIFY(pdf.adapter.GetText(2, false).contains(QStringLiteral("second 1")));
    }

    // A one-page article with its journal line, DOI and bibliography,
    // asked for every field through the rule-based extractor.
    void everyFieldThroughTheExtractor()
    {
        TestPdf article;
        article.addPage();
        double y = 760;
        // Captures y by reference, so each call starts where the one before ended. The step
        // depends on the size of the line just written: the 9-point line at 760 moves y by 14.4 to
        // 745.6, and the 18-point title then moves it by 28.8 to 716.8.
        const auto add = [&](double size, TestPdf::Font font, const QByteArray &text) {
            article.addLine(72, y, size, {{font, text}});
            y -= size * 1.6;
        };
        add(9, TestPdf::Regular, "Journal of Things Vol. 12 No. 3 (2001) 45-67");
        add(18, TestPdf::Bold, "A Study of Many Things");
        add(12, TestPdf::Regular, "John Smith and Karen Jones");
        add(10, TestPdf::Regular, "University of Things, Oslo");
        add(10, TestPdf::Regular, "Keywords: gene expression");
        add(10, TestPdf::Bold, "Abstract");
        add(10, TestPdf::Regular, "We study things and how they grow.");
        add(9, TestPdf::Regular, "doi:10.1000/xyz123");
        add(10, TestPdf::Bold, "References");
        add(9, TestPdf::Regular, "1. Smith J, Jones K. A study of things. Nature 2001;12:34-56.");
        add(9, TestPdf::Regular, "2. Brown A, White C. Another study. Cell 2003;5:1-9.");
        add(9, TestPdf::Regular, "4512");
        QVERIFY(article.write(path(QStringLiteral("article.pdf"))));

        const QString database = path(QStringLiteral("journals.sqlite"));
        // The word lists hold the markers the article prints, such as "Vol.", "No.", "Keywords"
        // and "References". The row after them gives Nature the two discipline parts checked
        // further down.
        QVERIFY(writeKnowledgeBaseFile(database,
                                       {{"abstract_names", {"Abstract"}},
                                        {"author_skip_words", {"University"}},
                                        {"issue_names", {"No."}},
                                        {"keyword_names", {"Keywords"}},
                                        {"pages_names", {"pp."}},
                                        {"references_names", {"References"}},
                                        {"volume_names", {"Vol."}}},
                                       {{"Nature", "Biology", "Genetics"}}));
        QFile journals(path(QStringLiteral("journals.csv")));
        QVERIFY(journals.open(QIODevice::WriteOnly));
        // Lists the article's own journal and that of its first reference. Cell, from the second
        // reference, is in neither source, so only its author and year are checked.
        journals.write("1,Journal of Things,Biology,Genetics,2.5,J. Things\n"
                       "2,Nature,Biology,Genetics,40.1,Nature\n");
        // Closing flushes the buffered rows to disk before the knowledge base reads the file by
        // name.
        journals.close();
        // The order matters: init takes both files, LoadJournalsInfo fills the journal list, and
        // only then can the list be dereferenced and handed to the two InitHash calls.
        JournalKnowledgeBase kb;
        QVERIFY(kb.init(database, journals.fileName()));
        QVERIFY(kb.LoadJournalsInfo());
        // The journal extractors' process-wide tables index this list.
        PublicationJournalExtractor2::InitHash(*kb.GetJournalsInfo());
        PublicationJournalExtractor3::InitHash(*kb.GetJournalsInfo());

        OpenPdf pdf(path(QStringLiteral("article.pdf")));
        QCOMPARE(pdf.adapter.GetNumberOfPages(), 1);
        // Declared after the knowledge base and the adapter it is given by address, so it is
        // destroyed before both.
        OldClient::OldMetadataExtractor extractor(&kb);
        extractor.SetDataSource(&pdf.adapter);
        // The first candidate of each field; a one-page document takes its
        // page from the number printed alone on a line, not from its years.
        const QList<QPair<QString, QString>> expected {{"Author2", "John Smith"},
                                                       {"Author3", "John Smith"},
                                                       {"Title", "A Study of Many Things"},
                                                       {"PublYear", "2001"},
                                                       {"PublJournal", "Journal of Things"},
                                                       {"PublJournal3", "Journal of Things"},
                                                       {"Volume", "12"},
                                                       {"Issue", "3"},
                                                       {"Pages", "4512-4512"},
                                                       {"DOI", "10.1000/xyz123"},
                                                       {"Keywords", "gene expression"}};
        // The emptiness check has to come before first(), which must not be called on an empty
        // vector. It also names the field that gave no candidate.
        for (const auto &field : expected) {
            const QVector<QString> values = extractor.Extract(field.first);
            QVERIFY2(!values.isEmpty(), qPrintable(field.first));
            QCOMPARE(values.first(), field.second);
        }
        QCOMPARE(extractor.Extract(QStringLiteral("Author2")),
                 (QVector<QString> {"John Smith", "Karen Jones"}));

        // The number line printed after the bibliography must not become a third reference, hence
        // exactly two.
        const QVector<Metadata> references = extractor.ExtractReferencesWithHMM();
        QCOMPARE(references.size(), 2);
        QCOMPARE(references.first().GetYear(), 2001);
        QCOMPARE(references.first().GetCustom(QStringLiteral("journal")).toString(),
                 QStringLiteral("Nature"));
        // The two discipline parts of the Nature row, joined by a slash.
        QCOMPARE(references.first().GetDiscipline(), QStringLiteral("Biology/Genetics"));
        QCOMPARE(references.last().GetAuthors().first(), QStringLiteral("Brown A"));
        QCOMPARE(references.last().GetYear(), 2003);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it, at the end.
CORVANTA_TEST_CLASS(PdfTextExtractorAdapterTest)

#include "tst_PdfTextExtractorAdapter.moc"
