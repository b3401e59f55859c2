/*
 * Cuts texts to ten UTF-16 units and checks that an ellipsis marks the cut. Each row picks plain
 * text or markup, and so bounded() or boundedMarkup(). Where the bound falls inside a surrogate
 * pair, a tag or an entity, the cut moves back to its start.
 */
#include "common/TestRegistry.h"

#include "shared/text/ShownText.h"

#include <QtTest>

// What a view draws of a value longer than it shows, on a bound of 10.
class ShownTextTest : public QObject
{
    Q_OBJECT

private slots:
    void cutsWhereTheTextStaysWhole_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString ellipsis(QChar(0x2026));
        const QString clef = QString::fromUcs4(U"\U0001D11E");
        QTest::newRow("at the bound, whole") << false << "0123456789"
                                             << "0123456789";
        // The ellipsis comes on top of the bound, so the result has eleven units.
        QTest::newRow("past it") << false << "0123456789ab"
                                 << "0123456789" + ellipsis;
        // The clef takes units 9 and 10. Cutting at ten would leave half of it, so nine remain.
        QTest::newRow("a surrogate pair across the bound") << false << "012345678" + clef + "x"
                                                           << "012345678" + ellipsis;
        QTest::newRow("plain text keeps a bracket") << false << "0123<56789ab"
                                                    << "0123<56789" + ellipsis;
        QTest::newRow("a tag across the bound") << true << "012345<span>"
                                                << "012345" + ellipsis;
        // The tag's three characters count towards the ten.
        QTest::newRow("a tag closed before the bound") << true << "01<b>56789ab"
                                                       << "01<b>56789" + ellipsis;
        // The entity's semicolon is unit 10, just past the bound, so the cut falls back to the
        // ampersand at 6.
        QTest::newRow("an entity across the bound") << true << "012345&amp;b"
                                                    << "012345" + ellipsis;
    }

    void cutsWhereTheTextStaysWhole()
    {
        QFETCH(bool, markup);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(markup ? ShownText::boundedMarkup(text, 10) : ShownText::bounded(text, 10), shown);
    }
};

CORVANTA_TEST_CLASS(ShownTextTest)
#include "tst_ShownText.moc"
