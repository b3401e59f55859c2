#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "citationFormat/WebPageReportErrors.h"

#include <QtTest>

class WebPageReportErrorsTest : public QObject
{
    Q_OBJECT

private slots:
    void consoleMessagesAreRecorded()
    {
        LogCapture log;
        WebPageReportErrors page(nullptr, true);
        page.setDebugInformation(QStringLiteral("CSL Style:APADocuments:|Deep Sea Vents"));
        page.emitErrorMessage(QString(300, QLatin1Char('x')), 7, QStringLiteral("main.js"));
        page.emitErrorMessage(QStringLiteral("CSL: Using localeCompare sort"), 1, QString());
        page.emitErrorMessage(QStringLiteral("CSL error: no style"), 2, QString());
        // Recorded from the event loop, never inside the call.
        QVERIFY(page.javaScriptErrors().isEmpty());
        QTRY_COMPARE(page.javaScriptErrors().size(), 2);

        const auto errors = page.javaScriptErrors();
        QCOMPARE(errors.at(0).message, QString(250, QLatin1Char('x')));
        QCOMPARE(errors.at(0).lineNumber, 7);
        QCOMPARE(errors.at(0).sourceId, QStringLiteral("Embed JS"));
        QCOMPARE(errors.at(1).message, QStringLiteral("CSL error: no style"));
        QVERIFY(log.text().contains(QStringLiteral(
                "Javascript output CSL error: no style on 2 Embed JS. Information: CSL "
                "Style:APADocuments:|Deep Sea Vents")));
        QVERIFY(!log.text().contains(QLatin1String("localeCompare")));

        page.clearJavaScriptErrors();
        QVERIFY(page.javaScriptErrors().isEmpty());
    }

    void pageConsoleOutputAndSource()
    {
        WebPageReportErrors page(nullptr, false);
        page.runJavaScript(QStringLiteral("console.info('information');"));
        QTRY_COMPARE_WITH_TIMEOUT(page.javaScriptErrors().size(), 1, 20000);
        QCOMPARE(page.javaScriptErrors().first().message, QStringLiteral("information"));
        QVERIFY(page.javaScriptErrors().first().sourceId != QLatin1String("Embed JS"));
        QCOMPARE(WebEnginePage::sourceString(QStringLiteral("qrc:/x/main.js"), 12),
                 QStringLiteral("(main.js:12)"));
    }
};

CORVANTA_TEST_CLASS(WebPageReportErrorsTest)
#include "tst_WebPageReportErrors.moc"
