#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "data/CorvantaWebProfile.h"

class EventLog;

// Fetches the signed-in user's own profile for the tool bar, retrying a failed
// fetch three times, and keeps the first name and the photo cut to a circle.
class ToolBarProfileHandler : public QObject
{
    Q_OBJECT

public:
    static const int REPEAT_PROFILE_FETCH_ATTEMPT_INTERVAL_MS = 15000;

    explicit ToolBarProfileHandler(QObject *parent = nullptr);

    void setEventLog(EventLog *log);
    QImage photo() const { return m_photo; }
    QString firstName() const { return m_firstName; }
    QImage makeCircularPhoto(const QImage &image) const;

public slots:
    void start(bool refresh);
    void openProfileUrl();

signals:
    void profileDataReady();

private slots:
    void tryToFetchProfile();
    void selfProfileFetched(const CorvantaWebProfile::Pointer &myProfile);
    void selfProfileFetchFailed();

private:
    QString m_firstName;
    QImage m_photo;
    int m_retriesLeft = 3;
    EventLog *m_eventLog = nullptr;
    bool m_refresh = false;
};
