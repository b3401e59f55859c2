#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "remote/RemoteGroup.h"

class EventLog;
class Filter;

// The base of the panels that create and remove groups: keeps the usage
// event log (none records nothing) and the group the panel works on, and
// tells the host with finished() which filter to select next.
class GroupBaseWidget : public QWidget
{
    Q_OBJECT

public:
    GroupBaseWidget(EventLog *log, QWidget *parent = nullptr);

    // Records a UserInteraction of this panel when there is a log.
    void LogInteraction(const QString &action);

    void setGroup(const RemoteGroup &group);
    RemoteGroup group() const;

signals:
    void finished(Filter *filter);

protected:
    // A modal warning box, waited for in a local event loop so that replies
    // and input keep flowing while it is up.
    static void showFailureBox(const QString &title, const QString &text,
                               QMessageBox::StandardButtons buttons, QWidget *parent);

protected slots:
    void linkActivated(const QString &link);

protected:
    EventLog *m_eventLog;
    RemoteGroup m_group;
};
