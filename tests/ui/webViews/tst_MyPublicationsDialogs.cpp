/*
 * Drives the windows around My Publications with clicks and drag events: the warning before papers
 * are added, the import that waits for its answer, the container that turns between two pages, and
 * the page that takes dropped files. A modal warning blocks the call under test, so whatever
 * answers it is set up beforehand and runs from inside the dialog's event loop. The user's answer
 * is then checked in the return value, the stored setting and the event log. That setting decides
 * whether the warning appears at all, so it is removed around each test.
 */
#include "ui/StoredGlobalSetting.h"
#include "ui/WebDialogTesting.h"
#include "common/MessageBoxWatcher.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"
#include "importExport/ImportJobFixture.h"

#include "data/CorvantaWebProfile.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/MyPublicationsFilter.h"
#include "localData/Event.h"
#include "localData/FakeEventLog.h"
#include "shared/settings/Settings.h"
#include "ui/lists/GenericDropHandler.h"
#include "ui/webViews/MyPublicationsContainerDialog.h"
#include "ui/webViews/MyPublicationsDragDropDialog.h"
#include "ui/webViews/MyPublicationsImportCollection.h"
#include "ui/webViews/MyPublicationsInfoDialog.h"
#include "ui/webViews/MyPublicationsWarning.h"
#include "ui/webViews/WebView.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

static void useSoftwareRenderingForMyPublicationsTests()
{
    WebDialogTesting::useSoftwareRendering();
}
// Runs during static initialisation, before main() creates the application object.
Q_CONSTRUCTOR_FUNCTION(useSoftwareRenderingForMyPublicationsTests)

// A drop handler that takes what it is told to.
class MyPublicationsTestDropHandler : public GenericDropHandler
{
public:
    explicit MyPublicationsTestDropHandler(bool takes)
        : GenericDropHandler(Handled, nullptr)
        , m_takes(takes)
    { }

    // The event is not looked at: the answer is fixed when the handler is made.
    bool canHandle(QDropEvent *) const override { return m_takes; }

    // Mutable because handle() is const and still has to count.
    mutable int offered = 0;
    Result handle(QDropEvent *event) const override
    {
        // Counted before the base class decides, so a drop that is refused counts as well. drops()
        // expects 1 for both kinds of handler.
        ++offered;
        return GenericDropHandler::handle(event);
    }

private:
    bool m_takes;
};

class MyPublicationsDialogsTest : public QObject
{
    Q_OBJECT

private:
    // Holds the import sources and gives the path of the dropped file. It is removed with the test
    // object.
    QTemporaryDir m_dir;

    // Each call makes a new profile with the same link, so a test can call it again to get the
    // expected address.
    static CorvantaWebProfile::Pointer profile()
    {
        CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
        profile->setLink(QUrl(QStringLiteral("https://www.example.org/profiles/ada-lovelace")));
        return profile;
    }

    // The titles run from Paper 0 to count - 1. For the warning the number matters: it is logged
    // as the documents count.
    static QList<Document::Pointer> papers(int count)
    {
        QList<Document::Pointer> list;
        for (int i = 0; i < count; ++i)
            list.append(CollectionsFixture::document(QStringLiteral("Paper %1").arg(i)));
        return list;
    }

    // Asks the loaded page itself, so the text may be missing until the page has been filled;
    // callers have to retry.
    static QString profileShown(MyPublicationsWarning *warning)
    {
        return WebDialogTesting::evaluate(
                       warning->webView(),
                       QStringLiteral("document.getElementById('profile').textContent"))
                .toString();
    }

    // A job whose plug-in hands back the documents.
    static ImportJob::Pointer job(const QList<Document::Pointer> &documents, const QString &path,
                                  QList<QSharedPointer<RecordingImportPlugin>> *plugins)
    {
        auto *plugin = new RecordingImportPlugin;
        plugin->setDocuments(documents);
        // The shared pointer in the caller's list owns the plug-in and the job gets the raw
        // pointer, so the list has to outlive the job.
        plugins->append(QSharedPointer<RecordingImportPlugin>(plugin));
        auto *device = new QBuffer;
        device->setData("@article{k, title={T}}");
        return ImportJob::create(plugin, device, QUrl::fromLocalFile(path));
    }

private slots:
    void initTestCase()
    {
        // Done once before any test creates a document.
        Document::initClass();
        QVERIFY(m_dir.isValid());
    }

    // Removed before as well as after: a value left by an earlier run would keep the warning from
    // appearing.
    void init() { Settings::global()->remove(Settings::General_SkipMyPublicationsWarning); }

    void cleanup() { Settings::global()->remove(Settings::General_SkipMyPublicationsWarning); }

    void skippedWarningAsksNothing()
    {
        Settings::global()->setValue(Settings::General_SkipMyPublicationsWarning, true);
        FakeEventLog log;
        bool dialogShown = false;
        // If a dialog did appear, the call below would block for good. The timer also fires inside
        // a dialog's event loop, so it notes the dialog and closes it, and the test fails instead
        // of hanging.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialogShown = true;
                modal->close();
            }
        });
        watcher.start(5);
        // With the setting on, the answer is yes without a question.
        QVERIFY(MyPublicationsWarning::okToAddToMyPublications(papers(2), profile(), &log,
                                                               nullptr));
        QVERIFY(!dialogShown);
        // Nobody answered anything, so there is no response to log.
        QCOMPARE(log.count(), 0);
    }

    void answers_data()
    {
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QVariant>("stored");
        // An invalid QVariant means nothing is stored: a cancelled dialog does not keep the tick.
        QTest::newRow("cancelled, box ticked") << true << false << QVariant();
        // Agreeing stores the state of the box even when it is not ticked, so false is written
        // rather than nothing.
        QTest::newRow("agreed, box unticked") << false << true << QVariant(false);
        QTest::newRow("agreed, box ticked") << true << true << QVariant(true);
    }

    void answers()
    {
        QFETCH(bool, tick);
        QFETCH(bool, agree);
        QFETCH(QVariant, stored);
        FakeEventLog log;
        QString title;
        QString okText;
        bool hasCancel = false;
        bool boxFirstInRow = false;
        QString boxText;
        QString shownProfile;
        // The function runs while okToAddToMyPublications() waits further down. It copies what it
        // sees into local variables, because the dialog is not there to ask after the call.
        WebDialogTesting::ModalAnswerer<MyPublicationsWarning> answerer(
                [&](MyPublicationsWarning *warning) {
                    title = warning->windowTitle();
                    okText = warning->button(QDialogButtonBox::Ok)->text();
                    hasCancel = warning->button(QDialogButtonBox::Cancel) != nullptr;
                    // The box must be the first item of the button row, ahead of the buttons.
                    boxFirstInRow = warning->buttonLayout()->itemAt(0)->widget()
                            == warning->doNotAskAgainBox();
                    boxText = warning->doNotAskAgainBox()->text();
                    // The page loads and gets the profile in its own time, so the text is read
                    // again and again until it matches.
                    QTRY_COMPARE_WITH_TIMEOUT(profileShown(warning), profile()->link().toString(),
                                              10000);
                    shownProfile = profileShown(warning);
                    // Clicked 5 pixels from the left edge at half height, where the box itself is
                    // drawn. The middle of a widget wider than its text would not react.
                    if (tick)
                        QTest::mouseClick(warning->doNotAskAgainBox(), Qt::LeftButton, {},
                                          QPoint(5, warning->doNotAskAgainBox()->height() / 2));
                    QTest::mouseClick(warning->button(agree ? QDialogButtonBox::Ok
                                                            : QDialogButtonBox::Cancel),
                                      Qt::LeftButton);
                });
        QCOMPARE(
                MyPublicationsWarning::okToAddToMyPublications(papers(3), profile(), &log, nullptr),
                agree);
        QCOMPARE(title, QStringLiteral("My Publications"));
        QCOMPARE(okText, QStringLiteral("I agree"));
        QVERIFY(hasCancel);
        QVERIFY(boxFirstInRow);
        QCOMPARE(boxText, QStringLiteral("Do not ask me again"));
        QCOMPARE(shownProfile, QStringLiteral("https://www.example.org/profiles/ada-lovelace"));

        QCOMPARE(storedGlobalSetting("SkipMyPublicationsWarning"), stored);
        // One event is logged for either answer, so declining leaves a record too.
        QCOMPARE(log.count(), 1);
        const Event event = log.fetchEvent(0);
        QCOMPARE(event.type(), Event::MyPublicationsDialogResponse);
        QCOMPARE(event.get(Event::DocumentsCount).toInt(), 3);
        QCOMPARE(event.get(Event::Status).toBool(), agree);
        // The event reports the box as it was, also on Cancel. In the first row it says true
        // although the setting stays unset.
        QCOMPARE(event.get(Event::DontAskAgainChecked).toBool(), tick);
    }

    // The address comes from the service: only a web link becomes a link.
    void profileLinksOfOtherSchemesAreNotShown()
    {
        CorvantaWebProfile::Pointer scripted = CorvantaWebProfile::create();
        // A URL that Qt accepts but that would run script if the page used it as a link.
        scripted->setLink(QUrl(QStringLiteral("javascript:alert(1)")));
        QString href;
        QString display;
        WebDialogTesting::ModalAnswerer<MyPublicationsWarning> answerer([&](MyPublicationsWarning
                                                                                    *warning) {
            // Waits until the channel object exists in the page; before that, an unfilled link
            // would prove nothing.
            QTRY_COMPARE_WITH_TIMEOUT(
                    WebDialogTesting::evaluate(warning->webView(),
                                               QStringLiteral("typeof corvantaDorazerChannel"))
                            .toString(),
                    QStringLiteral("object"), 10000);
            // The expected result is that nothing changes, and no signal tells of that. The pause
            // gives the page time to fill in the link if it were going to.
            QTest::qWait(500);
            href = WebDialogTesting::evaluate(
                           warning->webView(),
                           QStringLiteral(
                                   "document.getElementById('profile').getAttribute('href')"))
                           .toString();
            display = WebDialogTesting::evaluate(
                              warning->webView(),
                              QStringLiteral(
                                      "document.getElementById('profileLine').style.display"))
                              .toString();
            // Ends the blocking call below, which must then return false.
            warning->reject();
        });
        // Passes no event log; the warning must work without one.
        QVERIFY(!MyPublicationsWarning::okToAddToMyPublications(papers(1), scripted, nullptr,
                                                                nullptr));
        // The link keeps its placeholder target and its whole line is hidden.
        QCOMPARE(href, QStringLiteral("#"));
        QCOMPARE(display, QStringLiteral("none"));
    }

    void importAsksOnceBeforeAdding_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("declined") << false;
        QTest::newRow("agreed") << true;
    }

    void importAsksOnceBeforeAdding()
    {
        QFETCH(bool, agree);
        CollectionsFixture library;
        MyPublicationsFilter *publications = library.library->myPublicationsFilter();
        QVERIFY(publications);
        DocumentCopyMovePolicy policy;
        FakeEventLog log;
        // Declared before the jobs and so destroyed after them, which keeps the plug-ins alive as
        // long as the jobs.
        QList<QSharedPointer<RecordingImportPlugin>> plugins;
        const Document::Pointer first = CollectionsFixture::document(QStringLiteral("First"));
        const Document::Pointer second = CollectionsFixture::document(QStringLiteral("Second"));
        // Each job brings one document from its own file, so the two can be run one after the
        // other.
        const ImportJob::Pointer one
                = job({first}, writeImportSource(QDir(m_dir.path()), "one.bib", "@"), &plugins);
        const ImportJob::Pointer two
                = job({second}, writeImportSource(QDir(m_dir.path()), "two.bib", "@"), &plugins);
        QWidget window;
        MyPublicationsImportCollection collection({one, two}, publications, &policy,
                                                  library.store.store.data(), profile(), &log,
                                                  &window);
        // Connected before any job runs, so an early or repeated signal would be counted.
        QSignalSpy finished(&collection, &ImportJobCollection::allJobsFinished);

        // Starts as true, so the check below also fails if the question is never asked.
        bool publishedWhileAsking = true;
        WebDialogTesting::ModalAnswerer<MyPublicationsWarning> answerer(
                [&](MyPublicationsWarning *warning) {
                    // Nothing may sit in My Publications while the user thinks.
                    publishedWhileAsking = publications->accepts(first);
                    QTest::mouseClick(warning->button(agree ? QDialogButtonBox::Ok
                                                            : QDialogButtonBox::Cancel),
                                      Qt::LeftButton);
                });
        // Set up before the jobs run, as declining brings a message box that has to be answered.
        MessageBoxWatcher boxes;
        // The first job alone must bring up the question.
        runImportJobsOnTaskThread({one});
        QCOMPARE(answerer.count(), 1);
        QVERIFY(!publishedWhileAsking);
        // The second job goes by the answer already given: the number of warnings stays at 1.
        runImportJobsOnTaskThread({two});
        // Leaves time for a late second warning, which the next check would then count.
        QTest::qWait(200);
        QCOMPARE(answerer.count(), 1);
        // Sent once for the whole collection, not once for each job.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(log.count(), 1);

        // The message about where the documents go appears only after declining. After agreeing
        // there is nothing to tell.
        QCOMPARE(boxes.count(), agree ? 0 : 1);
        if (!agree) {
            QCOMPARE(boxes.title(), QStringLiteral("Corvanta Dorazer"));
            QCOMPARE(boxes.text(),
                     QStringLiteral("The imported documents will be moved to \"All Documents\""));
        }
        for (const Document::Pointer &document : {first, second}) {
            // The papers end up in the library with either answer; declining does not cancel the
            // import. The cast gives both sides of the comparison the same pointer type.
            QCOMPARE(document->group(), static_cast<Group *>(library.library));
            // What depends on the answer is whether My Publications takes them.
            QCOMPARE(publications->accepts(document), agree);
        }
        QVERIFY(collection.asked());
        QCOMPARE(collection.agreed(), agree);
    }

    void containerTurnsPages()
    {
        // The pages get no parent and are not deleted here: the container puts them in its stacked
        // widget, which becomes their parent.
        auto *dragDrop = new MyPublicationsDragDropDialog(nullptr);
        auto *info = new MyPublicationsInfoDialog(nullptr);
        MyPublicationsContainerDialog container(dragDrop, info, nullptr);
        container.resize(640, 420);
        container.show();
        // Clicks are sent to the window below, so it has to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&container, TestTime::scaled(5000)));
        auto *stack = container.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
        QVERIFY(stack);
        // Two pages come from the form, at indexes 0 and 1, and the two passed in follow them. An
        // index into the stack has to allow for that.
        QCOMPARE(stack->count(), 4);
        QCOMPARE(stack->widget(0)->objectName(), QStringLiteral("page"));
        QCOMPARE(stack->widget(1)->objectName(), QStringLiteral("page_2"));
        // The first page passed in is the one shown at the start.
        QCOMPARE(container.currentPage(), dragDrop);
        QVERIFY(dragDrop->isVisible());

        auto *header = dragDrop->findChild<QLabel *>(QStringLiteral("label"));
        QVERIFY(header && header->isVisible());
        QVERIFY(header->text().contains(QLatin1String("Track your published research")));
        auto *whatsThis = dragDrop->findChild<QPushButton *>(QStringLiteral("whatsThisPushButton"));
        QVERIFY(whatsThis);
        QCOMPARE(whatsThis->text(), QStringLiteral("What's this?"));
        // As the default button it answers the Enter key although it does not take the focus.
        QVERIFY(whatsThis->isDefault());
        QCOMPARE(whatsThis->focusPolicy(), Qt::NoFocus);
        QTest::mouseClick(whatsThis, Qt::LeftButton);
        QCOMPARE(container.currentPage(), info);
        // The stack shows one page at a time, so the other must be hidden.
        QVERIFY(info->isVisible() && !dragDrop->isVisible());
        auto *claim = info->findChild<QLabel *>(QStringLiteral("label_3"));
        QVERIFY(claim && claim->isVisible());
        QVERIFY(claim->text().contains(QLatin1String("Claim authorship")));
        auto *explanation = info->findChild<QLabel *>(QStringLiteral("label_4"));
        QVERIFY(explanation->wordWrap());
        QVERIFY(explanation->text().contains(
                QLatin1String("they will be automatically linked to your profile.")));
        auto *picture = info->findChild<QLabel *>(QStringLiteral("label_2"));
        // pixmap() is a null pointer if the label has no picture, so it is tested before its
        // content.
        QVERIFY(picture->pixmap() && !picture->pixmap()->isNull());

        auto *back = info->findChild<QPushButton *>(QStringLiteral("backPushButton"));
        QCOMPARE(back->text(), QStringLiteral("Back"));
        // Going back returns to the same page object, visible again.
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(container.currentPage(), dragDrop);
        QVERIFY(dragDrop->isVisible());
    }

    void importButtonAsksForTheImportDialog()
    {
        MyPublicationsDragDropDialog page(nullptr);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestTime::scaled(5000)));
        QSignalSpy imports(&page, &MyPublicationsDragDropDialog::importFiles);
        auto *button = page.findChild<QPushButton *>(QStringLiteral("importPushButton"));
        QVERIFY(button);
        // The line breaks and the space before the first inner one are part of the expected text.
        QCOMPARE(button->text(),
                 QStringLiteral("\nDrag and drop papers you've authored here \n(or click here to "
                                "add papers manually)\n"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(imports.count(), 1);
        // The signal names no file; its second argument tells which window asked.
        QCOMPARE(imports.first().at(0).toString(), QString());
        QCOMPARE(imports.first().at(1).toString(), QStringLiteral("MyPublicationsDragDropDialog"));
    }

    // Whether the drag may enter depends on the URLs alone, even with no handler set. Whether the
    // drop is accepted depends on the handler.
    void drops_data()
    {
        QTest::addColumn<bool>("withUrls");
        QTest::addColumn<int>("handler"); // -1 none, 0 ignores, 1 takes
        QTest::addColumn<bool>("entered");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("urls, handler takes them") << true << 1 << true << true;
        QTest::newRow("urls, handler ignores them") << true << 0 << true << false;
        QTest::newRow("urls, no handler") << true << -1 << true << false;
        QTest::newRow("text only") << false << 1 << false << false;
    }

    void drops()
    {
        QFETCH(bool, withUrls);
        QFETCH(int, handler);
        QFETCH(bool, entered);
        QFETCH(bool, dropped);
        MyPublicationsDragDropDialog page(nullptr);
        // Stays null for -1, and that null is passed on to the page as the case without a handler.
        QScopedPointer<MyPublicationsTestDropHandler> dropHandler(
                handler >= 0 ? new MyPublicationsTestDropHandler(handler == 1) : nullptr);
        page.setDropHandler(dropHandler.data());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestTime::scaled(5000)));
        QVERIFY(page.acceptDrops());

        QMimeData data;
        if (withUrls)
            data.setUrls({QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("mine.pdf")))});
        else
            data.setText(QStringLiteral("just text"));
        const QPoint at = page.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts from ignored, so an accepted state afterwards can only come from the page.
        enter.ignore();
        QApplication::sendEvent(&page, &enter);
        QCOMPARE(enter.isAccepted(), entered);
        // A refused drag brings no drop.
        if (!entered)
            return;

        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        drop.ignore();
        QApplication::sendEvent(&page, &drop);
        // In the row without a handler the drop has to stay ignored, and the page must cope with
        // the null pointer.
        QCOMPARE(drop.isAccepted(), dropped);
        // The page offers the drop to its handler exactly once, whether it is taken or not.
        if (dropHandler)
            QCOMPARE(dropHandler->offered, 1);
    }
};

CORVANTA_TEST_CLASS(MyPublicationsDialogsTest)
#include "tst_MyPublicationsDialogs.moc"
