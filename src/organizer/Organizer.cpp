/*
 * Turns requests and store signals into jobs on one worker thread, and builds the file names and
 * folders those jobs and the downloads use. Options are read from the settings at each call, so a
 * change applies to the next operation. Organizing first gathers the documents that share a file
 * by content hash, then queues them together. Archiving and deleting go through a check on
 * canonical paths before anything is queued. The thread is made on first use and dropped by
 * waitForFinished(), after which the next operation makes another.
 */
#include "organizer/Organizer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

#include "data/DataStore.h"
#include "data/Group.h"
#include "libCorvanta/FileSystemUtils.h"
#include "organizer/FindUnusedFilesJob.h"
#include "organizer/OrganizerThread.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/utils/FileNameGenerator.h"

Organizer::Organizer(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{ }

// The jobs hold a pointer to this organiser: none may outlive it.
Organizer::~Organizer()
{
    waitForFinished();
}

QString Organizer::organizeFileFormat() const
{
    return m_settings->value(Settings::Organiser_OrganiseFilesFormat).toString();
}

// Native separators become "/" before storing because parseName() splits a pattern on "/" alone.
// On Windows "%a\%t" is stored as "%a/%t"; elsewhere a backslash is left as it is.
void Organizer::setOrganizeFileFormat(const QString &format)
{
    m_settings->setValue(Settings::Organiser_OrganiseFilesFormat,
                         QDir::fromNativeSeparators(format));
}

QString Organizer::organizeFolderFormat() const
{
    return m_settings->value(Settings::Organiser_OrganiseFoldersFormat).toString();
}

void Organizer::setOrganizeFolderFormat(const QString &format)
{
    m_settings->setValue(Settings::Organiser_OrganiseFoldersFormat,
                         QDir::fromNativeSeparators(format));
}

QString Organizer::renameFileFormat() const
{
    return m_settings->value(Settings::Organiser_RenameFilesFormat).toString();
}

void Organizer::setRenameFileFormat(const QString &format)
{
    m_settings->setValue(Settings::Organiser_RenameFilesFormat, QDir::fromNativeSeparators(format));
}

// Resolves the stored folder against a base on each call, so the setting itself may stay relative.
// In portable mode, with the program in /opt/app, a stored "Files/" becomes "/opt/app/Files/". An
// absolute stored path ignores the base.
QString Organizer::organizerLocation() const
{
    const QString stored = m_settings->value(Settings::Organiser_OrganiserLocation).toString();
    // An empty setting must stay empty: resolved against the base it would name the base folder
    // itself, and callers test for empty to learn that no folder is set.
    if (stored.isEmpty())
        return QString();
    // Portable mode stores the folder relative to the program, not to
    // whatever folder the program was started from.
    const QString base = Locations::portableMode() ? QCoreApplication::applicationDirPath()
                                                   : QDir::currentPath();
    // QFileInfo drops a trailing "/", which the stored value keeps.
    QString location = QFileInfo(QDir(base), stored).absoluteFilePath();
    // The second test keeps a root folder, whose absolute path already ends with "/", from getting
    // two.
    if (stored.endsWith(QLatin1Char('/')) && !location.endsWith(QLatin1Char('/')))
        location += QLatin1Char('/');
    return location;
}

// The raw default from the settings; unlike organizerLocation() it is not resolved against a base
// folder.
QString Organizer::defaultOrganizerLocation() const
{
    return m_settings->defaultValue(Settings::Organiser_OrganiserLocation).toString();
}

void Organizer::setOrganizerLocation(const QString &path)
{
    QString location = QDir::fromNativeSeparators(path);
    // An empty path is stored as it is. With a "/" added it would turn into the root of the file
    // system, and the empty tests elsewhere would no longer see an unset folder.
    if (!location.isEmpty() && !location.endsWith(QLatin1Char('/')))
        location += QLatin1Char('/');
    m_settings->setValue(Settings::Organiser_OrganiserLocation, location);
}

// The result has no trailing "/", whether or not the location has one: "/lib/" and "/lib" both
// give "/lib/Archive".
QString Organizer::archiveDir() const
{
    QString folder = organizerLocation();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Archive");
}

bool Organizer::makeOrganizerFolder() const
{
    const QString folder = organizerLocation();
    if (folder.isEmpty())
        return false;
    // An existing folder returns here without a log line, so the log records only real creations
    // and failures.
    if (QFileInfo(folder).isDir())
        return true;
    // mkpath() also creates missing parent folders.
    if (!QDir().mkpath(folder)) {
        LOG << "Failed to create the file organizer directory" << folder;
        return false;
    }
    LOG << "Created the file organizer directory" << folder;
    return true;
}

bool Organizer::copyToCollectionEnabled() const
{
    return m_settings->value(Settings::Organiser_Enabled).toBool();
}

void Organizer::setCopyToCollectionEnabled(bool enabled)
{
    m_settings->setValue(Settings::Organiser_Enabled, enabled);
}

bool Organizer::renameEnabled() const
{
    return m_settings->value(Settings::Organiser_RenameEnabled).toBool();
}

void Organizer::setRenameEnabled(bool enabled)
{
    m_settings->setValue(Settings::Organiser_RenameEnabled, enabled);
}

bool Organizer::subFoldersEnabled() const
{
    return m_settings->value(Settings::Organiser_SubFoldersEnabled).toBool();
}

void Organizer::setSubFoldersEnabled(bool enabled)
{
    m_settings->setValue(Settings::Organiser_SubFoldersEnabled, enabled);
}

QString Organizer::saveDownloadedFile(const Document::Pointer &document, const QByteArray &data,
                                      const QDir &directory, const QString &extension)
{
    return saveDownloadedFileWithFormat(document, data, directory, extension, renameFileFormat());
}

QString Organizer::moveDownloadedFile(const Document::Pointer &document, const QString &sourcePath,
                                      const QDir &directory, const QString &extension)
{
    return moveDownloadedFileWithFormat(document, sourcePath, directory, extension,
                                        renameFileFormat());
}

// Builds the wanted path, for example "/dl" with "Smith 2020" and "pdf" gives "/dl/Smith
// 2020.pdf", and asks for a free variant of it. The path is only free at that moment and nothing
// reserves it, so both callers use an operation that refuses to overwrite.
QString Organizer::freeDownloadPath(const Document::Pointer &document, const QDir &directory,
                                    const QString &extension, const QString &format)
{
    // All three at once: a "%1" in a title must not take the suffix's place.
    const QString desired
            = QStringLiteral("%1/%2.%3")
                      .arg(directory.absolutePath(), parseName(document, format), extension);
    return FileNameGenerator::generateUniqueFilePath(desired, QString());
}

// On failure the caller gets an empty path. QFile::rename() falls back to copying and removing the
// source when a plain rename is not possible, so the download may lie on another file system than
// the directory.
QString Organizer::moveDownloadedFileWithFormat(const Document::Pointer &document,
                                                const QString &sourcePath, const QDir &directory,
                                                const QString &extension, const QString &format)
{
    const QString path = freeDownloadPath(document, directory, extension, format);
    // rename() never replaces a file that appeared under the name meanwhile.
    if (path.isEmpty() || !QFile::rename(sourcePath, path))
        return QString();
    return path;
}

QString Organizer::saveDownloadedFileWithFormat(const Document::Pointer &document,
                                                const QByteArray &data, const QDir &directory,
                                                const QString &extension, const QString &format)
{
    const QString path = freeDownloadPath(document, directory, extension, format);
    if (path.isEmpty())
        return QString();
    // A caller that is told a path takes the file for written: a failed or
    // short write leaves no half file and no path.
    QFile file(path);
    // NewOnly makes the open fail when the file exists, so one created since the free path was
    // chosen is kept. It also means the file removed below after a failed write is one this call
    // created.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    // write() may only fill QFile's buffer and still report the full size; flush() brings out an
    // error such as a full disk while the file can still be removed.
    if (file.write(data) != data.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    file.close();
    return path;
}

// Splits the pattern before filling it in, so a "/" inside a title stays in its own segment and
// reaches sanitizeFileName() instead of adding a folder level. Empty segments are dropped:
// "%a//%t" gives two, and a leading "/" disappears, so the result is relative.
QString Organizer::parseName(const Document::Pointer &document, const QString &pattern)
{
    static const char *const placeholders[] = {"%a", "%y", "%t", "%p"};
    QStringList segments = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString &segment : segments) {
        for (const char *placeholder : placeholders) {
            const QString key = QLatin1String(placeholder);
            // fieldText() is asked only for placeholders the segment holds, and replace() then
            // fills every occurrence of that one.
            if (segment.contains(key))
                segment.replace(key, fieldText(document, key));
        }
        segment.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        FileNameGenerator::sanitizeFileName(segment);
    }
    return segments.join(QLatin1Char('/'));
}

QString Organizer::parseFileName(const Document::Pointer &document, const QString &pattern)
{
    return parseName(document, pattern);
}

QString Organizer::parseFolderName(const Document::Pointer &document, const QString &pattern)
{
    return parseName(document, pattern);
}

// Only the second character of the placeholder counts: "%a" is read as 'a'. A null document, an
// unknown letter or an empty field leaves the text empty and ends in "Unknown", so a filled
// placeholder never leaves a gap in the name.
QString Organizer::fieldText(const Document::Pointer &document, QString placeholder)
{
    const QChar letter = placeholder.size() > 1 ? placeholder.at(1) : QChar();
    QString text;
    if (document) {
        // Characters beyond Latin-1 are mapped to 0 first, which no case matches, so they take the
        // default branch.
        switch (letter.unicode() > 255 ? 0 : letter.toLatin1()) {
        case 'a': {
            const auto authors
                    = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
            QStringList surnames;
            // The last part of each author is taken as the surname. An author without parts still
            // adds an empty string, so it counts towards the limit below.
            for (const QStringList &parts : authors)
                surnames.append(parts.isEmpty() ? QString() : parts.last());
            // Up to three surnames are listed in full, as "Smith, Jones, Lee"; with a fourth
            // author the text becomes "Smith et al.".
            if (surnames.size() > 3)
                text = surnames.first() + tr(" et al.");
            else
                text = surnames.join(QLatin1String(", "));
            break;
        }
        case 'y': {
            const int year = document->fieldValue<int>(DocumentEnums::YearField);
            // Year 0 stands for no year and becomes "Unknown" rather than "0".
            if (year != 0)
                text = QString::number(year);
            break;
        }
        case 't':
            text = document->fieldValue<QString>(DocumentEnums::TitleField);
            break;
        case 'p':
            text = document->fieldValue<QString>(DocumentEnums::PublicationField);
            break;
        default:
            break;
        }
    }
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    // simplified() trims the ends and turns line breaks and runs of spaces into single spaces, so
    // a field of blanks alone also counts as empty.
    text = text.simplified();
    return text.isEmpty() ? QStringLiteral("Unknown") : text;
}

// Looks each file up by content hash, not by path, so documents that hold the same bytes are found
// together. A uuid the store cannot resolve is skipped, and a hash with no document gets no entry
// in the map.
OrganizerJob::FilesToDocumentsMap
Organizer::findDocumentsForFiles(const QList<DocumentFile> &files) const
{
    OrganizerJob::FilesToDocumentsMap map;
    if (!m_dataStore)
        return map;
    for (const DocumentFile &file : files) {
        const QStringList uuids = m_dataStore->documentsFromContentHash(file.hash());
        for (const QString &uuid : uuids) {
            const Document::Pointer found = m_dataStore->documentFromUuid(uuid);
            if (!found)
                continue;
            // A detached copy: the job reads it on its own thread.
            Document::Pointer copy = Document::create();
            copy->setFields(found->fields());
            map[file.hash()].append(copy);
        }
    }
    return map;
}

// Compares uuids rather than pointers, because the copies made by findDocumentsForFiles() are
// different objects from the live documents they came from.
bool Organizer::isDocumentInList(const Document::Pointer &document,
                                 const QList<Document::Pointer> &list)
{
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    return std::any_of(list.cbegin(), list.cend(), [&](const Document::Pointer &other) {
        return other->fieldValue<QString>(DocumentEnums::UuidField) == uuid;
    });
}

// Both paths are resolved here, so callers may pass plain ones. With the folder "/lib",
// "/lib/a.pdf" is inside, while "/lib" itself and "/library/a.pdf" are not. A path that cannot be
// resolved, such as a missing file, counts as outside.
bool Organizer::isInsideFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QString real = FileSystemUtils::canonicalPath(path);
    const QString root = FileSystemUtils::canonicalPath(folder);
    if (real.isEmpty() || root.isEmpty())
        return false;
    // A root folder already ends with "/"; adding another would give "//", which no canonical path
    // starts with.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return real.startsWith(prefix) && real.size() > prefix.size();
}

// Moves the hooks from the old store to the new one; null only detaches. The old connections go
// first, otherwise changes in the former store would still start jobs here, and setting the same
// store twice would run each slot twice.
void Organizer::setDataStore(DataStore *store)
{
    if (m_dataStore)
        disconnect(m_dataStore, nullptr, this, nullptr);
    m_dataStore = store;
    if (!store)
        return;
    connect(store, &DataStore::changedDocumentFiles, this,
            &Organizer::dataStoreDocumentFilesChanged);
    connect(store, &DataStore::documentsChanged, this, &Organizer::dataStoreDocumentsChanged);
    connect(store, &DataStore::fileRemoved, this, &Organizer::dataStoreFileRemoved);
}

// Queues the documents together with every other document of the store that shares one of their
// files. It does not emit jobStarted; the callers that announce a job do so with the returned
// pointer.
OrganizerJob::Pointer Organizer::organizeDocumentFiles(const QList<Document::Pointer> &documents,
                                                       OrganizerJob::OrganizeOperationType type)
{
    // The enabled option and the folder matter only to the Organize type; other types are queued
    // whatever these settings say.
    if (type == OrganizerJob::Organize
        && (!copyToCollectionEnabled() || organizerLocation().isEmpty()))
        return OrganizerJob::Pointer();

    // The map holds detached copies by content hash, for the job to read on its thread; the queued
    // list below holds live documents.
    OrganizerJob::FilesToDocumentsMap map;
    for (const Document::Pointer &document : documents) {
        const auto documentMap = findDocumentsForFiles(document->files());
        for (auto it = documentMap.cbegin(); it != documentMap.cend(); ++it)
            map[it.key()].append(it.value());
    }

    // If A and B share a file and only A is passed in, the map entry has copies of both. A's copy
    // is skipped as already listed, B is looked up again as a live document, and the queue becomes
    // A, B.
    QList<Document::Pointer> queued = documents;
    if (m_dataStore) {
        for (const QList<Document::Pointer> &sharing : qAsConst(map)) {
            for (const Document::Pointer &copy : sharing) {
                if (isDocumentInList(copy, documents))
                    continue;
                const Document::Pointer live = m_dataStore->documentFromUuid(
                        copy->fieldValue<QString>(DocumentEnums::UuidField));
                // A document the store no longer returns is left out of the queue.
                if (live)
                    queued.append(live);
            }
        }
    }
    return organizerThread()->enqueue(queued, type, map);
}

// Collects the documents group by group and passes on those with files. The store given here
// supplies the documents, but shared files are still looked up in the attached store. The result
// is null when organizing is switched off or no folder is set.
OrganizerJob::Pointer Organizer::organizeDataStoreFiles(const DataStore *store,
                                                        OrganizerJob::OrganizeOperationType type)
{
    LOG << "re-organizing all document files";
    QList<Document::Pointer> documents;
    const QList<Group *> groups = store->groups();
    for (Group *group : groups) {
        const auto groupDocuments = group->documents();
        for (const Document::Pointer &document : groupDocuments) {
            if (!document->files().isEmpty())
                documents.append(document);
        }
    }
    return organizeDocumentFiles(documents, type);
}

OrganizerJob::Pointer Organizer::organizeAllDocuments()
{
    if (!m_dataStore)
        return OrganizerJob::Pointer();
    const OrganizerJob::Pointer job = organizeDataStoreFiles(m_dataStore, OrganizerJob::Organize);
    if (job)
        emit jobStarted(WorkerJob::Pointer(job.data()));
    return job;
}

// The common gate of archiveFile() and deleteFile(). The action is the start of the log line, so
// it is worded as a refusal. A file that no longer exists cannot be resolved and is refused too.
bool Organizer::mayRemoveFromFolder(const QString &path, const char *action) const
{
    if (isInsideFolder(path, organizerLocation()))
        return true;
    LOG << action << path << "because it is outside of the file organizer directory";
    return false;
}

// The check runs before the thread is asked for, so a refused path neither creates the thread nor
// emits jobStarted.
OrganizerJob::Pointer Organizer::archiveFile(const QString &path)
{
    if (!mayRemoveFromFolder(path, "not archiving file"))
        return OrganizerJob::Pointer();
    const OrganizerJob::Pointer job = organizerThread()->enqueueArchiveJob(path, archiveDir());
    if (job)
        emit jobStarted(WorkerJob::Pointer(job.data()));
    return job;
}

OrganizerJob::Pointer Organizer::deleteFile(const QString &path)
{
    if (!mayRemoveFromFolder(path, "not removing file"))
        return OrganizerJob::Pointer();
    const OrganizerJob::Pointer job = organizerThread()->enqueueDeleteJob(path);
    if (job)
        emit jobStarted(WorkerJob::Pointer(job.data()));
    return job;
}

// The known files and both folders are captured now; files attached later are not known to this
// job. Resolving those paths to canonical form is left to the job's run(), which keeps that disk
// work out of this call.
WorkerJob::Pointer Organizer::findUnusedFiles()
{
    if (!m_dataStore)
        return WorkerJob::Pointer();
    const WorkerJob::Pointer job(new FindUnusedFilesJob(organizerLocation(), archiveDir(),
                                                        m_dataStore->listKnownFiles()));
    organizerThread()->enqueueJob(job);
    emit jobStarted(job);
    return job;
}

// Runs directly in the caller, not as a job on the organizer's thread, so it returns nothing to
// wait for. The link test comes first because exists() follows links and reports false for one
// whose target is missing.
void Organizer::emptyArchiveDir()
{
    const QString archive = archiveDir();
    // The removal would empty whatever a link in the archive's place leads to.
    if (QFileInfo(archive).isSymLink()
        || (QFileInfo::exists(archive) && !isInsideFolder(archive, organizerLocation()))) {
        LOG << "not emptying archive directory" << archive
            << "because it is outside of the file organizer directory";
        return;
    }
    FileSystemUtils::recursiveRemoveDir(archive);
}

// Does nothing when the thread exists, so the signal is connected once per thread and
// filesNotOrganized is not passed on twice.
void Organizer::setupThread()
{
    if (m_thread)
        return;
    m_thread = new OrganizerThread(this);
    connect(m_thread, &OrganizerThread::filesNotOrganized, this, &Organizer::filesNotOrganized);
}

OrganizerThread *Organizer::organizerThread()
{
    setupThread();
    return m_thread;
}

// The pointer is cleared after the delete because setupThread() tests it to decide whether a new
// thread is needed. Without a thread this returns at once, so calling it again, as the destructor
// may, does no harm.
void Organizer::waitForFinished()
{
    if (!m_thread)
        return;
    m_thread->waitForFinished();
    delete m_thread;
    m_thread = nullptr;
}

// The list of files from the signal is not used: organizeDocumentFiles() reads the document's
// files itself. The settings are tested before any lookup, so a store change costs little while
// organizing is off.
void Organizer::dataStoreDocumentFilesChanged(const Document::Pointer &document,
                                              const QList<DocumentFile> &)
{
    if (!copyToCollectionEnabled() || organizerLocation().isEmpty())
        return;
    const OrganizerJob::Pointer job = organizeDocumentFiles({document}, OrganizerJob::Organize);
    if (job)
        emit jobStarted(WorkerJob::Pointer(job.data()));
}

// Starts a separate job for each document, each announced by its own jobStarted, rather than one
// job for the whole list.
void Organizer::dataStoreDocumentsChanged(const QList<Document::Pointer> &documents)
{
    for (const Document::Pointer &document : qAsConst(documents))
        dataStoreDocumentFilesChanged(document, document->files());
}

// A file removed from the store is archived, not deleted. A URL that is not a local file gives an
// empty path, which archiveFile() refuses, as it does a file outside the organizer folder.
void Organizer::dataStoreFileRemoved(const QString &, const QUrl &localUrl)
{
    if (copyToCollectionEnabled())
        archiveFile(localUrl.toLocalFile());
}

#include "moc_Organizer.cpp"
