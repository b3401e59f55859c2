#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QVariant>

#include "data/Document.h"

class DocumentConflictResolver;
class EventLog;
class QPushButton;
class Ui_DocumentConflictResolutionDialogClass;

// Settles the documents a sync found changed both here and on the server:
// one document at a time, the local and the cloud copy side by side in
// editable forms; the copy the user keeps (or one side for all remaining
// documents) goes to the resolver, which writes it into the library.
class DocumentConflictResolutionDialog : public QDialog
{
    Q_OBJECT

public:
    DocumentConflictResolutionDialog(EventLog *eventLog, QWidget *parent = nullptr);
    ~DocumentConflictResolutionDialog() override;

    DocumentConflictResolver *resolver() const { return m_resolver; }
    void setResolver(DocumentConflictResolver *resolver);
    void setCurrentDocument(int documentId);
    void updateNextPreviousEnabledState();
    void currentDocumentResolved(const QHash<DocumentEnums::Field, QVariant> &values);

    // The fields' captions for the type: "a, b and c".
    static QString fieldListToString(const QList<DocumentEnums::Field> &fields,
                                     DocumentEnums::Type type);

public slots:
    // Runs the dialog modally over the resolver's conflicts.
    void resolveConflicts(DocumentConflictResolver *resolver);
    void showNextDocument();
    void showPreviousDocument();
    void useClientVersion();
    void useServerVersion();
    void useClientVersionForAll();
    void useServerVersionForAll();

    // Escape asks, as closing the window does, before the local versions
    // are kept.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showCurrentPosition();
    // The kept copy's values, with the fields it no longer holds cleared.
    QHash<DocumentEnums::Field, QVariant> keptValues(const Document::Pointer &kept) const;

    Ui_DocumentConflictResolutionDialogClass *m_ui;
    DocumentConflictResolver *m_resolver = nullptr;
    QList<int> m_documentIds;
    int m_current = -1;
    Document::Pointer m_clientDocument;
    Document::Pointer m_serverDocument;
    // Every field either copy held when the document was shown.
    QList<DocumentEnums::Field> m_shownFields;
    QPushButton *m_keepAllLocalButton;
    QPushButton *m_keepAllCloudButton;
    EventLog *m_eventLog;
};
