/*
 * Checks the EndNote XML import against text as other programs lay it out, and against what the
 * matching export writes. Table rows pair the bytes of a file with the expected record count and
 * field values, and m_rows imports and compares them. The round trip takes another path: it
 * imports a file, exports the records, imports the result, and compares the two readings after
 * checking two fields that the import rewrites.
 */
#include "common/TestRegistry.h"
#include "importExport/EndnoteXmlExportPlugin.h"
#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/OtherProgramsFileRows.h"

#include <QtTest>

// EndNote XML as other programs write it: style runs make one text.
class EndnoteXmlFilesFromOtherProgramsTest : public QObject
{
    Q_OBJECT

    OtherProgramsFileRows m_rows;

private slots:
    void initTestCase() { QVERIFY(m_rows.isValid()); }

    void endnoteXml_data()
    {
        OtherProgramsFileRows::addColumns();
        // The space between the words is the whole text of a style element of its own. Whitespace
        // has to count there, or the title would read "Homosapiens".
        QTest::newRow("style run holding only a space")
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<titles><title><style face=\"normal\">Homo</style>"
                              "<style face=\"italic\"> </style><style face=\"normal\">sapiens"
                              "</style></title></titles></record></records></xml>")
                << 1 << QStringList {"0 title=Homo sapiens"} << QString();
        // These line breaks and indents lie inside title but outside style, so they are layout and
        // the title is just "One".
        QTest::newRow("layout between styles stays out")
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<titles>\n  <title>\n    <style face=\"normal\">One</style>\n"
                              "  </title>\n</titles></record></records></xml>")
                << 1 << QStringList {"0 title=One"} << QString();
    }

    void endnoteXml() { m_rows.checkRow<EndnoteXmlImportPlugin>(QStringLiteral("xml")); }

    void endnoteXmlRoundTrip()
    {
        const QByteArray xml
                = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                  "<ref-type name=\"Journal Article\">17</ref-type>"
                  "<contributors><authors><author>Hinton, Geoffrey E.</author>"
                  "<author>\xC3\x90\xC3\xB3r, \xC3\x9Eora</author></authors></contributors>"
                  "<titles><title>A fast \xE2\x80\x9Clearning\xE2\x80\x9D algorithm: "
                  "it\xE2\x80\x99s 50% &amp; {x}</title>"
                  "<secondary-title>Neural Computation</secondary-title></titles>"
                  "<pages>M-1\xE2\x80\x93M-4</pages><volume>18</volume><number>7</number>"
                  "<dates><year>2006</year></dates><isbn>0899-7667</isbn>"
                  "<electronic-resource-num>https://doi.org/10.1162/NECO.2006.18.7.1527"
                  "</electronic-resource-num>"
                  "<notes>&lt;p&gt;First &lt;b&gt;bold&lt;/b&gt; &amp;amp; more&lt;/p&gt;</notes>"
                  "</record><record><ref-type name=\"Book\">6</ref-type>"
                  "<titles><title>Plain</title></titles><pages>123-145</pages>"
                  "<notes>Plain 100% note\nsecond line</notes></record></records></xml>";
        // first holds the records read from xml, second those read again after the export.
        const auto readings = m_rows.roundTrip<EndnoteXmlImportPlugin, EndnoteXmlExportPlugin>(
                xml, QStringLiteral("xml"));
        const QList<Document::Pointer> &first = readings.first;
        QCOMPARE(first.size(), 2);
        // The resolver address in front of the DOI is cut off on import.
        QCOMPARE(documentFieldText(first.at(0), "doi"),
                 QStringLiteral("10.1162/NECO.2006.18.7.1527"));
        // Undoing the XML escapes once leaves HTML, in which "&amp;" is still an entity. The p
        // element around the whole note is dropped, while the b inside it stays.
        QCOMPARE(documentFieldText(first.at(0), "note"),
                 QStringLiteral("First <b>bold</b> &amp; more"));
        OtherProgramsFileRows::compareRoundTrip(first, readings.second);
    }
};

CORVANTA_TEST_CLASS(EndnoteXmlFilesFromOtherProgramsTest)

#include "tst_EndnoteXmlFilesFromOtherPrograms.moc"
