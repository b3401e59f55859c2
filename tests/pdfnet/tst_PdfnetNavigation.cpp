/*
 * Checks what PdfnetPdfBackend reads from small PDFs for navigation: link targets, link rectangles
 * and the outline, plus the date text from PdfnetQtTools. Apart from the date test, a test adds
 * ten pages and a set of named destinations to a TestPdfWriter, adds its own annotations or
 * outline objects, saves to a temporary directory and opens the result with a new backend. Pages
 * must come first, because destinations are written as references to page objects. Expected
 * targets are PdfLinkTarget values: a page, a point, a rectangle, a URL, or an invalid one for no
 * target.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "pdfnet/PdfnetPdfBackend.h"
#include "pdfnet/PdfnetQtTools.h"
#include "pdfnet/TestPdfWriter.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {

// Ten pages; named destinations "chapter10" (listed first) and "chapter1"
// in the "Dests" name tree, one under /D; "old" in the catalog's /Dests.
void addNavigationPages(TestPdfWriter *writer)
{
    // The pages are added before anything else, since the destinations below need the object
    // numbers that pageObject gives. Page numbers passed to it start at 1.
    for (int i = 0; i < 10; ++i)
        writer->addPage();
    // chapter10 stands before chapter1, its own prefix, so a lookup that compared just the start
    // of a name would stop at page 5 when asked for chapter1, where page 4 is expected.
    const int leaf = writer->addObject(
            "<< /Names [(chapter10) [" + TestPdfWriter::ref(writer->pageObject(5))
            + " /Fit] (chapter1) [" + TestPdfWriter::ref(writer->pageObject(4))
            + " /XYZ 0 100 0] (withD) << /D [" + TestPdfWriter::ref(writer->pageObject(6))
            + " /Fit] >>] >>");
    // The root of the name tree has /Kids and no /Names, so a lookup must go down one level to
    // find any name.
    const int tree = writer->addObject("<< /Kids [" + TestPdfWriter::ref(leaf) + "] >>");
    // The catalog gets both kinds of destination table: the name tree, looked up by strings such
    // as (chapter1), and the plain /Dests dictionary, looked up by name objects such as /old.
    writer->addCatalogEntries("/Names << /Dests " + TestPdfWriter::ref(tree)
                              + " >> /Dests << /old [" + TestPdfWriter::ref(writer->pageObject(7))
                              + " /Fit] >>");
}

// Replaces "P<n>" in a destination text by a reference to page n.
QByteArray withPageRefs(QByteArray text, const TestPdfWriter &writer)
{
    // Counting down matters: with P1 replaced first, "P10" would become the reference to page 1
    // followed by a stray 0. Matches are plain text, so a P followed by such a number is replaced
    // anywhere in the entries, and "P12" would still be broken up by P1.
    for (int page = 10; page >= 1; --page)
        text.replace("P" + QByteArray::number(page), TestPdfWriter::ref(writer.pageObject(page)));
    return text;
}

// The points are kept as given, without sorting them: corners(72, 700, 0, 0) is a rectangle at
// (72, 700) with width -72 and height -700. Expected targets use this to hold a point in the first
// corner, with the second left at 0, 0.
QRectF corners(double x1, double y1, double x2, double y2)
{
    return QRectF(QPointF(x1, y1), QPointF(x2, y2));
}

// An index past the end gives an empty pointer, while a negative index is not caught. Callers that
// use the result directly compare the number of children first, so that a short list fails the
// test instead of dereferencing an empty pointer.
DocumentBookmarkNode::Pointer childAt(const DocumentBookmarkNode::Pointer &node, int index)
{
    const QList<DocumentBookmarkNode::Pointer> children = node->children();
    return index < children.size() ? children.at(index) : DocumentBookmarkNode::Pointer();
}

} // namespace

// Qt Test runs a slot once for each row of the function with the same name and the suffix _data;
// the slots without one run once. No document or backend is shared between them.
class PdfnetNavigationTest : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts all end in Z00'00: a date is converted to UTC before it is written, and
    // its own offset is not kept.
    void pdfDate_data()
    {
        QTest::addColumn<QDateTime>("dateTime");
        QTest::addColumn<QString>("text");

        QTest::newRow("utc") << QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), Qt::UTC)
                             << QStringLiteral("D:20240305090702Z00'00");
        // 12:07:02 at three hours east is 09:07:02 UTC, so the text equals that of the row above.
        QTest::newRow("east of utc")
                << QDateTime(QDate(2024, 3, 5), QTime(12, 7, 2), QTimeZone(3 * 3600))
                << QStringLiteral("D:20240305090702Z00'00");
        // 23:00 on 4 March at five hours west is 04:00 on 5 March in UTC, so the day must change
        // together with the hour.
        QTest::newRow("west of utc, the day before")
                << QDateTime(QDate(2024, 3, 4), QTime(23, 0, 0), QTimeZone(-5 * 3600))
                << QStringLiteral("D:20240305040000Z00'00");
        // The year is padded to four digits, 987 to 0987; without the zero the month and the
        // fields after it would shift by one place.
        QTest::newRow("small year") << QDateTime(QDate(987, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                    << QStringLiteral("D:09870102030405Z00'00");
    }

    void pdfDate()
    {
        QFETCH(QDateTime, dateTime);
        QFETCH(QString, text);
        QCOMPARE(PdfnetQtTools::pdfDate(dateTime), text);
    }

    // One link annotation on page 1 of a ten-page document, with the entries
    // given; an invalid expected target means the link is dropped.
    void linkTargets_data()
    {
        // The entries are pasted into the annotation's dictionary as they stand, after P and a
        // number have been turned into page references.
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<PdfLinkTarget>("target");

        // Left 72 and top 700 become the first corner. The zoom does not appear in the expected
        // target.
        QTest::newRow("xyz with a null zoom")
                << QByteArray("/Dest [P3 /XYZ 72 700 null]")
                << PdfLinkTarget(PdfLinkTarget::Point, 3, corners(72, 700, 0, 0));
        QTest::newRow("xyz missing elements read 0")
                << QByteArray("/Dest [P3 /XYZ 72]")
                << PdfLinkTarget(PdfLinkTarget::Point, 3, corners(72, 0, 0, 0));
        // /FitR lists left, bottom, right, top, while the target starts at the top left: 10 20 110
        // 220 becomes (10, 220) and (110, 20).
        QTest::newRow("fitr") << QByteArray("/Dest [P2 /FitR 10 20 110 220]")
                              << PdfLinkTarget(PdfLinkTarget::Rect, 2, corners(10, 220, 110, 20));
        QTest::newRow("fit") << QByteArray("/Dest [P2 /Fit]")
                             << PdfLinkTarget(PdfLinkTarget::Page, 2, QRectF());
        QTest::newRow("fitb") << QByteArray("/Dest [P9 /FitB]")
                              << PdfLinkTarget(PdfLinkTarget::Page, 9, QRectF());
        // /FitH gives just a top and /FitBV in the next row just a left edge; the coordinate that
        // is not given reads 0.
        QTest::newRow("fith") << QByteArray("/Dest [P2 /FitH 500]")
                              << PdfLinkTarget(PdfLinkTarget::Point, 2, corners(0, 500, 0, 0));
        QTest::newRow("fitbv") << QByteArray("/Dest [P2 /FitBV 40]")
                               << PdfLinkTarget(PdfLinkTarget::Point, 2, corners(40, 0, 0, 0));
        // A page given as a number counts from 0, so 9 is page 10, the last one. In the next row
        // 11 would be page 12, which is outside the document, and the link is dropped.
        QTest::newRow("page given as index")
                << QByteArray("/Dest [9 /Fit]") << PdfLinkTarget(PdfLinkTarget::Page, 10, QRectF());
        QTest::newRow("page 12 of 10") << QByteArray("/Dest [11 /Fit]") << PdfLinkTarget();
        // The page exists, but a fit type that is not known drops the link rather than falling
        // back to the whole page.
        QTest::newRow("unknown fit type")
                << QByteArray("/Dest [P2 /Sideways 1]") << PdfLinkTarget();
        QTest::newRow("go-to action") << QByteArray("/A << /S /GoTo /D [P2 /Fit] >>")
                                      << PdfLinkTarget(PdfLinkTarget::Page, 2, QRectF());
        QTest::newRow("named, not its longer sibling")
                << QByteArray("/A << /S /GoTo /D (chapter1) >>")
                << PdfLinkTarget(PdfLinkTarget::Point, 4, corners(0, 100, 0, 0));
        QTest::newRow("named directly") << QByteArray("/Dest (chapter10)")
                                        << PdfLinkTarget(PdfLinkTarget::Page, 5, QRectF());
        // The value found for this name is a dictionary, and the destination array has to be taken
        // from its /D entry.
        QTest::newRow("named, under /D")
                << QByteArray("/Dest (withD)") << PdfLinkTarget(PdfLinkTarget::Page, 6, QRectF());
        QTest::newRow("name in the catalog's /Dests")
                << QByteArray("/Dest /old") << PdfLinkTarget(PdfLinkTarget::Page, 7, QRectF());
        // "chapter" is the start of two names in the tree but equal to neither, so it must not
        // resolve.
        QTest::newRow("unknown name") << QByteArray("/Dest (chapter) ") << PdfLinkTarget();
        QTest::newRow("web link") << QByteArray("/A << /S /URI /URI (https://example.org/a?q=1) >>")
                                  << PdfLinkTarget(
                                             QUrl(QStringLiteral("https://example.org/a?q=1")));
        // QUrl's tolerant mode accepts the space and percent-encodes it, so the expected address
        // matches one that is corrected, not rejected.
        QTest::newRow("web link with a space")
                << QByteArray("/A << /S /URI /URI (https://example.org/a b) >>")
                << PdfLinkTarget(
                           QUrl(QStringLiteral("https://example.org/a b"), QUrl::TolerantMode));
        QTest::newRow("javascript")
                << QByteArray("/A << /S /JavaScript /JS (app.alert(1)) >>") << PdfLinkTarget();
        QTest::newRow("no action") << QByteArray() << PdfLinkTarget();
    }

    // Puts the row's entries in a single link annotation on page 1 and compares what linksOnPage
    // gives for it.
    void linkTargets()
    {
        QFETCH(QByteArray, entries);
        QFETCH(PdfLinkTarget, target);

        TestPdfWriter writer;
        addNavigationPages(&writer);
        // The rectangle starts at its upper right corner, (100, 200), and ends at the lower left,
        // (50, 150). This unusual order is what the check of the source at the end depends on.
        const int link = writer.addObject("<< /Type /Annot /Subtype /Link /Rect [100 200 50 150] "
                                          + withPageRefs(entries, writer) + " >>");
        writer.addPageEntries(1, "/Annots [" + TestPdfWriter::ref(link) + "]");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("links.pdf"));
        writer.save(path);

        // Declared after the temporary directory, the backend is destroyed before it, so the file
        // is still there for as long as the backend lives.
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        const QList<PdfLink> links = backend.linksOnPage(1);
        if (!target.isValid()) {
            QVERIFY(links.isEmpty());
            return;
        }
        // The size is compared first because first() must not be called on an empty list.
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().target(), target);
        // The source rectangle keeps the annotation's corners as written.
        QCOMPARE(links.first().source(), PdfRect(1, QPointF(100, 200), QPointF(50, 150)));
    }

    void onlyLinkAnnotationsAreLinks()
    {
        TestPdfWriter writer;
        addNavigationPages(&writer);
        const QByteArray rect = "/Rect [10 10 100 100]";
        const int highlight
                = writer.addObject("<< /Type /Annot /Subtype /Highlight " + rect
                                   + " /QuadPoints [10 100 100 100 10 10 100 10] /C [1 1 0] >>");
        const int link = writer.addObject("<< /Type /Annot /Subtype /Link " + rect + " /Dest ["
                                          + TestPdfWriter::ref(writer.pageObject(2)) + " /Fit] >>");
        const int note = writer.addObject("<< /Type /Annot /Subtype /Text " + rect
                                          + " /Contents (A note) >>");
        const int web = writer.addObject("<< /Type /Annot /Subtype /Link " + rect
                                         + " /A << /S /URI /URI (https://example.org/) >> >>");
        const int script = writer.addObject("<< /Type /Annot /Subtype /Link " + rect
                                            + " /A << /S /JavaScript /JS (1) >> >>");
        // The link stands between two other annotations, so the walk has to pass over the
        // highlight and go on, and must not count the note.
        writer.addPageEntries(1,
                              "/Annots [" + TestPdfWriter::ref(highlight) + " "
                                      + TestPdfWriter::ref(link) + " " + TestPdfWriter::ref(note)
                                      + "]");
        // The script comes before the web link: a link annotation whose action gives no target is
        // dropped without ending the walk.
        writer.addPageEntries(
                2, "/Annots [" + TestPdfWriter::ref(script) + " " + TestPdfWriter::ref(web) + "]");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("annotations.pdf"));
        writer.save(path);

        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        const QList<PdfLink> first = backend.linksOnPage(1);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.first().target(), PdfLinkTarget(PdfLinkTarget::Page, 2, QRectF()));
        const QList<PdfLink> second = backend.linksOnPage(2);
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.first().target().type(), PdfLinkTarget::Url);
        QCOMPARE(second.first().target().url(), QUrl(QStringLiteral("https://example.org/")));
        QVERIFY(backend.linksOnPage(3).isEmpty());

        // Page 11 is one past the last. The call must return an empty list and leave a log message
        // that names the function.
        LogCapture log;
        QVERIFY(backend.linksOnPage(11).isEmpty());
        QVERIFY(log.text().contains(QStringLiteral("PdfnetPdfDocumentInfo::links")));
    }

    // A document without an outline still gives a root node, with no children, title or target, so
    // a caller can walk the result without a special case.
    void noOutlineGivesAnEmptyRoot()
    {
        TestPdfWriter writer;
        addNavigationPages(&writer);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("plain.pdf"));
        writer.save(path);

        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        const DocumentBookmarkNode::Pointer root = backend.extractTableOfContents();
        QVERIFY(root);
        QVERIFY(root->children().isEmpty());
        QVERIFY(root->title().isEmpty());
        QVERIFY(!root->target().isValid());
    }

    void outlineKeepsNestingOrderAndTitles()
    {
        TestPdfWriter writer;
        addNavigationPages(&writer);
        // Outline items point at each other both ways, through /Parent, /Next, /Prev, /First and
        // /Last. Their numbers are therefore reserved first and the bodies set once all of them
        // are known.
        const int outlines = writer.reserveObject();
        const int first = writer.reserveObject();
        const int second = writer.reserveObject();
        const int third = writer.reserveObject();
        const int child = writer.reserveObject();
        const int grandchild = writer.reserveObject();
        auto page = [&writer](int number) { return TestPdfWriter::ref(writer.pageObject(number)); };
        writer.setObject(outlines,
                         "<< /Type /Outlines /First " + TestPdfWriter::ref(first) + " /Last "
                                 + TestPdfWriter::ref(third) + " /Count 3 >>");
        // Greek letters are not in PDFDocEncoding, so this title goes through textString instead
        // of being written as a plain literal.
        writer.setObject(first,
                         "<< /Title " + TestPdfWriter::textString(QStringLiteral("Εισαγωγή"))
                                 + " /Parent " + TestPdfWriter::ref(outlines) + " /Next "
                                 + TestPdfWriter::ref(second) + " /Dest [" + page(1)
                                 + " /XYZ 0 792 0] >>");
        // This item's destination is a name, so the outline has to resolve it through the same
        // name tree as links do: chapter1 is page 4 at (0, 100).
        writer.setObject(second,
                         "<< /Title (Methods) /Parent " + TestPdfWriter::ref(outlines) + " /Prev "
                                 + TestPdfWriter::ref(first) + " /Next " + TestPdfWriter::ref(third)
                                 + " /First " + TestPdfWriter::ref(child) + " /Last "
                                 + TestPdfWriter::ref(child) + " /Dest (chapter1) >>");
        writer.setObject(child,
                         "<< /Title (Sampling) /Parent " + TestPdfWriter::ref(second) + " /First "
                                 + TestPdfWriter::ref(grandchild) + " /Last "
                                 + TestPdfWriter::ref(grandchild) + " /A << /S /GoTo /D [" + page(5)
                                 + " /FitH 300] >> >>");
        // Byte 0xE9 is é in PDFDocEncoding, and the title must come back as "Café". The hex escape
        // ends at the closing bracket, which is not a hex digit; a letter from a to f there would
        // be taken into it.
        writer.setObject(grandchild,
                         "<< /Title (Caf\xe9) /Parent " + TestPdfWriter::ref(child)
                                 + " /A << /S /URI /URI (https://example.org/data) >> >>");
        writer.setObject(third,
                         "<< /Title (Results) /Parent " + TestPdfWriter::ref(outlines) + " /Prev "
                                 + TestPdfWriter::ref(second) + " /Dest [" + page(8) + " /Fit] >>");
        writer.addCatalogEntries("/Outlines " + TestPdfWriter::ref(outlines));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outline.pdf"));
        writer.save(path);

        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        const DocumentBookmarkNode::Pointer root = backend.extractTableOfContents();
        QVERIFY(root);
        // Three children at the top: Sampling must hang below Methods, and the item that links to
        // the web below Sampling, instead of being flattened into this list.
        QCOMPARE(root->children().size(), 3);
        QCOMPARE(childAt(root, 0)->title(), QStringLiteral("Εισαγωγή"));
        QCOMPARE(childAt(root, 0)->target(),
                 PdfLinkTarget(PdfLinkTarget::Point, 1, corners(0, 792, 0, 0)));
        QVERIFY(childAt(root, 0)->children().isEmpty());
        QCOMPARE(childAt(root, 1)->title(), QStringLiteral("Methods"));
        QCOMPARE(childAt(root, 1)->target(),
                 PdfLinkTarget(PdfLinkTarget::Point, 4, corners(0, 100, 0, 0)));
        QCOMPARE(childAt(root, 1)->children().size(), 1);
        const DocumentBookmarkNode::Pointer sampling = childAt(childAt(root, 1), 0);
        QCOMPARE(sampling->title(), QStringLiteral("Sampling"));
        QCOMPARE(sampling->target(), PdfLinkTarget(PdfLinkTarget::Point, 5, corners(0, 300, 0, 0)));
        QCOMPARE(sampling->children().size(), 1);
        QCOMPARE(childAt(sampling, 0)->title(), QStringLiteral("Café"));
        QCOMPARE(childAt(sampling, 0)->target(),
                 PdfLinkTarget(QUrl(QStringLiteral("https://example.org/data"))));
        QCOMPARE(childAt(root, 2)->title(), QStringLiteral("Results"));
        QCOMPARE(childAt(root, 2)->target(), PdfLinkTarget(PdfLinkTarget::Page, 8, QRectF()));
        QCOMPARE(root->countNodes(2), 5);
    }

    // A chain that loops back, and an item that is not a dictionary: the
    // walk stops there and keeps every node built before.
    void brokenOutlineKeepsWhatWasBuilt()
    {
        TestPdfWriter writer;
        addNavigationPages(&writer);
        // The top level runs A, B, C and then the number 42. Below B, B1 leads to B2 and B2 back
        // to B1.
        const int outlines = writer.reserveObject();
        const int a = writer.reserveObject();
        const int b = writer.reserveObject();
        const int b1 = writer.reserveObject();
        const int b2 = writer.reserveObject();
        const int c = writer.reserveObject();
        const int broken = writer.addObject("42");
        // Taking the address gives an ordinary function pointer because ref is a static member;
        // with a second overload, auto could not tell which one is meant.
        auto ref = &TestPdfWriter::ref;
        // There is no /Last or /Count here and no /Parent in the items, so the walk has just
        // /First and /Next to go by.
        writer.setObject(outlines, "<< /First " + ref(a) + " >>");
        writer.setObject(a, "<< /Title (A) /Next " + ref(b) + " >>");
        writer.setObject(b, "<< /Title (B) /Next " + ref(c) + " /First " + ref(b1) + " >>");
        writer.setObject(b1, "<< /Title (B1) /Next " + ref(b2) + " >>");
        // Closes the loop one level down, so following /Next without remembering visited items
        // would never end.
        writer.setObject(b2, "<< /Title (B2) /Next " + ref(b1) + " >>");
        writer.setObject(c, "<< /Title (C) /Next " + ref(broken) + " >>");
        writer.addCatalogEntries("/Outlines " + ref(outlines));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.pdf"));
        writer.save(path);

        // Set up before the document is opened, so that messages from the outline walk are in the
        // captured text.
        LogCapture log;
        PdfnetPdfBackend backend;
        QVERIFY(backend.openFile(path, nullptr));
        const DocumentBookmarkNode::Pointer root = backend.extractTableOfContents();
        QVERIFY(root);
        QStringList titles;
        for (const DocumentBookmarkNode::Pointer &node : root->children())
            titles << node->title();
        // C is reached although the chain below B loops, so the loop ends the walk of that level
        // and not of the whole outline.
        QCOMPARE(titles,
                 (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        const DocumentBookmarkNode::Pointer nodeB = childAt(root, 1);
        // B1 and B2 appear once each; the way back to B1 adds no third node.
        QCOMPARE(nodeB->children().size(), 2);
        QCOMPARE(childAt(nodeB, 1)->title(), QStringLiteral("B2"));
        // The document has two breaks, the loop at B2 and the number after C, and the name is
        // expected twice in the log. Another message that contained this name would make the count
        // fail.
        QCOMPARE(log.text().count(QStringLiteral("bookmarkNodeFromPdfBookmark")), 2);
    }
};

// Q_OBJECT is used in a source file here, so the generated moc code is included at the end, where
// the class is already fully defined.
CORVANTA_TEST_CLASS(PdfnetNavigationTest)
#include "tst_PdfnetNavigation.moc"
