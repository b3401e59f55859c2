/*
 * Opens the main window through a fixture and checks it from outside: by a menu text, the settings
 * file, raw HTTP requests to its local server and, after closing, the stored library. The port in
 * the global settings ties the HTTP tests to the server the window starts. The teardown test
 * leaves a title edit and a plug-in request pending, closes the fixture, and only then looks at
 * the socket, the port and the database, so its steps depend on their order.
 */
#include "common/TestRegistry.h"
#include "mainWindow/MainWindowFixture.h"
#include "ui/StoredGlobalSetting.h"

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/system/Platform.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/PropertiesContextMapper.h"
#include "wordProcessorIntegration/PluginServer.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>
#include <QtTest>

// What the window sets up for the account and the word-processor plug-ins,
// and what its teardown leaves behind.
class MainWindowLifecycleTest : public QObject
{
    Q_OBJECT

    static QByteArray httpExchange(int port, const QByteArray &request, int timeoutMs = 5000)
    {
        // Sends one request and gathers the answer until the blank line that ends the HTTP
        // headers; a Content-Length is not waited for. Without a connection the answer is empty,
        // and on a timeout it is whatever came in so far.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (!socket.waitForConnected(timeoutMs))
            return QByteArray();
        socket.write(request);
        QByteArray answer;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs && !answer.contains("\r\n\r\n")) {
            // The server runs in this same process, so it can answer only if its events get a turn
            // here; blocking on the socket alone could wait out the whole timeout.
            QCoreApplication::processEvents();
            // Short waits keep the loop going back to the event loop: with 5000 ms in all and 20
            // ms a round, a silent server gets about 250 turns.
            if (socket.waitForReadyRead(20))
                answer += socket.readAll();
        }
        return answer;
    }

    static QByteArray get(int port, const QByteArray &path)
    {
        // The empty line at the end closes the header block; without it the server would go on
        // waiting for more headers.
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                + "\r\nConnection: close\r\n\r\n";
    }

private slots:
    void signOutCarriesTheAccountsEmail()
    {
        MainWindowFixture fixture;
        fixture.open();
        // The test sets no address itself: the one in brackets comes from the account the fixture
        // signs in.
        QCOMPARE(fixture.find<QAction>("actionSignOut")->text(),
                 QStringLiteral("Sign Out (reader@example.org)"));
    }

    void validLogin_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("address") << "reader@example.org" << true;
        // An "@" alone passes, so the check is for the sign and not for a well-formed address.
        QTest::newRow("bare at") << "@" << true;
        QTest::newRow("no at") << "reader.example.org" << false;
        // The bytes EF BC A0 are U+FF20 in UTF-8, which looks like "@" but is another character
        // and must not count as one. The escape ends before the "x", as that is no hexadecimal
        // digit.
        QTest::newRow("full-width at") << QString::fromUtf8("reader\xef\xbc\xa0x.org") << false;
        QTest::newRow("empty") << "" << false;
    }

    void validLogin()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        // No window is needed: hasValidLogin() is static and follows the global setting, which is
        // removed again after the comparison so that the row's address does not stay behind.
        Settings::global()->setValue(Settings::CorvantaWeb_UserEmail, email,
                                     Settings::RunOnlyStorage);
        QCOMPARE(MainWindow::hasValidLogin(), valid);
        Settings::global()->remove(Settings::CorvantaWeb_UserEmail);
    }

    void executablePathAndLocalServer()
    {
        MainWindowFixture fixture;
        const int port = Settings::global()->value(Settings::General_HttpServerPort).toInt();
        // The key is removed before the window opens, so the value found afterwards must have been
        // written by the opening. The temporary QSettings writes its change to the file when it is
        // destroyed, at the end of this statement.
        QSettings(GlobalSettingStore::fileName(), QSettings::NativeFormat)
                .remove(QStringLiteral("ExecutablePath"));
        fixture.open();

        // The bridge reads the program's settings file as a new process
        // would; nothing goes to a second file of the default name.
        const QSettings plain(GlobalSettingStore::fileName(), QSettings::NativeFormat);
        QCOMPARE(plain.value(QStringLiteral("ExecutablePath")).toString(),
                 QCoreApplication::applicationFilePath());
        // Where both names mean the same file, the key rightly stands in it, so its absence is
        // checked only if they differ.
        if (QSettings().fileName() != GlobalSettingStore::fileName())
            QVERIFY(!QSettings().contains(QStringLiteral("ExecutablePath")));

        const QByteArray answer = httpExchange(port, get(port, "/corvantaDorazerInfo"));
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        // The process id shows that the answer came from this process and not from another program
        // that happens to hold the port.
        QVERIFY(answer.contains(QByteArray::number(QCoreApplication::applicationPid())));

        // Loopback only: the port is free on the machine's other addresses.
        QTcpServer other;
        // Either bind is enough: the second address is tried if the first fails, for instance on a
        // machine without IPv6.
        QVERIFY(other.listen(QHostAddress::AnyIPv6, quint16(port))
                || other.listen(QHostAddress(QStringLiteral("127.0.0.2")), quint16(port)));
    }

    void teardownSavesEditCancelsCitationAndFreesPort()
    {
        MainWindowFixture fixture;
        Document::Pointer paper = fixture.addDocument(fixture.personal(), QStringLiteral("Draft"));
        // Only the uuid is kept. It finds the document again in the window's store and, after the
        // close, in the reopened library.
        const QString uuid = paper->fieldValue<QString>(DocumentEnums::UuidField);
        paper.reset();
        const int port = Settings::global()->value(Settings::General_HttpServerPort).toInt();
        MainWindow *window = fixture.show(QSize(1280, 800));
        QVERIFY(window);
        // The exact size matters later: the close event in the log must carry it as "1280x800".
        QCOMPARE(window->size(), QSize(1280, 800));

        // The details pane shows the document; its title is edited and the
        // window closes before the pane's own save runs.
        Document::Pointer shown = window->dataStore()->documentFromUuid(uuid);
        QVERIFY(shown);
        // What selecting its row hands the pane and its mapper.
        auto *pane = fixture.find<DetailsNotesPane>("detailsNotesPane");
        window->propertiesContextMapper()->setDocuments(0, {shown});
        pane->setSelectedDocuments({shown});
        QWidget *title = pane->documentEditor()->fieldEditor(DocumentEnums::TitleField);
        QVERIFY(title);
        QTRY_VERIFY(title->isVisible());
        title->setFocus(Qt::MouseFocusReason);
        // Selecting all first makes the typing replace the old title: "Draft" becomes "Final", not
        // "DraftFinal". No Return or change of focus follows, so nothing here commits the edit
        // before the close.
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(title, QStringLiteral("Final"));
        // The test gives up its reference so that it holds no document of the window's store while
        // that is torn down.
        shown.reset();

        // A plug-in waits for the user to choose a citation.
        QTcpSocket plugin;
        plugin.connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(plugin.waitForConnected(5000));
        const QByteArray body = "{}";
        plugin.write("POST /citation/choose/interactive HTTP/1.1\r\nHost: 127.0.0.1:"
                     + QByteArray::number(port) + "\r\nContent-Type: application/json\r\n"
                     + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        // The editor being visible proves that the request has arrived and is still open when the
        // window closes.
        QTRY_VERIFY(window->pluginServer()->citationEditorWidget()
                    && window->pluginServer()->citationEditorWidget()->isVisible());
        window->actionStateManager().setStateEnabled(ActionStateManager::PluginActionsVisible,
                                                     true);

        fixture.close();

        // The plug-in got its empty answer before the server went.
        QByteArray answer;
        // The macro evaluates its expression more than once. Appending to the answer keeps what an
        // earlier round read; a bare readAll() could be empty again at the final check.
        QTRY_VERIFY(!(answer += plugin.readAll()).isEmpty());
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());

        // Listening on the same address and port fails as long as the window's server still holds
        // them.
        QTcpServer reuse;
        QVERIFY2(reuse.listen(QHostAddress::LocalHost, quint16(port)),
                 qPrintable(reuse.errorString()));
        QCOMPARE(storedGlobalSetting("General/lastRunPlatform").toString(),
                 Platform::operatingSystemVersionString());

        // Reading through a newly opened store shows that the title reached the database and did
        // not just live in the closed window's objects.
        LocalDataStore *store = fixture.library.reopen();
        QVERIFY(store->isOpen());
        QCOMPARE(store->documentFromUuid(uuid)->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Final"));
        // Joins the attribute to its log entry, so that only a window size recorded with the
        // closing of the application is found.
        const QString closedSize
                = fixture.library
                          .one(QStringLiteral("SELECT value FROM EventAttributes JOIN EventLog ON "
                                              "EventLog.id = eventId WHERE EventLog.type = '%1' "
                                              "AND attribute = '%2'")
                                       .arg(Event::typeName(Event::CloseApplication),
                                            Event::attributeName(Event::WindowSize)))
                          .toString();
        QCOMPARE(closedSize, QStringLiteral("1280x800"));
    }
};

// Q_OBJECT is used in a source file, so the moc output has to be included below, after the class
// definition it refers to.
CORVANTA_TEST_CLASS(MainWindowLifecycleTest)
#include "tst_MainWindowLifecycle.moc"
