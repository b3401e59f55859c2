/*
 * Carries out one queued operation and reports what came of it through signals. For Organize and
 * Rename, run() takes one snapshot after another out of m_documents, lets organizeFiles() work
 * out, check and carry out the new paths, and sends the collected updates with setDocumentFiles().
 * A snapshot is erased once its document has been reported, so m_documents holds the work still to
 * do, which is also what a cancelled job reports. The operation type, the snapshots and the map
 * from hashes to documents have to be set before run() starts.
 */
#include "organizer/OrganizerJob.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>

#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/RegularFile.h"
#include "libCorvanta/SafeFileOps.h"
#include "organizer/Organizer.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/utils/FileNameGenerator.h"

OrganizerJob::OrganizerJob(Organizer *organizer)
    : m_organizer(organizer)
{ }

OrganizerJob::Pointer OrganizerJob::create(Organizer *organizer)
{
    return Pointer(new OrganizerJob(organizer));
}

// Replaces an earlier snapshot. The hash is keyed by uuid, so a document listed twice is processed
// once, and run() takes the documents in no set order.
void OrganizerJob::setDocuments(const QList<Document::Pointer> &documents)
{
    m_documents.clear();
    for (const Document::Pointer &document : documents)
        m_documents.insert(document->fieldValue<QString>(DocumentEnums::UuidField),
                           document->fields());
}

// finished() is emitted at the end whichever branch ran, also after a cancelation or a failed
// file, because OrganizerThread collects the job's warnings there.
void OrganizerJob::run()
{
    if (!checkForCancelation()) {
        switch (m_operationType) {
        case Delete:
            deleteFile(m_sourceFile);
            break;
        case Archive:
            archiveFile(m_sourceFile, m_archivePath);
            break;
        case Organize:
        case Rename: {
            // A new home has no organiser folder yet; without it no
            // destination could be checked against the folder.
            if (m_operationType == Organize)
                m_organizer->makeOrganizerFolder();
            const Document::Pointer scratch = Document::create();
            // Counted before the loop, because the loop erases the entries that the count runs
            // over.
            const int total = countFilesToOrganize();
            int processed = 0;
            while (!m_documents.isEmpty()) {
                const auto entry = m_documents.begin();
                scratch->setFields(entry.value());
                QList<FilePathUpdate> updates;
                organizeFiles(scratch, &updates, total, &processed);
                // Sent even when updates is empty: OrganizerThread keeps the document busy until
                // this report is committed, so leaving it out would hold back later jobs for the
                // same document.
                setDocumentFiles(scratch, updates);
                // Erased before the cancelation check, so that a document already reported is not
                // reported as cancelled too. With three documents and a cancel during the first,
                // two uuids are sent.
                m_documents.erase(entry);
                if (checkForCancelation()) {
                    LOG << "File organization canceled";
                    break;
                }
            }
            break;
        }
        }
    }
    emit finished();
}

bool OrganizerJob::checkForCancelation()
{
    if (!isCanceled())
        return false;
    const QStringList left = m_documents.keys();
    for (const QString &uuid : left)
        emit organisationCanceled(uuid);
    return true;
}

int OrganizerJob::countFilesToOrganize() const
{
    int count = 0;
    for (const auto &fields : m_documents) {
        const auto files = fields.value(DocumentEnums::FilesField).value<QList<DocumentFile>>();
        for (const DocumentFile &file : files) {
            if (file.localFileState() == DocumentFile::Set)
                ++count;
        }
    }
    return count;
}

void OrganizerJob::organizeFiles(Document::Pointer document, QList<FilePathUpdate> *updates,
                                 const int total, int *processed)
{
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    const QList<DocumentFile> files = document->files();
    for (const DocumentFile &file : files) {
        if (file.localFileState() != DocumentFile::Set)
            continue;
        // The preferred document among those sharing the file gives the name, so the name does not
        // depend on which of them is processed first.
        Document::Pointer owner = findDocumentForFile(file);
        if (!owner)
            owner = document;
        const QFileInfo source(file.localFilePath());
        const QString sourcePath = source.absoluteFilePath();
        // Worked out before the source is looked at, because a shared file that is gone from its
        // old place may be found at this path.
        QString destination = trimmedDestinationPath(m_operationType, owner, source);

        if (!source.exists() || !source.isReadable()) {
            // With a shared file, another document's step may have moved it.
            if (m_filesToDocuments.value(file.hash()).size() >= 2
                && QFileInfo::exists(destination)) {
                updates->append({file.hash(), sourcePath, destination});
            } else {
                LOG << "Failed to organize file" << sourcePath << "attached to document" << uuid;
                reportFailure(uuid, sourcePath);
            }
            continue;
        }

        // path() only cuts the text, so the folder need not exist yet. The location checks below
        // come before mkpath(), or folders would be made in a place that is then refused.
        const QString folder = QFileInfo(destination).path();
        if (m_operationType == Organize && !isOrganizerDestination(folder)) {
            LOG << "Not organizing file" << sourcePath << "into" << folder
                << "because it is outside of the file organizer directory";
            reportFailure(uuid, sourcePath);
            continue;
        }
        // A renamed file stays in its folder or below it, whatever the
        // pattern and the document's fields say.
        if (m_operationType == Rename && !isBelowFolder(folder, source.absolutePath())) {
            LOG << "Not renaming file" << sourcePath << "into" << folder
                << "because it is outside of the file's folder";
            reportFailure(uuid, sourcePath);
            continue;
        }
        if (!QDir(folder).exists()) {
            if (!QDir().mkpath(folder)) {
                LOG << "Failed to create new folder" << folder;
                reportFailure(uuid, sourcePath);
                continue;
            }
            LOG << "Created new folder" << folder;
        }
        if (sourcePath == destination)
            continue;
        destination = FileNameGenerator::generateUniqueFilePath(destination, sourcePath);
        if (destination.isEmpty()) {
            LOG << "Tried to create a path or filename that was too long for source file"
                << source.absolutePath();
            reportFailure(uuid, sourcePath);
            continue;
        }
        // Compared again because the name may have changed. If it now names the source itself,
        // destinationExists would be true and the rename branch would move the file on to another
        // number.
        if (sourcePath == destination)
            continue;

        const bool destinationExists = QFileInfo::exists(destination);
        setProgressMessage(tr("Organising files (%1 of %2 processed)").arg(*processed).arg(total));
        setProgress(*processed, total);
        ++*processed;

        // Organize copies a file from elsewhere and leaves the original alone, but moves one from
        // the download or organiser folder, where a copy would leave a second file behind.
        bool rename = m_operationType == Rename;
        if (m_operationType == Organize
            && (Organizer::isInsideFolder(sourcePath, Locations::downloadLocation())
                || Organizer::isInsideFolder(sourcePath, m_organizer->organizerLocation()))) {
            LOG << "Source file is already in download or organizer directory, renaming instead "
                   "of copying.";
            rename = true;
        }

        bool done = false;
        if (rename) {
            // A file under the name, even one with the same bytes, is
            // someone's: the moved file takes the next free number instead.
            if (destinationExists)
                destination = FileNameGenerator::generateUniqueFilePath(destination, QString());
            LOG << "Renaming from" << sourcePath << "to" << destination;
            done = !destination.isEmpty() && SafeFileOps::renameNoReplace(sourcePath, destination);
        } else if (destinationExists) {
            // The file found there is taken as the result: nothing is written, and the update
            // below points the document to it.
            LOG << "Copying" << sourcePath << "to" << destination << ": destination already exists";
            done = true;
        } else {
            LOG << "Copying" << sourcePath << "to" << destination;
            // Read through the descriptor checked: a FIFO in the file's
            // place would hold the job until a writer came, then leave an
            // empty copy.
            done = RegularFile::copyRegular(sourcePath, destination);
        }
        if (!done) {
            LOG << "Failed to" << (rename ? "rename" : "copy") << sourcePath << "to" << destination;
            reportFailure(uuid, sourcePath);
            continue;
        }
        updates->append({file.hash(), sourcePath, destination});
        // Moving a file out can leave its old folder empty. A plain Rename keeps the file in that
        // folder or below it, so there is nothing to clear up.
        if (rename && m_operationType == Organize) {
            LOG << "Removing source file from organizer folder" << source.absolutePath();
            removeEmptyFolders(QDir(source.absolutePath()));
        }
    }
}

// Does not end the document's turn: the callers go on with the next file, so a document with two
// failed files emits the signal twice.
void OrganizerJob::reportFailure(const QString &uuid, const QString &sourcePath)
{
    // The log says why; the warning names the file for the user.
    addWarning(QFileInfo(sourcePath).fileName());
    emit failedToOrganize(uuid);
}

void OrganizerJob::setDocumentFiles(Document::Pointer document,
                                    const QList<FilePathUpdate> &updates)
{
    emit documentFilesChanged(document->fieldValue<QString>(DocumentEnums::UuidField), updates);
}

// Returns null when the map has no document for the hash. Otherwise the documents meet in pairs:
// the winner of the first two is compared with the third, and so on.
Document::Pointer OrganizerJob::findDocumentForFile(const DocumentFile &file)
{
    const QList<Document::Pointer> documents = m_filesToDocuments.value(file.hash());
    if (documents.isEmpty())
        return Document::Pointer();
    Document::Pointer chosen = documents.first();
    for (int i = 1; i < documents.size(); ++i)
        chosen = preferredDocument(chosen, documents.at(i));
    return chosen;
}

// The tests are ranked: not pending deletion beats pending, then confirmed beats unconfirmed, then
// the earlier added date wins. A confirmed document pending deletion thus loses to an unconfirmed
// one that is not. With equal dates the second argument is chosen.
Document::Pointer OrganizerJob::preferredDocument(Document::Pointer a, Document::Pointer b)
{
    const bool aPending = a->fieldValue<bool>(DocumentEnums::DeletionPendingField);
    const bool bPending = b->fieldValue<bool>(DocumentEnums::DeletionPendingField);
    if (aPending != bPending)
        return aPending ? b : a;
    const bool aConfirmed = a->fieldValue<bool>(DocumentEnums::ConfirmedField);
    const bool bConfirmed = b->fieldValue<bool>(DocumentEnums::ConfirmedField);
    if (aConfirmed != bConfirmed)
        return aConfirmed ? a : b;
    return a->fieldValue<QDateTime>(DocumentEnums::AddedField)
                    < b->fieldValue<QDateTime>(DocumentEnums::AddedField)
            ? a
            : b;
}

// The name, the single sub-folders and then the whole path are trimmed in turn. The base has to be
// the folder that untrimmedFolderPath() starts from, since it is cut off by its length.
QString OrganizerJob::trimmedDestinationPath(OrganizeOperationType type,
                                             const Document::Pointer &document,
                                             const QFileInfo &source) const
{
    const QString folder = untrimmedFolderPath(type, document, source);
    const QString name = FileNameGenerator::trimFileNameIfNeeded(
            untrimmedFileName(type, document, source), -1);
    const QString base = type == Rename ? source.absolutePath() : m_organizer->organizerLocation();
    return FileNameGenerator::trimPathIfNeeded(trimmedSubFolderPath(base, folder) + name);
}

QString OrganizerJob::untrimmedFolderPath(OrganizeOperationType type,
                                          const Document::Pointer &document,
                                          const QFileInfo &source) const
{
    QString folder;
    if (type == Organize) {
        folder = m_organizer->organizerLocation();
        // The parsed folder is appended without a separator. That works because
        // trimmedSubFolderPath() cuts the base off by length and puts the slash back: "/home/docs"
        // plus "Smith" still ends as "/home/docs/Smith/".
        if (m_organizer->subFoldersEnabled())
            folder += Organizer::parseFolderName(document, m_organizer->organizeFolderFormat());
    }
    if (type == Rename || folder.isEmpty())
        folder = source.absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// An empty pattern result, or Organize with renaming off, falls back to the file's own base name.
// The suffix is kept: "paper.v2.pdf" splits into "paper.v2" and "pdf", and a pattern result "Smith
// 2001." becomes "Smith 2001.pdf" without a doubled dot.
QString OrganizerJob::untrimmedFileName(OrganizeOperationType type,
                                        const Document::Pointer &document,
                                        const QFileInfo &source) const
{
    QString name;
    if (type == Organize) {
        if (m_organizer->renameEnabled())
            name = Organizer::parseFileName(document, m_organizer->organizeFileFormat());
    } else {
        name = Organizer::parseFileName(document, m_organizer->renameFileFormat());
    }
    if (name.isEmpty())
        name = source.completeBaseName();
    const QString suffix = source.suffix();
    if (!suffix.isEmpty()) {
        if (!name.endsWith(QLatin1Char('.')))
            name += QLatin1Char('.');
        name += suffix;
    }
    return name;
}

// folderPath has to begin with base. With base "/home/docs" and folder "/home/docs/Smith//2001/",
// the first 10 characters are dropped, the empty parts are skipped, and "Smith" and "2001" are
// trimmed one by one.
QString OrganizerJob::trimmedSubFolderPath(const QString &base, const QString &folderPath) const
{
    const QStringList parts
            = folderPath.mid(base.length()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString result = base;
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    for (const QString &part : parts)
        result += FileNameGenerator::trimFileNameIfNeeded(part, -1) + QLatin1Char('/');
    return result;
}

bool OrganizerJob::isOrganizerDestination(const QString &folder) const
{
    return isBelowFolder(folder, m_organizer->organizerLocation());
}

// Climbs to the nearest existing folder and compares canonical paths, so links are resolved first.
// For "/lib/A/B" with just "/lib" on disk, "/lib" is tested. The climb gives up where a path is
// its own parent, and a root without a canonical path gives false.
bool OrganizerJob::isBelowFolder(const QString &folder, const QString &root)
{
    // The deepest folder that exists decides: whatever is made below it
    // lands where it really is.
    QString existing = QDir::cleanPath(folder);
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            return false;
        existing = parent;
    }
    const QString canonicalRoot = FileSystemUtils::canonicalPath(root);
    const QString real = FileSystemUtils::canonicalPath(existing);
    return !canonicalRoot.isEmpty()
            && (real == canonicalRoot || Organizer::isInsideFolder(real, canonicalRoot));
}

bool OrganizerJob::archiveFile(const QString &source, const QString &archiveDir) const
{
    if (!QFileInfo::exists(source)) {
        LOG << "unable to archive" << source << "because the file does not exist";
        return false;
    }
    QDir archive(archiveDir);
    if (!archive.exists()) {
        // "." is resolved against the archive path, so this makes the directory itself along with
        // its missing parents.
        if (!archive.mkpath(QStringLiteral("."))) {
            LOG << "failed to create archive directory" << archiveDir;
            return false;
        }
        LOG << "created archive directory" << archiveDir;
    }
    // A link in the archive's place must not carry files out of the folder.
    if (archive.exists() && !isOrganizerDestination(archive.absolutePath())) {
        LOG << "not archiving file" << source << "because the archive directory" << archiveDir
            << "is outside of the file organizer directory";
        return false;
    }
    const QString target = FileNameGenerator::generateUniqueFilePath(
            archiveDir + QLatin1Char('/') + QFileInfo(source).fileName(), source);
    // A file that is already the archived copy would otherwise delete itself.
    if (!target.isEmpty()
        && FileSystemUtils::canonicalPath(target) == FileSystemUtils::canonicalPath(source)) {
        LOG << "file" << source << "is already archived";
        return true;
    }
    // A target that exists here counts as the archived copy, so the source is removed instead of
    // moved. An empty target does not exist as a file and goes on to the check below.
    if (QFileInfo::exists(target)) {
        if (QFile::remove(source)) {
            LOG << "deleted" << source;
            removeEmptyFolders(QFileInfo(source).absoluteDir());
            return true;
        }
        LOG << "unable to delete" << source;
        return false;
    }
    if (target.isEmpty()) {
        LOG << "unable to generate a unique archived name for file" << source;
        return false;
    }
    if (!FileSystemUtils::rename(source, target)) {
        LOG << "unable to move file" << source << "to" << target;
        return false;
    }
    LOG << "moved file" << source << "to" << target;
    // absoluteDir() works on the path's text, so it still gives the old folder after the file has
    // left it.
    removeEmptyFolders(QFileInfo(source).absoluteDir());
    return true;
}

// A file that does not exist counts as a failure too. Unlike archiveFile(), this leaves an emptied
// folder standing.
bool OrganizerJob::deleteFile(const QString &path) const
{
    if (!QFile::remove(path)) {
        LOG << "unable to remove file" << path;
        return false;
    }
    return true;
}

// Both sides are canonical, so a link in the path cannot hide where a folder lies. With root
// "/lib" and empty "/lib/A/B", B goes first, then A if it is empty by then, and the walk ends at
// "/lib". Roots without a canonical path are left out; with none left, nothing is removed.
void OrganizerJob::removeEmptyFolders(const QDir &dir) const
{
    QStringList roots;
    for (const QString &root : {m_organizer->organizerLocation(), Locations::downloadLocation()}) {
        const QString canonical = FileSystemUtils::canonicalPath(root);
        if (!canonical.isEmpty())
            roots.append(canonical);
    }
    QString current = dir.absolutePath();
    for (;;) {
        const QString canonical = FileSystemUtils::canonicalPath(current);
        const bool below = std::any_of(roots.cbegin(), roots.cend(), [&](const QString &root) {
            return Organizer::isInsideFolder(canonical, root);
        });
        // rmdir() refuses a folder that is not empty, which ends the walk.
        if (!below || !QDir().rmdir(canonical))
            return;
        current = QFileInfo(canonical).path();
    }
}

#include "moc_OrganizerJob.cpp"
