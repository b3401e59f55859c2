/*
 * Checks how a typed catalog search splits into free text, a year and an open-access flag. Each
 * row of parse_data gives one query and the three parts that parse should return for it.
 */
#include "common/TestRegistry.h"

#include "ui/lists/CatalogSearchQuery.h"

#include <QtTest>

class CatalogSearchQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("year"); // 0: none
        QTest::addColumn<int>("openAccess"); // -1: none, 0: false, 1: true

        QTest::newRow("year and open access")
                << "deep learning year: 2019 open_access: yes " << "deep learning " << 2019 << 1;
        // A term counts once a space follows its value; until then it stays in the text, as with a
        // year still being typed.
        QTest::newRow("year without trailing space stays in the text")
                << "deep learning year: 2019" << "deep learning year: 2019" << 0 << -1;
        QTest::newRow("no space after colon") << "cells year:2001 " << "cells " << 2001 << -1;
        QTest::newRow("open access no") << "open_access: no cells" << "cells" << 0 << 0;
        QTest::newRow("open access upper case is not a term")
                << "open_access: YES x" << "open_access: YES x" << 0 << -1;
        QTest::newRow("other prefixes stay") << "author:smith title:cells "
                                             << "author:smith title:cells " << 0 << -1;
        // Each term goes together with its trailing space, so "a " and "b " join to "a b "; of
        // 1999 and 2005 the first is kept.
        QTest::newRow("every year term removed, first one taken")
                << "a year: 1999 b year: 2005 " << "a b " << 1999 << -1;
        QTest::newRow("empty") << "" << "" << 0 << -1;
    }

    void parse()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(int, year);
        QFETCH(int, openAccess);

        const CatalogSearchQuery parsed = CatalogSearchQuery::parse(query);
        QCOMPARE(parsed.text, text);
        QCOMPARE(parsed.year.hasValue(), year != 0);
        // The check above returns on a mismatch, so value() is read just when a year is there.
        if (year != 0)
            QCOMPARE(parsed.year.value(), year);
        QCOMPARE(parsed.openAccess.hasValue(), openAccess != -1);
        if (openAccess != -1)
            QCOMPARE(parsed.openAccess.value(), openAccess == 1);
    }
};

CORVANTA_TEST_CLASS(CatalogSearchQueryTest)
#include "tst_CatalogSearchQuery.moc"
