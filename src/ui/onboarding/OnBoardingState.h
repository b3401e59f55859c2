#pragma once

#include "data/Document.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>

class AccountValidator;
class ImportExportManager;
class InMemoryEventLog;
class OnBoardingDialog;

// What the steps of one onboarding run share, and what the start-up manager
// takes over after the wizard was accepted.
class OnBoardingState : public QObject
{
    Q_OBJECT

public:
    OnBoardingState(const QSharedPointer<InMemoryEventLog> &eventLog, QObject *parent = nullptr);
    ~OnBoardingState() override;

    AccountValidator *accountValidator() const { return m_accountValidator; }
    QSharedPointer<InMemoryEventLog> eventLog() const { return m_eventLog; }
    // Parented to the application object; the main window takes it over.
    ImportExportManager *importExportHandler() const { return m_importExportHandler; }
    QList<Document::Pointer> &documentsToImport() { return m_documentsToImport; }
    OnBoardingDialog *dialog() const { return m_dialog; }
    void setDialog(OnBoardingDialog *dialog) { m_dialog = dialog; }

private:
    AccountValidator *m_accountValidator;
    QSharedPointer<InMemoryEventLog> m_eventLog;
    ImportExportManager *m_importExportHandler;
    OnBoardingDialog *m_dialog = nullptr;
    QList<Document::Pointer> m_documentsToImport;
};
