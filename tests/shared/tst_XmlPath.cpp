/*
 * Checks which tags XmlPath reports while it walks an XML stream, and where it leaves the reader.
 * A path list is given first, begin attaches a reader, and nextMatch then moves that reader to
 * each match until it returns false. Most cases are rows that xmlPathTestMatches turns into short
 * strings of path index, tag kind and name. The remaining tests cover path lists, a caller that
 * reads on between matches, a start in mid-document and a second reader.
 */
#include "common/TestRegistry.h"

#include "shared/xml/XmlPath.h"
#include "shared/xml/XmlStreamReader.h"

#include <QtTest>

namespace {

// Every reported match as "index:S|E:name", the caller reading nothing.
QStringList xmlPathTestMatches(const QString &xml, const QStringList &paths)
{
    QXmlStreamReader reader(xml);
    XmlPath path(paths);
    path.begin(&reader);
    QStringList result;
    // The reader stands on the matched tag after each call, so its kind and name can be taken from
    // it directly.
    while (path.nextMatch()) {
        result.append(QStringLiteral("%1:%2:%3")
                              .arg(path.matchedPath())
                              .arg(reader.isStartElement() ? QLatin1Char('S') : QLatin1Char('E'))
                              .arg(reader.qualifiedName()));
    }
    return result;
}

} // namespace

class XmlPathTest : public QObject
{
    Q_OBJECT

private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("expected");
        // A trailing $ moves the match to the end tag, after the children have gone by.
        QTest::newRow("end tag match") << "<style><info><title>T</title></info></style>"
                                       << QStringList {"style/info$"} << QStringList {"0:E:info"};
        QTest::newRow("start tag match")
                << "<style><info><title>T</title></info></style>"
                << QStringList {"style/info/title"} << QStringList {"0:S:title"};
        // Both paths are followed side by side: matching tr as a whole path must not stop tr/td
        // from going on inside it.
        QTest::newRow("row and cell")
                << "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"
                << QStringList {"tr", "tr/td"}
                << QStringList {"0:S:tr", "1:S:td", "1:S:td", "0:S:tr", "1:S:td"};
        QTest::newRow("siblings") << "<a><b/><b/></a>" << QStringList {"a/b"}
                                  << QStringList {"0:S:b", "0:S:b"};
        // x stands between a and b, and each step of a path has to be a direct child of the one
        // before.
        QTest::newRow("direct children only")
                << "<a><x><b/></x></a>" << QStringList {"a/b"} << QStringList();
        // The outer a has already begun the path and is still open, so the inner a cannot begin it
        // again and its b does not count.
        QTest::newRow("no restart inside a broken path")
                << "<a><x><a><b/></a></x></a>" << QStringList {"a/b"} << QStringList();
        // Only the first name is free in its depth: r and s are passed over until a begins the
        // path.
        QTest::newRow("first element at any depth")
                << "<r><s><a><b/></a></s></r>" << QStringList {"a/b"} << QStringList {"0:S:b"};
        QTest::newRow("nested same name not reported again")
                << "<a><a/></a>" << QStringList {"a"} << QStringList {"0:S:a"};
        // Names are compared with their prefix, so "title" at index 0 misses and "dc:title" at
        // index 1 matches.
        QTest::newRow("prefix as written")
                << "<r xmlns:dc=\"u\"><dc:title/></r>" << QStringList {"title", "dc:title"}
                << QStringList {"1:S:dc:title"};
        // Empty parts between slashes are dropped, so this is the same as a/b.
        QTest::newRow("slashes change nothing")
                << "<a><b/></a>" << QStringList {"//a//b/"} << QStringList {"0:S:b"};
        // Both texts have no names left once the empty parts are dropped, and such a path must not
        // match everything.
        QTest::newRow("empty path never matches")
                << "<a><b/></a>" << QStringList {"", "/"} << QStringList();
        // Both paths are complete at a: x/a with index 0 and a with index 1. One match is given,
        // with index 0.
        QTest::newRow("lowest index wins, reported once")
                << "<x><a/></x>" << QStringList {"x/a", "a"} << QStringList {"0:S:a"};
        // An end-tag match must not outlive its tag, or the path stays
        // half matched after its parent closes and misses the next parent.
        QTest::newRow("end tag match under repeated parents")
                << "<r><a><b/></a><a><b/></a></r>" << QStringList {"a/b$"}
                << QStringList {"0:E:b", "0:E:b"};
        QTest::newRow("end tag match of repeated elements")
                << "<r><info/><x/><info/></r>" << QStringList {"r/info$"}
                << QStringList {"0:E:info", "0:E:info"};
        // The wrong end tag stops the parser, and nextMatch has to return false then instead of
        // looping.
        QTest::newRow("malformed") << "<a><b></a>" << QStringList {"a/c"} << QStringList();
    }

    void matches()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, expected);
        QCOMPARE(xmlPathTestMatches(xml, paths), expected);
    }

    void pathLists()
    {
        // The constructor splits its text at each bar and drops empty pieces, while addPath takes
        // the whole text as one path and returns its index.
        const XmlPath list(QStringLiteral("a||b|"));
        QCOMPARE(list.paths(), (QStringList {"a", "b"}));
        XmlPath added;
        QCOMPARE(added.addPath(QStringLiteral("a|b")), 0);
        QCOMPARE(added.addPath(QStringLiteral("c/d$")), 1);
        QCOMPARE(added.paths(), (QStringList {"a|b", "c/d$"}));
    }

    void callerReadsBetweenMatches()
    {
        // readNestedElementText moves the reader to the end tag of b, which nextMatch therefore
        // never passes itself. It must still see that the first b is closed, or the second would
        // be missed.
        XmlStreamReader reader(QStringLiteral("<a><b>x</b><b>y<i>z</i></b></a>"));
        XmlPath path(QStringLiteral("a/b"));
        path.begin(&reader);
        QStringList texts;
        while (path.nextMatch())
            texts.append(reader.readNestedElementText(true));
        QCOMPARE(texts, (QStringList {"x", "yz"}));
    }

    void beginOnAnElementConfinesMatching()
    {
        QXmlStreamReader reader(QStringLiteral("<r><b/><a><b/><b/></a><b/></r>"));
        // Goes into r, skips the first b and stops at a. Without the skip the next call would meet
        // the end tag of b, return false and end the loop too early.
        while (reader.readNextStartElement() && reader.name() != QLatin1String("a")) {
            if (reader.name() == QLatin1String("b"))
                reader.skipCurrentElement();
        }
        QCOMPARE(reader.name().toString(), QStringLiteral("a"));
        XmlPath path(QStringLiteral("b"));
        // Begun on the start tag of a, so the search ends with that element: of the four b
        // elements only the two inside a are counted.
        path.begin(&reader);
        int count = 0;
        while (path.nextMatch())
            ++count;
        QCOMPARE(count, 2);
        // Stopped at the end tag of a.
        QVERIFY(reader.isEndElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("a"));
        // Lets go of the reader; nextMatch then returns false until begin is called again.
        path.end();
        QCOMPARE(path.reader(), static_cast<QXmlStreamReader *>(nullptr));
        QVERIFY(!path.nextMatch());
    }

    void reusableOnAnotherReader()
    {
        XmlPath path(QStringLiteral("a/b$"));
        for (int round = 0; round < 2; ++round) {
            QXmlStreamReader reader(QStringLiteral("<a><b/></a>"));
            // begin alone starts afresh. The first round ends with its document used up, and
            // nothing of that may carry over to the new reader.
            path.begin(&reader);
            QVERIFY(path.nextMatch());
            QCOMPARE(path.matchedPath(), 0);
            QVERIFY(!path.nextMatch());
        }
    }
};

CORVANTA_TEST_CLASS(XmlPathTest)
#include "tst_XmlPath.moc"
