/*
 * Tests the controller between a list view and a model of citation styles: a dropped URL becomes
 * an install signal, and a double click writes the selected style back to the model as the one in
 * use. Events go straight to the view's viewport. Most tests use a fixture model that keeps what
 * is written to it, so they can look at the status and the update request; the last one runs over
 * the real style registry. User styles and the chosen style are cleared after each test, because
 * the registry and the settings outlive it.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "citationFormat/CslStyles.h"
#include "citationFormat/StyleFixtures.h"
#include "citationFormat/StyleListFixtures.h"
#include "shared/settings/Settings.h"
#include "ui/dialogs/StyleListController.h"

#include <QApplication>
#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class StyleListControllerTest : public QObject
{
    Q_OBJECT

    // Sends a drag and its drop to the list as the window system would.
    // A user's double click: the first click selects, the second is the
    // double click.
    static void doubleClick(QListView &view, const QPoint &point)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, point);
    }

    // True only if the drag was accepted and the drop then taken as a copy. The drop is sent even
    // after a refused drag, so the caller's count of install signals covers that case too.
    static bool dragAndDrop(QListView &view, QMimeData *data)
    {
        const QPoint point = view.viewport()->rect().center();
        // Copy and link are both offered, so the controller has to choose copy itself for the
        // check below to pass.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDropEvent drop(point, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &drop);
        if (enter.isAccepted())
            return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
        return false;
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        // QSignalSpy and queued connections can carry these types only once they are registered
        // with Qt's meta-type system.
        qRegisterMetaType<CslStyles::StyleConfig>("CslStyles::StyleConfig");
        qRegisterMetaType<CslStyles::ActionPostDownload>("CslStyles::ActionPostDownload");
        StyleFixtures::clearUserStyles();
        // Stops here with a clear message if the system styles aren't installed, since
        // installedListNeverDownloads() needs them.
        QVERIFY2(QFile::exists(StyleFixtures::systemStylePath(QStringLiteral("apa"))),
                 "Debian's styles are missing");
    }

    void cleanup()
    {
        StyleFixtures::clearUserStyles();
        Settings::global()->remove(Settings::View_CitationStyle);
    }

    // An empty "installed" means that the drop must be refused. A local file is handed on as a
    // file URL, and text that merely looks like an address doesn't count as a URL.
    void drops_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("installed");
        QTest::newRow("one web address")
                << QList<QUrl> {QUrl(QStringLiteral("https://styles.example.org/nature.csl"))}
                << QString() << QStringLiteral("https://styles.example.org/nature.csl");
        QTest::newRow("one local file")
                << QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/tmp/mine.csl"))} << QString()
                << QStringLiteral("file:///tmp/mine.csl");
        QTest::newRow("two addresses")
                << QList<QUrl> {QUrl(QStringLiteral("https://a.example.org/a.csl")),
                                QUrl(QStringLiteral("https://a.example.org/b.csl"))}
                << QString() << QString();
        QTest::newRow("text without a URL list")
                << QList<QUrl> {} << QStringLiteral("https://a.example.org/a.csl") << QString();
    }

    // Exactly one URL is taken and handed on unchecked; anything else is
    // refused already while dragging.
    void drops()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(QString, installed);
        QListView view;
        StyleListFixtures::RecordModel model;
        view.setModel(&model);
        // Declared after the view and the model, so it is destroyed before them.
        StyleListController controller(&view, nullptr);
        view.show();
        QSignalSpy install(&controller, &StyleListController::installStyleFromUrl);

        QMimeData data;
        // Setting an empty list would still add the URL format to the data, and the last row is
        // about data that has no such format.
        if (!urls.isEmpty())
            data.setUrls(urls);
        if (!text.isEmpty())
            data.setText(text);
        // Acceptance and signal are checked separately: a drop could be accepted without
        // installing anything, or the other way round.
        QCOMPARE(dragAndDrop(view, &data), !installed.isEmpty());
        QCOMPARE(install.count(), installed.isEmpty() ? 0 : 1);
        if (!installed.isEmpty())
            QCOMPARE(install.first().first().value<CorvantaUrl>().sourceString(), installed);
    }

    // The numbers are model rows: 0 is "Alpha" and 2 is "Gamma". In the first case the double
    // click is on row 2 and its first click selects that row, so 2 is used. In the last case row 0
    // stays selected while the pointer is on empty space, so 0 is used.
    void doubleClicks_data()
    {
        QTest::addColumn<int>("selected"); // -1: none
        QTest::addColumn<bool>("onEmptySpace");
        QTest::addColumn<int>("used"); // -1: nothing written
        QTest::newRow("row, nothing selected before") << -1 << false << 2;
        QTest::newRow("empty space, nothing selected") << -1 << true << -1;
        QTest::newRow("empty space, a row selected") << 0 << true << 0;
    }

    // A double click uses the selected row, never the pointer's.
    void doubleClicks()
    {
        QFETCH(int, selected);
        QFETCH(bool, onEmptySpace);
        QFETCH(int, used);
        QListView view;
        view.resize(300, 300);
        StyleListFixtures::RecordModel model;
        model.append(StyleListFixtures::record(QStringLiteral("Alpha")));
        model.append(StyleListFixtures::record(QStringLiteral("Beta")));
        model.append(StyleListFixtures::record(QStringLiteral("Gamma")));
        view.setModel(&model);
        StyleListController controller(&view, nullptr);
        view.show();
        // The rows need their final layout before visualRect() gives a position worth clicking.
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestTime::scaled(5000)));
        if (selected >= 0)
            view.selectionModel()->select(model.index(selected, 0),
                                          QItemSelectionModel::ClearAndSelect);
        // Three rows fill only the top of a view 300 pixels high, so a point 5 pixels above the
        // bottom edge is below them all.
        const QPoint point = onEmptySpace ? QPoint(10, view.viewport()->height() - 5)
                                          : view.visualRect(model.index(2, 0)).center();
        doubleClick(view, point);
        // With nothing selected the model must not be written at all, and there is no record for
        // the checks below.
        if (used < 0) {
            QVERIFY(model.written.isEmpty());
            return;
        }
        QCOMPARE(model.written.size(), 1);
        // The title tells which row was used, as the written record doesn't carry its row number.
        QCOMPARE(model.written.first().metadata.title(), model.index(used, 0).data().toString());
        QCOMPARE(model.written.first().status, CslStyles::SelectedStatus);
        QVERIFY(!model.written.first().updateRequested);
    }

    // Origin 0 is a search result and 1 a local file. A search result asks for a download if it
    // has an update or isn't visible yet: the second row has no update but isn't visible, so it
    // asks, while the third is visible and current, so it doesn't. The local file doesn't ask even
    // with an update.
    void downloadRequest_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("updateAvailable");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("requested");
        QTest::newRow("search result with update") << 0 << true << true << true;
        QTest::newRow("search result not shown") << 0 << false << false << true;
        QTest::newRow("search result shown, current") << 0 << false << true << false;
        QTest::newRow("local file with update") << 1 << true << false << false;
    }

    // Only a style found by a repository search asks to be downloaded.
    void downloadRequest()
    {
        QFETCH(int, origin);
        QFETCH(bool, updateAvailable);
        QFETCH(bool, visible);
        QFETCH(bool, requested);
        QListView view;
        StyleListFixtures::RecordModel model;
        model.append(StyleListFixtures::record(QStringLiteral("Alpha"), CslStyles::NormalStatus,
                                               origin, updateAvailable, visible));
        view.setModel(&model);
        StyleListController controller(&view, nullptr);
        // Called directly, as the decision depends on the record alone; the view needn't be shown
        // or clicked.
        controller.useStyle(model.index(0, 0));
        QCOMPARE(model.written.size(), 1);
        QCOMPARE(model.written.first().updateRequested, requested);
    }

    // Over the real style registry and Debian's styles: a double click
    // makes the selected style the one in use without any download.
    void installedListNeverDownloads()
    {
        // Held for the whole test, since the view and the spy get only the raw pointer.
        const CslStyles::Pointer styles = CslStyles::instance();
        QListView view;
        view.resize(400, 600);
        view.setModel(styles.data());
        StyleListController controller(&view, nullptr);
        view.show();
        QVERIFY(styles->rowCount() > 2);
        QSignalSpy downloads(styles.data(), &CslStyles::downloadStyleId);

        int row = 0;
        const QString inUse = styles->selectedStyleId();
        // Skips the style already in use, because choosing it again would change nothing and the
        // check after the double click would prove nothing. If row 0 is in use, row 1 is taken.
        while (styles->index(row, 0)
                       .data(styleInformationRole)
                       .value<CslStyles::StyleInformation>()
                       .metadata.id()
               == inUse)
            ++row;
        const QModelIndex index = styles->index(row, 0);
        // Read before the double click, as the index might not refer to the same style once the
        // registry has changed.
        const QString id = index.data(styleInformationRole)
                                   .value<CslStyles::StyleInformation>()
                                   .metadata.id();
        // The list can be longer than the view, and a row outside the viewport can't be hit by a
        // click.
        view.scrollTo(index);
        doubleClick(view, view.visualRect(index).center());
        QTRY_COMPARE(styles->selectedStyleId(), id);
        // Checked only after the selection has changed, when a download belonging to it would have
        // been requested.
        QCOMPARE(downloads.count(), 0);
    }
};

CORVANTA_TEST_CLASS(StyleListControllerTest)
#include "tst_StyleListController.moc"
