/*
 * Checks how a URL becomes a local path: a file reference that embeds a path yields that path,
 * decoded and cleaned, and a plain file URL yields its own. Anything without a local path gives an
 * empty string.
 */
#include "common/TestRegistry.h"

#include "libCorvanta/MacWindowUtils.h"

#include <QUrl>
#include <QtTest>

class MacWindowUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void filePathFromUrl_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        // The path follows "id=", and its "%20" must come out as a blank.
        QTest::newRow("reference")
                << QUrl(QStringLiteral("file:///.file/id=/home/me/Papers/a%20b.pdf"))
                << QStringLiteral("/home/me/Papers/a b.pdf");
        QTest::newRow("reference, not clean")
                << QUrl(QStringLiteral("file:///.file/id=/home/me/x/../a.pdf"))
                << QStringLiteral("/home/me/a.pdf");
        // The id holds numbers instead of a path, so nothing can be derived from it.
        QTest::newRow("reference without a path")
                << QUrl(QStringLiteral("file:///.file/id=6571367.2773272")) << QString();
        QTest::newRow("plain file") << QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf"))
                                    << QStringLiteral("/tmp/a.pdf");
        QTest::newRow("web link") << QUrl(QStringLiteral("https://example.org/a.pdf")) << QString();
    }

    void filePathFromUrl()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(MacWindowUtils::getLocalFilePathFromUrl(url), path);
    }
};

CORVANTA_TEST_CLASS(MacWindowUtilsTest)
#include "tst_MacWindowUtils.moc"
