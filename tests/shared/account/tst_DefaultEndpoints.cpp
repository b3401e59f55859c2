/*
 * Checks the host and URL for each pairing of environment and endpoint kind, and that an unknown
 * kind ends the program. The table rows feed table(), while the fatal case runs in a child process
 * whose exit code and error text are examined.
 */
#include "common/TestRegistry.h"

#include <QtTest>

#include "shared/account/DefaultEndpoints.h"

namespace {

// The cast makes a kind that endpoint() does not know. Returning 0 would tell the parent that the
// call came back.
int askForUnknownEndpoint()
{
    DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Endpoint(2));
    return 0;
}

} // namespace

CORVANTA_TEST_CHILD(unknownEndpoint, askForUnknownEndpoint)

class DefaultEndpointsTest : public QObject
{
    Q_OBJECT

private slots:
    // The enums travel as int, so they need no metatype registration; table() casts them back.
    void table_data()
    {
        QTest::addColumn<int>("environment");
        QTest::addColumn<int>("endpoint");
        QTest::addColumn<QString>("host");
        QTest::newRow("live web") << int(DefaultEndpoints::Live) << int(DefaultEndpoints::Web)
                                  << "www.corvanta.com";
        QTest::newRow("live api") << int(DefaultEndpoints::Live) << int(DefaultEndpoints::Api)
                                  << "api.corvanta.com";
        QTest::newRow("staging web") << int(DefaultEndpoints::Staging) << int(DefaultEndpoints::Web)
                                     << "www.staging.corvanta.com";
        QTest::newRow("staging api") << int(DefaultEndpoints::Staging) << int(DefaultEndpoints::Api)
                                     << "api.staging.corvanta.com";
    }

    void table()
    {
        QFETCH(int, environment);
        QFETCH(int, endpoint);
        QFETCH(QString, host);
        const auto env = DefaultEndpoints::Environment(environment);
        const auto kind = DefaultEndpoints::Endpoint(endpoint);
        QCOMPARE(DefaultEndpoints::endpoint(env, kind), host);
        QCOMPARE(DefaultEndpoints::endpointUrl(env, kind).toString(),
                 QStringLiteral("https://") + host);
    }

    void unknownEndpointStopsTheProgram()
    {
        QByteArray errors;
        const int result = TestRegistry::runChild(QStringLiteral("unknownEndpoint"), &errors);
        QVERIFY(result != 0);
        // Both parts of the message are required, so a child that failed for another reason does
        // not pass.
        QVERIFY2(errors.contains("DefaultEndpoints::endpoint(")
                         && errors.contains(": Should be unreachable"),
                 errors.constData());
    }
};

CORVANTA_TEST_CLASS(DefaultEndpointsTest)
#include "tst_DefaultEndpoints.moc"
