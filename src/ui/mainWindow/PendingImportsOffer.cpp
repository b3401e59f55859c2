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
#include "importExport/ImportExportManager.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "ui/dialogs/ImportExportDialogProvider.h"
#include "ui/mainWindow/MainWindow.h"

namespace {

QString sourceName(const QString &source)
{
    const QUrl url(source);
    if (url.isLocalFile())
        return QFileInfo(url.toLocalFile()).fileName();
    return url.fileName().isEmpty() ? source : url.fileName();
}

} // namespace

PendingImportsOffer::PendingImportsOffer(MainWindow *window)
    : QObject(window)
    , m_window(window)
{ }

QString PendingImportsOffer::messageText(const QList<PendingImportJournal::Entry> &entries)
{
    const QLocale locale;
    QStringList lines;
    for (const PendingImportJournal::Entry &entry : entries) {
        QString line = needsImport(entry)
                ? tr("The import of \"%1\" was cut short: %2 of its %3 documents were "
                     "added to your library.")
                          .arg(sourceName(entry.source).toHtmlEscaped(),
                               locale.toString(entry.filed), locale.toString(entry.total))
                : tr("The import of \"%1\" was cut short while its documents were checked "
                     "for duplicates.")
                          .arg(sourceName(entry.source).toHtmlEscaped());
        if (entry.filedUnchecked > 0)
            line += QLatin1Char(' ')
                    + tr("%1 were added without that check: Check for Duplicates shows any "
                         "of them your library already held and offers to merge them.")
                              .arg(locale.toString(entry.filedUnchecked));
        if (entry.unchecked > 0)
            line += QLatin1Char(' ')
                    + tr("%1 were not added because the program ended before they were "
                         "checked for duplicates.")
                              .arg(locale.toString(entry.unchecked));
        lines.append(line);
    }
    return lines.join(QLatin1String("<br><br>"));
}

bool PendingImportsOffer::showIfAny()
{
    DataStore *store = IDatabaseService::instance()->dataStore().data();
    const PendingImportJournal journal(store);
    if (!journal.isValid())
        return false;
    m_entries = journal.entries();
    if (m_entries.isEmpty())
        return false;
    for (const PendingImportJournal::Entry &entry : qAsConst(m_entries))
        LOG << "An import was cut short:" << entry.source << entry.filed << "of" << entry.total
            << "documents filed," << entry.unchecked << "left unchecked";

    m_box = new QMessageBox(QMessageBox::Warning, tr("Import Cut Short"),
                            messageText(m_entries), QMessageBox::NoButton, m_window);
    m_box->setObjectName(QStringLiteral("pendingImportsBox"));
    m_box->setTextFormat(Qt::RichText);
    const int toImport = int(std::count_if(m_entries.cbegin(), m_entries.cend(), needsImport));
    const bool toCheck
            = std::any_of(m_entries.cbegin(), m_entries.cend(),
                          [](const PendingImportJournal::Entry &entry) {
                              return entry.filedUnchecked > 0;
                          });
    if (toImport > 0) {
        m_box->setInformativeText(toImport == 1
                                          ? tr("Import it again? Documents already in your "
                                               "library are not added twice.")
                                          : tr("Import them again? Documents already in your "
                                               "library are not added twice."));
        m_importButton = m_box->addButton(tr("Import Again"), QMessageBox::AcceptRole);
    }
    if (toCheck)
        m_checkButton = m_box->addButton(tr("Check for Duplicates"), QMessageBox::ActionRole);
    m_box->addButton(tr("Dismiss"), QMessageBox::RejectRole);
    m_box->setDefaultButton(
            qobject_cast<QPushButton *>(m_importButton ? m_importButton : m_checkButton));
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_box.data(), &QMessageBox::buttonClicked, this, &PendingImportsOffer::buttonClicked);
    m_box->open();
    return true;
}

void PendingImportsOffer::buttonClicked(QAbstractButton *button)
{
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
    return entry.unchecked > 0 || entry.filed < entry.total;
}

void PendingImportsOffer::checkForDuplicates()
{
    DataStore *store = IDatabaseService::instance()->dataStore().data();
    Filter *target = nullptr;
    for (const PendingImportJournal::Entry &entry : qAsConst(m_entries)) {
        if (entry.filedUnchecked > 0) {
            target = PendingImportJournal::filterOf(store, entry.target);
            break;
        }
    }
    // The check runs over the group of the collection selected.
    Group *group = target ? target->ascendToGroup() : nullptr;
    if (!group)
        group = m_window->libraryGroup();
    // The entries are told of; what the user merges is the finder's now.
    removeEntries(QStringLiteral("sent to the duplicate check"));
    if (auto *library = qobject_cast<LibraryGroup *>(group))
        m_window->selectFilter(library->allDocumentsFilter());
    else if (group)
        m_window->selectFilter(group);
    m_window->startDeduplication();
    emit answered(false);
    deleteLater();
}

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

void PendingImportsOffer::importAgain()
{
    DataStore *store = IDatabaseService::instance()->dataStore().data();
    PendingImportJournal journal(store);
    ImportExportDialogProvider *provider = m_window->importExportDialogProvider();
    ImportExportManager *manager = provider ? provider->importExportManager() : nullptr;
    for (const PendingImportJournal::Entry &entry : qAsConst(m_entries)) {
        // The new run enters a journal entry of its own before it reports.
        journal.remove(entry.id);
        // Filed whole already: told of, nothing to import again.
        if (!needsImport(entry))
            continue;
        const QUrl url(entry.source);
        Filter *target = PendingImportJournal::filterOf(store, entry.target);
        if (!target || !manager) {
            m_window->importUrls({url}, QStringLiteral("PendingImport"));
            continue;
        }
        if (const ImportJob::Pointer job = manager->importFromUrl(url, true)) {
            m_window->importToFilter({job}, target);
        }
    }
    emit answered(true);
    deleteLater();
}
