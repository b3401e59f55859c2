#pragma once

#include "remote/AccountValidator.h"
#include "shared/account/Account.h"
#include "ui/onboarding/OnBoardingStep.h"

#include <QString>

class ConnectionTester;
class LoginWidget;

// The wizard's sign-in page: checks the e-mail and password with the web
// service, explains why it could not, keeps the account for the session and,
// when asked to, in the encrypted account store.
class OnBoardingLoginStep : public OnBoardingStep
{
    Q_OBJECT

public:
    struct BuildParams
    {
        AccountValidator *accountValidator = nullptr; // not owned
        QObject *parent = nullptr;
        QString message; // shown in the error area unless null
        bool messageIsSuccess = false; // the message is good news, not an error
        QString email; // offered in the form; the account's when empty
        bool staySignedIn = false; // "Stay signed in" starts checked
    };

    explicit OnBoardingLoginStep(const BuildParams &params);
    ~OnBoardingLoginStep() override;

    void getNextButtonLabel(QString &label) const override;
    bool usesExtraButton() const override;
    void getExtraButtonLabel(QString &label) const override;
    bool nextButtonClicked() override;
    void extraButtonClicked() override;

    // Shows the template in the form's error label; the message and details
    // are taken as plain text.
    void setErrorLabelTemplate(const QString &templateText, const QString &errorMessage,
                               const QString &errorDetails);
    Account::Credentials currentCredentials() const;

private slots:
    void submitted();
    void loginDetailsChanged();
    void linkActivated(const QString &link);
    void saveAccountDetailsAndNextStep(const QString &profileUuid, const QString &userEmail);
    void accountInvalid(const Account::Credentials &credentials, const QString &errorMessage);
    void cannotValidate(const Account::Credentials &credentials,
                        AccountValidator::CannotValidateReason reason, const QString &errorMessage);
    void showProxySettings();

private:
    bool formAllowsContinue() const;
    static QString renderLabelTemplate(const QString &templateText, const QString &errorMessage,
                                       const QString &errorDetails);

    AccountValidator *m_accountValidator;
    LoginWidget *m_loginWidget;
    Account::Credentials m_validatedCredentials;
    ConnectionTester *m_connectionTester;
};
