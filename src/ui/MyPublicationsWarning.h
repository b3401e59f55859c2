#pragma once

#include <QDialog>
#include <QList>

#include "data/CorvantaWebProfile.h"
#include "data/Document.h"

class EventLog;
class QCheckBox;
class QLabel;

// Asks the user to agree before documents are added to My Publications,
// which links them to his profile; "Do not ask me again" is remembered.
class MyPublicationsWarning : public QDialog
{
    Q_OBJECT

public:
    MyPublicationsWarning(EventLog *log, QWidget *parent);

    void setDocuments(CorvantaWebProfile::Pointer profile, QList<Document::Pointer> documents);
    int showIfNecessary();

    static bool okToAddToMyPublications(QList<Document::Pointer> documents,
                                        CorvantaWebProfile::Pointer profile, EventLog *log,
                                        QWidget *parent);

public slots:
    void done(int resultCode) override;

private slots:
    void loadContent();

private:
    bool m_skip;
    QCheckBox *m_checkBox;
    QLabel *m_text;
    QList<Document::Pointer> m_documents;
    CorvantaWebProfile::Pointer m_profile;
    EventLog *m_eventLog;
};
