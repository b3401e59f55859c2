#pragma once

#include <QList>

#include "data/CorvantaWebProfile.h"
#include "data/Document.h"
#include "ui/webViews/WebDialog.h"

class EventLog;
class JSProfileInfo;
class QCheckBox;

// Asks the user to agree before documents are added to My Publications,
// which links them to his profile; "Do not ask me again" is remembered.
class MyPublicationsWarning : public WebDialog
{
    Q_OBJECT

public:
    MyPublicationsWarning(EventLog *log, QWidget *parent);

    void setDocuments(CorvantaWebProfile::Pointer profile, QList<Document::Pointer> documents);
    // Accepted at once when the user asked not to be asked again.
    int showIfNecessary();
    QCheckBox *doNotAskAgainBox() const { return m_checkBox; }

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
    QList<Document::Pointer> m_documents;
    CorvantaWebProfile::Pointer m_profile;
    JSProfileInfo *m_profileInfo;
    EventLog *m_eventLog;
};
