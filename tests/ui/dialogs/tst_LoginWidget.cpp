#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "shared/settings/Settings.h"
#include "ui/dialogs/LoginWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

QLineEdit *loginField(LoginWidget &widget, const char *name)
{
    return widget.findChild<QLineEdit *>(QLatin1String(name));
}

QLabel *loginErrorLabel(LoginWidget &widget)
{
    return widget.findChild<QLabel *>(QStringLiteral("errorLabel"));
}

} // namespace

class LoginWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void storedPasswordIsPreservedUntilTyped()
    {
        LoginWidget widget(QStringLiteral("ann@example.com"), true);
        QLineEdit *password = loginField(widget, "passwordEdit");
        QCOMPARE(password->placeholderText(), QStringLiteral("*******"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(widget.email(), QStringLiteral("ann@example.com"));
        QCOMPARE(widget.password(), QString());
        QVERIFY(widget.isPasswordPreserved());

        QTest::keyClicks(password, QStringLiteral("x"));
        QTest::keyClick(password, Qt::Key_Backspace);
        QCOMPARE(widget.password(), QString());
        QVERIFY(!widget.isPasswordPreserved());

        LoginWidget withoutStored(QString(), false);
        QVERIFY(!withoutStored.isPasswordPreserved());
        QCOMPARE(loginField(withoutStored, "passwordEdit")->placeholderText(), QString());
    }

    void returnSubmits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("e-mail") << QStringLiteral("emailEdit");
        QTest::newRow("password") << QStringLiteral("passwordEdit");
    }

    void returnSubmits()
    {
        QFETCH(QString, field);
        LoginWidget widget(QString(), false); // empty fields submit too
        QSignalSpy submitted(&widget, &LoginWidget::submitted);
        QTest::keyClick(widget.findChild<QLineEdit *>(field), Qt::Key_Return);
        QCOMPARE(submitted.count(), 1);
    }

    void editsClearTheError_data() { returnSubmits_data(); }

    void editsClearTheError()
    {
        QFETCH(QString, field);
        LoginWidget widget(QStringLiteral("ann@example.com"), false);
        QCOMPARE(loginErrorLabel(widget)->text(), QString());
        widget.setErrorLabelText(QStringLiteral("Incorrect E-mail address or password"));
        QVERIFY(loginErrorLabel(widget)->text().contains(
                QStringLiteral("Incorrect E-mail address or password")));
        QSignalSpy changed(&widget, &LoginWidget::loginDetailsChanged);
        QTest::keyClicks(widget.findChild<QLineEdit *>(field), QStringLiteral("a"));
        QCOMPARE(loginErrorLabel(widget)->text(), QString());
        QCOMPARE(changed.count(), 1);
    }

    void errorLinksGoToTheOwner()
    {
        LoginWidget widget(QString(), false);
        QSignalSpy links(&widget, &LoginWidget::linkActivated);
        widget.setErrorLabelText(QStringLiteral("<a href=\"action://reset\">Reset</a>"));
        QVERIFY(!loginErrorLabel(widget)->openExternalLinks());
        emit loginErrorLabel(widget)->linkActivated(QStringLiteral("action://reset"));
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("action://reset"));
    }

    void lockFreezesAndResetRestoresTheEmail()
    {
        LoginWidget widget(QStringLiteral("old@example.com"), true);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        QLineEdit *email = loginField(widget, "emailEdit");
        QLineEdit *password = loginField(widget, "passwordEdit");
        email->clear();
        QTest::keyClicks(email, QStringLiteral("new@example.com"));
        QTest::keyClicks(password, QStringLiteral("secret"));
        widget.lock();

        auto *staySignedIn = widget.findChild<QCheckBox *>(QStringLiteral("staySignedInCheckBox"));
        QVERIFY(!email->isEnabled());
        QVERIFY(!password->isEnabled());
        QVERIFY(!staySignedIn->isEnabled());
        QTest::keyClicks(email, QStringLiteral("zzz"));
        QTest::mouseClick(staySignedIn, Qt::LeftButton);
        QCOMPARE(email->text(), QStringLiteral("new@example.com"));
        QVERIFY(!widget.staySignedIn());

        // The owner's answer to a refused account.
        widget.unlock();
        QVERIFY(password->isEnabled());
        QTRY_VERIFY(password->hasFocus());
        email->setText(QStringLiteral("typed-after@example.com"));
        widget.setErrorLabelText(QStringLiteral("Refused"));
        widget.reset();
        QCOMPARE(widget.email(), QStringLiteral("new@example.com"));
        QCOMPARE(widget.password(), QString());
        QCOMPARE(password->placeholderText(), QStringLiteral("*******"));
        QCOMPARE(loginErrorLabel(widget)->text(), QString());
    }

    void focusGoesToTheFieldToFill()
    {
        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *widget = new LoginWidget(QStringLiteral("ann@example.com"), false, &window);
        widget->move(0, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        other->setFocus();
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(loginField(*widget, "passwordEdit")->hasFocus());

        loginField(*widget, "emailEdit")->clear();
        other->setFocus();
        widget->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(loginField(*widget, "emailEdit")->hasFocus());
    }

    void forgotPasswordLinksToTheWebHost()
    {
        Settings::global()->setValue(Settings::CorvantaWeb_Server, QStringLiteral("web.example"),
                                     Settings::RunOnlyStorage);
        LoginWidget widget(QString(), false);
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        const auto label = widget.findChild<QLabel *>(QStringLiteral("forgotPasswordLabel"));
        QVERIFY(label->text().contains(
                QStringLiteral("<a href=\"https://web.example/forgot/\">Forgot password?</a>")));
    }
};

CORVANTA_TEST_CLASS(LoginWidgetTest)
#include "tst_LoginWidget.moc"
