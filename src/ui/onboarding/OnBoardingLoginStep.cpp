#include "OnBoardingLoginStep.h"

#include <QKeySequence>
#include <QShortcut>
#include <QUrl>

#include "network/ConnectionTester.h"
#include "network/NetworkAccess.h"
#include "remote/ApplicationOAuth2.h"
#include "shared/account/OAuth2Session.h"
#include "shared/account/WebSiteLink.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/system/DesktopServices.h"
#include "shared/system/SupportLink.h"
#include "shared/text/Template.h"
#include "ui/dialogs/LoginWidget.h"
#include "ui/dialogs/ResetDialog.h"
#include "ui/onboarding/OnBoardingEventUtils.h"
#include "ui/preferences/ProxySettingsDialog.h"

namespace {

const char LINK_TEXT_OPEN_PROXY[] = "action://open-proxy-dialog";
const char LINK_TEXT_RESET_CORVANTA_DORAZER[] = "action://open-reset-corvanta-desktop";
const char LINK_PATH_DOWNLOAD[] = "/download-corvanta-desktop";
const char LINK_PATH_JOIN[] = "/join/";

// A page of the web site, with the scheme and port its setting names.
QString loginStepWebLink(const char *path, const QString &query = QString())
{
    QUrl url = WebSiteLink::url(QString::fromLatin1(path));
    if (!query.isEmpty())
        url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// A link for an href='…' attribute of the error template.
QString loginStepHrefText(const QString &link)
{
    QString text = link.toHtmlEscaped();
    text.replace(QLatin1Char('\''), QLatin1String("%27"));
    return text;
}

} // namespace

OnBoardingLoginStep::OnBoardingLoginStep(const BuildParams &params)
    : OnBoardingStep(tr("Welcome to Corvanta"), nullptr, false, params.parent)
    , m_accountValidator(params.accountValidator)
{
    const Account account = Account::fromSettings();
    const bool refreshTokenStored = !Settings::global()
                                             ->value(Settings::CorvantaWeb_OAuth2RefreshToken)
                                             .toString()
                                             .isEmpty();
    m_loginWidget = new LoginWidget(params.email.isEmpty() ? account.email() : params.email,
                                    refreshTokenStored);
    m_loginWidget->setStaySignedIn(params.staySignedIn);
    if (!params.message.isNull() && params.messageIsSuccess)
        m_loginWidget->setNoticeLabelText(
                renderLabelTemplate(params.message, QString(), QString()));
    else if (!params.message.isNull())
        setErrorLabelTemplate(params.message, QString(), QString());
    setWidget(m_loginWidget);
    setCanContinue(formAllowsContinue());
    setCanPressExtraButton(true);
    setIncludeInStepCount(false);

    NetworkAccess::updateApplicationProxy(Settings::global());

    connect(m_loginWidget, &LoginWidget::submitted, this, &OnBoardingLoginStep::nextButtonClicked);
    connect(m_loginWidget, &LoginWidget::loginDetailsChanged, this,
            &OnBoardingLoginStep::loginDetailsChanged);
    connect(m_loginWidget, &LoginWidget::linkActivated, this, &OnBoardingLoginStep::linkActivated);
    if (m_accountValidator) {
        connect(m_accountValidator, &AccountValidator::accountAndProfileValid, this,
                &OnBoardingLoginStep::saveAccountDetailsAndNextStep);
        connect(m_accountValidator, &AccountValidator::accountInvalid, this,
                &OnBoardingLoginStep::accountInvalid);
        connect(m_accountValidator, &AccountValidator::cannotValidate, this,
                &OnBoardingLoginStep::cannotValidate);
    }

    auto *proxyShortcut
            = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), m_loginWidget);
    proxyShortcut->setContext(Qt::WindowShortcut);
    connect(proxyShortcut, &QShortcut::activated, this, &OnBoardingLoginStep::showProxySettings);

    // Its report is for support; the step does not wait for it.
    m_connectionTester = new ConnectionTester;
    m_connectionTester->startTest(Option<ConnectionTester::ProxySettings>(), Option<int>());
}

OnBoardingLoginStep::~OnBoardingLoginStep()
{
    delete m_connectionTester;
}

void OnBoardingLoginStep::getNextButtonLabel(QString &label) const
{
    label = tr("Sign In");
}

bool OnBoardingLoginStep::usesExtraButton() const
{
    return true;
}

void OnBoardingLoginStep::getExtraButtonLabel(QString &label) const
{
    label = tr("Register");
}

bool OnBoardingLoginStep::nextButtonClicked()
{
    if (currentCredentials() == m_validatedCredentials) {
        if (eventLog())
            OnBoardingEventUtils::recordLoginStepDone(eventLog());
        return true;
    }
    submitted();
    return false;
}

void OnBoardingLoginStep::extraButtonClicked()
{
    linkActivated(loginStepWebLink(LINK_PATH_JOIN, QStringLiteral("source=desktop-onboarding")));
}

void OnBoardingLoginStep::setErrorLabelTemplate(const QString &templateText,
                                                const QString &errorMessage,
                                                const QString &errorDetails)
{
    m_loginWidget->setErrorLabelText(renderLabelTemplate(templateText, errorMessage, errorDetails));
}

QString OnBoardingLoginStep::renderLabelTemplate(const QString &templateText,
                                                 const QString &errorMessage,
                                                 const QString &errorDetails)
{
    // Messages and details come from the service: they must not become markup.
    QHash<QString, QVariant> values;
    values.insert(QStringLiteral("error-message"), errorMessage.toHtmlEscaped());
    values.insert(QStringLiteral("error-details"), errorDetails.toHtmlEscaped());
    values.insert(QStringLiteral("connection-settings-link"),
                  loginStepHrefText(QString::fromLatin1(LINK_TEXT_OPEN_PROXY)));
    values.insert(QStringLiteral("download-link"),
                  loginStepHrefText(loginStepWebLink(LINK_PATH_DOWNLOAD)));
    values.insert(
            QStringLiteral("support-link"),
            loginStepHrefText(SupportLink::forError(QStringLiteral("login-error"), errorMessage)
                                      .toString(QUrl::FullyEncoded)));
    values.insert(QStringLiteral("reset-corvanta-desktop-link"),
                  QString::fromLatin1(LINK_TEXT_RESET_CORVANTA_DORAZER));
    return Template(values).render(templateText);
}

Account::Credentials OnBoardingLoginStep::currentCredentials() const
{
    return {m_loginWidget->email(), m_loginWidget->password()};
}

void OnBoardingLoginStep::submitted()
{
    m_loginWidget->lock();
    setCanContinue(false);
    setCanPressExtraButton(false);
    emit updated();
    emit setWaiting(true);
    if (m_accountValidator)
        m_accountValidator->validate(currentCredentials());
}

void OnBoardingLoginStep::loginDetailsChanged()
{
    const bool allowed = formAllowsContinue();
    if (allowed == canContinue())
        return;
    setCanContinue(allowed);
    emit updated();
}

void OnBoardingLoginStep::linkActivated(const QString &link)
{
    if (link.startsWith(QLatin1String("http"))) {
        DesktopServices::openUrl(QUrl(link));
    } else if (link == QLatin1String(LINK_TEXT_OPEN_PROXY)) {
        showProxySettings();
    } else if (link == QLatin1String(LINK_TEXT_RESET_CORVANTA_DORAZER)) {
        // exec() deletes the dialog when it closes.
        ResetDialog *dialog = ResetDialog::create(ResetDialog::ResetFromCloud, nullptr, nullptr);
        dialog->exec();
    }
}

void OnBoardingLoginStep::saveAccountDetailsAndNextStep(const QString &profileUuid,
                                                        const QString &userEmail)
{
    m_validatedCredentials = currentCredentials();
    setCanContinue(true);
    setCanPressExtraButton(true);
    Account::setProfileUuidSession(profileUuid);
    Account::setEmailSession(userEmail);
    if (m_loginWidget->staySignedIn()) {
        DatabaseSettingStoreEncrypted store;
        store.writeUserUuid(profileUuid);
        store.writeEmail(userEmail);
        store.writeRefreshToken(ApplicationOAuth2::session().refreshToken());
    }
    m_loginWidget->unlock();
    emit clickNext();
}

void OnBoardingLoginStep::accountInvalid(const Account::Credentials &credentials,
                                         const QString &errorMessage)
{
    setCanPressExtraButton(true);
    m_loginWidget->unlock();
    m_loginWidget->reset();
    const QString shown = errorMessage.isEmpty() ? tr("Incorrect E-mail address or password")
                                                 : errorMessage.toHtmlEscaped();
    m_loginWidget->setErrorLabelText(shown);
    LOG << "Sign-in refused:" << shown;
    recordError(QStringLiteral("InvalidAccount"), QStringLiteral("email=") + credentials.email);
    emit updated();
    emit setWaiting(false);
}

void OnBoardingLoginStep::cannotValidate(const Account::Credentials &credentials,
                                         AccountValidator::CannotValidateReason reason,
                                         const QString &errorMessage)
{
    Q_UNUSED(credentials)
    m_loginWidget->unlock();
    QString templateText = QStringLiteral(
            "<p>{{error-message}}<br />Details: {{error-details}}</p><p>Check your <a "
            "href='{{connection-settings-link}}'>connection settings</a>. If the problem "
            "persists, please <a href='{{support-link}}'>contact support</a>.</p>");
    QString message;
    switch (reason) {
    case AccountValidator::NoConnection:
        message = tr("Cannot connect to Corvanta. Please check your internet connection and try "
                     "again.");
        recordError(QStringLiteral("OfflineTryAgain"), errorMessage);
        break;
    case AccountValidator::ServerProblem:
        message = tr("There was a temporary problem connecting to Corvanta. Please try again "
                     "later.");
        recordError(QStringLiteral("ServerErrorTryAgain"), errorMessage);
        break;
    case AccountValidator::ConnectionProblem:
        message = tr("Cannot connect to Corvanta securely.");
        recordError(QStringLiteral("ConnectionProblemUpgrade"), errorMessage);
        break;
    case AccountValidator::UnsupportedClient:
        templateText = tr("This version of Corvanta Dorazer is no longer supported, please")
                + QStringLiteral("<br><a href='{{download-link}}'>")
                + tr("download the latest version") + QStringLiteral("</a>");
        recordError(QStringLiteral("UnsupportedClientUpgrade"), errorMessage);
        break;
    case AccountValidator::SslProblem:
        message = tr("SSL error when connecting to the authentication server.");
        recordError(QStringLiteral("SslError"), QString());
        break;
    case AccountValidator::OtherProblem:
        message = tr("An error occurred when contacting Corvanta.");
        recordError(QStringLiteral("UnknownError"), errorMessage);
        break;
    }
    setErrorLabelTemplate(templateText, message, errorMessage);
    setCanContinue(true);
    emit updated();
    emit setWaiting(false);
}

void OnBoardingLoginStep::showProxySettings()
{
    auto *dialog = new ProxySettingsDialog(m_loginWidget);
    dialog->setAccountEmail(m_loginWidget->email());
    dialog->exec();
    dialog->deleteLater();
}

bool OnBoardingLoginStep::formAllowsContinue() const
{
    return m_loginWidget->email().contains(QLatin1Char('@'))
            && !m_loginWidget->password().isEmpty();
}

#include "moc_OnBoardingLoginStep.cpp"
