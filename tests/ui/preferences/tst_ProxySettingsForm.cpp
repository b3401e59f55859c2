/*
 * Drives the proxy settings form and its dialog with simulated keys and clicks, then checks what
 * they leave in the settings, the application proxy and the connection test result. Loading or
 * editing the form starts a connection test whose progress shows in the spinner and whose outcome
 * shows in the message under the fields. The tests share process-wide state: the global settings,
 * the test URLs, the application proxy and the startup state that the first form reads. For that
 * reason initTestCase() has to come before any other form here, and init() and cleanup() reset the
 * rest around each test. A test that saves also puts the platform library setting back itself.
 */
#include "common/TestRegistry.h"

#include "common/RecordingDesktopOpener.h"
#include "common/TestHttpServer.h"
#include "common/TestTime.h"
#include "network/ConnectionTester.h"
#include "network/NetworkAccess.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "ui/preferences/ProxySettingsDialog.h"
#include "ui/preferences/ProxySettingsForm.h"
#include "ui/widgets/LabelWithPixmap.h"
#include "ui/widgets/LabelWithoutContextMenu.h"
#include "ui/widgets/Throbber.h"
#include "ui/widgets/ThrobberWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

// The tests compare whole messages, so this text has to match exactly, markup included.
const QString proxySuccessText
        = QStringLiteral("<p>Corvanta was able to connect using these settings.</p>");
// Expected after the result of a connection test, on success and on failure alike, because this
// run counts as needing a restart.
const QString proxyRestartText = QStringLiteral(
        "<p>Corvanta Dorazer needs to be restarted for these changes to take effect</p>");

// Finds a child by object name and type. T may be a base class, as with proxyField<QWidget>, when
// only common properties such as isEnabled() matter. A missing field ends the whole run through
// qFatal(), so callers use the result without a null check.
template<typename T>
T *proxyField(QWidget *form, const char *name)
{
    // The search goes through all levels of children, so the same names work on a bare form and on
    // the dialog that contains one.
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("No field %s", name);
    return widget;
}

// The text part of the message view under the fields.
QLabel *proxyMessageLabel(QWidget *form)
{
    // The view is found by name but the label inside it by type only, so the first
    // LabelWithoutContextMenu below the view is taken.
    auto *view = proxyField<LabelWithPixmap>(form, "connectionCheckLabel");
    auto *text = view->findChild<LabelWithoutContextMenu *>();
    if (!text)
        qFatal("The message view has no text label");
    return text;
}

// The text of the test message under the fields; empty while none shows.
QString proxyTestMessage(QWidget *form)
{
    return proxyMessageLabel(form)->text();
}

// A turning spinner is how the tests see that a connection test is scheduled or running.
bool proxySpinnerTurns(QWidget *form)
{
    return proxyField<ThrobberWidget>(form, "connectionCheckIndicator")->throbber()->isActive();
}

// Writes to the global settings directly, so it has to come before the loadSettings() of the form
// that should see the values. The password is not covered; a test that needs one sets it itself.
void storeProxySettings(const QString &type, const QString &server, int port,
                        const QString &user = QString())
{
    Settings *settings = Settings::global();
    settings->setValue(Settings::CorvantaWeb_ProxyType, type);
    settings->setValue(Settings::CorvantaWeb_ProxyServer, server);
    settings->setValue(Settings::CorvantaWeb_ProxyPort, port);
    settings->setValue(Settings::CorvantaWeb_ProxyUser, user);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and around each data row.
class ProxySettingsFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As in the program, Qt's network state is set up on the GUI thread
        // before a test runs on a pool thread.
        const NetworkAccess access;
        // Other classes of this binary may have built a form already.
        ProxySettingsForm::forgetStartupState();
        // This run "started" with the platform network library on: the
        // first form of the process reads it.
        Settings::global()->setValue(Settings::Feature_UsePlatformNetworkLib, true);
        // Built only after the setting is written, since the startup value is taken once and kept
        // for later forms.
        ProxySettingsForm first;
        first.loadSettings();
        // With the library on at startup the form asks for a restart even though nothing was
        // edited. Any other answer means the startup value came from somewhere else, and the
        // messages compared later would not match.
        QVERIFY2(first.restartRequired(),
                 "a form built earlier in this process read the setting first");
    }

    void init()
    {
        // Where the connection test goes: a host only a proxy can reach.
        ConnectionTester::setTestUrls({QUrl(QStringLiteral("http://connection-check.invalid/"))});
        // The starting point of each test is no proxy, no server and port 0. Tests that need a
        // proxy overwrite this before they load a form.
        storeProxySettings(QStringLiteral("NoProxy"), QString(), 0);
    }

    // Runs after a failed test too, because a failing QVERIFY only returns from the test function.
    // Nothing a test stored under these keys reaches the next one.
    void cleanup()
    {
        // The URLs are static state, so other test classes in the same binary would otherwise keep
        // testing against the unreachable host.
        ConnectionTester::setTestUrls(ConnectionTester::defaultTestUrls());
        for (Settings::Key key :
             {Settings::CorvantaWeb_ProxyType, Settings::CorvantaWeb_ProxyServer,
              Settings::CorvantaWeb_ProxyPort, Settings::CorvantaWeb_ProxyUser,
              Settings::CorvantaWeb_ProxyPassword})
            Settings::global()->remove(key);
        // Saving a form sets the proxy for the whole application. Left in place, it would send
        // requests of later tests to a proxy host that exists only in the test data.
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }

    // Loading fills the fields from the settings without counting as an edit. The form is never
    // shown, so the check box is tested with isHidden(), which tells an explicit hide from a form
    // that is merely not on screen.
    void loadsStoredHttpProxy()
    {
        storeProxySettings(QStringLiteral("HttpProxy"), QStringLiteral("proxy.example"), 8080,
                           QStringLiteral("ann"));
        Settings::global()->setValue(Settings::CorvantaWeb_ProxyPassword, QStringLiteral("s3"));
        ProxySettingsForm form;
        QSignalSpy changed(&form, &ProxySettingsForm::formChanged);
        form.loadSettings();

        QCOMPARE(form.label(), QStringLiteral("Connection"));
        const auto type = proxyField<QComboBox>(&form, "proxyTypeField");
        // The stored word HttpProxy is mapped to the text the user reads, so the two spellings
        // differ on purpose.
        QCOMPARE(type->currentText(), QStringLiteral("HTTP Proxy"));
        QCOMPARE(proxyField<QSpinBox>(&form, "portField")->value(), 8080);
        QCOMPARE(proxyField<QLineEdit>(&form, "serverField")->text(),
                 QStringLiteral("proxy.example"));
        QCOMPARE(proxyField<QLineEdit>(&form, "usernameField")->text(), QStringLiteral("ann"));
        const auto password = proxyField<QLineEdit>(&form, "passwordField");
        QCOMPARE(password->text(), QStringLiteral("s3"));
        // The field holds the real password but draws it masked.
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The name doubles as the failure message, which shows which of the four fields was
        // disabled.
        for (const char *name : {"serverField", "portField", "usernameField", "passwordField"})
            QVERIFY2(proxyField<QWidget>(&form, name)->isEnabled(), name);
        QVERIFY(!form.isChanged());
        QVERIFY(!form.isInvalid());
        // No platform backend here: the switch to it is never shown.
        QVERIFY(proxyField<QCheckBox>(&form, "useSystemSettingsCheckBox")->isHidden());
        QVERIFY(proxyField<QStackedWidget>(&form, "stackedWidget")->isEnabled());
    }

    void typeFollowsDefaultPorts_data()
    {
        QTest::addColumn<int>("storedPort");
        QTest::addColumn<int>("key"); // from HTTP, Down: SOCKS 5, Up: no proxy
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("fieldsEnabled");
        // 3128 is the port the form fills in for HTTP, so it gives way to 1080 when the type
        // becomes SOCKS 5. 8080 differs from that default, counts as the user's own choice and
        // stays.
        QTest::newRow("socks over 3128") << 3128 << int(Qt::Key_Down) << 1080 << true;
        QTest::newRow("socks over 8080") << 8080 << int(Qt::Key_Down) << 8080 << true;
        // Without a proxy the default port falls back to 0, while 8080 is kept although its field
        // is disabled.
        QTest::newRow("no proxy over 3128") << 3128 << int(Qt::Key_Up) << 0 << false;
        QTest::newRow("no proxy over 8080") << 8080 << int(Qt::Key_Up) << 8080 << false;
    }

    void typeFollowsDefaultPorts()
    {
        QFETCH(int, storedPort);
        QFETCH(int, key);
        QFETCH(int, port);
        QFETCH(bool, fieldsEnabled);
        storeProxySettings(QStringLiteral("HttpProxy"), QStringLiteral("proxy.example"),
                           storedPort);
        ProxySettingsForm form;
        form.loadSettings();
        // Attached after loading, so only signals caused by the key press are counted.
        QSignalSpy changed(&form, &ProxySettingsForm::formChanged);

        // On a closed combo box an arrow key moves the selection by one entry at once. The stored
        // type is HTTP, which has one neighbour on each side.
        QTest::keyClick(proxyField<QComboBox>(&form, "proxyTypeField"), Qt::Key(key));
        // Checked without running the event loop, so the port has to follow the type within the
        // handling of the key press.
        QCOMPARE(proxyField<QSpinBox>(&form, "portField")->value(), port);
        for (const char *name : {"serverField", "portField", "usernameField", "passwordField"})
            QCOMPARE(proxyField<QWidget>(&form, name)->isEnabled(), fieldsEnabled);
        QVERIFY(form.isChanged());
        QVERIFY(!changed.isEmpty());
        // The spinner turns as soon as the type changes, before any request has gone out.
        QVERIFY(proxySpinnerTurns(&form));
    }

    // A proxy type needs a server name, and validity is worked out again after each edit.
    void proxyWithoutServerIsInvalid()
    {
        ProxySettingsForm form;
        form.loadSettings();
        QVERIFY(!form.isInvalid()); // no proxy needs no server
        const auto type = proxyField<QComboBox>(&form, "proxyTypeField");
        QTest::keyClick(type, Qt::Key_Down);
        QCOMPARE(type->currentText(), QStringLiteral("HTTP Proxy"));
        // The port was 0 from init(), and choosing HTTP filled in its default.
        QCOMPARE(proxyField<QSpinBox>(&form, "portField")->value(), 3128);
        QVERIFY(form.isInvalid());
        // One character is enough to make the form valid; the name is not checked further.
        QTest::keyClicks(proxyField<QLineEdit>(&form, "serverField"), QStringLiteral("p"));
        QVERIFY(!form.isInvalid());
        QTest::keyClick(proxyField<QLineEdit>(&form, "serverField"), Qt::Key_Backspace);
        QVERIFY(form.isInvalid());
    }

    // Several edits in quick succession must lead to a single connection test, sent only after the
    // typing has paused. A local server plays the proxy and notes when each request arrives.
    void burstOfTypingStartsOneTest()
    {
        TestHttpServer proxy;
        proxy.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "through the proxy");
        });
        QElapsedTimer clock;
        clock.start();
        // Milliseconds on the same clock that is read after the last key, so the two can be
        // subtracted.
        QList<qint64> requestTimes;
        connect(&proxy, &TestHttpServer::requestReceived, this,
                [&] { requestTimes.append(clock.elapsed()); });
        storeProxySettings(QStringLiteral("HttpProxy"), QStringLiteral("127.0.0.1"),
                           proxy.serverPort());

        ProxySettingsForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form, TestTime::scaled(5000)));
        form.loadSettings();
        // Loading tests the stored settings once.
        QTRY_COMPARE_WITH_TIMEOUT(proxyTestMessage(&form), proxySuccessText + proxyRestartText,
                                  15000);
        // Exactly one request: filling several fields during loading must not start a test for
        // each of them.
        QCOMPARE(requestTimes.size(), 1);
        // A client sends the full URL as the target only when it talks to a proxy, so this also
        // shows that the request did not go out directly.
        QCOMPARE(proxy.requests().at(0).target, QByteArray("http://connection-check.invalid/"));
        QVERIFY(!proxySpinnerTurns(&form));

        // Drops the request made by loading, so that the count further down covers the typing
        // alone.
        requestTimes.clear();
        const auto user = proxyField<QLineEdit>(&form, "usernameField");
        QTest::keyClicks(user, QStringLiteral("abcdefghij"));
        // Taken after keyClicks() has delivered all ten keys.
        const qint64 lastKey = clock.elapsed();
        QCOMPARE(user->text(), QStringLiteral("abcdefghij"));
        // The old result went with the first key; the spinner turns.
        QCOMPARE(proxyTestMessage(&form), QString());
        QVERIFY(proxySpinnerTurns(&form));

        QTRY_COMPARE_WITH_TIMEOUT(proxyTestMessage(&form), proxySuccessText + proxyRestartText,
                                  15000);
        QVERIFY(!proxySpinnerTurns(&form));
        // Gives a surplus second test time to arrive before the requests are counted.
        QTest::qWait(400);
        QCOMPARE(requestTimes.size(), 1);
        // The pause counts from the last key, not from the first. With the last key at 1000 ms, a
        // request at 1189 ms fails and one at 1190 ms passes.
        QVERIFY2(requestTimes.first() - lastKey >= 190,
                 qPrintable(QString::number(requestTimes.first() - lastKey)));
    }

    // A test that cannot connect ends with a message holding a support link, and the restart note
    // still follows it.
    void failureOffersTheSupportPage()
    {
        storeProxySettings(QStringLiteral("HttpProxy"), QStringLiteral("127.0.0.1"),
                           TestHttpServer::closedPort());
        ProxySettingsForm form;
        form.loadSettings();
        // loadSettings() itself starts the test, even for a form that is not on screen.
        QVERIFY(proxySpinnerTurns(&form));
        QTRY_VERIFY_WITH_TIMEOUT(!proxyTestMessage(&form).isEmpty(), 15000);
        QVERIFY(!proxySpinnerTurns(&form));
        QCOMPARE(proxyTestMessage(&form),
                 QStringLiteral("<p>Corvanta was unable to connect using these settings. "
                                "<a href=\"https://support.corvanta.com/app/answers/detail/"
                                "a_id/19601/kw/connectivity/supporthub/corvanta/\">Visit "
                                "support page</a></p>")
                         + proxyRestartText);
        QVERIFY(form.restartRequired());

        // The support link opens in the desktop's browser.
        RecordingDesktopOpener desktop;
        // The signal is emitted on the label directly, which spares the test from finding the
        // link's position in the drawn text. The recorder above has to exist by then, or the link
        // would go to the real desktop.
        emit proxyMessageLabel(&form)
                ->linkActivated(QStringLiteral("https://support.corvanta.com/app/answers/detail/"
                                               "a_id/19601/kw/connectivity/supporthub/corvanta/"));
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().path(),
                 QStringLiteral("/app/answers/detail/a_id/19601/kw/connectivity/supporthub/"
                                "corvanta/"));
    }

    // Follows one save through each place it reaches: the form's own state, its signals, the
    // settings file, the encrypted store and the application proxy.
    void savesThroughTheSettingsStore()
    {
        ProxySettingsForm form;
        form.loadSettings();
        QStringList signalOrder;
        connect(&form, &ProxySettingsForm::formChanged, this,
                [&] { signalOrder.append(QStringLiteral("formChanged")); });
        connect(&form, &ProxySettingsForm::settingsSaved, this,
                [&] { signalOrder.append(QStringLiteral("settingsSaved")); });

        QTest::keyClick(proxyField<QComboBox>(&form, "proxyTypeField"), Qt::Key_Down);
        QTest::keyClicks(proxyField<QLineEdit>(&form, "serverField"),
                         QStringLiteral("proxy.example"));
        const auto port = proxyField<QSpinBox>(&form, "portField");
        // The box already shows 3128 from the change of type. Selecting it first makes the typed
        // digits replace that number instead of being added to it.
        port->selectAll();
        QTest::keyClicks(port, QStringLiteral("8081"));
        QTest::keyClicks(proxyField<QLineEdit>(&form, "usernameField"), QStringLiteral("ann"));
        const QString password = QStringLiteral("Pr0xySecret!");
        QTest::keyClicks(proxyField<QLineEdit>(&form, "passwordField"), password);
        QVERIFY(form.isChanged());

        // Forgets the formChanged signals from the typing, so that the list holds only what saving
        // emits.
        signalOrder.clear();
        QVERIFY(form.saveSettings());
        QVERIFY(!form.isChanged());
        // Each signal comes exactly once, and the form already reports its new state before the
        // save is announced.
        QCOMPARE(signalOrder,
                 QStringList({QStringLiteral("formChanged"), QStringLiteral("settingsSaved")}));

        // Reads the store below Settings, which also checks the key names as they are written.
        SettingStore *store = Settings::global()->store();
        QCOMPARE(store->value(QStringLiteral("CorvantaWeb/proxyType"), QVariant()).toString(),
                 QStringLiteral("HttpProxy"));
        QCOMPARE(store->value(QStringLiteral("CorvantaWeb/proxyServer"), QVariant()).toString(),
                 QStringLiteral("proxy.example"));
        QCOMPARE(store->value(QStringLiteral("CorvantaWeb/proxyPort"), QVariant()).toInt(), 8081);
        QCOMPARE(store->value(QStringLiteral("CorvantaWeb/proxyUser"), QVariant()).toString(),
                 QStringLiteral("ann"));
        // Saving these proxy settings turns the platform library off, although it was on when the
        // run started.
        QCOMPARE(
                store->value(QStringLiteral("Features/usePlatformNetworkLib"), QVariant()).toBool(),
                false);
        // A missing value would also convert to false, so this shows that false was really
        // written.
        QVERIFY(store->value(QStringLiteral("Features/usePlatformNetworkLib"), QVariant())
                        .isValid());
        // The password: in the encrypted credential store, not in the file.
        QVERIFY(!store->value(QStringLiteral("CorvantaWeb/proxyPassword"), QVariant()).isValid());
        QCOMPARE(DatabaseSettingStoreEncrypted()
                         .readSecret(Settings::CorvantaWeb_ProxyPassword)
                         .toString(),
                 password);
        // Settings finds the password again under its usual key, so callers need not know that it
        // is kept elsewhere.
        QCOMPARE(Settings::global()->value(Settings::CorvantaWeb_ProxyPassword).toString(),
                 password);
        // The store may still hold its changes in memory, so they are written out before the file
        // is read.
        store->sync();
        QFile file(GlobalSettingStore::fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray contents = file.readAll();
        // Shows that the right file was read and has content. Without it, the check for the absent
        // password would also pass on an empty file.
        QVERIFY(contents.contains("proxy.example"));
        QVERIFY(!contents.contains(password.toUtf8()));

        // In effect at once for every later request.
        const QNetworkProxy applied = QNetworkProxy::applicationProxy();
        QCOMPARE(applied.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(applied.hostName(), QStringLiteral("proxy.example"));
        // QCOMPARE needs both sides to have the same type, and QNetworkProxy returns the port as
        // quint16.
        QCOMPARE(applied.port(), quint16(8081));
        // The save switched this off and cleanup() does not touch it, while later tests expect the
        // value from initTestCase().
        Settings::global()->setValue(Settings::Feature_UsePlatformNetworkLib, true);
    }

    void choosingItsTabDoesNothing()
    {
        // The dialog calls initialize() whenever a page's tab becomes current;
        // this page keeps the base's, which does nothing.
        storeProxySettings(QStringLiteral("HttpProxy"), QStringLiteral("proxy.example"), 8080);
        QTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("Other"));
        // Made with new because the tab widget takes ownership when the page is added and deletes
        // it at the end.
        auto *form = new ProxySettingsForm;
        form->loadSettings();
        tabs.addTab(form, form->label());
        // Connected after both pages were added, so only the later click on the tab reaches it.
        // The cast gives null for the plain first page, which is then skipped.
        connect(&tabs, &QTabWidget::currentChanged, &tabs, [&](int index) {
            if (auto *page = qobject_cast<AbstractPreferencesWidget *>(tabs.widget(index)))
                page->initialize();
        });
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs, TestTime::scaled(5000)));
        // The test started by loading has to finish first. After that, a turning spinner or a
        // changed message could only come from choosing the tab.
        QTRY_VERIFY_WITH_TIMEOUT(!proxyTestMessage(form).isEmpty(), 15000);
        const QString message = proxyTestMessage(form);

        QSignalSpy changed(form, &ProxySettingsForm::formChanged);
        QSignalSpy saved(form, &ProxySettingsForm::settingsSaved);
        // Index 1 is the form; the first page added was current until now.
        QTest::mouseClick(tabs.tabBar(), Qt::LeftButton, {}, tabs.tabBar()->tabRect(1).center());
        QCOMPARE(tabs.currentWidget(), form);
        QTest::qWait(400); // longer than a scheduled test would wait
        QCOMPARE(changed.count(), 0);
        QCOMPARE(saved.count(), 0);
        QVERIFY(!form->isChanged());
        QVERIFY(!proxySpinnerTurns(form));
        // A new test would have cleared this text, as the first key does in
        // burstOfTypingStartsOneTest().
        QCOMPARE(proxyTestMessage(form), message);
        QCOMPARE(proxyField<QSpinBox>(form, "portField")->value(), 8080);
    }

    // Escape must leave the settings as they were, and OK must store them. Both halves make the
    // same edits, so only the way of closing differs.
    void dialogSavesOnlyOnOk()
    {
        {
            // The inner block destroys the rejected dialog before the settings are read, so a
            // write made while closing would be noticed too.
            ProxySettingsDialog dialog;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Proxy Settings"));
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
            QTest::keyClick(proxyField<QComboBox>(&dialog, "proxyTypeField"), Qt::Key_Down);
            QTest::keyClicks(proxyField<QLineEdit>(&dialog, "serverField"),
                             QStringLiteral("escaped.example"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        // These are still the values from init(), not the edited ones.
        QCOMPARE(Settings::global()->value(Settings::CorvantaWeb_ProxyType).toString(),
                 QStringLiteral("NoProxy"));
        QCOMPARE(Settings::global()->value(Settings::CorvantaWeb_ProxyServer).toString(),
                 QString());

        // A fresh dialog starts from the stored settings again, so one Down key leads from no
        // proxy to HTTP as before.
        ProxySettingsDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        QTest::keyClick(proxyField<QComboBox>(&dialog, "proxyTypeField"), Qt::Key_Down);
        QTest::keyClicks(proxyField<QLineEdit>(&dialog, "serverField"),
                         QStringLiteral("accepted.example"));
        const auto buttons = dialog.findChild<QDialogButtonBox *>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(Settings::global()->value(Settings::CorvantaWeb_ProxyType).toString(),
                 QStringLiteral("HttpProxy"));
        QCOMPARE(Settings::global()->value(Settings::CorvantaWeb_ProxyServer).toString(),
                 QStringLiteral("accepted.example"));
        // OK saves the form, which switches the platform library off, so it is put back for later
        // forms.
        Settings::global()->setValue(Settings::Feature_UsePlatformNetworkLib, true);
    }
};

// The Q_OBJECT class is defined in a source file, so the generated moc code has to be included
// after it.
CORVANTA_TEST_CLASS(ProxySettingsFormTest)
#include "tst_ProxySettingsForm.moc"
