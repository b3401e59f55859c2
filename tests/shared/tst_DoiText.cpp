/*
 * Checks what DoiText::normalized makes of a text that holds a DOI, or seems to. QTest runs the
 * slot ending in _data first to fill a table, then runs the slot of the same name once for each
 * row. Texts that aren't recognised are expected back unchanged.
 */
#include "common/TestRegistry.h"

#include "shared/text/DoiText.h"

#include <QtTest>

class DoiTextTest : public QObject
{
    Q_OBJECT

private slots:
    void normalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("doi");
        QTest::newRow("bare") << "10.1000/xyz" << "10.1000/xyz";
        QTest::newRow("spaces around") << "  10.1000/xyz\n" << "10.1000/xyz";
        QTest::newRow("doi: prefix") << "doi:10.1000/xyz" << "10.1000/xyz";
        QTest::newRow("DOI: prefix and space") << "DOI: 10.1000/xyz" << "10.1000/xyz";
        QTest::newRow("DOI and a space") << "DOI 10.1000/xyz" << "10.1000/xyz";
        QTest::newRow("info URI") << "info:doi/10.1000/xyz" << "10.1000/xyz";
        QTest::newRow("https resolver") << "https://doi.org/10.1162/NECO.2006.18.7.1527"
                                        << "10.1162/NECO.2006.18.7.1527";
        QTest::newRow("old resolver") << "http://dx.doi.org/10.1000/xyz" << "10.1000/xyz";
        // Scheme and host match in capitals too, but the DOI itself keeps its letter case.
        QTest::newRow("resolver in capitals") << "HTTPS://DOI.ORG/10.1000/XYZ" << "10.1000/XYZ";
        QTest::newRow("resolver without scheme") << "doi.org/10.1000/xyz" << "10.1000/xyz";
        QTest::newRow("www resolver") << "https://www.doi.org/10.1000/xyz" << "10.1000/xyz";
        // In a link, percent codes are decoded: %3C becomes <. A bare DOI keeps them, since there
        // they count as its own characters.
        QTest::newRow("percent-encoded link") << "https://doi.org/10.1000/a%3Cb%3E"
                                              << "10.1000/a<b>";
        QTest::newRow("percent sign in a bare DOI stays") << "10.1000/a%3C" << "10.1000/a%3C";
        QTest::newRow("other site stays") << "https://example.org/10.1000/xyz"
                                          << "https://example.org/10.1000/xyz";
        // The prefix goes only when a DOI follows it, so doi:abc stays whole.
        QTest::newRow("not a DOI stays") << "doi:abc" << "doi:abc";
        QTest::newRow("empty") << "" << "";
    }

    void normalized()
    {
        QFETCH(QString, text);
        QFETCH(QString, doi);
        QCOMPARE(DoiText::normalized(text), doi);
    }
};

CORVANTA_TEST_CLASS(DoiTextTest)
#include "tst_DoiText.moc"
