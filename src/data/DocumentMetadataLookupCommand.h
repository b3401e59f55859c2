#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QUndoCommand>
#include <QVariant>

#include "data/Document.h"
#include "data/DocumentObserver.h"
#include "importExport/MetadataFetcher.h"

class EventLog;

// The online lookup of documents' details as one undoable step: the fetcher
// works on copies, whose recorded changes reach each real document when its
// lookup succeeds. Undo restores the values from before the lookup; redo
// after a completed lookup applies the found values without asking again.
class DocumentMetadataLookupCommand : public QObject, public QUndoCommand, public DocumentObserver
{
    Q_OBJECT

public:
    struct FieldChange
    {
        QVariant oldValue;
        QVariant newValue;
    };

    struct DocumentUpdate
    {
        Document::Pointer realDocument;
        Document::Pointer workingCopy;
        QHash<DocumentEnums::Field, FieldChange> fieldChanges;
    };

    // Without an event log the completion is not recorded.
    DocumentMetadataLookupCommand(const QList<Document::Pointer> &documents,
                                  const QSharedPointer<MetadataFetcher> &fetcher,
                                  EventLog *eventLog);
    ~DocumentMetadataLookupCommand() override;

    void undo() override;
    void redo() override;

    // Every entry's recorded values, or only the given document's.
    void applyUpdates(const Document::Pointer &document);

    void documentAboutToBeModified(const Document::Pointer &copy, DocumentEnums::Field field,
                                   const QVariant &oldValue) override;
    void onDocumentModified(const Document::Pointer &copy, DocumentEnums::Field field,
                            const QVariant &newValue) override;

public slots:
    void documentProcessed(const Document::Pointer &lookupSourceDoc,
                           const MetadataFetcher::LookupResult &result);

private:
    QSharedPointer<MetadataFetcher> m_fetcher;
    QList<DocumentUpdate> m_updates;
    EventLog *m_eventLog;
    int m_successCount = 0;
    int m_processedCount = 0;
};
