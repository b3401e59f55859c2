#include "ui/webViews/MyPublicationsImportCollection.h"

#include <QMessageBox>

#include "data/Filter.h"
#include "data/Group.h"
#include "ui/webViews/MyPublicationsWarning.h"

MyPublicationsImportCollection::MyPublicationsImportCollection(
        QList<ImportJob::Pointer> jobs, Filter *target, DocumentCopyMovePolicy *policy,
        DataStore *store, CorvantaWebProfile::Pointer profile, EventLog *log, QWidget *parent)
    : ImportJobCollection(jobs, target, policy, store, parent)
    , m_profile(profile)
    , m_parentWidget(parent)
    , m_eventLog(log)
{ }

void MyPublicationsImportCollection::finishImport(const QList<Document::Pointer> &documents)
{
    // The question comes before the documents join My Publications: a sync
    // while it is open must not publish them as the user's own work.
    if (!m_asked) {
        m_asked = true;
        m_agreed = MyPublicationsWarning::okToAddToMyPublications(documents, m_profile, m_eventLog,
                                                                  m_parentWidget);
        if (!m_agreed)
            QMessageBox::information(
                    m_parentWidget, tr("Corvanta Dorazer"),
                    tr("The imported documents will be moved to \"All Documents\""),
                    QMessageBox::Ok);
    }
    ImportJobCollection::finishImport(documents);
}

void MyPublicationsImportCollection::addToFilter(const QList<Document::Pointer> &documents,
                                                 WorkerJob::Pointer job, Filter *target)
{
    if (!target)
        target = filter();
    // Declined: the library holding My Publications takes them instead.
    if (!m_agreed && target && target == filter()) {
        if (Group *library = target->ascendToGroup())
            target = library;
    }
    ImportJobCollection::addToFilter(documents, job, target);
}

#include "moc_MyPublicationsImportCollection.cpp"
