#pragma once

#include <QPointer>

#include "data/Notification.h"

class FolderMonitorForm;

// The notice of the watched-folders page while watching is off: however it
// is closed (its "Enable" button or otherwise), watching is switched on.
class FolderMonitorNotification : public Notification
{
    Q_OBJECT

public:
    explicit FolderMonitorNotification(FolderMonitorForm *form);

public slots:
    void close(Notification::CloseReason reason) override;

private:
    QPointer<FolderMonitorForm> m_form;
};
