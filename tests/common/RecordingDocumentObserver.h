/*
 * Each call-back is turned into text and handed to record(), which appends it under m_mutex;
 * events() and clear() take the same lock. A test's reaction runs only after its call-back is
 * recorded, with the lock free again.
 */
#pragma once

#include "data/DocumentObserver.h"
#include "data/FieldValues.h"

#include <QStringList>

#include <functional>
#include <mutex>

// An observer that writes down every call-back as one line of text, such as
// "modified TitleField Hello", and can run a test's own code inside a
// call-back. Safe to call from any thread.
class RecordingDocumentObserver : public DocumentObserver
{
public:
    using Reaction = std::function<void(RecordingDocumentObserver *, const Document::Pointer &)>;

    explicit RecordingDocumentObserver(const QString &name = QString())
        : m_name(name)
    { }
    // Done here because the list and mutex that record() uses are already gone when the base
    // class's destructor runs.
    ~RecordingDocumentObserver() override { unobserveAll(); }

    QStringList events() const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // The copy is made before the lock is released, so the caller's list does not change under
        // later call-backs.
        return m_events;
    }

    void clear()
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_events.clear();
    }

    // Runs inside every onDocumentModified call-back, after it is recorded.
    void setOnModified(const Reaction &reaction) { m_onModified = reaction; }

    void documentAddedToFolder(const Document::Pointer &, Folder *) override
    {
        record(QStringLiteral("addedToFolder"));
    }

    void documentRemovedFromFolder(const Document::Pointer &, Folder *) override
    {
        record(QStringLiteral("removedFromFolder"));
    }

    void documentAboutToBeModified(const Document::Pointer &, DocumentEnums::Field field,
                                   const QVariant &value) override
    {
        record(QStringLiteral("about %1 %2").arg(Document::nameFromField(field), describe(value)));
    }

    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override
    {
        // Both texts go into one arg() call, so a "%1" or "%2" inside a value is left as it is.
        record(QStringLiteral("modified %1 %2")
                       .arg(Document::nameFromField(field), describe(value)));
        // record() has released m_mutex by now, so the reaction may call events() or clear(); the
        // mutex is not recursive and would block otherwise.
        if (m_onModified)
            m_onModified(this, document);
    }

    void documentRemovalRequested(const Document::Pointer &) override
    {
        record(QStringLiteral("removalRequested"));
    }

    void onDocumentRemoved(const Document::Pointer &) override
    {
        record(QStringLiteral("removed"));
    }

private:
    static QString describe(const QVariant &value)
    {
        // Keeps a missing value apart from an empty text in the record.
        if (!value.isValid())
            return QStringLiteral("<unset>");
        return Corvanta::documentVariantToString(value);
    }

    void record(const QString &event)
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // With the name "first" a line reads "first removed", which tells observers apart when
        // their records are put together.
        m_events.append(m_name.isEmpty() ? event : m_name + QLatin1Char(' ') + event);
    }

    QString m_name;
    mutable std::mutex m_mutex;
    QStringList m_events;
    Reaction m_onModified;
};
