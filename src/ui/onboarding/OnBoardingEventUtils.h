#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class EventLog;

// The usage events of the onboarding wizard. Every log given must be set.
class OnBoardingEventUtils
{
public:
    static void recordLoginStepDone(const QSharedPointer<EventLog> &eventLog);
    static void recordSuggestedDocumentsStepProgress(const QSharedPointer<EventLog> &eventLog,
                                                     int documentsAdded, const QString &action,
                                                     const QList<int> &selections,
                                                     const QString &searchQuery);
    static void recordError(const QSharedPointer<EventLog> &eventLog, const QString &page,
                            const QString &errorType, const QString &errorMessage);
    static void recordSetupsUsed(EventLog *eventLog, const QStringList &setups);
};
