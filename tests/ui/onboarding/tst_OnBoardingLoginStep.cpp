/*
 * Checks the sign-in step inside the real wizard against a scripted account service. A test types
 * into the form and presses a button; the request runs through the event loop, and the answer
 * comes back through the account validator, which unlocks the form or lets the dialog accept. The
 * test waits for that and then compares the error text, the session, the event log and the
 * encrypted store. Failures that the service does not produce are fed straight into the
 * validator's handler. Settings, session and the OAuth2 object are shared by the whole process, so
 * init() and cleanup() have to bracket each test.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/OnBoardingParts.h"
#include "ui/TextInk.h"

#include "localData/Event.h"
#include "localData/InMemoryEventLog.h"
#include "network/ConnectionTester.h"
#include "remote/OAuth2Authentication.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/utils/Singleton.h"
#include "ui/dialogs/LoginWidget.h"
#include "ui/dialogs/ResetDialog.h"
#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/onboarding/OnBoardingDialogFactory.h"
#include "ui/onboarding/OnBoardingLoginStep.h"
#include "ui/onboarding/OnBoardingState.h"
#include "ui/preferences/ProxySettingsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>

namespace {

// This pair is the one that the token grant below accepts; a different e-mail or password is
// refused.
const QString signInEmail = QStringLiteral("ada@example.org");
const QString signInPassword = QStringLiteral("right horse");

// The account service as the sign-in sees it: one account whose password is
// known, a token grant for it, and its own profile.
struct SignInService
{
    // The handler captures this object and reads refusal and unavailable at each request, so a
    // test may set them after construction. The object must stay where it is, as a copied handler
    // would go on reading the flags of the first one. The tests declare the service ahead of the
    // wizard, so the wizard is destroyed first and does not outlive its service.
    SignInService()
    {
        web.selfProfile
                = StatefulWebService::profileRecord(QStringLiteral("p-1"), QStringLiteral("Ada"));
        web.selfProfile.insert(QStringLiteral("email"), signInEmail);
        web.intercept = [this](const TestHttpServer::Request &request,
                               TestHttpServer::Response *response) {
            // Returning false leaves the request to the web service's own handling; true means
            // that the response is filled in here.
            if (request.path() != ApiTestEnvironment::tokenPath())
                return false;
            // Comes before the password check, so even the right password gets a 503.
            if (unavailable) {
                *response = TestHttpServer::text(503, "{}", "application/json");
                return true;
            }
            // The fields arrive percent-encoded in the request body and are fully decoded for the
            // comparison. QUrlQuery does not read a plus sign as a space, so the space in the
            // password matches when it was sent as %20.
            const QUrlQuery form(QString::fromUtf8(request.body));
            const bool known = form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded)
                            == signInEmail
                    && form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded)
                            == signInPassword;
            if (known) {
                *response = ApiTestEnvironment::tokens(QStringLiteral("access-9"),
                                                       QStringLiteral("refresh-9"));
            } else {
                // The OAuth2 form of a refused password: status 400 with the error invalid_grant.
                QVariantMap body {{QStringLiteral("error"), QStringLiteral("invalid_grant")}};
                // Tests for null rather than for empty: a null refusal leaves the description out
                // of the answer altogether, while an empty one would be sent as an empty text.
                if (!refusal.isNull())
                    body.insert(QStringLiteral("error_description"), refusal);
                *response = ApiTestEnvironment::json(400, body);
            }
            return true;
        };
    }

    StatefulWebService web;
    QString refusal; // null: the service gives no reason
    bool unavailable = false;
};

// The wizard as the start-up manager builds it, with its form's fields.
struct SignInWizard
{
    // Takes the first step of the built wizard to be the sign-in step and its page to be the form.
    // The dialog is made the active window by hand, as the offscreen platform may not do it, and
    // the focus and shortcuts depend on it.
    explicit SignInWizard(OnBoardingMessage::Message message = OnBoardingMessage::NoMessage)
        : log(QSharedPointer<InMemoryEventLog>::create())
    {
        const auto built = OnBoardingDialogFactory::build(message, log);
        dialog = built.first;
        state = built.second;
        step = qobject_cast<OnBoardingLoginStep *>(dialog->currentStep());
        form = qobject_cast<LoginWidget *>(step->widget());
        dialog->show();
        QApplication::setActiveWindow(dialog);
    }

    // The wizard owns both objects and so must not be copied. The dialog goes first, while the
    // state still exists.
    ~SignInWizard()
    {
        delete dialog;
        delete state;
    }

    // Looks the field up by its object name, which the data tables use as well; an unknown name
    // gives null.
    QLineEdit *field(const char *name) const
    {
        return form->findChild<QLineEdit *>(QLatin1String(name));
    }
    QLineEdit *email() const { return field("emailEdit"); }
    QLineEdit *password() const { return field("passwordEdit"); }
    QCheckBox *staySignedIn() const
    {
        return form->findChild<QCheckBox *>(QStringLiteral("staySignedInCheckBox"));
    }
    QLabel *errorLabel() const { return form->findChild<QLabel *>(QStringLiteral("errorLabel")); }
    QPushButton *signIn() const { return onBoardingPart<QPushButton>(dialog, "nextButton"); }
    QPushButton *registerButton() const
    {
        return onBoardingPart<QPushButton>(dialog, "extraButton");
    }

    // What the error label shows, as the user reads it.
    QString errorText() const
    {
        // Rendering the HTML removes live tags and decodes entities. A label holding &lt;b&gt;
        // therefore reads <b> here, while a real bold tag disappears, which lets a test tell
        // escaped text from markup.
        QTextDocument document;
        document.setHtml(errorLabel()->text());
        return document.toPlainText();
    }

    // The link of the error label's anchor that reads text.
    QString link(const QString &text) const
    {
        // Finds anchors whose sole attribute is a single-quoted href and whose content is plain
        // text. For <a href='x'>reset</a> and the text "reset" the result is x; without a match it
        // is a null string, which compares equal to an empty one.
        const QRegularExpression anchor(QStringLiteral("<a href='([^']*)'>([^<]*)</a>"));
        auto it = anchor.globalMatch(errorLabel()->text());
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (match.captured(2) == text)
                return match.captured(1);
        }
        return QString();
    }

    // Clicking a link of the error label.
    void activateLink(const QString &href) const
    {
        // Emits the label's signal by name, so no click position is needed. The link need not
        // occur in the label, which lets a test send an action that the label does not offer.
        QMetaObject::invokeMethod(errorLabel(), "linkActivated", Q_ARG(QString, href));
    }

    // The keys are added to what the fields already hold; a second call would lengthen the e-mail
    // instead of replacing it.
    void type(const QString &emailText, const QString &passwordText) const
    {
        QTest::keyClicks(email(), emailText);
        QTest::keyClicks(password(), passwordText);
    }

    // Keeps the order of the log, so first() is the oldest event of the type and last() the
    // newest.
    QList<Event> eventsOf(Event::Type type) const
    {
        QList<Event> events;
        for (int i = 0; i < log->count(); ++i) {
            if (log->fetchEvent(i).type() == type)
                events << log->fetchEvent(i);
        }
        return events;
    }

    QSharedPointer<InMemoryEventLog> log;
    OnBoardingDialog *dialog = nullptr;
    OnBoardingState *state = nullptr;
    OnBoardingLoginStep *step = nullptr;
    LoginWidget *form = nullptr;
};

// The class and parent of the modal dialog that action opens, closed again
// by the user; empty when none opens.
struct OpenedModal
{
    QString className;
    QWidget *parent = nullptr;
};

// A modal dialog blocks the action that opens it, so the look at it is queued beforehand and runs
// in the dialog's own event loop, where rejecting the dialog lets the action return. If no dialog
// opens, processEvents() fires the timer after the action, it finds nothing and the class name
// stays empty. The timer refers to a local variable and has to fire before the function returns.
OpenedModal modalOpenedBy(const std::function<void()> &action)
{
    OpenedModal opened;
    QTimer::singleShot(0, [&opened] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened.className = QString::fromLatin1(modal->metaObject()->className());
            opened.parent = modal->parentWidget();
            modal->reject();
        }
    });
    action();
    QCoreApplication::processEvents();
    // processEvents() does not carry out a deleteLater() made at this level, so such deletions are
    // delivered here, and a closed dialog is gone before the next one opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return opened;
}

} // namespace

class OnBoardingLoginStepTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing listens on the closed port, so the background connection test fails locally and
        // does not leave this machine.
        ConnectionTester::setTestUrls(
                {QUrl(QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort()))});
        // The download link and the join page are compared with this host further down.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("dorazer.example.org"));
    }

    void cleanupTestCase()
    {
        ConnectionTester::setTestUrls(ConnectionTester::defaultTestUrls());
        Settings::global()->remove(Settings::CorvantaWeb_Server);
    }

    void init()
    {
        // Replacing the pointer deletes the folder of the test before.
        m_data.reset(new QTemporaryDir);
        QVERIFY(m_data->isValid());
        // The encrypted account database lives in this test's own data folder.
        Settings::global()->setValue(Settings::General_UserDataPath, m_data->path());
        // Has to come after the data path is set, because the database path depends on it.
        QFile::remove(DatabaseSettingStoreEncrypted::databasePath());
        // A session left by an earlier test would make this one look signed in from the start.
        Account::deleteSession();
    }

    void cleanup()
    {
        // A request can outlast its test, as when the offline test cuts the validator off from the
        // answer. It has to end before the settings and the session are reset, or its late result
        // could reach the next test.
        QVERIFY(TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000));
        Settings::global()->remove(Settings::General_UserDataPath);
        // Set by the links test and removed here, so that it goes away even if that test stops at
        // a failing check.
        Settings::global()->remove(Settings::Feature_UsePlatformNetworkLib);
        Account::deleteSession();
    }

    void oneTypedCharacterEnablesSignIn_data()
    {
        // The first character of completion is the one that has to enable the button. "ada"
        // becomes "ada@", which is enough without a domain; with the e-mail given, a single "p" in
        // the password field does it.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("completedField");
        QTest::addColumn<QString>("completion");
        QTest::newRow("e-mail without @") << "ada"
                                          << "pw"
                                          << "emailEdit"
                                          << "@x.org";
        QTest::newRow("no password") << "ada@x.org" << QString() << "passwordEdit"
                                     << "pw";
    }

    void oneTypedCharacterEnablesSignIn()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, completedField);
        QFETCH(QString, completion);
        SignInService service;
        SignInWizard wizard;
        wizard.type(email, password);
        QVERIFY(!wizard.signIn()->isEnabled());

        // Attached after the first typing, so it counts just the updates caused by the completing
        // characters.
        QSignalSpy updated(wizard.step, &OnBoardingStep::updated);
        QLineEdit *field = wizard.field(completedField.toLatin1().constData());
        QTest::keyClick(field, completion.at(0).toLatin1());
        QVERIFY(wizard.signIn()->isEnabled());
        // The step reports the change of its state and not each key, so the count stays at 1 while
        // the rest is typed.
        QCOMPARE(updated.count(), 1);
        // More typing changes nothing the dialog shows.
        QTest::keyClicks(field, completion.mid(1));
        QCOMPARE(updated.count(), 1);
        QVERIFY(wizard.signIn()->isEnabled());
    }

    void validAccountSignsIn_data()
    {
        QTest::addColumn<bool>("stay");
        QTest::newRow("stay signed in") << true;
        QTest::newRow("only this session") << false;
    }

    void validAccountSignsIn()
    {
        QFETCH(bool, stay);
        SignInService service;
        SignInWizard wizard;
        QSignalSpy accepted(wizard.dialog, &QDialog::accepted);
        wizard.type(signInEmail, signInPassword);
        // The click is aimed near the left edge because the default position, the middle of the
        // widget, can miss the box and its label when the layout makes the check box wider than
        // they are.
        if (stay)
            QTest::mouseClick(wizard.staySignedIn(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(wizard.staySignedIn()->isChecked(), stay);

        // The answer needs the event loop, so directly after the click the waiting state is still
        // in place and can be checked without a race.
        QTest::mouseClick(wizard.signIn(), Qt::LeftButton);
        // Waiting: the form is locked and neither button can be pressed.
        QVERIFY(!wizard.email()->isEnabled());
        QVERIFY(!wizard.signIn()->isEnabled());
        QVERIFY(!wizard.registerButton()->isEnabled());
        QVERIFY(!onBoardingPart<QWidget>(wizard.dialog, "buttonThrobber")->isHidden());

        QVERIFY(TestTime::waitFor([&] { return accepted.count() == 1; }, 15000));
        QVERIFY(onBoardingPart<QWidget>(wizard.dialog, "buttonThrobber")->isHidden());
        QCOMPARE(Account::profileUuidSession(), QStringLiteral("p-1"));
        QCOMPARE(Account::emailSession(), signInEmail);
        // A successful sign-in leaves one progress event that names the step's page.
        const QList<Event> progress = wizard.eventsOf(Event::OnBoardingProgress);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().get(Event::Page).toString(),
                 QStringLiteral("OnBoardingLoginStep"));

        // Without the check mark the account lives in the session alone: the store must yield
        // neither the profile id, the e-mail nor the refresh token. With it, the token is the
        // "refresh-9" that the service issued.
        const DatabaseSettingStoreEncrypted store;
        QCOMPARE(store.readUserUuid(), stay ? QStringLiteral("p-1") : QString());
        QCOMPARE(store.readEmail(), stay ? signInEmail : QString());
        QCOMPARE(store.readRefreshToken(), stay ? QStringLiteral("refresh-9") : QString());
    }

    void refusalWithoutMessage()
    {
        SignInService service;
        SignInWizard wizard;
        wizard.type(signInEmail, QStringLiteral("wrong"));
        QTest::mouseClick(wizard.signIn(), Qt::LeftButton);
        // The form is unlocked when the answer has been handled, which marks the end of a failed
        // attempt as accepted() marks that of a good one.
        QVERIFY(TestTime::waitFor([&] { return wizard.email()->isEnabled(); }, 15000));

        // The service gave no description here, so the form falls back on its own wording.
        QCOMPARE(wizard.errorText(), QStringLiteral("Incorrect E-mail address or password"));
        QCOMPARE(wizard.email()->text(), signInEmail);
        // The e-mail is kept and the password cleared. The button is disabled as a result, until a
        // character is typed into the password field again.
        QCOMPARE(wizard.password()->text(), QString());
        QVERIFY(!wizard.signIn()->isEnabled());
        QVERIFY(wizard.registerButton()->isEnabled());
        QVERIFY(onBoardingPart<QWidget>(wizard.dialog, "buttonThrobber")->isHidden());
        QVERIFY(wizard.dialog->isVisible());
        QCOMPARE(Account::profileUuidSession(), QString());

        const QList<Event> errors = wizard.eventsOf(Event::OnBoardingMessage);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().get(Event::Page).toString(), QStringLiteral("OnBoardingLoginStep"));
        QCOMPARE(errors.first().get(Event::ErrorType).toString(), QStringLiteral("InvalidAccount"));
        // The event records the e-mail that was tried and leaves the password out.
        QCOMPARE(errors.first().get(Event::ErrorMessage).toString(),
                 QStringLiteral("email=") + signInEmail);

        // A password typed again allows another attempt.
        QTest::keyClick(wizard.password(), 'x');
        QVERIFY(wizard.signIn()->isEnabled());
    }

    // A start-up message that reports success is not painted as an error;
    // an error shown after it is.
    void startUpMessagesShowInTheirColour_data()
    {
        // The number is the value of the message's enumerator and is cast back in the test.
        QTest::addColumn<int>("message");
        QTest::addColumn<bool>("success");
        QTest::newRow("backup restored") << int(OnBoardingMessage::BackupRestoreSuccess) << true;
        QTest::newRow("backup not restored") << int(OnBoardingMessage::BackupRestoreFail) << false;
        QTest::newRow("database locked") << int(OnBoardingMessage::DatabaseLocked) << false;
    }

    void startUpMessagesShowInTheirColour()
    {
        QFETCH(int, message);
        QFETCH(bool, success);
        SignInService service;
        SignInWizard wizard {OnBoardingMessage::Message(message)};
        QCOMPARE(wizard.errorText(),
                 OnBoardingMessage::textForMessage(OnBoardingMessage::Message(message)));
        // The colour is measured on the drawn label, so a style that is set but not painted would
        // not pass.
        const TextInk shown = textInkOf(wizard.errorLabel());
        // With the variable set to a folder, a picture is saved there for each row, its name
        // ending in the message number. The checks do not depend on it.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            wizard.dialog->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                       + QStringLiteral("/sign-in-message-%1.png").arg(message));
        // Success needs green ink and no red at all, an error the reverse, so a label of mixed
        // colours fails in both cases.
        QVERIFY2(success ? shown.red == 0 && shown.green > 0 : shown.red > 0 && shown.green == 0,
                 qPrintable(QStringLiteral("red %1, green %2").arg(shown.red).arg(shown.green)));

        // A refusal has to replace both the text and the colour. In the success row this shows
        // that the green does not stay behind for the error.
        wizard.type(signInEmail, QStringLiteral("wrong"));
        QTest::mouseClick(wizard.signIn(), Qt::LeftButton);
        QVERIFY(TestTime::waitFor([&] { return wizard.email()->isEnabled(); }, 15000));
        QCOMPARE(wizard.errorText(), QStringLiteral("Incorrect E-mail address or password"));
        const TextInk refused = textInkOf(wizard.errorLabel());
        QVERIFY2(
                refused.red > 0 && refused.green == 0,
                qPrintable(QStringLiteral("red %1, green %2").arg(refused.red).arg(refused.green)));
    }

    void refusalMessageIsShownAsText()
    {
        SignInService service;
        // The link carries an action that the step does obey, as the links test shows, so it must
        // not become a working link when it comes from the service.
        service.refusal
                = QStringLiteral("<b>Locked</b> <a href='action://open-proxy-dialog'>unlock</a>");
        SignInWizard wizard;
        wizard.type(signInEmail, QStringLiteral("wrong"));
        QTest::mouseClick(wizard.signIn(), Qt::LeftButton);
        QVERIFY(TestTime::waitFor([&] { return wizard.email()->isEnabled(); }, 15000));
        // errorText() would lose live tags, so getting the whole string back proves that it was
        // escaped. For the same reason link() finds no anchor that reads "unlock".
        QCOMPARE(wizard.errorText(), service.refusal);
        QCOMPARE(wizard.link(QStringLiteral("unlock")), QString());
    }

    void serviceNotReachable_data()
    {
        // The reason is the enumerator's number, cast back for the validator. The message is empty
        // for reason 3 because that text is checked in a branch of its own. In the SSL row the
        // details are shown to the user but left out of the event.
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("errorType");
        QTest::addColumn<bool>("detailsRecorded");
        QTest::newRow("0 offline") << 0
                                   << "Cannot connect to Corvanta. Please check your internet "
                                      "connection and try again."
                                   << "OfflineTryAgain" << true;
        QTest::newRow("1 server error")
                << 1
                << "There was a temporary problem connecting to Corvanta. Please try again later."
                << "ServerErrorTryAgain" << true;
        QTest::newRow("2 connection problem") << 2 << "Cannot connect to Corvanta securely."
                                              << "ConnectionProblemUpgrade" << true;
        QTest::newRow("3 unsupported client")
                << 3 << QString() << "UnsupportedClientUpgrade" << true;
        QTest::newRow("4 SSL error")
                << 4 << "SSL error when connecting to the authentication server."
                << "SslError" << false;
        QTest::newRow("5 unknown error") << 5 << "An error occurred when contacting Corvanta."
                                         << "UnknownError" << true;
    }

    void serviceNotReachable()
    {
        QFETCH(int, reason);
        QFETCH(QString, message);
        QFETCH(QString, errorType);
        QFETCH(bool, detailsRecorded);
        SignInService service;
        // The first failure runs through the network and yields an event of its own; the row's
        // reason is then fed to the validator by hand.
        service.unavailable = true;
        SignInWizard wizard;
        wizard.type(signInEmail, signInPassword);
        QTest::mouseClick(wizard.signIn(), Qt::LeftButton);
        QVERIFY(TestTime::waitFor([&] { return wizard.email()->isEnabled(); }, 15000));
        // The service's 503 itself: an unknown error.
        QVERIFY2(wizard.errorText().contains(
                         QStringLiteral("An error occurred when contacting Corvanta.")),
                 qPrintable(wizard.errorText()));

        // The validator's answer for this reason, with details from outside.
        const QString details = QStringLiteral("<i>Host</i> said 'no' & left");
        wizard.state->accountValidator()->handleCannotValidate(
                {signInEmail, signInPassword}, AccountValidator::CannotValidateReason(reason),
                details);
        const QString shown = wizard.errorText();
        // An unsupported client is told to download a new version. The other reasons offer the
        // connection settings and the support link instead.
        if (reason == 3) {
            QVERIFY2(shown.startsWith(QStringLiteral(
                             "This version of Corvanta Dorazer is no longer supported, please")),
                     qPrintable(shown));
            QCOMPARE(wizard.link(QStringLiteral("download the latest version")),
                     QStringLiteral("https://dorazer.example.org/download-corvanta-desktop"));
        } else {
            // Compares just the beginning, because the details and the links follow in the same
            // label.
            QVERIFY2(shown.startsWith(message), qPrintable(shown));
            QVERIFY2(shown.contains(QStringLiteral("Details: ") + details), qPrintable(shown));
            QCOMPARE(wizard.link(QStringLiteral("connection settings")),
                     QStringLiteral("action://open-proxy-dialog"));
            const QUrl support(wizard.link(QStringLiteral("contact support")));
            QVERIFY2(support.isValid() && support.scheme().startsWith(QLatin1String("http")),
                     qPrintable(support.toString()));
        }
        // The button works at once because both fields keep their content; after a refusal the
        // password would be gone.
        QVERIFY(wizard.signIn()->isEnabled());
        QVERIFY(!wizard.registerButton()->isEnabled());
        QCOMPARE(wizard.email()->text(), signInEmail);

        const QList<Event> errors = wizard.eventsOf(Event::OnBoardingMessage);
        // One event comes from the 503 and one from the direct call, so first() and last() tell
        // the two failures apart.
        QCOMPARE(errors.size(), 2);
        QCOMPARE(errors.first().get(Event::ErrorType).toString(), QStringLiteral("UnknownError"));
        QCOMPARE(errors.last().get(Event::Page).toString(), QStringLiteral("OnBoardingLoginStep"));
        QCOMPARE(errors.last().get(Event::ErrorType).toString(), errorType);
        QCOMPARE(errors.last().get(Event::ErrorMessage).toString(),
                 detailsRecorded ? details : QString());
    }

    void offlineLeavesRegisterDisabled()
    {
        SignInService service;
        SignInWizard wizard;
        wizard.type(signInEmail, signInPassword);
        // The validator finds no network before the service answers.
        AccountValidator *validator = wizard.state->accountValidator();
        QTest::mouseClick(wizard.signIn(), Qt::LeftButton);
        // The request is already on its way with the right password. If the validator stayed
        // connected, the later answer would sign the user in and undo the offline state under
        // test.
        validator->disconnectOAuth2Connects();
        validator->handleCannotValidate({signInEmail, signInPassword},
                                        AccountValidator::NoConnection,
                                        QStringLiteral("Network unreachable"));
        // Needs no waiting, since the handler has updated the form by the time it returns.
        QVERIFY(wizard.signIn()->isEnabled());
        // Pressing the sign-in button disabled Register, and a connection failure, unlike a
        // refusal, does not enable it again. In the links test below the failure comes without a
        // sign-in, and Register can still be used.
        QVERIFY(!wizard.registerButton()->isEnabled());
        QVERIFY(wizard.email()->isEnabled());
        QVERIFY(onBoardingPart<QWidget>(wizard.dialog, "buttonThrobber")->isHidden());
        QVERIFY(wizard.errorText().startsWith(QStringLiteral("Cannot connect to Corvanta.")));
    }

    void linksAndShortcutOpenTheirDialogs()
    {
        // The first connection form of the process takes this as the value
        // the program started with; the proxy form's own tests rely on it.
        Settings::global()->setValue(Settings::Feature_UsePlatformNetworkLib, true);
        SignInService service;
        SignInWizard wizard(OnBoardingMessage::DatabaseUnreadable);
        // Collects the URLs handed to the desktop, so the test can look at them and no browser
        // starts.
        RecordingDesktopOpener desktop;

        // The start-up message's reset link.
        const QString reset = wizard.link(QStringLiteral("reset"));
        QCOMPARE(reset, QStringLiteral("action://open-reset-corvanta-desktop"));
        QCOMPARE(modalOpenedBy([&] { wizard.activateLink(reset); }).className,
                 QStringLiteral("ResetDialog"));

        // The connection settings link of a connection error.
        wizard.type(signInEmail, signInPassword);
        // No sign-in is running here; the handler alone puts the error and its links into the
        // label.
        wizard.state->accountValidator()->handleCannotValidate(
                {signInEmail, signInPassword}, AccountValidator::NoConnection, QString());
        const QString proxy = wizard.link(QStringLiteral("connection settings"));
        // Checked first, because an empty link would open nothing and make the next comparison
        // fail with a misleading result.
        QVERIFY(!proxy.isEmpty());
        OpenedModal opened = modalOpenedBy([&] { wizard.activateLink(proxy); });
        QCOMPARE(opened.className, QStringLiteral("ProxySettingsDialog"));
        QCOMPARE(opened.parent, wizard.form);

        // Ctrl+Shift+P wherever the focus is in the wizard.
        // The offscreen platform does not hand activation back when a modal
        // dialog closes, as a window system does.
        QApplication::setActiveWindow(wizard.dialog);
        // A shortcut acts just in the active window, so the key press below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(wizard.dialog, TestTime::scaled(5000)));
        opened = modalOpenedBy([&] {
            QTest::keyClick(wizard.email(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        });
        QCOMPARE(opened.className, QStringLiteral("ProxySettingsDialog"));

        // An action this program does not know opens nothing.
        opened = modalOpenedBy(
                [&] { wizard.activateLink(QStringLiteral("action://format-disk")); });
        QCOMPARE(opened.className, QString());
        // An unknown action must not be passed on to the desktop as an ordinary URL either.
        QVERIFY(desktop.opened.isEmpty());

        // Register opens the service's join page in the browser.
        QTest::mouseClick(wizard.registerButton(), Qt::LeftButton);
        // Exactly one URL in total, so none of the links used before went to the browser.
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().host(), QStringLiteral("dorazer.example.org"));
        QCOMPARE(desktop.opened.first().path(), QStringLiteral("/join/"));
        // Registering takes place in the browser, and the wizard stays open for the sign-in that
        // follows.
        QVERIFY(wizard.dialog->isVisible());
    }

private:
    // Holds the folder of one test at a time. cleanup() leaves it in place; the next init() or the
    // end of this object deletes it.
    QScopedPointer<QTemporaryDir> m_data;
};

CORVANTA_TEST_CLASS(OnBoardingLoginStepTest)
#include "tst_OnBoardingLoginStep.moc"
