/*
 * Drives real web dialogs through Qt's event loop and checks how size, button row, closing and
 * error texts pass between a dialog and the page inside it. In the first class a small server
 * answers by path: a served page gets the root object in webChannelReadyCallback(), calls the
 * dialog through it and reports back by its title or by the dialog's state. init() builds the
 * server and host anew for each test and cleanup() drops them in reverse. The second class loads a
 * local page and reads its elements back by script. Page work is asynchronous, so its results are
 * polled with time-outs, and exec() is answered by a helper set up beforehand.
 */
#include "ui/WebDialogTesting.h"
#include "common/ApiTestEnvironment.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "data/sync/SyncError.h"
#include "remote/ApiError.h"
#include "ui/dialogs/ErrorDialog.h"
#include "ui/webViews/JSErrorDetails.h"
#include "ui/webViews/WebDialog.h"
#include "ui/webViews/WebView.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Has to run before any web view exists, which is why it is hooked to program start below and not
// called from init().
static void useSoftwareRenderingForWebDialogTests()
{
    WebDialogTesting::useSoftwareRendering();
}
// Qt runs such a function while the program's static objects are set up, so before main() creates
// the application object.
Q_CONSTRUCTOR_FUNCTION(useSoftwareRenderingForWebDialogTests)

// Web dialogs over pages of the account's own server (which get the root
// object) and over local files.
class WebDialogTest : public QObject
{
    Q_OBJECT

private:
    // Declared before m_host because the host is built over this environment's server and must not
    // outlive it.
    std::unique_ptr<ApiTestEnvironment> m_api;
    std::unique_ptr<WebDialogTesting::AccountWebHost> m_host;

    // The script becomes the body of webChannelReadyCallback(), so it runs once the channel hands
    // over the root object as "o", not while the page is parsed. The script is pasted in as it is
    // and must not contain a closing script tag. With no-store, a second visit asks the server
    // again.
    static TestHttpServer::Response page(const QByteArray &script)
    {
        TestHttpServer::Response response = TestHttpServer::text(
                200,
                "<html><head><title>page</title><script>function webChannelReadyCallback(o) {"
                        + script + "}</script></head><body>page</body></html>",
                "text/html");
        response.header("Cache-Control", "no-store");
        return response;
    }

    // Static and without state: the answer depends on the path alone. The token path has to be
    // served too, since the account starts with the access token "stale" and is given "access-2"
    // here. A path not listed, such as "/page", gets a page whose callback does nothing.
    static TestHttpServer::Response serve(const TestHttpServer::Request &request)
    {
        if (request.path() == ApiTestEnvironment::tokenPath())
            return ApiTestEnvironment::tokens(QStringLiteral("access-2"), QStringLiteral("r-2"));
        if (request.path() == "/resize")
            return page("o.resize(400, 300, function(ok) { document.title = 'resized ' + ok; });");
        if (request.path() == "/close")
            return page("o.closeView();");
        // The request is taken but not answered, so a view loading this path stays in its loading
        // state until it is stopped or times out.
        if (request.path() == "/hang") {
            TestHttpServer::Response response;
            response.hang = true;
            return response;
        }
        return page(QByteArray());
    }

    // Searches all descendants, not just direct children. The shape must be tested because other
    // widgets, labels for example, are QFrames as well. Returns null if there is no horizontal
    // line, so callers check before use.
    static QFrame *separator(const WebDialog &dialog)
    {
        for (QFrame *frame : dialog.findChildren<QFrame *>()) {
            if (frame->frameShape() == QFrame::HLine)
                return frame;
        }
        return nullptr;
    }

    // Tells a row taken out of the layout from one that is merely hidden. For an item holding a
    // widget, layout() gives null, so such items do not match the button layout.
    static bool buttonRowInLayout(const WebDialog &dialog)
    {
        for (int i = 0; i < dialog.dialogLayout()->count(); ++i) {
            if (dialog.dialogLayout()->itemAt(i)->layout() == dialog.buttonLayout())
                return true;
        }
        return false;
    }

private slots:
    // The handler is in place before the host is built, so no request can meet a server without
    // answers.
    void init()
    {
        m_api = std::make_unique<ApiTestEnvironment>(QStringLiteral("stale"),
                                                     QStringLiteral("refresh-1"));
        m_api->server.setHandler(&WebDialogTest::serve);
        m_host = std::make_unique<WebDialogTesting::AccountWebHost>(m_api->server);
    }

    // The host goes first because it was built over the server that m_api owns.
    void cleanup()
    {
        m_host.reset();
        m_api.reset();
    }

    void pageResizesAndClosesItsDialog()
    {
        // One dialog serves both loads, so the second part also shows that a dialog resized by its
        // page can load another page and be closed by it.
        WebDialog dialog;
        dialog.show();
        dialog.load(m_api->server.url(QStringLiteral("/resize")));
        // The title is written in the callback of resize(), so "resized true" proves that the call
        // reached the dialog and that its answer came back.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.webView()->title(), QStringLiteral("resized true"), 20000);
        QTRY_COMPARE(dialog.size(), QSize(400, 300));
        // The page's measure comes in too: the size the page asked for stays.
        QTest::qWait(500);
        QCOMPARE(dialog.size(), QSize(400, 300));

        dialog.load(m_api->server.url(QStringLiteral("/close")));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
    }

    // "never set" leaves the dialog as constructed, while "none" sets NoButton explicitly after a
    // real button; both must end without a row. The flags travel as int and are turned back into
    // StandardButtons in the test.
    void buttonRow_data()
    {
        QTest::addColumn<bool>("setAny");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<bool>("shown");
        QTest::newRow("never set") << false << 0 << false;
        QTest::newRow("none") << true << int(QDialogButtonBox::NoButton) << false;
        QTest::newRow("ok and cancel")
                << true << int(QDialogButtonBox::Ok | QDialogButtonBox::Cancel) << true;
    }

    void buttonRow()
    {
        QFETCH(bool, setAny);
        QFETCH(int, buttons);
        QFETCH(bool, shown);
        WebDialog dialog;
        if (setAny) {
            // Shown first and then set as asked: the row must follow.
            dialog.setButtons(QDialogButtonBox::Close);
            dialog.setButtons(QDialogButtonBox::StandardButtons(buttons));
        }
        // A fixed view makes the dialog's size predictable: without a row it must be exactly 200 x
        // 100, with one it must be higher than 100.
        dialog.setWebViewFixedSize(QSize(200, 100));
        dialog.show();
        // isVisible() is false for each child of a window that is not shown, so the checks below
        // mean something only from here on.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        QFrame *line = separator(dialog);
        QVERIFY(line);
        QCOMPARE(line->isVisible(), shown);
        QCOMPARE(dialog.buttonBox()->isVisible(), shown);
        QCOMPARE(buttonRowInLayout(dialog), shown);
        if (shown) {
            // QRect::bottom() is top + height - 1: a view at y 0 with height 100 has bottom 99.
            // The line may therefore start at 99 or lower, and the buttons must start below the
            // line's top.
            const QRect view = dialog.webView()->geometry();
            QVERIFY(line->geometry().top() >= view.bottom());
            QVERIFY(dialog.buttonBox()->geometry().top() > line->geometry().top());
            QVERIFY(dialog.button(QDialogButtonBox::Ok)->isVisible());
            QVERIFY(dialog.height() > 100);
        } else {
            QCOMPARE(dialog.size(), QSize(200, 100));
        }
    }

    void execWaitsForTheMeasure_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("local page") << true;
        QTest::newRow("page that fails to load") << false;
    }

    // Checks that exec() shows the dialog once the load has ended, whether by a measured page or
    // by a failure. What matters is the state at the moment of showing, so it is recorded inside
    // the answerer and compared after exec() has returned.
    void execWaitsForTheMeasure()
    {
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("measured.html"));
        // For the failing row the file is not created, so the path points to nothing. For the
        // other, the inner scope closes the file and so flushes it before the view reads it.
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<!DOCTYPE html><html><body style=\"margin:0;width:320px;height:180px\">"
                       "m</body></html>");
        }
        WebDialog dialog;
        dialog.setButtons(QDialogButtonBox::Ok);
        // Only starts the load; the answer arrives while exec() runs its event loop.
        dialog.loadAndResizeToContents(QUrl::fromLocalFile(path));
        bool fixedWhenShown = false;
        QSize viewHintWhenShown;
        // Must exist before exec(), which blocks until the dialog is answered. Its reject() is
        // what ends the loop, and the Rejected result below confirms that.
        WebDialogTesting::ModalAnswerer<WebDialog> answer([&](WebDialog *shown) {
            fixedWhenShown = shown->dialogLayout()->sizeConstraint() == QLayout::SetFixedSize;
            viewHintWhenShown = shown->webView()->sizeHint();
            shown->reject();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(fixedWhenShown);
        // With no margin, the body's 320 x 180 pixels are the whole content, so the hint must
        // match exactly. A failed page has no measure to compare with; there the hint just has to
        // differ from 800 x 600.
        if (exists)
            QCOMPARE(viewHintWhenShown, QSize(320, 180));
        else
            QVERIFY(viewHintWhenShown != QSize(800, 600));
    }

    // The counterpart of the test above: with a size already fixed there is nothing to measure, so
    // exec() must show the dialog while its page is still loading.
    void fixedSizeDoesNotWait()
    {
        WebDialog dialog;
        dialog.load(m_api->server.url(QStringLiteral("/hang")));
        dialog.setWebViewFixedSize(QSize(300, 200));
        QElapsedTimer clock;
        clock.start();
        // Stays -1 if the answerer does not run, which the first check after exec() tells apart
        // from a quick show.
        qint64 shownAfter = -1;
        WebDialogTesting::ModalAnswerer<WebDialog> answer([&](WebDialog *shown) {
            shownAfter = clock.elapsed();
            shown->reject();
        });
        dialog.exec();
        // The page would keep it waiting for the view's 20 s time-out.
        QVERIFY(shownAfter >= 0);
        // The cap keeps the limit below the view's 20 s on slow machines: if scaling made 5000
        // into 25000, 15000 would still apply, and a dialog that waited for the time-out would
        // still fail.
        QVERIFY2(shownAfter < qMin(TestTime::scaled(5000), 15000),
                 qPrintable(QString::number(shownAfter)));
        QCOMPARE(dialog.webView()->size(), QSize(300, 200));
        // Ends the pending load before the dialog and its view are destroyed.
        dialog.webView()->stop();
    }

    // An address that is not a local file must be refused with a warning and without touching the
    // view.
    void onlyLocalFilesAreFitted()
    {
        WebDialog dialog;
        // Has to be announced before the call. QtTest also fails the test if the expected warning
        // does not come.
        QTest::ignoreMessage(QtWarningMsg,
                             "loadAndResizeToContents() may only be used with file:// URLs");
        dialog.loadAndResizeToContents(m_api->server.url(QStringLiteral("/page")));
        // Gives a load that was started by mistake the time to reach the server; without the wait
        // the two checks below could pass too early.
        QTest::qWait(300);
        QVERIFY(dialog.webView()->url().isEmpty());
        QVERIFY(m_api->server.requestsTo("/page").isEmpty());
    }
};

// The problem-details dialog over the program's own "sync-error.html".
class ErrorDialogTest : public QObject
{
    Q_OBJECT

private:
    // Splits the support address into its query items, so tests can check single values without
    // depending on their order.
    static QUrlQuery supportQuery(const ErrorDialog &dialog)
    {
        return QUrlQuery(dialog.errorDetails()->supportUrl());
    }

    // Returns an empty text when the element is missing, so it can be polled while the page is
    // still loading. The id is put between single quotes in the script and must not contain one
    // itself.
    static QString pageText(ErrorDialog &dialog, const QString &id)
    {
        return WebDialogTesting::evaluate(
                       dialog.webView(),
                       QStringLiteral("(function(){var e=document.getElementById('%1');"
                                      "return e ? (e.textContent || '') : '';})()")
                               .arg(id))
                .toString();
    }

private slots:
    void showsSummaryAndDetails()
    {
        ErrorDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Problem Details and Help"));
        QCOMPARE(dialog.buttonBox()->buttons().size(), 1);
        QVERIFY(dialog.closeButton());
        dialog.setSummary(QStringLiteral("The library could not be synced."));
        dialog.setDetails(QStringLiteral("Server answered 503\nat step UploadDocuments"));
        dialog.show();
        // The page loads after show(), so its address is polled before its contents are read.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.webView()->url().toLocalFile().endsWith(
                                         QLatin1String("webContent/sync-error.html")),
                                 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pageText(dialog, QStringLiteral("summary")),
                                  QStringLiteral("The library could not be synced."), 20000);
        // Read once without polling: the details must be on the page by the time the summary is.
        // The line break has to survive as well.
        QCOMPARE(pageText(dialog, QStringLiteral("details")),
                 QStringLiteral("Server answered 503\nat step UploadDocuments"));
        // Takes the address from the page's own link, not from the C++ object, and decodes it
        // fully because the summary's spaces are encoded in a URL.
        const QUrl link(
                WebDialogTesting::evaluate(
                        dialog.webView(), QStringLiteral("document.getElementById('support').href"))
                        .toString());
        QCOMPARE(
                QUrlQuery(link).queryItemValue(QStringLiteral("error_message"), QUrl::FullyDecoded),
                QStringLiteral("The library could not be synced."));

        // Later texts reach the open page.
        dialog.setSummary(QStringLiteral("Still failing"));
        QTRY_COMPARE(pageText(dialog, QStringLiteral("summary")), QStringLiteral("Still failing"));
    }

    void lockedCloseButtonHoldsEscape()
    {
        // The clock starts just before show(), 1000 ms after the lock was asked for. A lock
        // counted from the request would end at about 4000 on this clock, so finding the dialog
        // still held after 4600 proves that it counts from the show.
        ErrorDialog dialog;
        dialog.lockCloseButton(5000);
        // The lock counts from the show, not from when it was asked for.
        QTest::qWait(1000);
        QElapsedTimer clock;
        clock.start();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        QVERIFY(!dialog.closeButton()->isEnabled());
        // Escape and close() reach a dialog by different ways, the key press and the close event,
        // so both are tried.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(dialog.isVisible());
        dialog.close();
        QVERIFY(dialog.isVisible());

        // Waits for what is left up to 4600 ms: if 700 have passed, it waits 3900. The lower bound
        // of 0 covers a slow run that is already past that point.
        QTest::qWait(int(qMax<qint64>(0, 4600 - clock.elapsed())));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(dialog.isVisible());

        QTRY_VERIFY_WITH_TIMEOUT(dialog.closeButton()->isEnabled(), 3000);
        // The clock was started before the dialog was shown, so it cannot read less than the
        // lock's 5000 ms once the button is enabled.
        QVERIFY(clock.elapsed() >= 5000);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
    }

    // Needs no shown dialog: the link is derived in the details object whenever a summary is set,
    // and each change is signalled once for the text and once for the link.
    void eachSummaryGivesItsSupportLink()
    {
        ErrorDialog dialog;
        QSignalSpy summaries(dialog.errorDetails(), &JSErrorDetails::summaryChanged);
        QSignalSpy links(dialog.errorDetails(), &JSErrorDetails::supportUrlChanged);
        dialog.setSummary(QStringLiteral("first"));
        dialog.setSummary(QStringLiteral("second"));
        QCOMPARE(summaries.count(), 2);
        QCOMPARE(links.count(), 2);
        QCOMPARE(links.at(1).at(0).toUrl(), dialog.errorDetails()->supportUrl());
        const QUrlQuery query = supportQuery(dialog);
        QCOMPARE(query.queryItemValue(QStringLiteral("error_message")), QStringLiteral("second"));
        QCOMPARE(query.queryItemValue(QStringLiteral("error_type")), QStringLiteral("sync"));
        QVERIFY(!query.hasQueryItem(QStringLiteral("error_code")));

        // 1100 characters against a limit of 1024: the link carries the 1000 "a" and the first 24
        // "b", while the summary itself stays whole.
        const QString longSummary
                = QString(1000, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
        dialog.setSummary(longSummary);
        QCOMPARE(supportQuery(dialog).queryItemValue(QStringLiteral("error_message")),
                 longSummary.left(1024));
        QCOMPARE(dialog.errorDetails()->summary(), longSummary);
    }

    void syncErrorLink_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("code");
        QTest::newRow("HTTP status") << 503 << QStringLiteral("503");
        QTest::newRow("no API error") << 0 << QString();
    }

    void syncErrorLink()
    {
        QFETCH(int, httpStatus);
        QFETCH(QString, code);
        ErrorDialog dialog;
        dialog.setSummary(QStringLiteral("kept"));
        // A non-zero status is wrapped as a network error inside an API error; 0 picks an error
        // that has a text alone and so no code to report.
        const SyncError error = httpStatus
                ? SyncError(
                        ApiError(NetworkError(httpStatus, QNetworkReply::ServiceUnavailableError),
                                 ApiError::ServiceUnavailable, QStringLiteral("Down")))
                : SyncError(QStringLiteral("disk full"));
        dialog.setError(error);
        const QUrlQuery query = supportQuery(dialog);
        QCOMPARE(query.queryItemValue(QStringLiteral("error_message")), error.toString());
        // For a missing item queryItemValue() returns an empty string, the same as for an empty
        // one, so its presence is checked separately.
        QCOMPARE(query.hasQueryItem(QStringLiteral("error_code")), !code.isEmpty());
        QCOMPARE(query.queryItemValue(QStringLiteral("error_code")), code);
        // setError() rewrites the link's message but must leave the summary shown to the user as
        // it was.
        QCOMPARE(dialog.errorDetails()->summary(), QStringLiteral("kept"));
    }
};

CORVANTA_TEST_CLASS(WebDialogTest)
CORVANTA_TEST_CLASS(ErrorDialogTest)
#include "tst_WebDialog.moc"
