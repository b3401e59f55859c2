/*
 * Tells the user of imports that were left unfinished and carries out the answer. showIfAny copies
 * the journal's entries into m_entries, opens the box and returns; buttonClicked later passes the
 * choice to importAgain, checkForDuplicates or dismiss, which work from that copy and write the
 * outcome back through a journal object of their own. Two tests steer the offer: needsImport for
 * Import Again, and a filedUnchecked above zero for the duplicate check. Each answer emits
 * answered and then deletes the object, so one object serves one offer.
 */
#include "ui/mainWindow/PendingImportsOffer.h"

#include <algorithm>

#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "data/DataStore.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/NoOpFilter.h"
#include "data/Notification.h"
#include "importExport/ImportExportManager.h"
#include "libCorvanta/RegularFile.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "ui/dialogs/ImportExportDialogProvider.h"
#include "ui/mainWindow/MainWindow.h"

namespace {

// Imports told of one by one; the rest are counted.
const int NamedEntries = 3;

// Short name for the first sentence of an entry: a local file URL ending in papers/refs.bib gives
// refs.bib. An address without a file name, such as one ending in a slash, is shown whole.
QString sourceName(const QString &source)
{
    const QUrl url(source);
    if (url.isLocalFile())
        return QFileInfo(url.toLocalFile()).fileName();
    return url.fileName().isEmpty() ? source : url.fileName();
}

// Full path of a local file, or the source just as the journal holds it. The result is not
// escaped; callers that put it into rich text do that.
QString sourcePlace(const QString &source)
{
    const QUrl url(source);
    return url.isLocalFile() ? url.toLocalFile() : source;
}

// As the library has them: a document the quit left unfiled because the
// library, or another import, holds its title is no missing one.
int documentsInLibrary(const PendingImportJournal::Entry &entry)
{
    // With a total of 10, 6 filed and 1 unchecked this gives 7. The upper bound keeps the text
    // from claiming more documents than the import had, and the inner qMax keeps that bound from
    // falling below the lower one.
    return qBound(0, entry.filed + entry.unchecked, qMax(0, entry.total));
}

int missingDocuments(const PendingImportJournal::Entry &entry)
{
    // Continuing that example, 10 - 7 leaves 3 missing. This is narrower than needsImport, which
    // also counts the unchecked document as work left.
    return qMax(0, entry.total - documentsInLibrary(entry));
}

} // namespace

PendingImportsOffer::PendingImportsOffer(MainWindow *window)
    : QObject(window)
    , m_window(window)
{ }

// Builds the account of one import in a fixed order: how it ended, what became of the filed
// documents, what was not added, and where the file was. The box shows rich text, so the name and
// the place are escaped before they are inserted.
QString PendingImportsOffer::entryText(const PendingImportJournal::Entry &entry)
{
    const QLocale locale;
    // Where the name goes in along with counts, one arg() call takes them together. A file name
    // that contains %2 is then left as it is, which chained calls would not ensure.
    const QString name = sourceName(entry.source).toHtmlEscaped();
    const int missing = missingDocuments(entry);
    const QString held = locale.toString(documentsInLibrary(entry));
    const QString total = locale.toString(entry.total);
    QStringList sentences;
    // The first sentence depends on what is left. Missing documents come first, then titles the
    // library holds unchecked, then an import that was filed whole and lacked only its check. A
    // total of 10 with 6 filed and 1 unchecked takes the first branch and reads as 7 of 10.
    if (missing > 0) {
        if (entry.total == 1)
            sentences.append((entry.quit ? tr("The program was quit before the import of "
                                              "\"%1\" was finished: its document is not in "
                                              "your library.")
                                         : tr("The import of \"%1\" was cut short: its "
                                              "document is not in your library."))
                                     .arg(name));
        else
            sentences.append((entry.quit ? tr("The program was quit before the import of \"%1\" "
                                              "was finished: %2 of its %3 documents are in your "
                                              "library.")
                                         : tr("The import of \"%1\" was cut short: %2 of its %3 "
                                              "documents are in your library."))
                                     .arg(name, held, total));
    } else if (entry.unchecked > 0) {
        // Nothing is missing here only because the unchecked titles fill the gap, as with 8 filed
        // and 2 unchecked of 10. The text therefore speaks of titles held, not of documents added.
        sentences.append(
                entry.total == 1
                        ? tr("The program was quit before the import of \"%1\" was finished: "
                             "your library holds the title of its document.")
                                  .arg(name)
                        : tr("The program was quit before the import of \"%1\" was finished: "
                             "your library holds the titles of all %2 of its documents.")
                                  .arg(name, total));
    } else if (entry.filed == 1) {
        // From here on nothing is missing or unchecked, so the number filed has reached the total.
        sentences.append((entry.quit ? tr("The program was quit while the document of \"%1\" "
                                          "was checked for duplicates: it is in your library.")
                                     : tr("The import of \"%1\" was cut short while its "
                                          "document was checked for duplicates: it is in your "
                                          "library."))
                                 .arg(name));
    } else {
        sentences.append((entry.quit ? tr("The program was quit while the documents of \"%1\" "
                                          "were checked for duplicates: all %2 are in your "
                                          "library.")
                                     : tr("The import of \"%1\" was cut short while its "
                                          "documents were checked for duplicates: all %2 are in "
                                          "your library."))
                                 .arg(name, locale.toString(entry.filed)));
    }
    // Every filed document is one of these three.
    const int added = qMax(0, entry.filed - entry.merged - entry.filedUnchecked);
    // With 6 filed, 1 merged and 2 filed unchecked, 3 were added after their check. A zero count
    // gets no sentence, here and in the steps below.
    if (added > 0)
        sentences.append((added == 1 ? tr("%1 was added after its duplicate check.")
                                     : tr("%1 were added after their duplicate check."))
                                 .arg(locale.toString(added)));
    if (entry.merged > 0)
        sentences.append((entry.merged == 1
                                  ? tr("%1 was folded into a document your library already held.")
                                  : tr("%1 were folded into documents your library already "
                                       "held."))
                                 .arg(locale.toString(entry.merged)));
    if (entry.filedUnchecked > 0) {
        const bool one = entry.filedUnchecked == 1;
        QString text;
        // The short wording "that check" needs the sentence about added documents before it to
        // refer to. Without that sentence the duplicate check is named in full.
        if (added > 0)
            text = one ? tr("%1 was added without that check: Check for Duplicates shows it if "
                            "your library already held it and offers to merge them.")
                       : tr("%1 were added without that check: Check for Duplicates shows any "
                            "of them your library already held and offers to merge them.");
        else
            text = one ? tr("%1 was added without the duplicate check: Check for Duplicates "
                            "shows it if your library already held it and offers to merge them.")
                       : tr("%1 were added without the duplicate check: Check for Duplicates "
                            "shows any of them your library already held and offers to merge "
                            "them.");
        sentences.append(text.arg(locale.toString(entry.filedUnchecked)));
    }
    // documentsInLibrary counted these as present, so this sentence has to explain that they were
    // not added and that Import Again still has work to do.
    if (entry.unchecked > 0)
        sentences.append((entry.unchecked == 1
                                  ? tr("%1 was not added, as your library holds its title: Import "
                                       "Again checks it and folds it in.")
                                  : tr("%1 were not added, as your library holds their titles: "
                                       "Import Again checks them and folds them in."))
                                 .arg(locale.toString(entry.unchecked)));
    const QString place = sourcePlace(entry.source).toHtmlEscaped();
    // For an import of one document the first sentence has already said that it is missing, so
    // only the place is added. Larger imports get the number and the place together.
    if (missing > 0 && entry.total == 1)
        sentences.append(tr("The file was at %1.").arg(place));
    else if (missing > 0)
        sentences.append((missing == 1 ? tr("%1 is not in your library. The file was at %2.")
                                       : tr("%1 are not in your library. The file was at %2."))
                                 .arg(locale.toString(missing), place));
    // Import Again reads files of this computer only, never an address.
    if (missing > 0 && !QUrl(entry.source).isLocalFile())
        sentences.append(tr("It was read from the web: Import Again cannot read it again, so "
                            "import it from that address yourself to bring in what is missing."));
    return sentences.join(QLatin1Char(' '));
}

// Five entries give three full accounts and one closing line for the other 2, with their missing
// documents summed up. The order is that of the list passed in.
QString PendingImportsOffer::messageText(const QList<PendingImportJournal::Entry> &entries)
{
    const QLocale locale;
    QStringList lines;
    for (int i = 0; i < entries.size() && i < NamedEntries; ++i)
        lines.append(entryText(entries.at(i)));
    if (entries.size() > NamedEntries) {
        // A wider type than the single counts, as this adds up the missing documents of any number
        // of entries.
        qint64 missing = 0;
        for (int i = NamedEntries; i < entries.size(); ++i)
            missing += missingDocuments(entries.at(i));
        const int more = entries.size() - NamedEntries;
        lines.append((more == 1 ? tr("%1 more import was not finished: %2 of its documents "
                                     "are not in your library.")
                                : tr("%1 more imports were not finished: %2 of their documents "
                                     "are not in your library."))
                             .arg(locale.toString(more), locale.toString(missing)));
    }
    return lines.join(QLatin1String("<br><br>"));
}

// Returns false without showing anything when the journal is not valid or has no entries. True
// says that the box is open, not what the user chose.
bool PendingImportsOffer::showIfAny()
{
    DataStore *store = IDatabaseService::instance()->dataStore().data();
    const PendingImportJournal journal(store);
    if (!journal.isValid())
        return false;
    // Kept in the object because the box is answered after this method has returned; the answer
    // then works on exactly the imports the user was told of.
    m_entries = journal.entries();
    if (m_entries.isEmpty())
        return false;
    for (int i = 0; i < m_entries.size() && i < NamedEntries; ++i) {
        const PendingImportJournal::Entry &entry = m_entries.at(i);
        LOG << (entry.quit ? "An import was left unfinished by a quit:"
                           : "An import was cut short:")
            << entry.source << entry.filed << "of" << entry.total << "documents filed,"
            << entry.merged << "of them folded in," << entry.filedUnchecked << "unchecked,"
            << entry.unchecked << "left unchecked";
    }
    if (m_entries.size() > NamedEntries)
        LOG << m_entries.size() - NamedEntries << "more imports were not finished";

    // A quit that left the check of an import unfinished is no accident:
    // told of plainly; a crash or a kill is warned of.
    const bool cut
            = std::any_of(m_entries.cbegin(), m_entries.cend(),
                          [](const PendingImportJournal::Entry &entry) { return !entry.quit; });
    // One entry that did not end by a quit is enough for the warning and its title. The box is a
    // child of the window, not of this object, so deleting the offer does not take the box with
    // it.
    m_box = new QMessageBox(cut ? QMessageBox::Warning : QMessageBox::Information,
                            cut ? tr("Import Cut Short") : tr("Import Not Finished"),
                            messageText(m_entries), QMessageBox::NoButton, m_window);
    m_box->setObjectName(QStringLiteral("pendingImportsBox"));
    m_box->setTextFormat(Qt::RichText);
    // Wider than a message box's rich text is by default, so that a few
    // imports with their paths stay a few lines each.
    m_box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: 30em; }"));
    // The number, not just whether there is one, is needed to choose between "it" and "them"
    // below.
    const int toImport = int(std::count_if(m_entries.cbegin(), m_entries.cend(), needsImport));
    const bool toCheck
            = std::any_of(m_entries.cbegin(), m_entries.cend(),
                          [](const PendingImportJournal::Entry &entry) {
                              // Independent of needsImport: an import with 10 of 10 filed, 3 of
                              // them unchecked, gets the check button but gives no reason for
                              // Import Again.
                              return entry.filedUnchecked > 0;
                          });
    if (toImport > 0 && toCheck)
        m_box->setInformativeText(tr("Check for Duplicates merges the copies added without the "
                                     "check; Import Again brings in what is missing. Whichever "
                                     "you choose, the other stays offered at the next start."));
    else if (toImport > 0)
        m_box->setInformativeText(toImport == 1
                                          ? tr("Import it again? Documents already in your "
                                               "library are not added twice.")
                                          : tr("Import them again? Documents already in your "
                                               "library are not added twice."));
    if (toImport > 0)
        m_importButton = m_box->addButton(tr("Import Again"), QMessageBox::AcceptRole);
    if (toCheck)
        m_checkButton = m_box->addButton(tr("Check for Duplicates"), QMessageBox::ActionRole);
    m_box->addButton(tr("Dismiss"), QMessageBox::RejectRole);
    // Documents filed unchecked may be copies already: the check is what
    // leaves the library without them, so it goes first.
    m_box->setDefaultButton(
            qobject_cast<QPushButton *>(m_checkButton ? m_checkButton : m_importButton));
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_box.data(), &QMessageBox::buttonClicked, this, &PendingImportsOffer::buttonClicked);
    // open() does not wait for the answer, so the connection to buttonClicked has to be in place
    // before it.
    m_box->open();
    return true;
}

void PendingImportsOffer::buttonClicked(QAbstractButton *button)
{
    // Dismiss is not kept in a member; it is whatever button matches neither of the other two.
    if (button == m_importButton) {
        importAgain();
    } else if (button == m_checkButton) {
        checkForDuplicates();
    } else {
        dismiss();
    }
}

bool PendingImportsOffer::needsImport(const PendingImportJournal::Entry &entry)
{
    // The unchecked test also catches entries that miss nothing. With 8 filed and 2 unchecked of
    // 10, missingDocuments gives 0, yet two documents still have to be checked and folded in.
    return entry.unchecked > 0 || entry.filed < entry.total;
}

// Selects the group to be checked, settles the entries in the journal and starts the finder.
// Entries that still need an import stay in the journal, the others are removed.
void PendingImportsOffer::checkForDuplicates()
{
    DataStore *store = IDatabaseService::instance()->dataStore().data();
    Filter *target = nullptr;
    for (const PendingImportJournal::Entry &entry : qAsConst(m_entries)) {
        if (entry.filedUnchecked > 0) {
            // The first entry with documents filed unchecked decides where the check runs. If its
            // target cannot be found, the library group is used below.
            target = PendingImportJournal::filterOf(store, entry.target);
            break;
        }
    }
    // The check runs over the group of the collection selected.
    Group *group = target ? target->ascendToGroup() : nullptr;
    if (!group)
        group = m_window->libraryGroup();
    // What the user merges is the finder's now; documents still to import
    // stay offered for the next start.
    {
        PendingImportJournal journal(store);
        for (const PendingImportJournal::Entry &entry : qAsConst(m_entries)) {
            if (needsImport(entry)) {
                LOG << "The cut import of" << entry.source
                    << "was sent to the duplicate check; its import stays offered";
                // The zero replaces filedUnchecked and withdraws the offer of the check, while the
                // other counts stay as they were. An entry with 6 of 10 filed, 2 of them
                // unchecked, comes back with Import Again alone.
                journal.setProgress(entry.id, entry.filed, entry.unchecked, 0, entry.merged,
                                    entry.quit);
            } else {
                LOG << "The cut import of" << entry.source << "was sent to the duplicate check";
                journal.remove(entry.id);
            }
        }
    }
    // For the library group the filter of all its documents is selected; another group is selected
    // itself. With no group at all the selection stays as it is.
    if (auto *library = qobject_cast<LibraryGroup *>(group))
        m_window->selectFilter(library->allDocumentsFilter());
    else if (group)
        m_window->selectFilter(group);
    // Has to come after the selection, which decides what the finder looks through.
    m_window->startDeduplication();
    emit answered(false);
    // Deferred deletion, because this runs inside a slot called by the box's signal and the object
    // is still in use up the call stack.
    deleteLater();
}

// Drops the entries the box told of from the journal, so they are not offered again. The text
// given completes the log line, as in "was dismissed".
void PendingImportsOffer::removeEntries(const QString &why)
{
    DataStore *store = IDatabaseService::instance()->dataStore().data();
    PendingImportJournal journal(store);
    for (const PendingImportJournal::Entry &entry : qAsConst(m_entries)) {
        LOG << "The cut import of" << entry.source << "was" << why;
        journal.remove(entry.id);
    }
}

void PendingImportsOffer::dismiss()
{
    removeEntries(QStringLiteral("dismissed"));
    emit answered(false);
    deleteLater();
}

// Goes through the entries and either starts a new import, settles the entry, or leaves it
// untouched for the next start. Files that could not be read are gathered in missing and sources
// that are no regular file in refused; one notification at the end tells of both.
void PendingImportsOffer::importAgain()
{
    DataStore *store = IDatabaseService::instance()->dataStore().data();
    PendingImportJournal journal(store);
    ImportExportDialogProvider *provider = m_window->importExportDialogProvider();
    ImportExportManager *manager = provider ? provider->importExportManager() : nullptr;
    QStringList refused;
    QStringList missing;
    // Documents filed without their check keep the offer of the check
    // until it has run: the entry stays, with nothing left to import.
    bool checkKept = false;
    // Ends the import side of an entry. Without documents filed unchecked the entry is removed;
    // otherwise it is rewritten so that only the check is left to offer.
    const auto settle = [&journal, &checkKept](const PendingImportJournal::Entry &entry) {
        if (entry.filedUnchecked == 0) {
            journal.remove(entry.id);
            return;
        }
        // Setting filed to the total and unchecked to 0 makes needsImport false next time. An
        // entry with 6 of 10 filed, 1 unchecked and 2 filed unchecked becomes 10, 0 and 2, so the
        // check alone is offered.
        journal.setProgress(entry.id, entry.total, 0, entry.filedUnchecked, entry.merged,
                            entry.quit);
        checkKept = true;
    };
    for (const PendingImportJournal::Entry &entry : qAsConst(m_entries)) {
        // Filed whole already: told of, nothing to import again.
        if (!needsImport(entry)) {
            settle(entry);
            continue;
        }
        // Only a file of this computer is read again: never a web address,
        // a device or a FIFO, whatever the entry says.
        const QUrl url(entry.source);
        const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
        const QFileInfo info(path);
        // This test has to come before the one for a regular file: isFile() is also false for a
        // path that does not exist, and a file on an unplugged drive would then be settled instead
        // of offered again.
        if (!path.isEmpty()
            && (!info.exists() || (info.isFile() && !RegularFile::isReadable(path)))) {
            // Gone or unreadable for now: offered again once it is back.
            missing.append(path);
            continue;
        }
        // What arrives here is a source that is not local, or a path that exists but is a
        // directory, device or FIFO. Trying again would not change that, so the entry is settled.
        if (path.isEmpty() || !info.isFile()) {
            LOG << "The cut import of" << entry.source << "is not imported again: no regular file";
            refused.append(sourcePlace(entry.source));
            settle(entry);
            continue;
        }
        // A target that can no longer be found sends the documents to the library group instead.
        Filter *target = PendingImportJournal::filterOf(store, entry.target);
        if (!target)
            target = m_window->libraryGroup();
        const ImportJob::Pointer job = manager
                ? manager->importFromUrl(QUrl::fromLocalFile(path), true)
                : ImportJob::Pointer();
        // Without a manager, a job or a target nothing can be started. The entry is left as it is
        // and the file is told of with the unreadable ones.
        if (!job || !target) {
            missing.append(path);
            continue;
        }
        // The entry goes once the new run has entered its own, unless it
        // keeps the offer of the check.
        if (entry.filedUnchecked > 0)
            settle(entry);
        else
            job->setReplacedPendingImport(entry.id);
        // Comes last, so that the job already knows which entry it replaces when the import
        // begins.
        m_window->importToFilter({job}, target);
    }
    QStringList told;
    // Joins at most three places and escapes the result for the notification. With five files the
    // text gives the number 5 and lists the first three.
    const auto named = [](const QStringList &places) {
        return places.mid(0, NamedEntries).join(QLatin1String(", ")).toHtmlEscaped();
    };
    if (missing.size() == 1)
        told.append(tr("The file %1 could not be read again; its import is offered again at "
                       "the next start.")
                            .arg(named(missing)));
    else if (!missing.isEmpty())
        told.append(tr("%1 files could not be read again (%2); their imports are offered again "
                       "at the next start.")
                            .arg(missing.size())
                            .arg(named(missing)));
    if (refused.size() == 1)
        told.append(tr("%1 was not imported again: it is no file on this computer.")
                            .arg(named(refused)));
    else if (!refused.isEmpty())
        told.append(tr("%1 cut imports were not imported again, as they name no file on this "
                       "computer (%2).")
                            .arg(refused.size())
                            .arg(named(refused)));
    if (checkKept)
        told.append(tr("Check for Duplicates for the documents added without the check stays "
                       "offered at the next start."));
    // When every import was started and no check is left over, there is nothing to tell and no
    // notification appears.
    if (!told.isEmpty())
        m_window->addNotification(Notification::Pointer(
                new Notification(QIcon(), told.join(QLatin1Char(' ')), false)));
    // True stands for the choice of Import Again, even if each entry was refused or could not be
    // read; the other two answers emit false.
    emit answered(true);
    deleteLater();
}
