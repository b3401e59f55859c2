#include "common/TestRegistry.h"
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
        QTest::newRow("style run holding only a space")
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<titles><title><style face=\"normal\">Homo</style>"
                              "<style face=\"italic\"> </style><style face=\"normal\">sapiens"
                              "</style></title></titles></record></records></xml>")
                << 1 << QStringList {"0 title=Homo sapiens"} << QString();
        QTest::newRow("layout between styles stays out")
                << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><records><record>"
                              "<titles>\n  <title>\n    <style face=\"normal\">One</style>\n"
                              "  </title>\n</titles></record></records></xml>")
                << 1 << QStringList {"0 title=One"} << QString();
    }

    void endnoteXml() { m_rows.checkRow<EndnoteXmlImportPlugin>(QStringLiteral("xml")); }
};

CORVANTA_TEST_CLASS(EndnoteXmlFilesFromOtherProgramsTest)

#include "tst_EndnoteXmlFilesFromOtherPrograms.moc"
