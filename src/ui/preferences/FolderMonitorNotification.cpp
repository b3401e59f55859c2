/*
 * Ties closing the notice to FolderMonitorForm::enableMonitoring, then lets the base class finish
 * the close.
 */
#include "ui/preferences/FolderMonitorNotification.h"

#include <QApplication>
#include <QStyle>

#include "ui/preferences/FolderMonitorForm.h"

FolderMonitorNotification::FolderMonitorNotification(FolderMonitorForm *form)
    : Notification(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation),
                   QStringLiteral("Press 'Enable' on the right to enable folder monitoring"), false)
    , m_form(form)
{
    setCloseActionText(QStringLiteral("Enable"));
}

void FolderMonitorNotification::close(Notification::CloseReason reason)
{
    // The QPointer turns null if the form is destroyed first; the notice then just closes.
    if (m_form)
        m_form->enableMonitoring();
    Notification::close(reason);
}

#include "moc_FolderMonitorNotification.cpp"
