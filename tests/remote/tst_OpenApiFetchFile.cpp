#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "remote/OpenApiFetchFile.h"

#include <QSignalSpy>
#include <QtTest>

class OpenApiFetchFileTest : public QObject
{
    Q_OBJECT

private slots:
    void namesTheFileFromTheReply_data()
    {
        QTest::addColumn<QByteArray>("headerName"); // empty: no header
        QTest::addColumn<QByteArray>("headerValue");
        QTest::addColumn<QString>("fileName");

        QTest::newRow("quoted") << QByteArray("Content-Disposition")
                                << QByteArray("attachment; filename=\"apa.csl\"")
                                << QStringLiteral("apa.csl");
        QTest::newRow("header name in small letters")
                << QByteArray("content-disposition") << QByteArray("inline; name=\"x.csl\"")
                << QStringLiteral("x.csl");
        QTest::newRow("up to the last quote") << QByteArray("Content-Disposition")
                                              << QByteArray("attachment; filename=\"a \"b\".csl\"")
                                              << QStringLiteral("a \"b\".csl");
        QTest::newRow("unquoted taken whole")
                << QByteArray("Content-Disposition") << QByteArray("attachment; filename=apa.csl")
                << QStringLiteral("attachment; filename=apa.csl");
        QTest::newRow("folders dropped")
                << QByteArray("Content-Disposition")
                << QByteArray("attachment; filename=\"../../.config/autostart/x.desktop\"")
                << QStringLiteral("x.desktop");
        QTest::newRow("backslash folders dropped")
                << QByteArray("Content-Disposition")
                << QByteArray("attachment; filename=\"..\\\\evil.csl\"")
                << QStringLiteral("evil.csl");
        QTest::newRow("parent folder alone")
                << QByteArray("Content-Disposition") << QByteArray("attachment; filename=\"..\"")
                << QString();
        QTest::newRow("no header") << QByteArray() << QByteArray() << QString();
    }

    void namesTheFileFromTheReply()
    {
        QFETCH(QByteArray, headerName);
        QFETCH(QByteArray, headerValue);
        QFETCH(QString, fileName);

        ApiTestEnvironment api;
        TestHttpServer::Response answer
                = TestHttpServer::text(200, "<style/>", "application/vnd.citationstyles.style+xml");
        if (!headerName.isEmpty())
            answer.header(headerName, headerValue);
        api.server.script("/styles/apa/", {answer});

        OpenApiFetchFile fetch;
        QSignalSpy finished(&fetch, &OpenApiFetchFile::downloadFinished);
        QSignalSpy failed(&fetch, &OpenApiFetchFile::downloadFailed);
        const QString url = fetch.fetchPath(QStringLiteral("/styles/apa/"));
        QCOMPARE(url, api.server.url(QStringLiteral("/styles/apa/")).toString());
        QVERIFY(finished.wait(TestTime::scaled(15000)));
        QCOMPARE(failed.count(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), url);
        QCOMPARE(finished.at(0).at(1).toByteArray(), QByteArray("<style/>"));
        QCOMPARE(finished.at(0).at(2).toString(), fileName);
        const QList<TestHttpServer::Request> sent = api.server.requestsTo("/styles/apa/");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("GET"));
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer access-1"));
    }

    void failureCarriesTheUrl()
    {
        ApiTestEnvironment api;
        api.server.script("/styles/gone/", {TestHttpServer::text(404, "")});
        OpenApiFetchFile fetch;
        QSignalSpy finished(&fetch, &OpenApiFetchFile::downloadFinished);
        QSignalSpy failed(&fetch, &OpenApiFetchFile::downloadFailed);
        const QString url = fetch.fetchPath(QStringLiteral("/styles/gone/"));
        QVERIFY(failed.wait(TestTime::scaled(15000)));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(failed.at(0).at(0).toString(), url);
        QCOMPARE(failed.at(0).at(1).value<ApiError>().networkError().httpStatus(), 404);
    }
};

CORVANTA_TEST_CLASS(OpenApiFetchFileTest)
#include "tst_OpenApiFetchFile.moc"
