#include "ui/groups/GroupBaseWidget.h"

#include <QEventLoop>
#include <QUrl>

#include "localData/Event.h"
#include "localData/EventLog.h"
#include "shared/system/DesktopServices.h"

GroupBaseWidget::GroupBaseWidget(EventLog *log, QWidget *parent)
    : QWidget(parent)
    , m_eventLog(log)
{
}

void GroupBaseWidget::LogInteraction(const QString &action)
{
    if (!m_eventLog)
        return;
    Event event(Event::UserInteraction);
    event.set(Event::Location, objectName());
    event.set(Event::Action, action);
    m_eventLog->recordEvent(event);
}

void GroupBaseWidget::setGroup(const RemoteGroup &group)
{
    m_group = group;
}

RemoteGroup GroupBaseWidget::group() const
{
    return m_group;
}

void GroupBaseWidget::showFailureBox(const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, title, text, buttons, parent);
    box.setModal(true);
    QEventLoop loop;
    connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
    box.show();
    loop.exec();
}

void GroupBaseWidget::linkActivated(const QString &link)
{
    LogInteraction(link);
    DesktopServices::openUrl(QUrl::fromUserInput(link));
}

#include "moc_GroupBaseWidget.cpp"
