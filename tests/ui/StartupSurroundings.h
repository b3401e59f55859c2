#pragma once

#include "common/StatefulWebService.h"
#include "ui/OnBoardingParts.h"
#include "ui/StoredGlobalSetting.h"

#include "network/ConnectionTester.h"
#include "remote/ApplicationOAuth2.h"
#include "remote/OAuth2Authentication.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/account/OAuth2Session.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/utils/Singleton.h"
#include "ui/dialogs/LoginWidget.h"
#include "ui/onboarding/OnBoardingDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>

// What the start-up manager's tests share, with the stand-in window and with
// the program's own: the account the wizard signs in with, the service that
// knows it, and a data folder of the test's own.

inline const QString startupEmail = QStringLiteral("ada@example.org");
inline const QString startupPassword = QStringLiteral("right horse");
inline const QString startupProfile = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// The account service the wizard signs in with: one known account.
struct StartupSignInService
{
    StartupSignInService()
    {
        web.selfProfile = StatefulWebService::profileRecord(startupProfile, QStringLiteral("Ada"));
        web.selfProfile.insert(QStringLiteral("email"), startupEmail);
        web.intercept = [this](const TestHttpServer::Request &request,
                               TestHttpServer::Response *response) {
            if (deletions && request.method == "DELETE")
                return deletions(request, response);
            if (request.path() != ApiTestEnvironment::tokenPath())
                return false;
            const QUrlQuery form(QString::fromUtf8(request.body));
            // A stored sign-in renews its access token.
            if (form.queryItemValue(QStringLiteral("grant_type")) == QLatin1String("refresh_token"))
                *response = ApiTestEnvironment::tokens(
                        QStringLiteral("access-r"),
                        form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded));
            else if (form.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded) == startupEmail
                && form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded)
                        == startupPassword)
                *response = ApiTestEnvironment::tokens(QStringLiteral("access-9"),
                                                       QStringLiteral("refresh-9"));
            else
                *response = ApiTestEnvironment::json(
                        400, QVariantMap {{QStringLiteral("error"), QStringLiteral("invalid_grant")}});
            return true;
        };
    }

    int deleteRequests() const
    {
        int count = 0;
        for (const TestHttpServer::Request &request : web.api.server.requests())
            count += request.method == "DELETE" ? 1 : 0;
        return count;
    }

    int documentsKept() const
    {
        int count = 0;
        for (const auto &stored : web.documents())
            count += stored.deleted ? 0 : 1;
        return count;
    }

    StatefulWebService web;
    // Answers the DELETE requests instead of the service when set.
    std::function<bool(const TestHttpServer::Request &, TestHttpServer::Response *)> deletions;
};

// Signs in through the wizard's own form, as the user does.
inline void startupSignIn(OnBoardingDialog *dialog, const QString &password = startupPassword)
{
    auto *form = dialog->findChild<LoginWidget *>();
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("emailEdit")), startupEmail);
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("passwordEdit")), password);
    auto *stay = form->findChild<QCheckBox *>(QStringLiteral("staySignedInCheckBox"));
    if (!stay->isChecked())
        QTest::mouseClick(stay, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(onBoardingPart<QPushButton>(dialog, "nextButton"), Qt::LeftButton);
}

// What is left of a sign-in after a sign-out, one line a trace: the
// encrypted account database's entries, the global settings' tokens, the
// session's tokens and its former identifier. Empty when all is gone.
inline QStringList startupSignInLeftovers(const QUuid &formerSession)
{
    QStringList left;
    const DatabaseSettingStoreEncrypted store;
    if (!store.readUserUuid().isEmpty())
        left << QStringLiteral("account database: uuid");
    if (!store.readRefreshToken().isEmpty())
        left << QStringLiteral("account database: refresh token");
    if (!store.readEmail().isEmpty())
        left << QStringLiteral("account database: e-mail");
    for (const char *key : {"CorvantaWeb/oauth2AccessToken", "CorvantaWeb/oauth2RefreshToken"}) {
        if (storedGlobalSetting(key).isValid())
            left << QStringLiteral("global settings: ") + QLatin1String(key);
    }
    if (!ApplicationOAuth2::session().refreshToken().isEmpty())
        left << QStringLiteral("session: refresh token");
    if (!ApplicationOAuth2::session().accessToken().isEmpty())
        left << QStringLiteral("session: access token");
    if (ApplicationOAuth2::session().identifier() == formerSession)
        left << QStringLiteral("session: former identifier");
    return left;
}

// What the wizard's message line says, as the user reads it.
inline QString startupWizardMessage(OnBoardingDialog *dialog)
{
    QTextDocument document;
    document.setHtml(dialog->findChild<QLabel *>(QStringLiteral("errorLabel"))->text());
    return document.toPlainText();
}

// Answers the next message box with the given button, keeping its texts.
class StartupBoxAnswer : public QObject
{
public:
    explicit StartupBoxAnswer(QMessageBox::StandardButton answer)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++count;
            title = box->windowTitle();
            text = box->text();
            defaultButton = box->standardButton(box->defaultButton());
            box->button(m_answer)->click();
        });
        m_timer.start(10);
    }

    int count = 0;
    QString title;
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Every text the label showed while it lived, in order.
class StartupLabelTexts : public QObject
{
public:
    explicit StartupLabelTexts(QLabel *label)
        : m_label(label)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_label && (texts.isEmpty() || texts.last() != m_label->text()))
                texts.append(m_label->text());
        });
        m_timer.start(5);
    }

    QStringList texts;

private:
    QPointer<QLabel> m_label;
    QTimer m_timer;
};

// The signed-in account's test surroundings: a data folder of its own with
// the encrypted account database, a server that is not the live one, and
// no connection test leaving the machine.
class StartupSurroundings
{
public:
    StartupSurroundings()
    {
        ConnectionTester::setTestUrls(
                {QUrl(QStringLiteral("http://127.0.0.1:%1").arg(TestHttpServer::closedPort()))});
        Settings *settings = Settings::global();
        settings->setValue(Settings::General_UserDataPath, data.path());
        settings->setValue(Settings::CorvantaWeb_Server, QStringLiteral("dorazer.example.org"));
        QFile::remove(DatabaseSettingStoreEncrypted::databasePath());
        Account::deleteSession();
        IDatabaseService::instance()->setDataStore({});
        IDatabaseService::instance()->setDatabase({});
    }

    ~StartupSurroundings()
    {
        // A sign-in still running would outlive the service it talks to.
        const bool idle = TestTime::waitFor(
                [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000);
        if (!idle)
            qWarning("A sign-in was still running after the test");
        IDatabaseService::instance()->setDataStore({});
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
        ConnectionTester::setTestUrls(ConnectionTester::defaultTestUrls());
        Settings *settings = Settings::global();
        for (Settings::Key key :
             {Settings::General_UserDataPath, Settings::CorvantaWeb_Server,
              Settings::CorvantaWeb_OpenApiServer, Settings::CorvantaWeb_OAuth2AccessTokenCommandLine,
              Settings::CorvantaWeb_OAuth2RefreshTokenCommandLine, Settings::General_RecentlyAddedDays,
              Settings::CorvantaWeb_OAuth2AccessToken, Settings::CorvantaWeb_OAuth2RefreshToken})
            settings->remove(key);
        Account::deleteSession();
        QApplication::setQuitOnLastWindowClosed(true);
    }

    void storeCredentials(const QString &refreshToken)
    {
        DatabaseSettingStoreEncrypted store;
        store.writeUserUuid(startupProfile);
        store.writeEmail(startupEmail);
        store.writeRefreshToken(refreshToken);
    }

    QTemporaryDir data;
};
