#pragma once

#include <QPointer>
#include <QWidget>

#include "data/CorvantaWebProfile.h"
#include "importExport/ImportJobCollection.h"

class EventLog;

// The imports of one user action into My Publications: the user is asked
// once, before any imported document joins the collection; declined, the
// documents go to the library only.
class MyPublicationsImportCollection : public ImportJobCollection
{
    Q_OBJECT

public:
    MyPublicationsImportCollection(QList<ImportJob::Pointer> jobs, Filter *target,
                                   DocumentCopyMovePolicy *policy, DataStore *store,
                                   CorvantaWebProfile::Pointer profile, EventLog *log,
                                   QWidget *parent);

    bool asked() const { return m_asked; }
    bool agreed() const { return m_agreed; }

public slots:
    void addToFilter(const QList<Document::Pointer> &documents, WorkerJob::Pointer job,
                     Filter *filter) override;
    void finishImport(const QList<Document::Pointer> &documents) override;

private:
    CorvantaWebProfile::Pointer m_profile;
    QPointer<QWidget> m_parentWidget;
    bool m_asked = false;
    bool m_agreed = true;
    EventLog *m_eventLog;
};
