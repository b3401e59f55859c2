#include "OnBoardingState.h"

#include <QCoreApplication>

#include "importExport/ImportExportManager.h"
#include "localData/InMemoryEventLog.h"
#include "remote/AccountValidator.h"

OnBoardingState::OnBoardingState(const QSharedPointer<InMemoryEventLog> &eventLog, QObject *parent)
    : QObject(parent)
    , m_accountValidator(new AccountValidator)
    , m_eventLog(eventLog)
    , m_importExportHandler(new ImportExportManager(QCoreApplication::instance()))
{ }

OnBoardingState::~OnBoardingState()
{
    delete m_accountValidator;
}

#include "moc_OnBoardingState.cpp"
