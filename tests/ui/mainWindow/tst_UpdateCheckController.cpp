#include "ui/mainWindow/UpdateCheckController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

#include "common/ApiTestEnvironment.h"
#include "common/MessageBoxWatcher.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "shared/application/CorvantaLocale.h"
#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "ui/dialogs/UpdateFoundDialog.h"
#include "ui/webViews/WebView.h"
#include "ui/dialogs/InstallUpdatesDialog.h"
#include "ui/jobs/CancelButton.h"
#include "ui/jobs/JobTracker.h"

// Presses the install dialog's button of that text as soon as the dialog
// runs.
static void updateUiAnswerInstallDialog(const QString &buttonText)
{
    // Has to be called before the code that opens the dialog, because that code blocks until the
    // dialog closes. The timer looks every 10 ms and ignores other modal windows. It lives on the
    // heap since it outlasts this function.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, buttonText] {
        auto *dialog = qobject_cast<InstallUpdatesDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the click, which may run further events, so that a second timeout cannot
        // press again. The timer is emitting at this moment, hence deleteLater() instead of
        // delete.
        timer->stop();
        timer->deleteLater();
        const auto buttons = dialog->findChildren<QPushButton *>();
        for (QPushButton *button : buttons) {
            if (button->text() == buttonText) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        // Without a matching button the dialog is closed anyway, so the child ends with a wrong
        // result instead of hanging.
        dialog->reject();
    });
    timer->start(10);
}

// A program run that has downloaded an update into the folder named in the
// environment, with the installed program in the application folder named
// there; the main window is a plain window that the controller may close.
struct UpdateUiChildRun
{
    // Declared before the controller, which takes its address, and so destroyed after it.
    QWidget window;
    UpdateCheckController controller {&window};
    // The parent writes these variables with toLocal8Bit(), so they are read back the same way.
    QString download = QString::fromLocal8Bit(qgetenv("CORVANTA_TEST_UPDATE_DOWNLOAD"));

    UpdateUiChildRun()
    {
        // Shown before anything else, because report() tells a closed window from an open one by
        // its visibility.
        window.show();
        // Makes the application folder of the test the place where the updater is looked for,
        // instead of the folder of the test program. The file "Corvanta" itself is not created
        // there.
        controller.setApplicationFilePath(
                QString::fromLocal8Bit(qgetenv("CORVANTA_TEST_UPDATE_APP"))
                + QStringLiteral("/Corvanta"));
    }
    // The parent searches the child's output for "window open" or "window closed", so the wording
    // has to match on both sides.
    void report() const { printf("window %s\n", window.isVisible() ? "open" : "closed"); }
};

static int updateUiInstallNow()
{
    UpdateUiChildRun run;
    updateUiAnswerInstallDialog(QStringLiteral("Install Now"));
    run.controller.applyDownloadedUpdates(run.download);
    run.report();
    return 0;
}
// Registers the function under the name that the parent passes to TestRegistry::runChild().
CORVANTA_TEST_CHILD(updateUiInstallNow, updateUiInstallNow)

// The close event and the destructor of the main window both ask.
static int updateUiInstallLater()
{
    UpdateUiChildRun run;
    updateUiAnswerInstallDialog(QStringLiteral("Install Later"));
    run.controller.applyDownloadedUpdates(run.download);
    // Reported before the prompts, since choosing "Install Later" must leave the window open at
    // this point.
    run.report();
    run.controller.promptToInstallOnExit();
    // The second call must not start the updater again. The parent notices a repeat because the
    // script adds one line for each run.
    run.controller.promptToInstallOnExit();
    return 0;
}
CORVANTA_TEST_CHILD(updateUiInstallLater, updateUiInstallLater)

// The application folder has no updater at first; once the failure is
// shown, one appears, and a later "Install Later" and close must not use it.
static int updateUiStartFails()
{
    UpdateUiChildRun run;
    MessageBoxWatcher boxes;
    updateUiAnswerInstallDialog(QStringLiteral("Install Now"));
    run.controller.applyDownloadedUpdates(run.download);
    // The text and the informative text are joined by a bar, and the parent compares the part up
    // to and including it.
    printf("boxes %d: %s | %s\n", boxes.count(), qPrintable(boxes.text()),
           qPrintable(boxes.informativeText()));
    run.report();
    // QFile::copy() keeps the permissions, so the copy can be run. From here on a further attempt
    // would succeed and leave a record, which is what the parent looks for.
    QFile::copy(QString::fromLocal8Bit(qgetenv("CORVANTA_TEST_UPDATE_RECORDER")),
                QString::fromLocal8Bit(qgetenv("CORVANTA_TEST_UPDATE_APP"))
                        + QStringLiteral("/Updater"));
    updateUiAnswerInstallDialog(QStringLiteral("Install Later"));
    run.controller.applyDownloadedUpdates(run.download);
    run.controller.promptToInstallOnExit();
    return 0;
}
CORVANTA_TEST_CHILD(updateUiStartFails, updateUiStartFails)

// The update server on 127.0.0.1 (TLS with the tests' certificate) as the
// configured server, the running version 1.2.3 and a controller under a
// stand-in main window.
class UpdateCheckControllerTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    // The update server is the account's server, so the web view renews
    // the session's token before it shows the changelog.
    std::unique_ptr<ApiTestEnvironment> m_api;
    // The controller holds a plain pointer to this window, so cleanup() resets the controller
    // first.
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<UpdateCheckController> m_controller;
    QString m_oldVersion;
    // The server's handler reads the list and the files at each request, so a test can fill them
    // after init() has installed the handler. The files are keyed by their full request path.
    QByteArray m_fileList;
    QMap<QByteArray, TestHttpServer::Response> m_files;

    // Written into the file list by offerFile() as hex digits, against which the downloaded bytes
    // are checked.
    static QByteArray sha1Hex(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    }

    // The folder on the server depends on the running version, which initTestCase() sets to 1.2.3,
    // and on the platform. With another version the scripted paths would not be requested.
    QByteArray basePath() const
    {
        return "/autoupdates/from-1.2.3/" + UpdateDownloader::platformName().toUtf8();
    }

    // The title is what the tests wait for to know that the web view has loaded the page. The page
    // is requested twice, by the check and by the web view, and "no-store" keeps the second
    // request from being answered out of a cache.
    static TestHttpServer::Response changelogPage(int delayMs = 0)
    {
        TestHttpServer::Response response = TestHttpServer::text(
                200,
                "<html><head><title>Changes in 2.0</title></head><body>New things</body></html>",
                "text/html");
        response.header("Cache-Control", "no-store");
        response.delayMs = delayMs;
        return response;
    }

    // A missing changelog is the server's way of saying that there is no newer version.
    static TestHttpServer::Response notFound(int delayMs = 0)
    {
        TestHttpServer::Response response = TestHttpServer::text(404, "none");
        response.delayMs = delayMs;
        return response;
    }

    // Stores host and port without a scheme. The value stays until another call replaces it or
    // cleanupTestCase() removes it.
    void useServer(quint16 port)
    {
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("127.0.0.1:%1").arg(port),
                                     Settings::RunOnlyStorage);
    }

    // The responses answer successive requests in this order: the first goes to the check and the
    // second to the web view showing the page.
    void answerChangelog(const QList<TestHttpServer::Response> &responses)
    {
        m_server->script(basePath() + "/changelog.html", responses);
    }

    // One file of the update in the file list, served with this response.
    void offerFile(const QByteArray &name, const QByteArray &body,
                   const TestHttpServer::Response &response)
    {
        // Size and hash are computed from the body, while the response is passed separately. A
        // test can so announce one content and serve another, or only part of it. Each call
        // replaces the list, so it names one file at a time.
        m_fileList = "<?xml version=\"1.0\"?>\n<update><install><file><name>" + name
                + "</name><size>" + QByteArray::number(body.size()) + "</size><hash>"
                + sha1Hex(body)
                + "</hash><permissions>30549</permissions></file></install></update>\n";
        m_files.insert(basePath() + '/' + name, response);
    }

    // The buttons' texts, the default one first.
    static QStringList buttonTexts(const UpdateFoundDialog *dialog)
    {
        // Putting the default button first makes the expected lists prove two things: {"Install",
        // "Not Now"} holds only when "Install" is the default.
        QStringList texts;
        const auto buttons = dialog->buttonBox()->buttons();
        for (QAbstractButton *button : buttons) {
            auto *push = qobject_cast<QPushButton *>(button);
            if (push && push->isDefault())
                texts.prepend(button->text());
            else
                texts.append(button->text());
        }
        return texts;
    }

    // The dialog's status line as shown (empty when its container is hidden).
    static QString shownText(const UpdateFoundDialog *dialog)
    {
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("updateStatusLabel"));
        return label && label->isVisible() ? label->text() : QString();
    }

    // The download folders in the temporary folder.
    static QStringList updateFolders()
    {
        // Folders of other runs may be there as well, so callers compare with a list taken earlier
        // instead of expecting none.
        return QDir::temp().entryList({QStringLiteral("corvantaDorazerUpdateDownload-*")},
                                      QDir::Dirs);
    }

    // Dialogs with a parent are top-level widgets too, so this also finds a dialog that the
    // controller no longer returns from dialog(). Hidden ones are left out, since a silent check
    // prepares its dialog before showing it.
    static QList<UpdateFoundDialog *> visibleUpdateDialogs()
    {
        QList<UpdateFoundDialog *> dialogs;
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            if (auto *dialog = qobject_cast<UpdateFoundDialog *>(widget)) {
                if (dialog->isVisible())
                    dialogs << dialog;
            }
        }
        return dialogs;
    }

    // A found update in an explicit check, with its page loaded; null when
    // it did not load in time.
    UpdateFoundDialog *openFoundDialog()
    {
        answerChangelog({changelogPage(), changelogPage()});
        m_controller->checkForUpdates();
        QElapsedTimer waited;
        waited.start();
        // A plain loop, because the QTRY macros return without a value and cannot be used in a
        // function that returns a pointer. The dialog is fetched anew on each pass, as it may not
        // exist yet.
        while (!(m_controller->dialog()
                 && m_controller->dialog()->webView()->title() == QLatin1String("Changes in 2.0"))
               && waited.elapsed() < 15000)
            QTest::qWait(20);
        return m_controller->dialog() && m_controller->dialog()->isVisible()
                ? m_controller->dialog()
                : nullptr;
    }

    // Qt reports owner bits loosely when the tests run as root.
    static int unixMode(const QString &path)
    {
        struct stat status;
        // The mask keeps the permission bits and drops the file type. A failed stat gives -1,
        // which equals no expected mode.
        return ::stat(QFile::encodeName(path).constData(), &status) == 0
                ? int(status.st_mode & 07777)
                : -1;
    }

    static void writeExecutable(const QString &path, const QByteArray &script)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
        // Closed before it is ever run, as a system may refuse to execute a file that is still
        // open for writing.
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ExeOwner | QFileDevice::ReadUser
                                    | QFileDevice::ExeUser));
    }

private slots:
    void initTestCase()
    {
        // Comes before the first connection, since the checks go over TLS with the tests' own
        // certificate.
        TestHttpServer::trustTestCertificate();
        m_oldVersion = QCoreApplication::applicationVersion();
        // This version appears in basePath() and in the "latest version" text that the tests
        // expect.
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    }

    void cleanupTestCase()
    {
        // Version and server setting belong to the whole process, so both are put back for
        // whatever runs after this class.
        QCoreApplication::setApplicationVersion(m_oldVersion);
        Settings::global()->remove(Settings::CorvantaWeb_Server);
    }

    void init()
    {
        m_api.reset(new ApiTestEnvironment);
        // Any request to the account server is answered with new tokens, so the renewal succeeds
        // and the changelog can load.
        m_api->server.setHandler([](const TestHttpServer::Request &) {
            return ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                              QStringLiteral("refresh-2"));
        });
        m_server.reset(new TestHttpServer(true));
        // Looks for the file list first, then for an offered file. The handler runs at request
        // time, so it sees what the test has filled in by then.
        m_server->setHandler([this](const TestHttpServer::Request &request) {
            if (request.path().endsWith("/file_list.xml"))
                return TestHttpServer::text(200, m_fileList, "application/xml");
            if (m_files.contains(request.path()))
                return m_files.value(request.path());
            // Anything not offered is missing, which a changelog check takes as being up to date.
            return TestHttpServer::text(404, "none");
        });
        // Possible only now, as the port is known once the server exists, and needed before a
        // check reads the setting.
        useServer(m_server->serverPort());
        m_window.reset(new QWidget);
        m_window->show();
        m_controller.reset(new UpdateCheckController(m_window.get()));
        m_files.clear();
        m_fileList.clear();
    }

    void cleanup()
    {
        // The order matters: the controller goes before the window it points to, the window takes
        // the dialogs and their web views along, and the servers go last, when nothing uses them
        // any more.
        m_controller.reset();
        // The dialogs are the window's children.
        m_window.reset();
        m_server.reset();
        m_api.reset();
        // A process-wide switch that explicitCheckShowsTheAnswer() sets. It is reset here because
        // cleanup() also runs after a failed test.
        Platform::setUnixDistroBuild(false);
    }

    void explicitCheckShowsTheAnswer_data()
    {
        QTest::addColumn<int>("status"); // 0: nothing listens
        QTest::addColumn<bool>("distribution");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("up to date")
                << 404 << false << "Corvanta Update"
                << "You are using the latest version of Corvanta Dorazer (1.2.3)"
                << QStringList {"Close"};
        // The text is only the fixed beginning here, as the reason for the failure follows it and
        // differs between systems.
        QTest::newRow("refused") << 0 << false << "Corvanta Update"
                                 << "Corvanta Dorazer was unable to check for a newer version: "
                                 << QStringList {"Close"};
        // An empty text stands for a hidden status line, since the web view takes its place.
        QTest::newRow("found") << 200 << false << "Update Found"
                               << "" << QStringList {"Install", "Not Now"};
        QTest::newRow("found, distribution build") << 200 << true << "Update Found"
                                                   << "" << QStringList {"Close"};
    }

    void explicitCheckShowsTheAnswer()
    {
        QFETCH(int, status);
        QFETCH(bool, distribution);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        // Set before the check, so that the dialog chooses its buttons by it: a distribution build
        // offers only "Close", even when an update is found.
        Platform::setUnixDistroBuild(distribution);
        if (status == 0)
            useServer(TestHttpServer::closedPort());
        else if (status == 404)
            answerChangelog({notFound()});
        else
            answerChangelog({changelogPage(), changelogPage()});

        m_controller->checkForUpdates();
        UpdateFoundDialog *dialog = m_controller->dialog();
        // Checked before any event is processed, so the dialog must be shown by the call itself
        // and not by the server's answer.
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Checking for Updates"));
        QCOMPARE(shownText(dialog), QStringLiteral("Checking for Updates..."));

        QTRY_COMPARE_WITH_TIMEOUT(dialog->windowTitle(), title, 10000);
        // The window title changes with the check's answer, but the page arrives with a later
        // request, so it gets a wait of its own.
        if (status == 200) {
            QTRY_COMPARE_WITH_TIMEOUT(dialog->webView()->title(), QStringLiteral("Changes in 2.0"),
                                      15000);
            QVERIFY(dialog->webView()->isVisible());
            QCOMPARE(dialog->webView()->size(), QSize(550, 400));
            QVERIFY(shownText(dialog).isEmpty());
        } else {
            QVERIFY(!dialog->webView()->isVisible());
            QVERIFY(shownText(dialog).startsWith(text));
            // The refused case must add a reason after the fixed beginning, while the up to date
            // text has to match in full.
            if (status == 0)
                QVERIFY(shownText(dialog).size() > text.size());
            else
                QCOMPARE(shownText(dialog), text);
        }
        QVERIFY(dialog->isVisible());
        QCOMPARE(buttonTexts(dialog), buttons);
        QCOMPARE(visibleUpdateDialogs().size(), 1);
    }

    // Both forms of the server setting reach the update server, over https
    // either way: a local stand-in's "http" is not used for code.
    void checkReachesTheServerOfEitherForm_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("host and port") << "127.0.0.1:%1";
        QTest::newRow("local stand-in's URL") << "http://127.0.0.1:%1";
    }

    void checkReachesTheServerOfEitherForm()
    {
        QFETCH(QString, server);
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     server.arg(m_server->serverPort()), Settings::RunOnlyStorage);
        answerChangelog({notFound()});
        m_controller->checkForUpdates();
        UpdateFoundDialog *dialog = m_controller->dialog();
        QVERIFY(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(dialog->windowTitle(), QStringLiteral("Corvanta Update"), 10000);
        QCOMPARE(shownText(dialog),
                 QStringLiteral("You are using the latest version of Corvanta Dorazer (1.2.3)"));
        // The server speaks TLS only, so a request counted here came over https even when the
        // setting says "http".
        QCOMPARE(m_server->requestsTo(basePath() + "/changelog.html").size(), 1);
    }

    void secondExplicitCheckReplacesTheDialog()
    {
        answerChangelog({changelogPage(), changelogPage()});
        m_controller->checkForUpdates();
        // A guarded pointer, because the second check deletes this dialog and the test waits for
        // it to become null.
        QPointer<UpdateFoundDialog> first = m_controller->dialog();
        QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), QStringLiteral("Update Found"), 10000);

        TestHttpServer::Response hanging;
        // An answer that never comes holds the second check in its first state, so title and text
        // can be compared without a race.
        hanging.hang = true;
        answerChangelog({hanging});
        m_controller->checkForUpdates();
        QTRY_VERIFY(!first);
        UpdateFoundDialog *second = m_controller->dialog();
        QVERIFY(second && second->isVisible());
        QCOMPARE(second->windowTitle(), QStringLiteral("Checking for Updates"));
        QCOMPARE(shownText(second), QStringLiteral("Checking for Updates..."));
        QCOMPARE(visibleUpdateDialogs().size(), 1);
    }

    void silentCheckShowsOnlyAFoundUpdate_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("up to date") << 404;
        QTest::newRow("refused") << 0;
        QTest::newRow("found") << 200;
    }

    void silentCheckShowsOnlyAFoundUpdate()
    {
        QFETCH(int, status);
        if (status == 0)
            useServer(TestHttpServer::closedPort());
        else if (status == 404)
            answerChangelog({notFound()});
        // The page itself comes late, so the dialog waits for it.
        else
            answerChangelog({changelogPage(), changelogPage(1500)});

        // Taken before the check, so that a folder made by it stands out.
        const QStringList foldersBefore = updateFolders();
        m_controller->silentCheckForUpdates();
        UpdateDownloader *downloader = m_controller->downloader();
        // The spies can be attached after the check has started, because its answer arrives
        // through the event loop, which has not run since.
        QSignalSpy found(downloader, &UpdateDownloader::changelogFound);
        QSignalSpy notFoundSpy(downloader, &UpdateDownloader::changelogNotFound);
        QSignalSpy failed(downloader, &UpdateDownloader::changelogCheckFailed);
        // The three signals are the possible outcomes of a check, and exactly one of them has to
        // come.
        QTRY_COMPARE_WITH_TIMEOUT(found.count() + notFoundSpy.count() + failed.count(), 1, 10000);
        // Gives a dialog that should not appear the time to do so before its absence is tested.
        QTest::qWait(100);
        // Nothing is downloaded yet, so nothing is left in the temporary folder.
        QCOMPARE(updateFolders(), foldersBefore);
        if (status != 200) {
            QVERIFY(!m_controller->dialog());
            QVERIFY(visibleUpdateDialogs().isEmpty());
            return;
        }
        QVERIFY(m_controller->dialog());
        // The check has been answered, but the page takes 1500 ms. The dialog exists by now, about
        // 100 ms after the answer, and must stay hidden until the page is there.
        QVERIFY(!m_controller->dialog()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(m_controller->dialog()->isVisible(), 15000);
        QCOMPARE(m_controller->dialog()->webView()->title(), QStringLiteral("Changes in 2.0"));
        QCOMPARE(buttonTexts(m_controller->dialog()), (QStringList {"Install", "Not Now"}));
    }

    void closedCheckingDialogReopensOnlyForAnUpdate_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("up to date") << 404;
        QTest::newRow("found") << 200;
    }

    void closedCheckingDialogReopensOnlyForAnUpdate()
    {
        QFETCH(int, status);
        // The delay of 500 ms leaves time to close the dialog while the check is still running.
        if (status == 404)
            answerChangelog({notFound(500)});
        else
            answerChangelog({changelogPage(500), changelogPage()});
        m_controller->checkForUpdates();
        QPointer<UpdateFoundDialog> checking = m_controller->dialog();
        QSignalSpy answered(m_controller->downloader(), &UpdateDownloader::changelogNotFound);
        QTest::mouseClick(checking->button(QDialogButtonBox::Close), Qt::LeftButton);
        // Closing deletes the dialog but does not stop the check, whose answer is awaited below.
        QTRY_VERIFY(!checking);
        QVERIFY(visibleUpdateDialogs().isEmpty());

        if (status == 404) {
            QTRY_COMPARE_WITH_TIMEOUT(answered.count(), 1, 10000);
            // The signal alone proves little, as a dialog could still open just after it, hence
            // the extra wait.
            QTest::qWait(300);
            QVERIFY(visibleUpdateDialogs().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(visibleUpdateDialogs().size(), 1, 15000);
        // Necessarily a new dialog, since the first one is gone.
        UpdateFoundDialog *reopened = visibleUpdateDialogs().first();
        QCOMPARE(reopened->windowTitle(), QStringLiteral("Update Found"));
        QCOMPARE(reopened->webView()->title(), QStringLiteral("Changes in 2.0"));
    }

    void downloadRunsAsACancellableJob()
    {
        // Part of the file arrives, the rest never does.
        const QByteArray body(3000, 'u');
        // Announces 3000 bytes, sends 1000 and keeps the connection open. The download therefore
        // stays at one third and cannot finish before the test cancels it.
        TestHttpServer::Response partial
                = TestHttpServer::text(200, body.left(1000), "application/octet-stream");
        partial.contentLength = 3000;
        partial.keepOpen = true;
        // The network layer holds back progress that comes within 150 ms.
        partial.delayMs = 400;
        offerFile("app.bin", body, partial);
        UpdateFoundDialog *dialog = openFoundDialog();
        QVERIFY(dialog);

        JobTracker tracker;
        tracker.resize(900, 30);
        tracker.show();
        // Queued, so the tracker takes the job from the event loop and not inside the controller's
        // own call. The test therefore waits for activeJobs() separately from the signal.
        connect(m_controller.get(), &UpdateCheckController::downloadStarted, &tracker,
                &JobTracker::addJob, Qt::QueuedConnection);
        QSignalSpy started(m_controller.get(), &UpdateCheckController::downloadStarted);
        QSignalSpy canceled(m_controller->downloader(), &UpdateDownloader::downloadCanceled);
        // The dialog's buttons answer through a queued connection.
        QTest::mouseClick(dialog->button(QDialogButtonBox::Yes), Qt::LeftButton);
        QTRY_COMPARE(started.count(), 1);
        QTRY_COMPARE(tracker.activeJobs(), 1);

        auto *label = tracker.findChild<QLabel *>();
        // Built with the same formatter as the label, so the comparison does not depend on the
        // locale's number format.
        const QString expected = QStringLiteral("Downloading updates - %1 of %2 completed")
                                         .arg(CorvantaLocale::formatByteSize(1000, 1),
                                              CorvantaLocale::formatByteSize(3000, 1));
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), expected, 10000);

        // Watching starts before the cancel click, so a box raised by it would be counted.
        MessageBoxWatcher boxes;
        auto *cancel = tracker.findChild<CancelButton *>();
        QVERIFY(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        // Checked without waiting: the click cancels the download directly. The tracker drops the
        // job later, through events.
        QCOMPARE(canceled.count(), 1);
        QTRY_COMPARE(tracker.activeJobs(), 0);
        // A download cancelled by the user is not an error, so no message box may follow, not even
        // a late one.
        QTest::qWait(200);
        QCOMPARE(boxes.count(), 0);
    }

    void failedDownloadIsShownAndEndsTheJob()
    {
        // The list announces 15 bytes and their hash, but the server sends 11 other bytes. The
        // message expected below names the hash, not the size.
        offerFile("app.bin", "the right bytes", TestHttpServer::text(200, "other bytes"));
        UpdateFoundDialog *dialog = openFoundDialog();
        QVERIFY(dialog);
        WorkerJob::Pointer job;
        // Keeps a reference to the job, so that its end can be watched even when the controller
        // has let go of it.
        connect(m_controller.get(), &UpdateCheckController::downloadStarted, this,
                [&job](WorkerJob::Pointer started) { job = started; });
        MessageBoxWatcher boxes;
        QTest::mouseClick(dialog->button(QDialogButtonBox::Yes), Qt::LeftButton);
        QTRY_VERIFY(job);
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.count(), 1, 10000);
        QCOMPARE(boxes.title(), QStringLiteral("Update Problem"));
        QCOMPARE(boxes.text(), QStringLiteral("There was a problem downloading the update."));
        QVERIFY(boxes.informativeText().contains(
                QLatin1String("Downloaded file hash does not match for file app.bin")));
        // A failed download has to finish its job as well, or it would stay in the job display.
        QTRY_COMPARE(finished.count(), 1);
    }

    void completedDownloadAsksHowToInstall()
    {
        offerFile("app.bin", "the new program", TestHttpServer::text(200, "the new program"));
        UpdateFoundDialog *dialog = openFoundDialog();
        QVERIFY(dialog);
        QString question;
        QTimer probe;
        // Runs while the modal dialog blocks the controller. It notes the title and the label,
        // joined by a bar, and then rejects the dialog so that the download's handling can return.
        connect(&probe, &QTimer::timeout, [&question] {
            if (auto *install
                = qobject_cast<InstallUpdatesDialog *>(QApplication::activeModalWidget())) {
                question = install->windowTitle() + QLatin1Char('|')
                        + install->findChild<QLabel *>(QStringLiteral("label"))->text();
                install->reject();
            }
        });
        // Started before the click, because the dialog opens from within the event loop that the
        // waits below run.
        probe.start(10);
        QSignalSpy completed(m_controller->downloader(), &UpdateDownloader::downloadCompleted);
        const QStringList foldersBefore = updateFolders();
        QTest::mouseClick(dialog->button(QDialogButtonBox::Yes), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 10000);
        // The download made one private folder of its own.
        const QStringList folders = updateFolders();
        QCOMPARE(folders.size(), foldersBefore.size() + 1);
        // The signal's first argument is the folder that holds the downloaded files.
        const QString location = completed.first().first().toString();
        QCOMPARE(QFileInfo(location).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QVERIFY(folders.contains(QFileInfo(location).fileName()));
        // Only the owner may enter the folder, because programs are taken from it and installed.
        QCOMPARE(unixMode(location), 0700);
        QTRY_VERIFY(!question.isEmpty());
        QVERIFY(question.startsWith(
                QStringLiteral("Update Downloaded|To install the downloaded update")));
        // Rejecting the dialog leaves the downloaded files where they are.
        QFile saved(location + QStringLiteral("/app.bin"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("the new program"));
        // Left without a choice, the main window stays.
        QVERIFY(m_window->isVisible());
    }

    // The rows cover both choices in the dialog. With dependencies, the updater gets copies of
    // itself and its libraries to run from, so that it does not replace files it is using.
    void handOverToTheUpdater_data()
    {
        QTest::addColumn<QString>("child");
        QTest::addColumn<bool>("dependencies");
        QTest::addColumn<QString>("window");
        QTest::newRow("install now") << "updateUiInstallNow" << false << "closed";
        QTest::newRow("install now, updater needs copies")
                << "updateUiInstallNow" << true << "closed";
        QTest::newRow("install later, both ask on closing")
                << "updateUiInstallLater" << false << "open";
    }

    void handOverToTheUpdater()
    {
        QFETCH(QString, child);
        QFETCH(bool, dependencies);
        QFETCH(QString, window);
        QTemporaryDir root;
        const QString app = root.filePath(QStringLiteral("app"));
        const QString download = root.filePath(QStringLiteral("download"));
        const QString record = root.filePath(QStringLiteral("record"));
        QVERIFY(QDir().mkpath(app) && QDir().mkpath(download + QStringLiteral("/lib")));
        // The script adds a line to the ".runs" file for each start, then writes the number of
        // arguments, the arguments and its working folder. It writes under another name and
        // renames at the end, so the record appears only when complete and the parent can simply
        // wait for it to exist.
        writeExecutable(
                app + QStringLiteral("/Updater"),
                "#!/bin/sh\necho run >> \"$CORVANTA_TEST_UPDATER_RECORD.runs\"\n"
                "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; pwd; } > "
                "\"$CORVANTA_TEST_UPDATER_RECORD.tmp\"\n"
                "mv \"$CORVANTA_TEST_UPDATER_RECORD.tmp\" \"$CORVANTA_TEST_UPDATER_RECORD\"\n");
        QByteArray list = "<update><install><file><name>Corvanta</name></file>";
        if (dependencies) {
            // One library comes with the download and the other exists only in the application
            // folder, so both sources of copies are used.
            QFile updated(download + QStringLiteral("/lib/libnew.so"));
            QVERIFY(updated.open(QIODevice::WriteOnly));
            updated.write("new library");
            updated.close();
            QFile unchanged(app + QStringLiteral("/libold.so"));
            QVERIFY(unchanged.open(QIODevice::WriteOnly));
            unchanged.write("old library");
            unchanged.close();
            // An unusual read-only mode, so the check at the end can tell a kept mode from a
            // default one.
            QVERIFY(unchanged.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser
                                             | QFileDevice::ReadGroup));
            list += "<file><name>lib/libnew.so</name><permissions>30549</permissions></file>"
                    "</install><dependencies><file>Updater</file><file>lib/libnew.so</file>"
                    "<file>libold.so</file></dependencies></update>";
        } else {
            list += "</install><dependencies><file>Updater</file></dependencies></update>";
        }
        QFile script(download + QStringLiteral("/file_list.xml"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(list);
        script.close();

        // Set before the child starts, which passes the record's path on to the updater it
        // launches.
        qputenv("CORVANTA_TEST_UPDATE_APP", app.toLocal8Bit());
        qputenv("CORVANTA_TEST_UPDATE_DOWNLOAD", download.toLocal8Bit());
        qputenv("CORVANTA_TEST_UPDATER_RECORD", record.toLocal8Bit());
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(child, nullptr, &output), 0);
        QVERIFY2(output.contains("window " + window.toUtf8()), output.constData());

        // The updater may still be running when the child has ended, so its record is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
        // Leaves time for a second start to add its line before the runs are counted.
        QTest::qWait(300);
        QFile runs(record + QStringLiteral(".runs"));
        QVERIFY(runs.open(QIODevice::ReadOnly));
        QCOMPARE(runs.readAll(), QByteArray("run\n"));
        QFile recorded(record);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        const QStringList lines
                = QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("6"));
        QCOMPARE(lines.value(1), QStringLiteral("AppFileName=Corvanta"));
        QCOMPARE(lines.value(2), QStringLiteral("CurrentDir=") + app);
        QCOMPARE(lines.value(3), QStringLiteral("TempDir=") + download);
        const QString upTmp = download + QStringLiteral("/up.tmp");
        // The updater runs in "up.tmp" when it needs copies and in the application folder
        // otherwise. The canonical path is used because pwd may print the path with links
        // resolved.
        QCOMPARE(lines.value(7), QFileInfo(dependencies ? upTmp : app).canonicalFilePath());
        QCOMPARE(QFileInfo::exists(upTmp), dependencies);
        if (dependencies) {
            QFile copied(upTmp + QStringLiteral("/lib/libnew.so"));
            QVERIFY(copied.open(QIODevice::ReadOnly));
            QCOMPARE(copied.readAll(), QByteArray("new library"));
            // The file was written without execute permission, so this mode comes from the
            // permissions in the file list. The other library has no entry there and keeps the
            // mode it had in the application folder.
            QCOMPARE(unixMode(copied.fileName()), 0755);
            QCOMPARE(unixMode(upTmp + QStringLiteral("/libold.so")), 0440);
        }
    }

    void failedStartIsShownAndNotRepeated()
    {
        QTemporaryDir root;
        const QString app = root.filePath(QStringLiteral("app"));
        const QString download = root.filePath(QStringLiteral("download"));
        const QString record = root.filePath(QStringLiteral("record"));
        // The application folder stays empty, so the first start has to fail for want of an
        // updater.
        QVERIFY(QDir().mkpath(app) && QDir().mkpath(download));
        // Kept outside the application folder until the child has seen the failure and copies it
        // in as "Updater".
        const QString recorder = root.filePath(QStringLiteral("recorder"));
        writeExecutable(recorder, "#!/bin/sh\necho run >> \"$CORVANTA_TEST_UPDATER_RECORD\"\n");
        QFile script(download + QStringLiteral("/file_list.xml"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("<update><install><file><name>Corvanta</name></file></install></update>");
        script.close();

        qputenv("CORVANTA_TEST_UPDATE_APP", app.toLocal8Bit());
        qputenv("CORVANTA_TEST_UPDATE_DOWNLOAD", download.toLocal8Bit());
        qputenv("CORVANTA_TEST_UPDATE_RECORDER", recorder.toLocal8Bit());
        qputenv("CORVANTA_TEST_UPDATER_RECORD", record.toLocal8Bit());
        QByteArray output;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("updateUiStartFails"), nullptr, &output), 0);
        // Exactly one box: the later "Install Later" and the prompt on closing must not report the
        // failure again.
        QVERIFY2(output.contains("boxes 1: There was a problem installing the update. |"),
                 output.constData());
        QVERIFY(output.contains("Unable to start the updater"));
        // After a failed start the program has to stay usable, so the window is still open.
        QVERIFY2(output.contains("window open"), output.constData());
        // The updater that appeared afterwards was never started.
        QVERIFY(QFileInfo::exists(app + QStringLiteral("/Updater")));
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(record));
    }
};

CORVANTA_TEST_CLASS(UpdateCheckControllerTest)
#include "tst_UpdateCheckController.moc"
