/*
 * Checks what is read from the head of a CSL style: id, title, authors, time, parent link and the
 * attributes of the root element. One case reads installed style files; most others build small
 * documents in memory with styleWithInfo(), so that an element can be left out, repeated or
 * misplaced on purpose. Input that cannot be used gives a record with null fields, not an error,
 * and LogCapture shows which problems are reported.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "citationFormat/CslStyleMetadata.h"
#include "shared/settings/Locations.h"

#include <QtTest>

namespace {

// Both arguments are inserted as raw XML. rootAttributes follows directly on the closing quote of
// the version attribute, so it has to begin with a space, as in " class=\"note\"". The literal
// <citation/> is also the place where nothingAfterTheFirstInfoIsRead() inserts its text, so its
// spelling matters.
QByteArray styleWithInfo(const QByteArray &info, const QByteArray &rootAttributes = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<style xmlns=\"http://purl.org/net/xbiblio/csl\" version=\"1.0\""
            + rootAttributes + ">\n<info>\n" + info + "\n</info>\n<citation/>\n</style>\n";
}

// The name is relative to the style folder and may contain a subfolder, as in
// "dependent/2d-materials.csl".
QString debianStyle(const QString &name)
{
    return Locations::findResource(QStringLiteral("citationStyles-1.0/") + name);
}

} // namespace

class CslStyleMetadataTest : public QObject
{
    Q_OBJECT

private slots:
    // Needs the installed style files. The expected titles and authors are the ones written in
    // those files, so a different edition of the styles can change them.
    void debianStyles()
    {
        const CslStyleMetadata apa = CslStyleMetadata::parseFile(debianStyle("apa.csl"));
        QCOMPARE(apa.id(), QStringLiteral("http://www.zotero.org/styles/apa"));
        QCOMPARE(apa.title(), QStringLiteral("American Psychological Association 7th edition"));
        QCOMPARE(apa.styleClass(), QStringLiteral("in-text"));
        QVERIFY(apa.isValid());
        QVERIFY(!apa.isAlias());
        QCOMPARE(apa.suggestFileName(), QStringLiteral("apa"));
        QVERIFY(apa.updated().isValid());
        QVERIFY(!apa.authors().isEmpty());
        // Null means that the style leaves the locale open. The dependent style below does set
        // one.
        QVERIFY(apa.defaultLocale().isNull());

        const CslStyleMetadata note
                = CslStyleMetadata::parseFile(debianStyle("chicago-note-bibliography.csl"));
        QCOMPARE(note.styleClass(), QStringLiteral("note"));
        // Contributors are not authors.
        QCOMPARE(note.authors(), QStringLiteral("Julian Onions"));

        const CslStyleMetadata dependent
                = CslStyleMetadata::parseFile(debianStyle("dependent/2d-materials.csl"));
        // A dependent style has no formatting rules of its own and names the style that has them.
        // aliasTarget() returns that style's id, not a path to its file.
        QVERIFY(dependent.isAlias());
        QCOMPARE(dependent.aliasTarget(),
                 QStringLiteral("http://www.zotero.org/styles/institute-of-physics-numeric"));
        QCOMPARE(dependent.defaultLocale(), QStringLiteral("en-US"));

        QVERIFY(CslStyleMetadata::parseFile(QStringLiteral("/nonexistent.csl")).id().isNull());
    }

    void idsAndValidity_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("http") << "http://www.zotero.org/styles/apa"
                              << "APA" << true << "apa";
        QTest::newRow("https") << "https://example.org/styles/x-y"
                               << "X" << true << "x-y";
        QTest::newRow("trailing slash") << "http://example.org/styles/"
                                        << "X" << true << "";
        QTest::newRow("urn") << "urn:isbn:123"
                             << "X" << false << "UnknownName";
        QTest::newRow("relative") << "styles/apa"
                                  << "X" << false << "UnknownName";
        QTest::newRow("no title") << "http://example.org/styles/apa"
                                  << "" << false << "UnknownName";
    }

    void idsAndValidity()
    {
        QFETCH(QString, id);
        QFETCH(QString, title);
        QFETCH(bool, valid);
        QFETCH(QString, fileName);
        LogCapture log;
        // With an empty title the element is left out altogether, so the "no title" row tests a
        // missing element and not an empty one.
        QByteArray info = "<id>" + id.toUtf8() + "</id><author><name>A</name></author>";
        if (!title.isEmpty())
            info += "<title>" + title.toUtf8() + "</title>";
        const CslStyleMetadata metadata = CslStyleMetadata::parse(styleWithInfo(info));
        QCOMPARE(metadata.id(), id);
        QCOMPARE(metadata.authors(), QStringLiteral("A"));
        QCOMPARE(metadata.isValid(), valid);
        QCOMPARE(metadata.suggestFileName(), fileName);
        // The message must appear exactly for the invalid rows. That includes "no title", where
        // the text still speaks of the id although the id itself is well formed.
        QCOMPARE(log.text().contains(QStringLiteral("Citation style ID is invalid ") + id), !valid);
    }

    // Without an id nothing else is kept, not even the class, which stands on the root element and
    // is read before the info block begins.
    void missingIdDropsEverything()
    {
        LogCapture log;
        const CslStyleMetadata metadata
                = CslStyleMetadata::parse(styleWithInfo("<title>T</title>", " class=\"note\""));
        QVERIFY(metadata.title().isNull());
        QVERIFY(metadata.styleClass().isNull());
        QVERIFY(log.text().contains(QLatin1String("Citation style does not have an ID set")));

        // The first capture already holds the message about the missing id, so proving silence
        // takes a new one. Empty input and text that is not XML also give a null id, but without a
        // complaint about a style.
        LogCapture quiet;
        QVERIFY(CslStyleMetadata::parse(QByteArray()).id().isNull());
        QVERIFY(CslStyleMetadata::parse("not xml").id().isNull());
        QVERIFY(!quiet.text().contains(QLatin1String("Citation style")));
    }

    // Repeated and unsuitable elements in one document. The last title wins. Authors are joined in
    // document order, the one without a name is skipped and the contributor is ignored. The parent
    // comes from "independent-parent", even though a "source" link stands before it and a
    // "template" link after it.
    void infoElements()
    {
        const CslStyleMetadata metadata = CslStyleMetadata::parse(styleWithInfo(
                "<title>First</title><title>Second</title>"
                "<id>http://example.org/styles/s</id>"
                "<author><name>A</name></author><author><email>x@y</email></author>"
                "<author><name>B</name></author><contributor><name>X</name></contributor>"
                "<author><name>C</name></author>"
                "<updated>2020-01-02T03:04:05+00:00</updated>"
                "<link rel=\"self\" href=\"http://example.org/self\"/>"
                "<link rel=\"Source\" href=\"http://example.org/wrong-case\"/>"
                "<link rel=\"source\" href=\"http://example.org/old-parent\"/>"
                "<link rel=\"independent-parent\" href=\"http://example.org/parent\"/>"
                "<link rel=\"template\" href=\"http://example.org/template\"/>",
                " class=\"in-text\" default-locale=\"en-GB\""));
        QCOMPARE(metadata.title(), QStringLiteral("Second"));
        QCOMPARE(metadata.authors(), QStringLiteral("A, B, C"));
        QCOMPARE(metadata.updated(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(metadata.aliasTarget(), QStringLiteral("http://example.org/parent"));
        QCOMPARE(metadata.defaultLocale(), QStringLiteral("en-GB"));
        QCOMPARE(metadata.styleClass(), QStringLiteral("in-text"));

        // With no "independent-parent" link, "source" is accepted as the parent.
        const CslStyleMetadata sourceOnly = CslStyleMetadata::parse(
                styleWithInfo("<id>http://example.org/styles/s</id><title>T</title>"
                              "<link rel=\"source\" href=\"http://example.org/old-parent\"/>"));
        QCOMPARE(sourceOnly.aliasTarget(), QStringLiteral("http://example.org/old-parent"));
    }

    void nothingAfterTheFirstInfoIsRead()
    {
        QByteArray style = styleWithInfo("<id>http://example.org/styles/s</id><title>T</title>");
        // Adds a second info block and then a tag that is never closed. Reading has to stop at the
        // end of the first block: going further would replace the title, add an author and run
        // into the malformed XML.
        style.replace("<citation/>",
                      "<info><title>Later</title><author><name>Z</name></author>"
                      "</info><citation/><broken");
        const CslStyleMetadata metadata = CslStyleMetadata::parse(style);
        QCOMPARE(metadata.title(), QStringLiteral("T"));
        QVERIFY(metadata.authors().isNull());
        QVERIFY(metadata.isValid());
    }

    // A record can also be filled directly, without parsing. This constructor takes no parent,
    // locale or class, so those stay null and the record is not an alias.
    void searchResultRecord()
    {
        const QDateTime updated(QDate(2021, 5, 6), QTime(7, 8), Qt::UTC);
        const CslStyleMetadata metadata(QStringLiteral("http://example.org/styles/s"),
                                        QStringLiteral("T"), QStringLiteral("About"),
                                        QStringLiteral("A, B"), updated);
        QCOMPARE(metadata.summary(), QStringLiteral("About"));
        QCOMPARE(metadata.updated(), updated);
        QVERIFY(!metadata.isAlias());
        QVERIFY(metadata.defaultLocale().isNull());
        QVERIFY(metadata.styleClass().isNull());
        QVERIFY(CslStyleMetadata().updated().isNull());
    }
};

CORVANTA_TEST_CLASS(CslStyleMetadataTest)
#include "tst_CslStyleMetadata.moc"
