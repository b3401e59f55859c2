/*
 * Fills a QMimeData with some mix of URL list, plain text and HTML and checks which links the
 * parser gets out of it. The sources are tried in that order, and the first one to yield a link
 * decides the result alone. The last test covers the format names by which a caller can tell
 * beforehand whether data is worth parsing.
 */
#include "common/TestRegistry.h"

#include "shared/utils/MimeDataParser.h"

#include <QMimeData>
#include <QtTest>

class MimeDataParserTest : public QObject
{
    Q_OBJECT

private slots:
    // A null text or HTML leaves that format out of the data.
    void parseUrlList_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("expected");
        const QString none;
        const QList<QUrl> noUrls;

        QTest::newRow("URL list beats text and HTML")
                << QList<QUrl>{QUrl("web://host/list"), QUrl::fromLocalFile("/tmp/a.pdf")}
                << "web://host/text" << "<a href='web://host/html'>x</a>"
                << QStringList{"web://host/list", "file:///tmp/a.pdf"};
        // Lines are taken one by one and trimmed, so the blanks around the second address go. A
        // plain file path in text is no link, though a local file in a URL list is.
        QTest::newRow("web addresses in text")
                << noUrls << "web://host/a\n\n  web://host/b  \nnot a link\n/tmp/x.pdf" << none
                << QStringList{"web://host/a", "web://host/b"};
        QTest::newRow("carriage returns")
                << noUrls << "web://host/a\r\nweb://host/b" << none
                << QStringList{"web://host/a", "web://host/b"};
        // QUrl would turn the scheme into small letters, so the text has to be tested as written,
        // before it becomes a URL.
        QTest::newRow("upper-case scheme is no link") << noUrls << "WEB://host" << none
                                                      << QStringList();
        QTest::newRow("text without links falls through to HTML")
                << noUrls << "just words" << "<p><a href='web://host/a'>x</a></p>"
                << QStringList{"web://host/a"};
        // Markup is read as XML, where A and HREF are other names than a and href.
        QTest::newRow("HTML element names are case-sensitive")
                << noUrls << none
                << "<p><a href='web://host/a'>x</a><A HREF='web://host/b'>y</A></p>"
                << QStringList{"web://host/a"};
        QTest::newRow("link elements count too")
                << noUrls << none << "<link href='web://host/style'/><a name='x'>no href</a>"
                << QStringList{"web://host/style"};
        // XML does not know the entity nbsp without a declaration, so reading stops there: the
        // first address is kept and the second is never reached.
        QTest::newRow("links before an XML error remain")
                << noUrls << none << "<a href='web://host/a'>x</a>&nbsp;<a href='web://host/b'>y</a>"
                << QStringList{"web://host/a"};
        QTest::newRow("nothing usable") << noUrls << "plain words" << "<p>no links</p>"
                                        << QStringList();
    }

    void parseUrlList()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(QString, html);
        QFETCH(QStringList, expected);
        QMimeData data;
        // An empty list is not set at all, so the data has no URL format in these rows.
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isNull())
            data.setText(text);
        if (!html.isNull())
            data.setHtml(html);

        const MimeDataParser parser(&data);
        // The parser hands back the pointer it was given. The data lives on the stack here, so the
        // parser must not delete it.
        QCOMPARE(parser.mimeData(), &data);
        QStringList found;
        for (const QUrl &url : parser.parseUrlList())
            found << url.toString();
        QCOMPARE(found, expected);
    }

    void supportedFormats()
    {
        QCOMPARE(MimeDataParser::urlMimeFormats(),
                 QStringList({"text/uri-list", "text/plain", "text/html"}));

        QMimeData html;
        html.setHtml(QStringLiteral("<p>x</p>"));
        // One shared format is enough: the data has HTML but no URL list.
        QVERIFY(MimeDataParser::mimeDataSupportsMimeType(&html, MimeDataParser::urlMimeFormats()));
        QVERIFY(!MimeDataParser::mimeDataSupportsMimeType(&html, {"text/plain"}));
        // An empty list of formats matches nothing, even when the data has some.
        QVERIFY(!MimeDataParser::mimeDataSupportsMimeType(&html, QStringList()));

        QMimeData empty;
        QVERIFY(!MimeDataParser::mimeDataSupportsMimeType(&empty, MimeDataParser::urlMimeFormats()));
        QVERIFY(MimeDataParser(&empty).parseUrlList().isEmpty());
    }
};

CORVANTA_TEST_CLASS(MimeDataParserTest)
#include "tst_MimeDataParser.moc"
