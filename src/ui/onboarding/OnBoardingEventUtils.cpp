/*
 * Turns onboarding progress, errors and setups into events for the log. Each function builds one
 * event, fills in its attributes and records it at once, keeping no state. The log must not be
 * null, which Q_ASSERT checks in debug builds only.
 */
#include "OnBoardingEventUtils.h"

#include "localData/Event.h"
#include "localData/EventLog.h"

void OnBoardingEventUtils::recordLoginStepDone(const QSharedPointer<EventLog> &eventLog)
{
    Q_ASSERT(eventLog);
    Event event(Event::OnBoardingProgress);
    event.addAttribute(Event::Page, QStringLiteral("OnBoardingLoginStep"));
    eventLog->recordEvent(event);
}

void OnBoardingEventUtils::recordSuggestedDocumentsStepProgress(
        const QSharedPointer<EventLog> &eventLog, int documentsAdded, const QString &action,
        const QList<int> &selections, const QString &searchQuery)
{
    Q_ASSERT(eventLog);
    // Every number is followed by a comma, the last one too.
    QString history;
    // Selections 2 and 5 give "2,5,"; an empty list gives an empty string.
    for (int selection : selections)
        history += QString::number(selection) + QLatin1Char(',');
    Event event(Event::OnBoardingProgress);
    event.addAttribute(Event::Page, QStringLiteral("OnBoardingSuggestedDocumentsStep"))
            .addAttribute(Event::DocumentsAddedCount, documentsAdded)
            .addAttribute(Event::Action, action)
            .addAttribute(Event::SearchQuery, searchQuery)
            .addAttribute(Event::ListSelectionsHistory, history);
    eventLog->recordEvent(event);
}

// Uses the same event type as the dialog factory's start message, but adds the page and the error
// type.
void OnBoardingEventUtils::recordError(const QSharedPointer<EventLog> &eventLog,
                                       const QString &page, const QString &errorType,
                                       const QString &errorMessage)
{
    Q_ASSERT(eventLog);
    Event event(Event::OnBoardingMessage);
    event.addAttribute(Event::Page, page)
            .addAttribute(Event::ErrorType, errorType)
            .addAttribute(Event::ErrorMessage, errorMessage);
    eventLog->recordEvent(event);
}

void OnBoardingEventUtils::recordSetupsUsed(EventLog *eventLog, const QStringList &setups)
{
    Q_ASSERT(eventLog);
    Event event(Event::OnBoardingSetups);
    // Unlike the selection history, join() puts no comma after the last name: a and b give "a,b".
    event.addAttribute(Event::Name, setups.join(QLatin1Char(',')));
    eventLog->recordEvent(event);
}
