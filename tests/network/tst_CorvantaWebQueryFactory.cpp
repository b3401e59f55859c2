/*
 * Checks how request addresses and headers are put together from a base address, the caller's
 * parameters, an upload body and a file name, for both QNetworkRequest and QWebEngineHttpRequest.
 * The slots build a request or address and read back single headers or the whole list of query
 * names, in which standardNames serves as the shared expected tail. The language check needs a
 * process that starts under another locale, so it runs printLanguageItem as a registered child and
 * compares what the child writes to standard output.
 */
#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"

#include "network/CorvantaWebQueryFactory.h"
#include "network/NetworkAccess.h"

#include <QUrlQuery>
#include <QtTest>

namespace {

// Keeps the order and the duplicates of the query, so comparing its result checks position as well
// as presence. A lookup by key would show neither.
QStringList queryNames(const QUrl &url)
{
    QStringList names;
    const auto items = QUrlQuery(url).queryItems();
    for (const auto &item : items)
        names.append(item.first);
    return names;
}

// The order counts: the tests append this list to the names they expect and compare whole lists.
const QStringList standardNames
        = {QStringLiteral("av"), QStringLiteral("id"),  QStringLiteral("cv"),
           QStringLiteral("l"),  QStringLiteral("ins"), QStringLiteral("osv")};

// Prints the language item the process computes from its own locale.
int printLanguageItem()
{
    const auto parameters = CorvantaWebQueryFactory::standardParameters();
    for (const auto &item : parameters) {
        // The value is written without a line break, because languageFromSystemLocale compares the
        // child's whole output with "pt-BR".
        if (item.first == QLatin1String("l"))
            fputs(qPrintable(item.second), stdout);
    }
    return 0;
}

} // namespace

// The name registered here is the one languageFromSystemLocale passes to runChild; the two must
// stay the same.
CORVANTA_TEST_CHILD(printLanguageItem, printLanguageItem)

class CorvantaWebQueryFactoryTest : public QObject
{
    Q_OBJECT

private slots:
    void parametersInKeyOrderThenStandardItems()
    {
        // The parameters are given as b, a while the query must read a, b: their order comes from
        // the keys and not from the call.
        const QNetworkRequest request = CorvantaWebQueryFactory::createRequest(
                QUrl(QStringLiteral("https://www.example/page")),
                {{QStringLiteral("b"), QStringLiteral("2")},
                 {QStringLiteral("a"), QStringLiteral("1")}},
                QByteArray(), QString(), {});
        QCOMPARE(queryNames(request.url()),
                 QStringList({QStringLiteral("a"), QStringLiteral("b")}) + standardNames);
        const QUrlQuery query(request.url());
        QCOMPARE(query.queryItemValue(QStringLiteral("a")), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("id")), QStringLiteral("CorvantaDorazer"));
        QCOMPARE(query.queryItemValue(QStringLiteral("av")), QStringLiteral("1.0"));
        QVERIFY(!query.queryItemValue(QStringLiteral("ins")).isEmpty());
        QCOMPARE(request.rawHeader("User-Agent"), NetworkAccess::userAgent().toLatin1());
        // With neither a body nor a file name there is nothing to describe, so both content
        // headers must be absent, not merely empty or 0.
        QVERIFY(!request.header(QNetworkRequest::ContentTypeHeader).isValid());
        QVERIFY(!request.header(QNetworkRequest::ContentLengthHeader).isValid());
    }

    void standardItemsAddedBlindly()
    {
        // The item already present stays in front and a second av is appended, giving av, av, id,
        // cv, l, ins, osv. Existing names are neither looked for nor replaced.
        QUrl url(QStringLiteral("https://www.example/page?av=9"));
        CorvantaWebQueryFactory::addStandardRequestParameters(url);
        QCOMPARE(queryNames(url), QStringList({QStringLiteral("av")}) + standardNames);
        QVERIFY(CorvantaWebQueryFactory::containsStandardParameters(url));

        // Only osv is missing here; five of the six names do not count as the standard set.
        QUrl fiveOfSix(QStringLiteral("https://www.example/?av=1&id=x&cv=1&l=en&ins=i"));
        QVERIFY(!CorvantaWebQueryFactory::containsStandardParameters(fiveOfSix));
    }

    void uploadHeaders_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("disposition");
        QTest::newRow("pdf in capitals") << "Report.PDF" << QByteArray(10, 'x') << "application/pdf"
                                         << QByteArray("attachment; filename=\"Report.PDF\"");
        // A quote would end the quoted file name early and a line break would end the header, so
        // both are dropped from the name. The type still follows from the .doc at its end.
        QTest::newRow("quote and line breaks dropped")
                << "My \"Draft\"\r\n.doc" << QByteArray("d") << "application/msword"
                << QByteArray("attachment; filename=\"My Draft.doc\"");
        QTest::newRow("other file") << "data.bin" << QByteArray() << "application/octet-stream"
                                    << QByteArray("attachment; filename=\"data.bin\"");
        // A body alone gets a content type but no disposition: rawHeader gives an empty array for
        // a header that is not set.
        QTest::newRow("body without name")
                << "" << QByteArray("<x/>") << "application/xml" << QByteArray();
    }

    void uploadHeaders()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(QByteArray, disposition);
        const QNetworkRequest request = CorvantaWebQueryFactory::createRequest(
                QUrl(QStringLiteral("https://www.example/upload")), {}, body, fileName,
                {{QNetworkRequest::CacheSaveControlAttribute, false}});
        QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toString(), contentType);
        QCOMPARE(request.header(QNetworkRequest::ContentLengthHeader).toInt(), body.size());
        QCOMPARE(request.rawHeader("Content-Disposition"), disposition);
        // False is the opposite of Qt's default for this attribute, so it can only come from the
        // map passed in.
        QCOMPARE(request.attribute(QNetworkRequest::CacheSaveControlAttribute), QVariant(false));
    }

    void webRequests()
    {
        // QWebEngineHttpRequest knows only Get and Post, so a Put comes out as a Get, still with
        // the user agent and the standard items.
        const QWebEngineHttpRequest put = CorvantaWebQueryFactory::createWebRequest(
                QNetworkAccessManager::PutOperation, QUrl(QStringLiteral("https://www.example/p")),
                {}, QByteArray("ignored?"), QString());
        QCOMPARE(put.method(), QWebEngineHttpRequest::Get);
        QCOMPARE(put.header("User-Agent"), NetworkAccess::userAgent().toLatin1());
        QCOMPARE(queryNames(put.url()), standardNames);
        const QWebEngineHttpRequest post = CorvantaWebQueryFactory::createWebRequest(
                QNetworkAccessManager::PostOperation, QUrl(QStringLiteral("https://www.example/p")),
                {{QStringLiteral("q"), QStringLiteral("x")}}, QByteArray("a=1"), QString());
        QCOMPARE(post.method(), QWebEngineHttpRequest::Post);
        QCOMPARE(post.postData(), QByteArray("a=1"));
    }

    void languageFromSystemLocale()
    {
        // Both variables are set before the child starts, since a process takes its system locale
        // from the environment it is given. LC_ALL outranks LANG, and setting both leaves no other
        // value to win. The expected item drops the encoding and joins the parts with a hyphen:
        // pt_BR.UTF-8 becomes pt-BR.
        ScopedEnvironment environment;
        environment.set("LC_ALL", "pt_BR.UTF-8");
        environment.set("LANG", "pt_BR.UTF-8");
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("printLanguageItem"), nullptr, &output), 0);
        QCOMPARE(output, QByteArray("pt-BR"));
    }
};

CORVANTA_TEST_CLASS(CorvantaWebQueryFactoryTest)
#include "tst_CorvantaWebQueryFactory.moc"
