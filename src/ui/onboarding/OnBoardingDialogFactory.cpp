/*
 * Creates the state first, as the login step takes its account validator and event log from it,
 * then the step list, then the dialog, which adopts the steps. The state learns of the dialog
 * last, because the dialog cannot be built without its steps.
 */
#include "OnBoardingDialogFactory.h"

#include "localData/Event.h"
#include "localData/InMemoryEventLog.h"
#include "remote/ApplicationOAuth2.h"
#include "shared/account/OAuth2Session.h"
#include "ui/onboarding/OnBoardingDialog.h"
#include "ui/onboarding/OnBoardingLoginStep.h"
#include "ui/onboarding/OnBoardingState.h"

QPair<OnBoardingDialog *, OnBoardingState *>
OnBoardingDialogFactory::build(OnBoardingMessage::Message message,
                               const QSharedPointer<InMemoryEventLog> &eventLog,
                               const QString &email, bool staySignedIn)
{
    // Checked in debug builds only; generateSteps() uses the log through the state without a test.
    Q_ASSERT(eventLog);
    auto *state = new OnBoardingState(eventLog, &ApplicationOAuth2::session());
    const QList<OnBoardingStep *> steps = generateSteps(state, message, email, staySignedIn);
    auto *dialog = new OnBoardingDialog(steps, nullptr);
    state->setDialog(dialog);
    return qMakePair(dialog, state);
}

QList<OnBoardingStep *> OnBoardingDialogFactory::generateSteps(OnBoardingState *state,
                                                               OnBoardingMessage::Message message,
                                                               const QString &email,
                                                               bool staySignedIn)
{
    const QString text = OnBoardingMessage::textForMessage(message);
    // NoMessage records nothing; any other message is logged by its name, while the form gets the
    // text.
    if (message != OnBoardingMessage::NoMessage) {
        Event event(Event::OnBoardingMessage);
        event.addAttribute(Event::ErrorMessage, OnBoardingMessage::messageName(message));
        state->eventLog()->recordEvent(event);
    }

    OnBoardingLoginStep::BuildParams params;
    params.accountValidator = state->accountValidator();
    params.message = text;
    params.messageIsSuccess = OnBoardingMessage::isSuccess(message);
    params.email = email;
    params.staySignedIn = staySignedIn;
    auto *loginStep = new OnBoardingLoginStep(params);
    // The dialog passes this name on in aboutToShowStep().
    loginStep->setObjectName(QStringLiteral("Login"));
    loginStep->setEventLog(state->eventLog());
    return {loginStep};
}
