/*
 * Carries one source from an unopened device to reported documents. run() opens the device, tests
 * a file's content, hashes it and asks the library for duplicates, lets the plug-in parse, then
 * filters and normalizes the records before emitting them. Questions to the library go through
 * askManagerThread(), which blocks the import thread until the manager's thread answers, the
 * manager detaches or the job is cancelled. Two mutexes split the shared state: one covers the
 * manager and its answer, the other the refusal and the unread parts.
 */
#include "importExport/ImportJob.h"

#include <QDateTime>
#include <QFileInfo>
#include <QIODevice>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

#include "importExport/ImportExportManager.h"
#include "importExport/ImportPlugin.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"
#include "shared/text/DoiText.h"
#include "shared/text/NoteFormatter.h"

ImportJob::ImportJob()
{
    // The outcome signals cross from the import thread to the GUI thread.
    qRegisterMetaType<ImportJob::Error>("ImportJob::Error");
    qRegisterMetaType<QList<Document::Pointer>>("QList<Document::Pointer>");
}

ImportJob::~ImportJob()
{
    // The device belongs to the job from setDevice() on, so it lives until the last reference to
    // the job goes.
    delete m_device;
}

// The new job has no manager. Until setManager() is called, library lookups answer with an empty
// list, so a run would find no duplicates.
ImportJob::Pointer ImportJob::create(ImportPlugin *plugin, QIODevice *device, const QUrl &url)
{
    Pointer job(new ImportJob);
    job->setPlugin(plugin);
    job->setDevice(device);
    job->setUrl(url);
    return job;
}

void ImportJob::setUrl(const QUrl &url)
{
    m_url = url;
    if (url.scheme().startsWith(QLatin1String("http")))
        m_remoteUrl = url;
}

QUrl ImportJob::url(bool remote) const
{
    return remote ? m_remoteUrl : m_url;
}

QString ImportJob::filePath() const
{
    // An address that is not a local file gives an empty path here, so the disk is not asked about
    // it.
    const QString path = m_url.toLocalFile();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    return path;
}

void ImportJob::refuse(const QString &reason)
{
    std::lock_guard<std::mutex> lock(m_refusalMutex);
    // The first reason wins, since later ones are often only its consequences. An empty reason
    // refuses nothing, because run() recognizes a refusal by its text.
    if (m_refusal.isEmpty())
        m_refusal = reason;
}

QString ImportJob::refusal() const
{
    std::lock_guard<std::mutex> lock(m_refusalMutex);
    return m_refusal;
}

void ImportJob::reportUnreadPart(const QString &part)
{
    std::lock_guard<std::mutex> lock(m_refusalMutex);
    m_unreadParts.append(part);
}

QStringList ImportJob::unreadParts() const
{
    std::lock_guard<std::mutex> lock(m_refusalMutex);
    return m_unreadParts;
}

QString ImportJob::shownName() const
{
    // The names are tried in order: the file name, the last part of the address, the friendly
    // name, the whole address. Pasted data with an empty URL thus shows its friendly name.
    QString name
            = m_url.isLocalFile() ? QFileInfo(m_url.toLocalFile()).fileName() : m_url.fileName();
    if (name.isEmpty())
        name = m_friendlyName.isEmpty() ? m_url.toString() : m_friendlyName;
    return name;
}

QString ImportJob::unreadText() const
{
    const QStringList parts = unreadParts();
    if (parts.isEmpty())
        return QString();
    const QString name = shownName();
    // Both values go into one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    return tr("\"%1\" was imported in part: %2").arg(name, parts.join(QLatin1Char(' ')));
}

// Maps done out of total onto the stretch from offset to offset + span. With offset 10, span 80
// and 3 of 7 done, 34.28 is cut to 34 and the progress is 44. Further records within the same
// percent set nothing.
void ImportJob::reportProgress(int offset, int span, int done, int total)
{
    // Nothing to do counts as done, rather than dividing by zero.
    const int progress = total > 0
            ? offset + static_cast<int>(span * (double(done) / double(total)))
            : offset + span;
    if (progress != completedSteps())
        setProgress(progress, 100);
}

// For example {{"A"}, {}, {""}} becomes {{"A"}, {""}}.
QList<QStringList> ImportJob::cleanListStringListField(QList<QStringList> list)
{
    // A person of empty strings is kept: it still stands for an entry.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const QStringList &person) { return person.isEmpty(); }),
               list.end());
    return list;
}

// For a file import the device must already be open. Other plug-in types leave the hash empty and
// ask the library nothing.
QStringList ImportJob::checkForExistingDocuments()
{
    QStringList uuids;
    if (m_plugin && m_plugin->type() == ImportPlugin::FileImport) {
        m_contentHash = Document::generateHash(m_device);
        // Hashing has read the device, and the plug-in must start at the first byte again.
        m_device->reset();
        uuids = documentsWithContentHash(m_contentHash);
    }
    m_existingDocumentsUuids = uuids;
    return uuids;
}

void ImportJob::setManager(ImportExportManager *manager)
{
    std::lock_guard<std::mutex> lock(m_managerMutex);
    m_manager = manager;
    // The thread is remembered beside the manager, so askManagerThread() can compare threads under
    // the lock without calling into the manager.
    m_managerThread = manager ? manager->thread() : nullptr;
    m_managerAnswered.notify_all();
}

// The pointer is only a snapshot: the manager may detach right after the lock is released. Off the
// manager's thread, use it as a yes or no and do the work through askManagerThread().
ImportExportManager *ImportJob::manager() const
{
    std::lock_guard<std::mutex> lock(m_managerMutex);
    return m_manager;
}

QStringList ImportJob::documentsWithContentHash(const QString &contentHash) const
{
    return askManagerThread([contentHash](ImportExportManager *manager) {
        return manager->existingDocuments(contentHash);
    });
}

QStringList ImportJob::askManagerThread(
        const std::function<QStringList(ImportExportManager *manager)> &call) const
{
    std::unique_lock<std::mutex> lock(m_managerMutex);
    if (!m_manager)
        return QStringList();
    if (QThread::currentThread() == m_managerThread) {
        // Run on the manager's own thread: it cannot go away meanwhile.
        ImportExportManager *manager = m_manager;
        // The mutex is not recursive, so a call that came back to manager() or setManager() would
        // deadlock if the lock were still held.
        lock.unlock();
        return call(manager);
    }

    // Posted while the lock keeps the manager from detaching, so the manager
    // is alive here; should it die before the call runs, the call is dropped
    // with it and the detach below ends the wait. The call holds a reference,
    // so a late answer never reaches a freed job.
    m_lookupAnswered = false;
    // Cleared before the call is posted and under the same lock the answer needs, so a quick
    // answer cannot be wiped out. There is one answer slot, hence one lookup at a time.
    m_lookupAnswer.clear();
    ImportExportManager *manager = m_manager;
    const Pointer self(const_cast<ImportJob *>(this));
    HandOverOrder::call(manager, [manager, self, call] {
        self->answerExistingDocuments(call(manager));
    });
    // A cancel (the application quitting) must not wait for a GUI thread that
    // waits for this one.
    while (!m_lookupAnswered && m_manager && !isCanceled())
        m_managerAnswered.wait_for(lock, std::chrono::milliseconds(20));
    // An answer that arrived together with a cancel or a detach is still returned. An empty list
    // may therefore mean no match or no answer.
    return m_lookupAnswered ? m_lookupAnswer : QStringList();
}

void ImportJob::answerExistingDocuments(const QStringList &uuids)
{
    std::lock_guard<std::mutex> lock(m_managerMutex);
    // A flag of its own is needed because an empty list is a valid answer and must end the wait
    // too.
    m_lookupAnswered = true;
    m_lookupAnswer = uuids;
    m_managerAnswered.notify_all();
}

void ImportJob::setDocumentFolders(const Document::Pointer &document, const QStringList &names)
{
    // Folders are kept by the document's address, so another document object with equal fields has
    // none. An empty list removes the entry.
    if (!document)
        return;
    if (names.isEmpty())
        m_documentFolders.remove(document.data());
    else
        m_documentFolders.insert(document.data(), names);
}

QStringList ImportJob::documentFolders(const Document::Pointer &document) const
{
    return m_documentFolders.value(document.data());
}

void ImportJob::run()
{
    // A job cancelled before its start, or lacking a device or plug-in, ends without an error
    // signal.
    if (!m_device || !m_plugin || isCanceled()) {
        emit finished();
        return;
    }
    if (!m_device->open(QIODevice::ReadOnly)) {
        emit importError(CannotReadFile);
        emit finished();
        return;
    }

    // A file whose content is not what its name says is not taken in as
    // an attachment it could never open.
    if (m_plugin->type() == ImportPlugin::FileImport) {
        const bool matches = m_plugin->canImportFrom(m_device);
        // The test may have moved the read position, and the hash must cover the whole file.
        m_device->reset();
        if (!matches) {
            m_device->close();
            LOG << "Not importing" << m_url.fileName() << ": its content is not"
                << m_plugin->title();
            emit importError(ContentNotOfItsType);
            emit finished();
            return;
        }
    }

    // Duplicates are sought before parsing, so a file the library already holds costs only its
    // hash.
    const QStringList existing = checkForExistingDocuments();
    if (!existing.isEmpty()) {
        m_device->close();
        emit importExistingDocuments(existing);
        emit finished();
        return;
    }

    // Two lines a file, however many records it holds: this one and the
    // closing one.
    LOG << "About to import" << m_url.toString() << "with hash" << m_contentHash;
    m_documents = m_plugin->importDocuments(Pointer(this), m_device);

    // Cancelling is checked before the refusal, so a user who cancelled is not shown an error as
    // well.
    if (isCanceled()) {
        m_device->close();
        LOG << "Finished importing but import was canceled by user" << m_url.toString();
        emit finished();
        return;
    }

    if (!refusal().isEmpty()) {
        // What was read before the reader stopped is no whole file.
        m_device->close();
        m_documents.clear();
        LOG << "Not importing" << m_url.fileName() << ":" << refusal();
        emit importError(Refused);
        emit finished();
        return;
    }

    // Dropping comes before the test for an empty list: if every record is dropped, the job
    // reports NoRecords, and errorText() then names the parts left out.
    dropRecordsPastTheirBounds();
    normalizeDocuments();
    m_device->close();
    if (m_documents.isEmpty()) {
        LOG << "Nothing to import in" << m_url.fileName();
        emit importError(NoRecords);
        emit finished();
        return;
    }
    // Nothing is reported before the library has recorded the import: its
    // documents still wait in memory for the duplicate search and the filing.
    if (manager()) {
        // The empty list only signals that the listeners have returned. The captured reference
        // keeps the job alive until then.
        askManagerThread([self = Pointer(this)](ImportExportManager *) {
            emit self->aboutToReportDocuments();
            return QStringList();
        });
    }
    // The wait above also ends on a cancel, so the flag is read again before anything is reported.
    if (isCanceled()) {
        LOG << "Finished importing but import was canceled" << m_url.toString();
        emit finished();
        return;
    }
    emit importCompleted(m_documents);
    const QStringList unread = unreadParts();
    if (unread.isEmpty())
        LOG << "Finished importing" << m_url.toString();
    else
        LOG << "Finished importing" << m_url.toString() << "in part:" << unread.join(' ');
    emit finished();
}

QString ImportJob::errorText(Error error) const
{
    const QString name = shownName();
    switch (error) {
    case NoError:
        break;
    case CannotReadFile:
        return tr("\"%1\" could not be read.").arg(name);
    case ContentNotOfItsType:
        return tr("\"%1\" was not imported: it is not a %2 file.")
                .arg(name, m_plugin ? m_plugin->title() : QString());
    case NoRecords:
        // Parts left unread explain the empty result better than the general text below.
        if (!unreadParts().isEmpty())
            return tr("\"%1\" was not imported: %2").arg(name, unreadParts().join(QLatin1Char(' ')));
        return tr("\"%1\" was not imported: it holds nothing to import.").arg(name);
    case Refused:
        return tr("\"%1\" was not imported: %2").arg(name, refusal());
    }
    return QString();
}

QString ImportJob::storedNote(QString note)
{
    // Pairs go first; otherwise "\r\n" would become two line breaks. "a\r\nb\rc" ends as
    // "a\nb\nc".
    note.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    note.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return NoteFormatter::format(note);
}

void ImportJob::dropRecordsPastTheirBounds()
{
    // A title is laid out, compared, indexed, looked up and synced whole
    // wherever the record goes, many times on the window's thread; one past
    // any real title is a damaged record, not a title to cut.
    QList<Document::Pointer> kept;
    kept.reserve(m_documents.size());
    for (int i = 0; i < m_documents.size(); ++i) {
        const Document::Pointer &document = m_documents.at(i);
        const QString title = document->fieldValue<QString>(DocumentEnums::TitleField);
        // The limit is inclusive and counts UTF-16 units: a title of 65536 is kept, one of 65537
        // is left out.
        if (title.size() <= maxTitleCharacters) {
            kept.append(document);
            continue;
        }
        QString start = title.left(40);
        // Cutting at 40 units can split a surrogate pair, so a lone first half is removed. The
        // title is past the limit here, so start is not empty.
        if (start.at(start.size() - 1).isHighSurrogate())
            start.chop(1);
        start += QChar(0x2026);
        reportUnreadPart(tr("Record %1 (\"%2\") was left out: its title has %3 characters, "
                            "more than the %4 a title may have.")
                                 .arg(QString::number(i + 1), start, QString::number(title.size()),
                                      QString::number(maxTitleCharacters)));
    }
    m_documents = kept;
}

void ImportJob::normalizeDocuments()
{
    const QDateTime now = QDateTime::currentDateTime();
    const bool confirmed = m_plugin->type() == ImportPlugin::BibliographyImport;
    for (const Document::Pointer &document : qAsConst(m_documents)) {
        // A record that brings a valid added date keeps it, and its modified date is left alone as
        // well.
        if (!document->fieldValue<QDateTime>(DocumentEnums::AddedField).isValid()) {
            document->setFieldValue(DocumentEnums::AddedField, now);
            document->setFieldValue(DocumentEnums::ModifiedField, now);
        }
        // Records from a bibliography count as confirmed. For other types the value is written
        // back as read, so the field is set explicitly either way.
        if (confirmed)
            document->setFieldValue(DocumentEnums::ConfirmedField, true);
        else
            document->setFieldValue(DocumentEnums::ConfirmedField,
                                    document->fieldValue<bool>(DocumentEnums::ConfirmedField));

        const QString doi = document->fieldValue<QString>(DocumentEnums::DoiField);
        if (DoiText::hasControlCharacter(doi)) {
            QString shown;
            for (const QChar c : doi) {
                // Control characters are spelled out to make them visible in the warning: a tab
                // (0x09) shows as "%09", 0x7f as "%7F".
                if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                    shown += QLatin1Char('%')
                            + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
                else
                    shown += c;
            }
            addWarning(tr("The DOI %1 holds a control character and was not imported.")
                               .arg(shown));
            // Only the DOI is emptied; the record itself is still imported.
            document->setFieldValue(DocumentEnums::DoiField, QString());
        }

        document->setFieldValue(
                DocumentEnums::NoteField,
                storedNote(document->fieldValue<QString>(DocumentEnums::NoteField)));

        for (const DocumentEnums::Field field :
             {DocumentEnums::AuthorsField, DocumentEnums::TranslatorsField,
              DocumentEnums::EditorsField}) {
            document->setFieldValue(
                    field,
                    cleanListStringListField(document->fieldValue<QList<QStringList>>(field)));
        }
    }
}

#include "moc_ImportJob.cpp"
