#include "common/TestRegistry.h"

#include "libCorvanta/StringUtils.h"

#include <QtTest>

class StringUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void editDistance_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("distance");
        QTest::newRow("equal") << "account" << "account" << true << 0;
        QTest::newRow("one deletion") << "acount" << "account" << true << 1;
        QTest::newRow("kitten") << "kitten" << "sitting" << true << 3;
        QTest::newRow("empty left") << "" << "abc" << true << 3;
        QTest::newRow("empty both") << "" << "" << true << 0;
        QTest::newRow("case counts") << "Server" << "server" << true << 1;
        QTest::newRow("case ignored") << "Server" << "server" << false << 0;
        QTest::newRow("non-latin") << "Grüße" << "Grusse" << true << 3;
    }

    void editDistance()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, caseSensitive);
        QFETCH(int, distance);
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        QCOMPARE(StringUtils::editDistance(a, b, cs), distance);
        QCOMPARE(StringUtils::editDistance(b, a, cs), distance);
    }

    void elideText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits") << "short" << 10 << "short";
        QTest::newRow("exact") << "exactly10!" << 10 << "exactly10!";
        QTest::newRow("cut") << "A long publication title" << 10 << "A long ...";
        QTest::newRow("tiny limit") << "abcdef" << 2 << "ab";
        QTest::newRow("zero") << "abc" << 0 << "";
        // "ab" then U+1F600 (a surrogate pair) then "cdef": the cut may not split the pair.
        QTest::newRow("surrogate pair") << QString::fromUtf8("ab\xF0\x9F\x98\x80" "cdef") << 6 << "ab...";
    }

    void elideText()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLength);
        QFETCH(QString, expected);
        const QString elided = StringUtils::elideText(text, maxLength);
        QCOMPARE(elided, expected);
        QVERIFY(elided.size() <= maxLength);
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("xhtml");
        QTest::addColumn<QString>("quotes");
        QTest::newRow("plain") << "plain" << "plain" << "plain";
        QTest::newRow("specials") << "a<b>&\"c\"" << "a&lt;b&gt;&amp;&quot;c&quot;" << "a<b>&\\\"c\\\"";
        QTest::newRow("backslash") << "C:\\x" << "C:\\x" << "C:\\\\x";
        QTest::newRow("line separator") << QString(QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"))
                                        << "a<br/>b" << QString(QStringLiteral("a") + QChar(QChar::LineSeparator) + QStringLiteral("b"));
    }

    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QString, xhtml);
        QFETCH(QString, quotes);
        QCOMPARE(StringUtils::xhtmlEscape(text), xhtml);
        QCOMPARE(StringUtils::escapeQuotes(text), quotes);
    }

    void binaryData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("binary");
        QTest::newRow("text") << QByteArray("{\"a\": 1}\r\n\tline") << false;
        QTest::newRow("utf-8") << QString::fromUtf8("Grüße").toUtf8() << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("zero byte") << QByteArray("ab\0cd", 5) << true;
        QTest::newRow("control characters") << QByteArray("\x01\x02\x03text") << true;
        QTest::newRow("png header") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00", 10) << true;
    }

    void binaryData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, binary);
        QCOMPARE(StringUtils::isBinaryData(bytes), binary);
    }

    void characterReplacement()
    {
        const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80");
        QCOMPARE(StringUtils::replaceNonBMPChars(QStringLiteral("a") + grinning + QStringLiteral("é"), QStringLiteral("?")),
                 QStringLiteral("a?é"));
        // An unpaired half is not a character of the plane either.
        QCOMPARE(StringUtils::replaceNonBMPChars(QString(grinning.at(0)) + QStringLiteral("x"), QStringLiteral("?")),
                 QStringLiteral("?x"));

        QCOMPARE(StringUtils::replaceUnprintableChars(QStringLiteral("a\x01" "b\x7f" "c"), QLatin1Char('?')),
                 QStringLiteral("a?b?c"));
        // A printable character outside the plane stays whole.
        QCOMPARE(StringUtils::replaceUnprintableChars(grinning, QLatin1Char('?')), grinning);
    }

    void percentEncoding()
    {
        QCOMPARE(StringUtils::toPercentEncoding(QStringLiteral("apa/6th edition?")),
                 QStringLiteral("apa%2F6th%20edition%3F"));
        QCOMPARE(StringUtils::toPercentEncoding(QStringLiteral("ü-._~")), QStringLiteral("%C3%BC-._~"));
    }

    void stripAccents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latin") << "Revue française d'économie" << "Revue francaise d'economie";
        QTest::newRow("german") << "Zeitschrift für Ökologie" << "Zeitschrift fur Okologie";
        QTest::newRow("no decomposition") << "ßøæ" << "ßøæ";
        QTest::newRow("below 0x7B kept") << "abc{" << "abc{";
    }

    void stripAccents()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const int length = text.size();
        StringUtils::stripAccents(text);
        QCOMPARE(text, expected);
        QCOMPARE(text.size(), length);
    }

    void caseInsensitiveSortingAndJoin()
    {
        QStringList names{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma"), QStringLiteral("Beta2")};
        StringUtils::sortCaseInsensitive(names);
        QCOMPARE(names, (QStringList{"Alpha", "beta", "Beta2", "gamma"}));

        QCOMPARE(StringUtils::join({"", "a", "b"}, QStringLiteral(", ")), QStringLiteral("a, b"));
        QCOMPARE(StringUtils::join({"a", "", "b"}, QStringLiteral(", ")), QStringLiteral("a, , b"));
        QCOMPARE(StringUtils::join({}, QStringLiteral(", ")), QString());
    }
};

CORVANTA_TEST_CLASS(StringUtilsTest)
#include "tst_StringUtils.moc"
