/*
 * Drives the network activity window as a user would and checks its table, its popover and the
 * text it hands to an external program. Requests go through the shared network manager, and the
 * viewer turns them into table rows once logging is switched on. sharedGet starts a request and
 * returns while it may still be running, and waitFor runs the event loop until it ends. The tests
 * that click on rows need the window exposed first and the requests finished, so that the rows
 * have a place on the screen.
 */
#include "common/TestRegistry.h"

#include "common/TestHttpServer.h"
#include "common/TestTime.h"
#include "network/NetworkAccess.h"
#include "ui/dialogs/NetworkActivityViewer.h"
#include "network/NetworkRequestView.h"
#include "ui/widgets/PopoverWidget.h"

#include <QAbstractItemModel>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

// Stands in for the desktop: notes the file URLs it is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public slots:
    // Must remain a slot with this name: QDesktopServices is given the receiver and the string
    // "open" and calls the method by that name.
    void open(const QUrl &url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// Uses the shared manager because the viewer is built without being given one. An empty header
// means that no Authorization line is set.
NetworkReply::Pointer sharedGet(const QUrl &url, const QByteArray &header = QByteArray())
{
    QNetworkRequest request(url);
    if (!header.isEmpty())
        request.setRawHeader("Authorization", header);
    return NetworkReply::create(NetworkAccess::sharedNetworkAccess()->get(request));
}

// Finished is signalled once, so waiting on a reply that has already ended would use up the whole
// timeout. The spy is created before the state is read, leaving no gap between the two.
void waitFor(const NetworkReply::Pointer &reply)
{
    QSignalSpy finished(reply.data(), &NetworkReply::finished);
    if (reply->isRunning())
        finished.wait(TestTime::scaled(10000));
}

// Rows are counted in the model the table shows, so with a filter set, row 1 is the second visible
// row and not the second request.
QString cell(QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data().toString();
}

} // namespace

class NetworkActivityViewerTest : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowRequests()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &request) {
            TestHttpServer::Response response
                    = TestHttpServer::text(200, "body of " + request.path());
            // The delay holds this one answer back so that its row can be read while unfinished.
            // The path is compared without the query "?key=1".
            response.delayMs = request.path() == "/API/items" ? 300 : 0;
            return response;
        });
        NetworkActivityViewer viewer;
        viewer.setLoggingEnabled(true);
        QAbstractItemModel *model = viewer.table()->model();

        NetworkReply::Pointer running = sharedGet(server.url(QStringLiteral("/API/items?key=1")));
        // No event loop has run since the request was made, so the row must be added at the start
        // of a request and not at its end.
        QCOMPARE(model->rowCount(), 1);
        // Query values are replaced in the table while their names stay: "key=1" is shown as
        // "key=...".
        QCOMPARE(cell(model, 0, 0), QStringLiteral("GET /API/items?key=..."));
        QCOMPARE(cell(model, 0, 1), QStringLiteral("..."));
        QVERIFY(cell(model, 0, 2).startsWith(QStringLiteral("Started at ")));
        waitFor(running);
        QCOMPARE(cell(model, 0, 1), QStringLiteral("200"));
        // The column changes its kind of value: text with the start time while running, then a
        // number.
        QVERIFY(model->index(0, 2).data().canConvert<int>());
        // "body of " has 8 bytes and "/API/items" has 10, so the size shown is 18.
        QCOMPARE(model->index(0, 3).data().toInt(), QByteArray("body of /API/items").size());

        waitFor(sharedGet(server.url(QStringLiteral("/other"))));
        waitFor(sharedGet(server.url(QStringLiteral("/v1/rapid"))));
        QCOMPARE(model->rowCount(), 3);
        // Matches two of the three rows: "/API/items" because case is ignored, and "/v1/rapid"
        // because the text may stand inside a word. "/other" drops out.
        viewer.filterEdit()->setText(QStringLiteral("api"));
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(cell(model, 1, 0), QStringLiteral("GET /v1/rapid"));
        // Needed before the next counts, which are meant to cover all rows and not the filtered
        // ones.
        viewer.filterEdit()->clear();

        viewer.setLoggingEnabled(false);
        // The request is awaited to its end, so a row added late would still be counted.
        waitFor(sharedGet(server.url(QStringLiteral("/unrecorded"))));
        QCOMPARE(model->rowCount(), 3);

        QTest::mouseClick(viewer.clearButton(), Qt::LeftButton);
        QCOMPARE(model->rowCount(), 0);
    }

    void popoverOpensAndCloses()
    {
        TestHttpServer server;
        NetworkActivityViewer viewer;
        viewer.setLoggingEnabled(true);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer, TestTime::scaled(5000)));
        waitFor(sharedGet(server.url(QStringLiteral("/first")), "Bearer SECRET-B"));
        waitFor(sharedGet(server.url(QStringLiteral("/second"))));
        QTableView *table = viewer.table();
        // visualRect answers in viewport coordinates, which is why the clicks are sent to the
        // viewport and not to the table.
        const QPoint first = table->visualRect(table->model()->index(0, 0)).center();
        const QPoint second = table->visualRect(table->model()->index(1, 0)).center();

        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first);
        QVERIFY(viewer.popover()->isActive());
        QCOMPARE(viewer.popover()->currentTarget(), table->viewport());
        QVERIFY(viewer.requestView()->requestText().startsWith(
                QStringLiteral("GET ") + server.url(QStringLiteral("/first")).toString()));
        QVERIFY(viewer.requestView()->requestText().contains(
                QStringLiteral("Authorization: <hidden>")));
        // A second click on the same row closes the popover. The click on the other row afterwards
        // must open it again with that row's request.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first);
        QVERIFY(!viewer.popover()->isActive());

        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second);
        QVERIFY(viewer.popover()->isActive());
        QVERIFY(viewer.requestView()->requestText().contains(QStringLiteral("/second")));
        viewer.setLoggingEnabled(false);
    }

    void externalCopyIsPrivateText()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            // Pairs a secret value with a plain one: the copy must lose the first and keep the
            // second.
            return TestHttpServer::text(200, R"({"refresh_token":"SECRET-R","n":1})",
                                        "application/json");
        });
        NetworkActivityViewer viewer;
        viewer.setLoggingEnabled(true);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer, TestTime::scaled(5000)));
        waitFor(sharedGet(server.url(QStringLiteral("/token")), "Bearer SECRET-B"));
        QTableView *table = viewer.table();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, 0)).center());
        QVERIFY(viewer.popover()->isActive());

        UrlCatcher catcher;
        // Routes file URLs to the catcher, so no program is started. The handler is unset before
        // the checks, since a failing check returns early and would leave a pointer to a destroyed
        // catcher behind.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        auto *button = viewer.requestView()->findChild<QPushButton *>();
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        viewer.setLoggingEnabled(false);

        QCOMPARE(catcher.urls.count(), 1);
        const QString path = catcher.urls.at(0).toLocalFile();
        QCOMPARE(QFileInfo(path).suffix(), QStringLiteral("txt"));
        QFile file(path);
        // Clears the owner's bits and expects nothing to remain. Mode 0600 passes, while 0644
        // would leave the read bits of group and others.
        QCOMPARE(file.permissions()
                         & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                             | QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::Permissions());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Removed ahead of the checks on the text, so a failure there leaves no copy on the disk.
        file.remove();
        // Covers both secrets at once: the bearer token in the request header and the refresh
        // token in the response body.
        QVERIFY2(!text.contains(QStringLiteral("SECRET")), qPrintable(text));
        QVERIFY(text.startsWith(QStringLiteral("// GET ")));
        // The server sent "n":1 without a space, so the space shows that the JSON was laid out
        // afresh for reading.
        QVERIFY(text.contains(QStringLiteral("\"n\": 1")));
    }
};

CORVANTA_TEST_CLASS(NetworkActivityViewerTest)
#include "tst_NetworkActivityViewer.moc"
