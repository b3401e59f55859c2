/*
 * Looks up document details on clones and copies the found values to the real documents. The
 * constructor pairs each document with a clone and observes the clone; redo() hands the clones to
 * the fetcher, and the changes made to them come back through the two observer call-backs, which
 * build up an old and a new value per field. documentProcessed() applies the entry of a successful
 * lookup and counts every result. Once all entries are counted, redo() works from the recorded
 * values alone.
 */
#include "data/DocumentMetadataLookupCommand.h"

#include <QCoreApplication>

#include "localData/Event.h"
#include "localData/EventLog.h"

DocumentMetadataLookupCommand::DocumentMetadataLookupCommand(
        const QList<Document::Pointer> &documents, const QSharedPointer<MetadataFetcher> &fetcher,
        EventLog *eventLog)
    : m_fetcher(fetcher)
    , m_eventLog(eventLog)
{
    // A queued connection can only carry argument types that are registered by name.
    qRegisterMetaType<MetadataFetcher::LookupResult>("MetadataFetcher::LookupResult");
    for (const Document::Pointer &document : documents) {
        const Document::Pointer copy = document->clone();
        // Observed before any lookup starts, so that no change to the clone goes unrecorded.
        copy->addObserver(this);
        m_updates.append({document, copy, {}});
    }
    connect(m_fetcher.data(), &MetadataFetcher::processed, this,
            &DocumentMetadataLookupCommand::documentProcessed);
    m_fetcher->setOverwriteConfirmedFields(true);
    if (documents.size() == 1)
        setText(QCoreApplication::translate("QObject", "Update Details"));
    else
        setText(QCoreApplication::translate("QObject", "Update Details for %n Documents", nullptr,
                                            documents.size()));
}

DocumentMetadataLookupCommand::~DocumentMetadataLookupCommand()
{
    // Not left to the base destructor: this waits for call-backs running on other threads while
    // m_updates, which they write to, still exists.
    unobserveAll();
}

void DocumentMetadataLookupCommand::redo()
{
    // With three documents the fetcher is asked while the count is 0 to 2, and the recorded values
    // are used at 3. The null pointer selects all entries.
    if (m_processedCount == m_updates.size()) {
        applyUpdates(Document::Pointer());
        return;
    }
    QList<Document::Pointer> copies;
    for (const DocumentUpdate &update : qAsConst(m_updates))
        copies.append(update.workingCopy);
    m_fetcher->process(copies);
}

void DocumentMetadataLookupCommand::undo()
{
    // Stopped before the old values go back, since a result arriving later would write the new
    // ones over them.
    m_fetcher->cancel();
    for (const DocumentUpdate &update : qAsConst(m_updates)) {
        for (auto it = update.fieldChanges.constBegin(); it != update.fieldChanges.constEnd(); ++it)
            update.realDocument->setFieldValue(it.key(), it.value().oldValue);
    }
}

void DocumentMetadataLookupCommand::applyUpdates(const Document::Pointer &document)
{
    for (const DocumentUpdate &update : qAsConst(m_updates)) {
        if (document && update.realDocument != document)
            continue;
        for (auto it = update.fieldChanges.constBegin(); it != update.fieldChanges.constEnd(); ++it)
            update.realDocument->setFieldValue(it.key(), it.value().newValue);
    }
}

void DocumentMetadataLookupCommand::documentAboutToBeModified(const Document::Pointer &copy,
                                                              DocumentEnums::Field field,
                                                              const QVariant &oldValue)
{
    for (DocumentUpdate &update : m_updates) {
        // Only the first change of a field sets the old value, while onDocumentModified() replaces
        // the new one each time. A title going from A to B to C is recorded as A and C, so undo()
        // returns to A.
        if (update.workingCopy == copy && !update.fieldChanges.contains(field))
            update.fieldChanges.insert(field, {oldValue, QVariant()});
    }
}

void DocumentMetadataLookupCommand::onDocumentModified(const Document::Pointer &copy,
                                                       DocumentEnums::Field field,
                                                       const QVariant &newValue)
{
    for (DocumentUpdate &update : m_updates) {
        if (update.workingCopy == copy) {
            update.fieldChanges[field].newValue = newValue;
            return;
        }
    }
}

void DocumentMetadataLookupCommand::documentProcessed(const Document::Pointer &lookupSourceDoc,
                                                      const MetadataFetcher::LookupResult &result)
{
    if (result.success) {
        ++m_successCount;
        for (const DocumentUpdate &update : qAsConst(m_updates)) {
            // The fetcher reports the clone; the entry leads from it to the real document.
            if (update.workingCopy == lookupSourceDoc) {
                applyUpdates(update.realDocument);
                break;
            }
        }
    }
    // Failed lookups count as well, or the total would never be reached. Three documents with one
    // failure are recorded as Count 2 and InputCount 3.
    ++m_processedCount;
    if (m_processedCount == m_updates.size() && m_eventLog)
        m_eventLog->recordEvent(Event(Event::UpdateDocumentDetails)
                                        .set(Event::Count, m_successCount)
                                        .set(Event::InputCount, m_updates.size()));
}

#include "moc_DocumentMetadataLookupCommand.cpp"
