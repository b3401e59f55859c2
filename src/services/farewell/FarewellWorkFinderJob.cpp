#include "services/farewell/FarewellWorkFinderJob.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QObject>
#include <QUrl>

#include <deque>
#include <utility>

#include "services/farewell/FarewellConstant.h"
#include "services/farewell/FarewellLibrarySnapshot.h"
#include "services/farewell/FarewellQrvToZoteroMappingsUtil.h"
#include "services/farewell/WorkPlan.h"
#include "shared/log/ApplicationLog.h"

namespace {

// The time in the form the write API takes, "yyyy-MM-ddTHH:mm:ssZ" in UTC,
// in ASCII digits whatever the user's locale writes numbers in. Made by
// hand: the date formatter parses its pattern for every call, a tenth of
// the whole plan.
QString farewellUtcStamp(const QDateTime &time)
{
    // Whole seconds since the epoch, rounded down also before it, then the
    // day's date in the proleptic Gregorian calendar QDate uses (days to
    // civil dates as in the well-known algorithm of eras of 400 years).
    const qint64 msecs = time.toMSecsSinceEpoch();
    const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
    const qint64 days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const qint64 secondOfDay = seconds - days * 86400;
    const qint64 shifted = days + 719468;
    const qint64 era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const qint64 dayOfEra = shifted - era * 146097;
    const qint64 yearOfEra
            = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month = int(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Years QDate writes otherwise (none is 0 there) go through it.
    if (year < 1 || year > 9999)
        return QLocale::c().toString(time.toUTC(), QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
    const struct
    {
        int value;
        int digits;
        char after;
    } parts[] {{int(year), 4, '-'},
               {month, 2, '-'},
               {day, 2, 'T'},
               {int(secondOfDay / 3600), 2, ':'},
               {int(secondOfDay / 60 % 60), 2, ':'},
               {int(secondOfDay % 60), 2, 'Z'}};
    char text[20];
    int at = 0;
    for (const auto &part : parts) {
        int value = part.value;
        for (int i = part.digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
        at += part.digits;
        text[at++] = part.after;
    }
    return QString::fromLatin1(text, 20);
}

} // namespace

FarewellWorkFinderJob::FarewellWorkFinderJob(std::shared_ptr<WorkPlan> plan)
    : m_plan(std::move(plan))
{ }

FarewellWorkFinderJob::~FarewellWorkFinderJob() = default;

std::string FarewellWorkFinderJob::name() const
{
    return "FarewellWorkFinderJob";
}

int FarewellWorkFinderJob::priority() const
{
    return 0;
}

bool FarewellWorkFinderJob::run()
{
    m_failureText.clear();
    bool planned = ensureSnapshot();
    if (planned) {
        createRootCollection();
        createCollections();
        planned = createItems();
    }
    // The export stops here: the user learns why.
    if (!planned && schedulerCallbacks() && !m_failureText.isEmpty())
        setError(m_failureText);
    return planned;
}

bool FarewellWorkFinderJob::ensureSnapshot()
{
    if (!m_snapshot) {
        m_snapshot = FarewellLibrarySnapshot::take();
        if (m_snapshot) {
            LOG << QStringLiteral("Zotero export: listing %1 documents held the GUI thread "
                                  "%2 ms")
                            .arg(m_snapshot->documents.size())
                            .arg(m_snapshot->guiThreadMilliseconds);
        }
    }
    if (!m_snapshot) {
        m_failureText = QObject::tr("The export stopped before the library could be read.");
        return false;
    }
    return true;
}

bool FarewellWorkFinderJob::createRootCollection()
{
    auto root = std::make_shared<ZoteroCollection>(nullptr);
    root->setName(QString::fromLatin1(FarewellConstant::rootNameTemplate)
                          .arg(QDateTime::currentDateTime().toString(Qt::TextDate)));
    m_plan->allCollections.insert(root);
    m_plan->rootCollection = root;
    return true;
}

bool FarewellWorkFinderJob::createCollections()
{
    if (!ensureSnapshot())
        return false;
    using Level = std::pair<const std::vector<FarewellLibrarySnapshot::FolderEntry> *,
                            std::shared_ptr<ZoteroCollection>>;
    std::deque<Level> queue {{&m_snapshot->topLevelFolders, m_plan->rootCollection}};
    while (!queue.empty()) {
        const Level level = queue.front();
        queue.pop_front();
        for (const FarewellLibrarySnapshot::FolderEntry &folder : *level.first) {
            const auto child = level.second->createChild(folder.folder);
            child->setName(folder.name);
            m_plan->allCollections.insert(child);
            m_plan->folderCollections[folder.folder] = child;
            if (!folder.children.empty())
                queue.emplace_back(&folder.children, child);
        }
    }
    return true;
}

bool FarewellWorkFinderJob::createItems()
{
    if (!ensureSnapshot())
        return false;
    // The plan's item types may have changed since the last run.
    m_restrictions.clear();
    m_repeatedValues = {};
    const auto &entries = m_snapshot->documents;
    for (size_t at = 0; at < entries.size(); ++at) {
        FarewellLibrarySnapshot::prefetchAhead(entries, at);
        const FarewellLibrarySnapshot::DocumentEntry &entry = entries[at];
        // Everything the plan reads of the record in one visit to its
        // values, without a map of them.
        QString title;
        QString note;
        QList<DocumentFile> files;
        QDateTime added;
        auto mapped = entry.document->readFields([&](const DocumentFieldTable &values) {
            title = values.stored(DocumentEnums::TitleField).value<QString>();
            note = values.stored(DocumentEnums::NoteField).value<QString>();
            files = values.stored(DocumentEnums::FilesField).value<QList<DocumentFile>>();
            added = values.stored(DocumentEnums::AddedField).toDateTime();
            return FarewellQrvToZoteroMappingsUtil::buildPropertyMap(values, &m_repeatedValues);
        });
        // The write API takes the time the document was added as the item's.
        if (added.isValid())
            mapped.second.insert(QStringLiteral("dateAdded"), farewellUtcStamp(added));
        if (!mapped.first) {
            m_failureText = QObject::tr("The document \"%1\" has no document type, so it "
                                        "cannot be exported to Zotero. Nothing was sent.")
                                    .arg(title);
            return false;
        }
        restrictToSchema(&mapped.second, title);
        auto item = std::make_shared<ZoteroItem>(entry.document, std::move(mapped.second));
        // Items are made in rising addresses mostly: the end is the place
        // to try first.
        m_plan->allItems.insert(m_plan->allItems.end(), item);
        item->addToCollection(m_plan->rootCollection);
        for (Folder *folder : entry.folders) {
            const auto found = m_plan->folderCollections.find(folder);
            if (found == m_plan->folderCollections.end() || !item->addToCollection(found->second))
                break;
        }
        if (!note.isEmpty())
            addNoteItem(FarewellQrvToZoteroMappingsUtil::noteHtml(note), item);
        // Read only: a loop over the shared list itself would copy it.
        for (const DocumentFile &file : qAsConst(files)) {
            addFileItem(file, item);
            const auto stickyNotes = m_snapshot->stickyNotes.constFind(file.hash());
            if (stickyNotes == m_snapshot->stickyNotes.constEnd())
                continue;
            for (const QString &stickyNote : stickyNotes.value())
                addNoteItem(FarewellQrvToZoteroMappingsUtil::plainNoteHtml(stickyNote), item);
        }
    }
    return true;
}

void FarewellWorkFinderJob::restrictToSchema(QVariantMap *properties, const QString &title)
{
    if (m_plan->itemTypes.empty())
        return;
    const auto label = [&] { return QLatin1Char('"') + title + QLatin1Char('"'); };
    const QString typeName = properties->value(QStringLiteral("itemType")).toString();
    Restriction *restriction = restrictionOf(typeName);
    if (!restriction) {
        LOG << QStringLiteral("Zotero export: the service has no item type \"%1\"; %2 goes as a "
                              "document")
                        .arg(typeName, label());
        properties->insert(QStringLiteral("itemType"), QStringLiteral("document"));
        restriction = restrictionOf(QStringLiteral("document"));
        if (!restriction)
            return;
    }
    restriction->apply(*properties, label);
}

FarewellWorkFinderJob::Restriction *FarewellWorkFinderJob::restrictionOf(const QString &typeName)
{
    auto found = m_restrictions.constFind(typeName);
    if (found == m_restrictions.constEnd()) {
        const std::shared_ptr<ZoteroItemType> type = m_plan->itemType(typeName);
        found = m_restrictions.insert(typeName,
                                      type ? std::make_shared<Restriction>(*type) : nullptr);
    }
    return found.value().get();
}

// The file's own, by its name, as the file may not be on this machine. The
// look-up is slow next to the rest of the plan, and a library holds few
// kinds of file: one look-up per ending, and files of one kind mostly
// follow each other, so the last ending is compared first as it stands.
QString FarewellWorkFinderJob::contentTypeOf(const QString &fileName)
{
    const int dot = fileName.indexOf(QLatin1Char('.'));
    const QStringRef written = dot < 0 ? QStringRef() : fileName.midRef(dot);
    if (!m_lastContentType.isEmpty() && written == m_lastEnding)
        return m_lastContentType;
    const QString ending = written.toString().toLower();
    auto found = m_contentTypes.constFind(ending);
    if (found == m_contentTypes.constEnd()) {
        const QMimeType type
                = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
        found = m_contentTypes.insert(ending,
                                      type.isValid() && !type.isDefault()
                                              ? type.name()
                                              : QStringLiteral("application/octet-stream"));
    }
    m_lastEnding = written.toString();
    m_lastContentType = found.value();
    return m_lastContentType;
}

void FarewellWorkFinderJob::addNoteItem(const QString &html, std::shared_ptr<ZoteroItem> parent)
{
    const auto note = parent->createChild();
    note->addData(QStringLiteral("itemType"), QStringLiteral("note"));
    note->addData(QStringLiteral("note"), html);
    note->setAsNote();
    m_plan->allItems.insert(m_plan->allItems.end(), note);
}

void FarewellWorkFinderJob::addFileItem(const DocumentFile &file,
                                        std::shared_ptr<ZoteroItem> parent)
{
    // Most files are kept as local paths, which give the same name and
    // path without making their URL; a path naming a host ("//host/...")
    // goes through the URL, which reads the host apart.
    QString path;
    QString fileName;
    if (file.localFileIsPath() && !file.localFilePath().startsWith(QLatin1String("//"))) {
        path = file.localFilePath();
        fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    } else {
        const QUrl url = file.localFile();
        fileName = url.fileName(QUrl::FullyDecoded);
        path = url.toLocalFile();
    }
    // A copy of this takes its keys as they are, in order, without a
    // look-up each.
    static const QVariantMap attachment {{QStringLiteral("contentType"), QString()},
                                         {QStringLiteral("filename"), QString()},
                                         {QStringLiteral("itemType"), QStringLiteral("attachment")},
                                         {QStringLiteral("linkMode"),
                                          QStringLiteral("imported_file")},
                                         {QStringLiteral("tags"), QVariantList()},
                                         {QStringLiteral("title"), QString()}};
    static const QVariantMap emptyTag {{QStringLiteral("tag"), QString()}};
    QVariantMap tag = emptyTag;
    tag.begin().value() = fileName;
    QVariantMap properties = attachment;
    auto value = properties.begin();
    value.value() = contentTypeOf(fileName);
    (++value).value() = fileName;
    ++value; // itemType
    ++value; // linkMode
    (++value).value() = QVariantList {tag};
    (++value).value() = fileName;
    const auto item = parent->createChild();
    item->setPropertyMap(std::move(properties));
    item->setAsFile();
    item->setLocalFilePath(path);
    m_plan->fileItems.insert(m_plan->fileItems.end(), item);
    m_plan->allItems.insert(m_plan->allItems.end(), item);
}
