/*
 * Checks the reading of XMP metadata and the judgement of its quality. Packets reach XmpExtractor
 * either directly through parseXmp() or inside a PDF file through extract(), and values() then
 * gives a map from property names such as "dc:title" to lists of texts. XmpQuality::check()
 * compares such a map with the text of a header page and sets a grade: 0 for metadata that fails,
 * 2 for an acceptable title and authors, 3 when the description is good as well; before a check it
 * is 1.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "textExtraction/XmpExtractor.h"
#include "textExtraction/XmpQuality.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using XmpValues = QHash<QString, QStringList>;

// A packet with the usual namespace bindings around the given description
// content; dcPrefix binds Dublin Core to another prefix when given.
QByteArray xmpTestPacket(const QString &content, const QString &dcPrefix = QStringLiteral("dc"))
{
    // Both values are passed to one arg() call, which replaces the two markers in a single pass.
    // With two calls in a row, a percent sign and digit inside the first value could be taken for
    // a marker.
    return QStringLiteral(
                   "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                   "<rdf:Description rdf:about=\"\" xmlns:%1=\"http://purl.org/dc/elements/1.1/\"\n"
                   "  xmlns:prism=\"http://prismstandard.org/namespaces/basic/2.0/\"\n"
                   "  xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                   "%2\n"
                   "</rdf:Description>\n"
                   "</rdf:RDF>\n"
                   "</x:xmpmeta>\n"
                   "<?xpacket end=\"w\"?>")
            .arg(dcPrefix, content)
            .toUtf8();
}

XmpValues xmpTestParse(const QByteArray &packet)
{
    // The path is empty because parseXmp() gets the packet directly. The braces matter: with
    // QString() in their place, the line would declare a function.
    XmpExtractor extractor(QString {});
    extractor.parseXmp(packet);
    return extractor.values();
}

} // namespace

class XmpExtractorTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Texts are trimmed, and blank ones are dropped: the empty creator leaves no gap between the
    // two names, and the blank keywords make no entry at all. Language versions of a title are all
    // kept, in the order of the packet. The map itself has no order; what is compared in order are
    // the lists.
    void knownPropertiesAreCollectedInOrder()
    {
        const XmpValues values = xmpTestParse(xmpTestPacket(QStringLiteral(
                "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\"> Heliotrope gardens </rdf:li>"
                "<rdf:li xml:lang=\"de\">Heliotropgärten</rdf:li></rdf:Alt></dc:title>"
                "<dc:creator><rdf:Seq><rdf:li>Ann Lee</rdf:li><rdf:li>  </rdf:li>"
                "<rdf:li>John Smith</rdf:li></rdf:Seq></dc:creator>"
                "<prism:doi>10.1000/xyz</prism:doi>"
                "<prism:Doi>ignored: names are case-sensitive</prism:Doi>"
                "<prism:unknownThing>ignored</prism:unknownThing>"
                "<pdf:Keywords>   </pdf:Keywords>")));
        QCOMPARE(values,
                 (XmpValues {
                         {"dc:title", {"Heliotrope gardens", QStringLiteral("Heliotropgärten")}},
                         {"dc:creator", {"Ann Lee", "John Smith"}},
                         {"prism:doi", {"10.1000/xyz"}},
                 }));
    }

    // A simple property may also be written as an attribute of its description element. The same
    // rules hold: values are trimmed, empty ones and names that are not collected are left out.
    // Both description elements add to one map.
    void propertiesWrittenAsAttributesAreRead()
    {
        const QByteArray packet = QStringLiteral(
                "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
                "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                "<rdf:Description rdf:about=\"\" xmlns:prism=\"http://prismstandard.org/namespaces/basic/2.0/\""
                " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" prism:doi=\"10.1000/attr\""
                " prism:publicationName=\" Coastal Botany \" pdf:Producer=\"ignored\" pdf:Keywords=\"\"/>"
                "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                "<dc:creator><rdf:Seq><rdf:li>Ann Lee</rdf:li></rdf:Seq></dc:creator>"
                "</rdf:Description></rdf:RDF></x:xmpmeta>").toUtf8();
        QCOMPARE(xmpTestParse(packet), (XmpValues {{"prism:doi", {"10.1000/attr"}},
                                                  {"prism:publicationName", {"Coastal Botany"}},
                                                  {"dc:creator", {"Ann Lee"}}}));
    }

    void thereAreThirtyTwoPropertyNames()
    {
        const QStringList names = XmpExtractor::propertyNames();
        QCOMPARE(names.size(), 32);
        // A set drops duplicates, so the equal size shows that the 32 names are distinct.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 32);
        QVERIFY(names.contains(QStringLiteral("UniqueIdentifier:doi")));
        QVERIFY(names.contains(QStringLiteral("prism:url")));
    }

    // Properties are recognized by the prefix as written. Here "dcterms" is bound to the very
    // namespace that "dc" has in the other packets, and still nothing is collected.
    void anotherPrefixForDublinCoreYieldsNothing()
    {
        const XmpValues values = xmpTestParse(
                xmpTestPacket(QStringLiteral("<dcterms:title>Heliotrope gardens</dcterms:title>"
                                             "<dcterms:creator>Ann Lee</dcterms:creator>"),
                              QStringLiteral("dcterms")));
        QVERIFY(values.isEmpty());
        XmpQuality quality;
        quality.check(values, QStringLiteral("Heliotrope gardens by Ann Lee"));
        // Without a title there is nothing to accept, even though the header holds all the words.
        // The grade drops from its initial 1 to 0.
        QCOMPARE(quality.grade(), 0);
    }

    // What was complete before the failing item is kept, here the title and the first creator. The
    // item itself is lost, as is the volume after it, though that property is well formed.
    void anItemWithAnElementStopsTheParse()
    {
        const XmpValues values = xmpTestParse(xmpTestPacket(QStringLiteral(
                "<dc:title>Heliotrope gardens</dc:title>"
                "<dc:creator><rdf:Seq><rdf:li>Ann Lee</rdf:li>"
                "<rdf:li>John <rdf:Description/>Smith</rdf:li></rdf:Seq></dc:creator>"
                "<prism:volume>12</prism:volume>")));
        QCOMPARE(values,
                 (XmpValues {{"dc:title", {"Heliotrope gardens"}}, {"dc:creator", {"Ann Lee"}}}));
    }

    void extractReadsThePacketOfAPdf()
    {
        const QString path = m_dir.filePath(QStringLiteral("with-xmp.pdf"));
        {
            // The block makes sure the PDF is finished before it is read: at its end the painter
            // is destroyed first, which ends the drawing, and then the writer.
            QPdfWriter writer(path);
            writer.setDocumentXmpMetadata(xmpTestPacket(QStringLiteral(
                    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Heliotrope gardens "
                    "revisited</rdf:li></rdf:Alt></dc:title>"
                    "<prism:volume>12</prism:volume>")));
            QPainter painter(&writer);
            painter.drawText(100, 100, QStringLiteral("Heliotrope gardens revisited"));
        }
        XmpExtractor extractor(path);
        extractor.extract();
        QCOMPARE(extractor.values(),
                 (XmpValues {{"dc:title", {"Heliotrope gardens revisited"}},
                             {"prism:volume", {"12"}}}));
    }

    void filesWithoutAPacketGiveNoValues()
    {
        const QString missing = m_dir.filePath(QStringLiteral("missing.pdf"));
        const QString damaged = m_dir.filePath(QStringLiteral("damaged.pdf"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\nnot really a PDF\n");
        file.close();

        // Must exist before extract() runs in order to catch its message.
        LogCapture log;
        for (const QString &path : {missing, damaged}) {
            XmpExtractor extractor(path);
            extractor.extract();
            QVERIFY(extractor.values().isEmpty());
        }
        // The message shows the path with the separators of the platform, so the expected text has
        // to be converted too.
        QVERIFY(log.text().contains(QStringLiteral("Cannot open file: ")
                                    + QDir::toNativeSeparators(missing)));
    }

    void gradeFollowsTitleAuthorsAndDescription_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("creators");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("grade");

        const QStringList authors {"Ann Lee", "John Smith"};
        // Three sentences, one short of what grade 3 takes; the text below adds the fourth.
        const QString three = QStringLiteral("Gardens bloom slowly there. Heliotrope petals fade "
                                             "quickly. Farmers water their fields daily.");
        const QString four = three + QStringLiteral(" Every summer brings warmer weather.");

        // The header holds heliotrope, gardens, revisited, Ann, Lee, John,
        // Smith, and nothing of marigold, tulip or daisy.
        QTest::newRow("acceptable") << "Heliotrope gardens revisited" << authors << QString() << 2;
        // Two of three words are 67 percent, too few. The next row reaches 80 with "survey", which
        // the header also holds, and still fails, so the limit for titles lies above that.
        QTest::newRow("two of three title words: 67")
                << "Heliotrope gardens marigold" << authors << QString() << 0;
        QTest::newRow("four of five title words: 80")
                << "Heliotrope gardens revisited survey marigold" << authors << QString() << 0;
        // "The", "of" and "2001" do not count, which leaves two words, both found. The row after
        // it shows that a single counted word is not enough, even when the header has it.
        QTest::newRow("short words and numbers not counted")
                << "The heliotrope gardens of 2001" << authors << QString() << 2;
        QTest::newRow("a single valid title word") << "Heliotrope" << authors << QString() << 0;
        // "Ann" and "Lee" are found, "Tom" and "Daisy" are not.
        QTest::newRow("an author word missing")
                << "Heliotrope gardens revisited" << QStringList {"Ann Lee", "Tom Daisy"}
                << QString() << 0;
        QTest::newRow("no authors")
                << "Heliotrope gardens revisited" << QStringList() << QString() << 0;
        QTest::newRow("three description sentences")
                << "Heliotrope gardens revisited" << authors << three << 2;
        QTest::newRow("four description sentences")
                << "Heliotrope gardens revisited" << authors << four << 3;
        // A good description cannot make up for a failed title.
        QTest::newRow("description after a failed title")
                << "Marigold tulip" << authors << four << 0;
    }

    void gradeFollowsTitleAuthorsAndDescription()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, creators);
        QFETCH(QString, description);
        QFETCH(int, grade);
        XmpValues values {{"dc:title", {title}}};
        // Empty values are left out of the map, as the extractor does, so the rows test a missing
        // property and not an empty one.
        if (!creators.isEmpty())
            values.insert(QStringLiteral("dc:creator"), creators);
        if (!description.isEmpty())
            values.insert(QStringLiteral("dc:description"), {description});
        // Capitals, the comma and the line breaks differ from the titles in the rows, so the
        // comparison has to ignore case and punctuation.
        const QString header = QStringLiteral(
                "HELIOTROPE GARDENS, REVISITED\nAnn Lee and John Smith\nThe 2001 survey.");

        XmpQuality quality;
        // Grade 1 stands for metadata not yet checked and must not pass as acceptable.
        QCOMPARE(quality.grade(), 1);
        QVERIFY(!quality.acceptable());
        quality.check(values, header);
        QCOMPARE(quality.grade(), grade);
        QCOMPARE(quality.acceptable(), grade >= 2);
        QCOMPARE(quality.acceptableWithDescription(), grade == 3);
    }

    void matchPercentagesRoundHalvesUp()
    {
        const QString header = QStringLiteral("alpha beta");
        // Two of three words are 66.7 percent, rounded to 67.
        QCOMPARE(XmpQuality::matchInHeaderPage({"alpha", "beta", "gamma"}, header), 67);
        QCOMPARE(XmpQuality::matchInHeaderPage({"alpha", "gamma"}, header), 50);
        QCOMPARE(
                XmpQuality::matchInHeaderPage({"alpha", "beta", "gamma", "delta", "omega"}, header),
                40);
        // One word of eight is 12.5 percent. The half goes up to 13; cutting it off would give 12.
        QCOMPARE(XmpQuality::matchInHeaderPage(
                         {"alpha", "gamma", "delta", "omega", "kappa", "sigma", "theta", "zeta"},
                         header),
                 13);
        // Whole words only.
        QCOMPARE(XmpQuality::matchInHeaderPage({"alph"}, header), 0);
        // 3 letters of 4: 75.
        QCOMPARE(XmpQuality::alphasPercent(QStringLiteral("ab1c")), 75);
        // Three letters of four characters, 75 percent, are enough for a title word; "a12c" has
        // two, 50 percent, and is refused. Letters outside ASCII count as letters, as the last
        // check shows.
        QVERIFY(XmpQuality::validateWord(QStringLiteral("ab1c"), XmpQuality::TitleParams));
        QVERIFY(!XmpQuality::validateWord(QStringLiteral("a12c"), XmpQuality::TitleParams));
        QVERIFY(XmpQuality::validateWord(QStringLiteral("äöüß"), XmpQuality::TitleParams));
    }
};

CORVANTA_TEST_CLASS(XmpExtractorTest)

#include "tst_XmpExtractor.moc"
