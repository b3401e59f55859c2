#pragma once

#include "localData/OnBoardingMessage.h"

#include <QList>
#include <QPair>
#include <QSharedPointer>
#include <QString>

class InMemoryEventLog;
class OnBoardingDialog;
class OnBoardingState;
class OnBoardingStep;

// Builds the first-run wizard with its sign-in step.
class OnBoardingDialogFactory
{
public:
    // A dialog without parent, not shown yet, and its state; the caller owns
    // both. The event log must be set. A non-empty email is offered in the
    // sign-in form in place of the account's; staySignedIn starts the form's
    // "Stay signed in" checked (the user's choice before a restore).
    static QPair<OnBoardingDialog *, OnBoardingState *>
    build(OnBoardingMessage::Message message, const QSharedPointer<InMemoryEventLog> &eventLog,
          const QString &email = QString(), bool staySignedIn = false);
    static QList<OnBoardingStep *> generateSteps(OnBoardingState *state,
                                                 OnBoardingMessage::Message message,
                                                 const QString &email = QString(),
                                                 bool staySignedIn = false);
};
