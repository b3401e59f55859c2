#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/DocumentCommandsFixture.h"
#include "ui/StoredGlobalSetting.h"
#include "ui/ViewerTabsFixture.h"

#include "data/AnnotationService.h"
#include "libCorvanta/JsonUtils.h"
#include "localData/Annotation.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "remote/WebServiceAccount.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/chrome/SearchField.h"

#include <QDataStream>
#include <QFont>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSplitter>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

// A user's session over a real library and the web service, from the first
// click to the close: what it leaves in the library file, on the service and
// in the settings, read back after the window has gone.
class MainWindowEndToEndTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // One page with a line of large text, so a drag can cover whole words.
    QString writePdf(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        painter.drawText(QPointF(600, 1200), QStringLiteral("Tidal gardens grow along the shore"));
        painter.end();
        return path;
    }

    // Clicks the tool bar's sync button and waits for the sync it starts to
    // end; what went wrong, or an empty text.
    static QString clickSync(MainWindow *window)
    {
        auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
        QToolButton *sync = toolBarButton(window, QStringLiteral("synchronizeAction"));
        if (!store || !sync)
            return QStringLiteral("no synced store or no sync button");
        if (!TestTime::waitFor([sync] { return sync->isEnabled(); }, 30000))
            return QStringLiteral("the sync button stays disabled");
        QSignalSpy running(store, &RemoteDataStore::synchronising);
        QTest::mouseClick(sync, Qt::LeftButton);
        if (!TestTime::waitFor([&] { return !running.isEmpty(); }, 30000))
            return QStringLiteral("no sync started");
        if (!TestTime::waitFor(
                    [&] { return !running.last().first().toBool() && !store->isSyncing(); }, 30000))
            return QStringLiteral("the sync did not end");
        return QString();
    }

    // The sizes a splitter state of the plain settings file holds (Qt's
    // format: marker, version, then the sizes).
    static QList<int> storedSplitterSizes(const char *key)
    {
        QByteArray state = QSettings(GlobalSettingStore::fileName(), QSettings::NativeFormat)
                                   .value(QLatin1String(key))
                                   .toByteArray();
        QDataStream stream(&state, QIODevice::ReadOnly);
        qint32 marker = 0;
        qint32 version = 0;
        QList<int> sizes;
        stream >> marker >> version >> sizes;
        return sizes;
    }

    // What the service answers to a GET of the path, as a client of its API
    // asks it.
    static QVariantList serviceList(MainWindowFixture &fixture, const QString &pathAndQuery)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(fixture.service.api.server.url(pathAndQuery));
        request.setRawHeader("Authorization", "Bearer access-1");
        QNetworkReply *reply = network.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished() && !finished.wait(TestTime::scaled(15000)))
            return {QStringLiteral("no answer")};
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return {reply->errorString()};
        return JsonUtils::parse(body).toList();
    }

    static QStringList titlesOf(const QVariantList &records)
    {
        QStringList titles;
        for (const QVariant &record : records)
            titles.append(record.toMap().value(QStringLiteral("title")).toString());
        titles.sort();
        return titles;
    }

    static QString idOf(const QVariantList &records, const QString &title)
    {
        for (const QVariant &record : records) {
            if (record.toMap().value(QStringLiteral("title")).toString() == title)
                return record.toMap().value(QStringLiteral("id")).toString();
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        QVERIFY(m_dir.isValid());
    }
    void init() { MainWindowFixture::forgetWindowState(); }
    void cleanup() { MainWindowFixture::forgetWindowState(); }

    // From the first show on, the tool bar holds the search field and the
    // library's commands, and the viewer's tools come with a viewer tab.
    void toolBarHoldsTheSearchFieldAndCommands()
    {
        MainWindowFixture fixture;
        MainWindow *window = fixture.show();
        QVERIFY(window);
        auto *toolBar = fixture.find<QToolBar>("mainWindowToolbar");
        QVERIFY(toolBar && toolBar->isVisible());
        SearchField *search = window->mainToolBar()->searchField();
        QVERIFY(toolBar->isAncestorOf(search));
        QVERIFY(search->isVisible());
        for (const char *name : {"newDocumentAction", "synchronizeAction", "helpAction"}) {
            QToolButton *button = toolBarButton(window, QLatin1String(name));
            QVERIFY2(button && toolBar->isAncestorOf(button), name);
        }

        QTRY_VERIFY(!window->mainToolBar()->getActionButtonWidget(ActionFactory::Highlight)
                             ->isVisible());

        window->openViewerTab(writePdf(QStringLiteral("tools.pdf")));
        QTRY_COMPARE(window->viewMode(), MainWindow::PdfViewerMode);
        QTRY_VERIFY(toolBarButton(window, QStringLiteral("highlightAction")));
        QVERIFY(toolBar->isAncestorOf(toolBarButton(window, QStringLiteral("highlightAction"))));

        // The viewer's tools are one choice: picking Pan drops Select.
        QToolButton *select = toolBarButton(window, QStringLiteral("selectAction"));
        QToolButton *pan = toolBarButton(window, QStringLiteral("panAction"));
        QVERIFY(select && pan);
        QVERIFY(select->isChecked());
        QTest::mouseClick(pan, Qt::LeftButton);
        QTRY_VERIFY(pan->isChecked());
        QVERIFY(!select->isChecked());
    }

    void sessionFromFirstClickToClose()
    {
        DocumentCommandsLibrary library;
        MainWindowFixture &fixture = library.fixture;
        // The whole service as the program's own stand-in keeps it: library,
        // annotations and files, over the tests' server.
        QTemporaryDir content;
        WebServiceAccount service(content.path());
        fixture.service.api.server.setHandler([&service](const TestHttpServer::Request &request) {
            return ApiTestEnvironment::response(service.answer(ApiTestEnvironment::call(request)));
        });
        // The syncs are the user's.
        Settings::global()->setValue(Settings::Debug_DisableSyncOnStartup, true,
                                     Settings::RunOnlyStorage);

        const QString pdf = writePdf(QStringLiteral("tidal.pdf"));
        const DocumentFile file = documentCommandsFileOf(pdf);
        const int port = Settings::global()->value(Settings::General_HttpServerPort).toInt();

        MainWindow *window = fixture.show();
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        // What earlier work of this run left in the library: a folder of two
        // documents, one with its PDF, and a document outside it.
        LibraryGroup *personal = window->libraryGroup();
        auto *reading = new Folder(QStringLiteral("Reading"), nullptr, personal,
                                   qobject_cast<RemoteDataStore *>(window->dataStore()), false);
        personal->addFolders({reading});
        for (const char *title : {"Tidal gardens", "Salt marsh survey", "Kelp forests"}) {
            const Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, QString::fromLatin1(title));
            personal->addDocuments({document});
            library.uuids.insert(QLatin1String(title),
                                 document->fieldValue<QString>(DocumentEnums::UuidField));
            if (qstrcmp(title, "Kelp forests") != 0)
                document->addToFolder(reading);
            if (qstrcmp(title, "Tidal gardens") == 0)
                document->setFiles({file});
        }

        // The first sync puts the library on the service.
        QCOMPARE(clickSync(window), QString());
        QTRY_COMPARE(titlesOf(serviceList(fixture, "/documents/?limit=50")),
                     (QStringList {"Kelp forests", "Salt marsh survey", "Tidal gardens"}));

        // The list as citations, from the View menu; the collections pane
        // made wider by its splitter handle.
        QAction *viewAsCitations = fixture.find<QAction>("actionViewAsCitations");
        QVERIFY(viewAsCitations);
        viewAsCitations->trigger();
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
        auto *leftSplitter = fixture.find<QSplitter>("leftPaneSplitter");
        const int treeWidth = leftSplitter->sizes().first();
        QSplitterHandle *handle = leftSplitter->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QMouseEvent move(QEvent::MouseMove, grip + QPoint(90, 0),
                         handle->mapToGlobal(grip + QPoint(90, 0)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(90, 0));
        const int widerTree = leftSplitter->sizes().first();
        QVERIFY2(widerTree > treeWidth + 45, qPrintable(QStringLiteral("%1 -> %2")
                                                                .arg(treeWidth)
                                                                .arg(widerTree)));

        // The folder, then a search in it.
        QVERIFY(fixture.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(window->viewMode(), MainWindow::LibraryMode);
        QTRY_COMPARE(library.listed(), (QStringList {"Salt marsh survey", "Tidal gardens"}));
        auto *search = window->mainToolBar()->searchField()->findChild<QLineEdit *>();
        QVERIFY(search);
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClicks(search, QStringLiteral("Tidal"));
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::SearchView);
        QTRY_COMPARE(library.listed(), QStringList {"Tidal gardens"});

        // The details pane's title, typed over.
        QVERIFY(library.select({"Tidal gardens"}));
        auto *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        QWidget *title = pane->documentEditor()->fieldEditor(DocumentEnums::TitleField);
        QVERIFY(title);
        QTRY_VERIFY(title->isVisible());
        QTest::mouseClick(title, Qt::LeftButton);
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(title, QStringLiteral("Tidal gardens of the south"));

        // The PDF opens in a tab of its own from the list's double click.
        MainWindowTabViewController *tabs = window->tabViewController();
        const int row = library.rowOf(QStringLiteral("Tidal gardens"));
        QVERIFY(row >= 0);
        QTest::mouseDClick(library.table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                           library.rowPoint(row));
        QTRY_COMPARE(tabs->pdfTabCount(), 1);
        QTRY_COMPARE(window->viewMode(), MainWindow::PdfViewerMode);
        PdfViewer *viewer = tabs->currentViewerTab();
        QVERIFY(viewer);
        QCOMPARE(viewer->hash(), file.hash());
        auto *pdfWidget = static_cast<PdfWidgetImpl *>(viewer->pdfWidget());
        QTRY_COMPARE(pdfWidget->pageCount(), 1);

        // The highlight tool from the tool bar's menu, then a drag over two
        // words of the page.
        QToolButton *highlightButton = toolBarButton(window, QStringLiteral("highlightAction"));
        QVERIFY(highlightButton && highlightButton->defaultAction()->menu());
        QAction *highlightText = DocumentCommandsLibrary::entry(
                highlightButton->defaultAction()->menu(), QStringLiteral("highlightTextAction"));
        QVERIFY(highlightText);
        highlightText->trigger();
        QTRY_COMPARE(pdfWidget->toolMode(), PdfWidget::HighlightTextMode);
        QCoreApplication::processEvents();
        const QRect from = ViewerTabsFixture::wordRect(pdfWidget, pdf, QStringLiteral("Tidal"));
        const QRect to = ViewerTabsFixture::wordRect(pdfWidget, pdf, QStringLiteral("gardens"));
        QVERIFY2(pdfWidget->viewport()->rect().contains(from)
                         && pdfWidget->viewport()->rect().contains(to),
                 "the words are on screen");
        ViewerTabsFixture::drag(pdfWidget, QPoint(from.left() + 1, from.center().y()),
                                QPoint(to.right() - 1, to.center().y()));
        Document::Pointer tidalDocument
                = window->dataStore()->documentFromUuid(library.uuids.value("Tidal gardens"));
        QVERIFY(tidalDocument);
        AnnotationService *annotations
                = qobject_cast<LocalDataStore *>(window->dataStore())->annotationService();
        QTRY_COMPARE(annotations->annotationsForDocument(tidalDocument).size(), 1);

        // Back to the library tab: the search is cleared, and the other
        // document of the folder goes to the trash with Ctrl+Delete.
        auto *tabBar = fixture.find<MainTabBar>("mainTabBar");
        QTest::mouseClick(tabBar, Qt::LeftButton, Qt::NoModifier, tabBar->tabRect(0).center());
        QTRY_COMPARE(window->viewMode(), MainWindow::LibraryMode);
        QTest::mouseClick(search, Qt::LeftButton);
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(search, Qt::Key_Backspace);
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);
        QTRY_COMPARE(library.listed(),
                     (QStringList {"Salt marsh survey", "Tidal gardens of the south"}));
        QVERIFY(library.select({"Salt marsh survey"}));
        library.pressDelete(library.table(), Qt::ControlModifier);
        QTRY_COMPARE(library.listed(), QStringList {"Tidal gardens of the south"});

        // The trash reaches the service with the next sync, with the title.
        QCOMPARE(clickSync(window), QString());
        QCOMPARE(titlesOf(serviceList(fixture, "/trash/?limit=50")),
                 QStringList {"Salt marsh survey"});
        QCOMPARE(titlesOf(serviceList(fixture, "/documents/?limit=50")),
                 (QStringList {"Kelp forests", "Tidal gardens of the south"}));

        // The trash's Restore puts it back, and the sync tells the service.
        QVERIFY(fixture.clickCollection(QStringLiteral("Trash")));
        QTRY_COMPARE(window->viewMode(), MainWindow::TrashMode);
        QTRY_COMPARE(library.listed(), QStringList {"Salt marsh survey"});
        QVERIFY(library.select({"Salt marsh survey"}));
        QToolButton *restore = toolBarButton(window, QStringLiteral("restoreDocumentAction"));
        QVERIFY(restore);
        QTRY_VERIFY(restore->isEnabled());
        QTest::mouseClick(restore, Qt::LeftButton);
        QTRY_COMPARE(library.listed(), QStringList());
        QVERIFY(fixture.clickCollection(QStringLiteral("Reading")));
        QTRY_COMPARE(window->viewMode(), MainWindow::LibraryMode);
        QTRY_COMPARE(library.listed(),
                     (QStringList {"Salt marsh survey", "Tidal gardens of the south"}));
        QCOMPARE(clickSync(window), QString());

        const QVariantList held = serviceList(fixture, "/documents/?limit=50");
        QCOMPARE(titlesOf(held),
                 (QStringList {"Kelp forests", "Salt marsh survey", "Tidal gardens of the south"}));
        QCOMPARE(serviceList(fixture, "/trash/?limit=50"), QVariantList());
        const QVariantList highlights = serviceList(fixture, "/annotations/?limit=50");
        QCOMPARE(highlights.size(), 1);
        const QVariantMap highlight = highlights.first().toMap();
        QCOMPARE(highlight.value("type").toString(), QStringLiteral("highlight"));
        QCOMPARE(highlight.value("document_id").toString(),
                 idOf(held, QStringLiteral("Tidal gardens of the south")));
        QCOMPARE(highlight.value("filehash").toString(), file.hash());
        const QString highlightId = highlight.value("id").toString();
        tidalDocument.reset();

        // The user closes the window: the settings are written, the local
        // server lets its port go.
        window->close();
        fixture.close();
        QTcpServer reuse;
        QVERIFY2(reuse.listen(QHostAddress::LocalHost, quint16(port)),
                 qPrintable(reuse.errorString()));
        QCOMPARE(storedGlobalSetting("view/selectedView").toString(),
                 QStringLiteral("CitationsView"));
        QCOMPARE(storedSplitterSizes("geometry/newLibrarySplitter").value(0), widerTree);

        // The library file opens cleanly again and holds the session's work.
        QCOMPARE(fixture.library.one(QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        // The synced library is read as the program reads it at start-up.
        RemoteDataStore *store = fixture.synced();
        QVERIFY(store->isOpen());
        const Document::Pointer tidalStored
                = store->documentFromUuid(library.uuids.value("Tidal gardens"));
        QVERIFY(tidalStored);
        QCOMPARE(tidalStored->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Tidal gardens of the south"));
        const QSet<Annotation::Pointer> stored
                = store->annotationService()->annotationsForDocument(tidalStored);
        QCOMPARE(stored.size(), 1);
        const Annotation::Pointer storedHighlight = *stored.cbegin();
        QCOMPARE(storedHighlight->type(), Annotation::HighlightType);
        QCOMPARE(storedHighlight->fileHash(), file.hash());
        QVERIFY(!storedHighlight->region().isEmpty());
        QCOMPARE(storedHighlight->uuid(), highlightId);
        const Document::Pointer restored
                = store->documentFromUuid(library.uuids.value("Salt marsh survey"));
        QVERIFY(restored);
        QVERIFY(!restored->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(DocumentCommandsLibrary::folderNames(restored), QStringList {"Reading"});
    }
};

CORVANTA_TEST_CLASS(MainWindowEndToEndTest)
#include "tst_MainWindowEndToEnd.moc"
