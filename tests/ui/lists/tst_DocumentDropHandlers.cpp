/*
 * Sends made-up drag and drop events to widgets, or hands them straight to the drop handlers, and
 * checks both the acceptance flags and the import signal that follows. Dropped URLs go through a
 * widget to the import handler set on its controller, whose signal carries the URLs and a
 * referrer. Documents dragged from the list go to the other handler, which must claim them without
 * touching the data or the library. Each test builds its own widgets and handlers; what they have
 * in common is the static helpers that build the mime data and deliver the events.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "data/CollectionsFixture.h"

#include "data/MyPublicationsFilter.h"
#include "ui/lists/DocumentsDropHandler.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/lists/ImportDropHandler.h"
#include "ui/webViews/MyPublicationsContainerDialog.h"
#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui/webViews/WebView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStackedWidget>
#include <QTabBar>
#include <QtTest>

class DocumentDropHandlersTest : public QObject
{
    Q_OBJECT

private:
    static QList<QUrl> droppedUrls()
    {
        // The list mixes a local path with a space, a second local file and a web address, and it
        // is not in alphabetical order. Comparing whole lists later therefore also catches a
        // handler that sorts, filters or re-encodes the URLs.
        return {QUrl::fromLocalFile(QStringLiteral("/tmp/b paper.pdf")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/a.ris")),
                QUrl(QStringLiteral("https://example.org/paper"))};
    }

    // The object has no parent, so the caller owns it; the tests hold it in a QScopedPointer that
    // outlives the events, which keep only a pointer to it.
    static QMimeData *urlData()
    {
        auto *data = new QMimeData;
        data->setUrls(droppedUrls());
        return data;
    }

    static QMimeData *textData()
    {
        auto *data = new QMimeData;
        data->setText(QStringLiteral("just some words"));
        return data;
    }

    // A drag entering the widget and a drop on it, as the window system
    // delivers them; whether each was accepted.
    static QPair<bool, bool> dragAndDrop(QWidget *target, const QMimeData *data)
    {
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        // The enter has to go first: QApplication passes a drop on to the widget that accepted the
        // drag before it. After a refused enter the drop reaches nobody and its flag stays false.
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QApplication::sendEvent(target, &drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }

private slots:
    void droppedFilesStartOneImportLater_data()
    {
        QTest::addColumn<bool>("onWebView");
        QTest::newRow("web view") << true;
        QTest::newRow("My Publications page") << false;
    }

    void droppedFilesStartOneImportLater()
    {
        QFETCH(bool, onWebView);
        const IProfileService::Pointer profiles(new ProfileServiceSubstitute);
        // This is a static setting rather than an object of the test, so it is in place before the
        // collections and the controller are built, and the last line clears it with an empty
        // pointer.
        IProfileService::setOverwritten(profiles);
        CollectionsFixture collections;
        QWidget window;
        QTabBar tabBar(&window);
        QStackedWidget stack(&window);
        QWidget documentsPage;
        stack.addWidget(&documentsPage);
        FilterViewsController controller(&tabBar, &stack, &documentsPage, nullptr, Account(),
                                         nullptr);
        ImportDropHandler handler(nullptr);
        controller.setDropHandler(&handler);

        // The window starts the import from a queued connection.
        QList<QPair<QList<QUrl>, QString>> imports;
        connect(
                &handler, &ImportDropHandler::importFromUrls, this,
                [&](const QList<QUrl> &urls, const QString &referrer) {
                    imports.append({urls, referrer});
                },
                Qt::QueuedConnection);
        // The spy is connected directly and counts at the moment of emission, while the queued
        // lambda runs only once events are processed. Right after the drop the spy thus holds 1
        // and imports is still empty.
        QSignalSpy emitted(&handler, &ImportDropHandler::importFromUrls);

        QWidget *target = nullptr;
        if (onWebView) {
            collections.library->setViews(
                    {Filter::View(Filter::View::WebPage, QStringLiteral("Page"),
                                  QUrl(QStringLiteral("file:///nonexistent.html")))});
            controller.setFilter(collections.library);
            target = controller.currentWebView();
        } else {
            MyPublicationsFilter *publications = collections.library->myPublicationsFilter();
            // Checks the starting point: the drop page is expected only while the publications
            // view has the empty content type, so a change there fails here and not at the drop.
            QCOMPARE(publications->views().first().m_contentType,
                     MyPublicationsFilter::EmptyPageContent);
            controller.setFilter(publications);
            QCOMPARE(stack.currentWidget(),
                     static_cast<QWidget *>(controller.myPublicationsContainerDialog()));
            QCOMPARE(controller.myPublicationsContainerDialog()->currentPage(),
                     static_cast<QWidget *>(
                             controller.myPublicationsContainerDialog()->dragDropDialog()));
            target = controller.myPublicationsContainerDialog()->dragDropDialog();
        }
        QVERIFY(target);

        QScopedPointer<QMimeData> data(urlData());
        QCOMPARE(dragAndDrop(target, data.data()), qMakePair(true, true));
        QCOMPARE(emitted.count(), 1);
        QVERIFY(imports.isEmpty());
        QTRY_COMPARE(imports.size(), 1);
        QCOMPARE(imports.first().first, droppedUrls());
        QCOMPARE(imports.first().second, QStringLiteral("DragAndDrop"));
        // QTRY_COMPARE returns as soon as the size is 1, so a second queued import would go unseen
        // without this extra turn of the event loop.
        QTest::qWait(50);
        QCOMPARE(imports.size(), 1);

        // Plain text is refused and starts nothing.
        QScopedPointer<QMimeData> text(textData());
        QCOMPARE(dragAndDrop(target, text.data()), qMakePair(false, false));
        // The spy keeps its count from the URL drop, so 1 here means that the text added nothing.
        QCOMPARE(emitted.count(), 1);
        IProfileService::setOverwritten({});
    }

    void aWebViewWithoutHandlerRefusesTheDrag()
    {
        WebView view;
        QScopedPointer<QMimeData> data(urlData());
        QCOMPARE(dragAndDrop(&view, data.data()), qMakePair(false, false));

        ImportDropHandler handler(nullptr);
        QSignalSpy emitted(&handler, &ImportDropHandler::importFromUrls);
        {
            // This handler is set but does not take URLs, so the view must ask it and not just
            // test for its presence. It dies at the closing brace with no call to unset it, and
            // the view has to drop the pointer by itself.
            DocumentsDropHandler documentsOnly(nullptr);
            view.setDropHandler(&documentsOnly);
            QCOMPARE(dragAndDrop(&view, data.data()), qMakePair(false, false));
        }
        // A handler that went away is forgotten.
        QCOMPARE(view.dropHandler(), static_cast<GenericDropHandler *>(nullptr));
        QCOMPARE(dragAndDrop(&view, data.data()), qMakePair(false, false));
        QCOMPARE(emitted.count(), 0);
    }

    void documentsFromTheListAreHandledAndLeftAlone()
    {
        CollectionsFixture collections;
        const Document::Pointer paper = CollectionsFixture::document(QStringLiteral("Dragged"));
        collections.library->addDocuments({paper});
        QScopedPointer<QMimeData> data(collections.dragData({paper}));
        QVERIFY(data->hasFormat(QStringLiteral("text/x-corvanta-temporary-document-list")));
        // The bytes and the document count are taken before handling, to be compared afterwards.
        const QByteArray before
                = data->data(QStringLiteral("text/x-corvanta-temporary-document-list"));
        const int count = collections.library->count();

        DocumentsDropHandler handler(nullptr);
        ImportDropHandler import(nullptr);
        QSignalSpy imports(&import, &ImportDropHandler::importFromUrls);
        // Only a move is offered, so the event starts with MoveAction, and finding it unchanged
        // shows that the handler chose no other action.
        QDropEvent drop(QPointF(5, 5), Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        drop.setAccepted(false);
        QVERIFY(handler.canHandle(&drop));
        QCOMPARE(handler.handle(&drop), GenericDropHandler::Handled);
        // Handled and accepted are separate results: the handler claims the drop through its
        // return value and leaves the event's flag false.
        QVERIFY(!drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::MoveAction);
        QCOMPARE(data->data(QStringLiteral("text/x-corvanta-temporary-document-list")), before);
        QCOMPARE(collections.library->count(), count);
        // The same event given to the import handler must be ignored, or dragging documents within
        // the program would start an import.
        QCOMPARE(import.handle(&drop), GenericDropHandler::Ignored);
        QCOMPARE(imports.count(), 0);

        QScopedPointer<QMimeData> urls(urlData());
        QDropEvent files(QPointF(5, 5), Qt::CopyAction, urls.data(), Qt::LeftButton,
                         Qt::NoModifier);
        QVERIFY(!handler.canHandle(&files));
        QCOMPARE(handler.handle(&files), GenericDropHandler::Ignored);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output is included below, after the
// full definition it needs.
CORVANTA_TEST_CLASS(DocumentDropHandlersTest)
#include "tst_DocumentDropHandlers.moc"
