/*
 * Holds one library record: its field values, name spellings, folders, group and read-only mark,
 * guarded by one mutex per record. Setters such as setTags and setFiles clean their input and end
 * in setFieldValue, which compares, tells the observers before and after the write, and drops the
 * stored citation when needed. New records are filled by createWithValues instead, which applies
 * matching rules to a sorted list before anyone can observe them. Observers are called with the
 * mutex released, so they can read the record back.
 */
#include "Document.h"

#include "shared/utils/Prefetch.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QMap>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "data/DocumentListValues.h"
#include "data/DocumentObserver.h"
#include "data/FieldDescriptor.h"
#include "data/FieldValues.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "libCorvanta/Uuid.h"
#include "shared/log/ApplicationLog.h"
#include "shared/text/DateUtils.h"
#include "shared/text/DoiText.h"
#include "shared/text/NameParser.h"
#include "shared/text/ShownText.h"
#include "shared/utils/SecureHash.h"

namespace {

struct DocumentSourceTypeMapping
{
    // Must be lower case, because setSourceType lowers its input before an exact comparison.
    // "InBook" becomes "inbook" and gives BookSection; an entry with a capital letter would match
    // nothing.
    const char *sourceType;
    DocumentEnums::Type type;
};

// Entry kinds of the bibliography formats that name a document type.
const DocumentSourceTypeMapping documentSourceTypeMappings[] = {
        {"book", DocumentEnums::Book},
        {"inbook", DocumentEnums::BookSection},
        {"book section", DocumentEnums::BookSection},
        {"article", DocumentEnums::JournalArticle},
        {"inproceedings", DocumentEnums::ConferenceProceedings},
        {"conference proceedings", DocumentEnums::ConferenceProceedings},
        {"working paper", DocumentEnums::WorkingPaper},
};

// Listed in the order in which documentReadOnlyRule tests them. The first rule that holds decides
// the reason shown to the user, and None means the record can be edited.
enum class DocumentReadOnlyRule {
    PendingDeletion,
    InReadOnlyGroup,
    SetFromOutside,
    OwnedByZotero,
    None
};

} // namespace

Document::Document()
    : m_observers(this)
{ }

// Takes the table as it is, without defaults or normalising; detachedCopy builds its result this
// way.
Document::Document(const DocumentFieldTable &fields)
    : m_observers(this)
    , m_fields(fields)
{ }

namespace {

std::atomic<Document::DestructionWatcher> documentDestructionWatcher {nullptr};

} // namespace

Document::~Document()
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // resets the watcher in between. The members still exist during the call, but the record goes
    // whatever the watcher does, so the watcher must not keep the pointer.
    if (const DestructionWatcher watcher
        = documentDestructionWatcher.load(std::memory_order_acquire))
        watcher(this);
}

void Document::setDestructionWatcher(DestructionWatcher watcher)
{
    documentDestructionWatcher.store(watcher, std::memory_order_release);
}

Document::Pointer Document::create(const QString &uuid)
{
    return createWithValues(uuid, {}, ValueRules::FieldValue);
}

Document::Pointer Document::create(const QString &uuid,
                                   std::vector<std::pair<Field, QVariant>> values)
{
    return createWithValues(uuid, std::move(values), ValueRules::FieldValue);
}

// The default title is stored as text in the language in use when the record was made, so the
// untranslated form has to be recognised beside the translated one.
bool Document::isDefaultTitle(const QString &title)
{
    return title == QLatin1String("No Title") || title == QObject::tr("No Title");
}

std::vector<std::pair<DocumentEnums::Field, QVariant>>
Document::defaultValues(const QString &uuid)
{
    // An empty uuid gets a fresh one in curly brackets. The false flags do end up in the table:
    // isEmptyString takes an int 0 for empty, but not a bool false.
    return {{UuidField,
             uuid.isEmpty() ? Corvanta::Uuid::createUuid().toString(
                                      Corvanta::Uuid::WithCurlyBrackets)
                            : uuid},
            {ConfirmedField, false},
            {DeletionPendingField, false},
            {DeduplicatedField, false},
            {HideFromCorvantaWebIndexField, false},
            {ImporterField, QVariant::fromValue(UnknownImporter)},
            {PrivacyField, QVariant::fromValue(NormalDocument)},
            {TitleField, QObject::tr("No Title")},
            {TypeField, QVariant::fromValue(Generic)}};
}

Document::Pointer Document::createLoaded(ObjectId id,
                                         std::vector<std::pair<Field, QVariant>> values)
{
    // A uuid that isn't empty keeps defaultValues from generating one for each loaded record. A
    // UuidField among the values replaces it, because the values are applied after the defaults.
    Pointer document = createWithValues(QStringLiteral("dummy-uuid"), std::move(values),
                                        ValueRules::Setters);
    document->m_id = id;
    return document;
}

// Follows setFieldValue without calling it. A rule changed there, such as the form of a DOI, the
// refusal of a blank title or the dropping of the citation, has to change here too, or new and
// edited records would differ.
Document::Pointer Document::createWithValues(const QString &uuid,
                                             std::vector<std::pair<Field, QVariant>> values,
                                             ValueRules rules)
{
    Pointer document(new Document);
    // The record's values by field, changed as setFieldValue changes the
    // table of a record without observers. The list is the thread's own and
    // kept between records, so that making many records allocates it once.
    static thread_local std::vector<std::pair<Field, QVariant>> table;
    // The list is shared by all calls on this thread, so nothing called while it is being filled
    // may create another Document: the inner call would clear the outer one's values.
    table.clear();
    table.reserve(values.size() + 9);
    // Where the field's entry is, or would go.
    const auto slotOf = [](Field field) {
        // A binary search, which works only while the list is ordered by field number. Inserting
        // at the returned place keeps that order, and assignSorted is handed the list on that
        // understanding.
        return std::lower_bound(table.begin(), table.end(), field,
                                [](const std::pair<Field, QVariant> &entry, Field key) {
                                    return entry.first < key;
                                });
    };
    const auto apply = [&](Field field, QVariant value) {
        // Setters gives lists the clean-up that setTags, setKeywords, setUrls and setFiles would
        // give. With FieldValue the lists stay as passed, as in a direct call of setFieldValue.
        if (rules == ValueRules::Setters) {
            switch (field) {
            case TagsField:
            case KeywordsField:
                value = QVariant::fromValue(
                        DocumentListValues::sortedTagsWithoutDuplicates(value.toStringList()));
                break;
            case UrlsField:
                value = QVariant::fromValue(
                        DocumentListValues::urlsWithoutDuplicates(value.value<QList<QUrl>>()));
                break;
            case FilesField:
                value = QVariant::fromValue(updatedFilesStatus(value.value<QList<DocumentFile>>()));
                break;
            default:
                break;
            }
        }
        if (field == DoiField && value.type() == QVariant::String)
            value = DoiText::normalized(value.toString());
        auto at = slotOf(field);
        const bool had = at != table.end() && at->first == field;
        if (had && Corvanta::valueEquals(at->second, value))
            return;
        // Asked once: the answer for a value of a list type costs a copy.
        const bool empty = document->isEmptyString(value);
        // A field that is absent and a value that is empty mean the same, so nothing needs
        // storing.
        if (!had && empty)
            return;
        if (rules == ValueRules::FieldValue && field == FilesField) {
            validateFilesUpdate(had ? at->second.value<QList<DocumentFile>>()
                                    : QList<DocumentFile>(),
                                value.value<QList<DocumentFile>>());
        }
        // A blank title neither replaces nor removes the one already there, so a new record keeps
        // its default title.
        if (field == TitleField && value.toString().trimmed().isEmpty())
            return;
        if (empty)
            table.erase(at);
        else if (had)
            at->second = std::move(value);
        else
            table.emplace(at, field, std::move(value));
        // The order of the enum matters: a changed field numbered from AbstractField up, except
        // ModifiedField, makes the stored citation stale. A citation among the values therefore
        // lasts only if no such field changes after it.
        if (field >= AbstractField && field != ModifiedField) {
            // Searched again, since the erase or emplace above invalidates the earlier position.
            const auto citation = slotOf(CitationField);
            if (citation != table.end() && citation->first == CitationField)
                table.erase(citation);
        }
    };
    // Defaults go first so that the caller's values win. With a title "Graphs" in the values, "No
    // Title" is stored and then replaced; with a title of blanks, the default remains.
    for (auto &value : defaultValues(uuid))
        apply(value.first, std::move(value.second));
    for (auto &value : values)
        apply(value.first, std::move(value.second));
    {
        std::lock_guard<std::mutex> locker(document->m_mutex);
        document->m_fields.assignSorted(std::move(table));
    }
    // What a vector holds after a move is unspecified, so it is emptied and not assumed to be
    // empty. No value of this record then lives on in the thread's list.
    table.clear();
    return document;
}

// Makes a new record with the same content: create() gives it a uuid of its own, the date added
// becomes the present time, and links to synced files are cut so that both records don't claim the
// same attachment. Group, folders, id and read-only mark are not carried over.
Document::Pointer Document::clone() const
{
    Pointer copy = create(QString());
    const QHash<Field, QVariant> values = fields();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.key() == UuidField)
            continue;
        if (it.key() == AddedField)
            copy->setFieldValue(AddedField, QDateTime::currentDateTime());
        else
            copy->setFieldValue(it.key(), it.value());
    }
    copy->clearRemoteFileLinks();
    // Comes after the fields, because setFieldValue adapts existing spellings whenever a list of
    // names changes. Set earlier, they would be adapted against a record that is still half
    // filled.
    copy->setNameSpellings(nameSpellings());
    return copy;
}

// Unlike clone, keeps the uuid, the date added and the links to synced files. Fields and spellings
// are read under one lock, so they belong to the same moment.
Document::Pointer Document::detachedCopy() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    Pointer copy(new Document(m_fields));
    copy->m_nameSpellings = m_nameSpellings;
    return copy;
}

void Document::initClass()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // The strings must match the way signal and slot signatures spell the types, because Qt
        // looks up the arguments of queued connections by name.
        qRegisterMetaType<Field>("Document::Field");
        qRegisterMetaType<QVariant>("QVariant");
        qRegisterMetaType<Pointer>("Document::Pointer");
        qRegisterMetaType<QList<Pointer>>("QList<Document::Pointer>");
        qRegisterMetaType<QMap<QUrl, QString>>("QMap<QUrl,QString>");
        qRegisterMetaType<QList<QUrl>>("QList<QUrl>");
        qRegisterMetaType<QList<DocumentFile>>("QList<DocumentFile>");
        qRegisterMetaType<QList<QStringList>>("QList<QStringList>");
        qRegisterMetaType<DocumentFile>("DocumentFile");
        qRegisterMetaType<DocumentFile::Id>("DocumentFile::Id");
        qRegisterMetaType<QHash<Pointer, Pointer>>("QHash<Document::Pointer, Document::Pointer>");
        // Queued signals carry these before any value of them was made.
        qMetaTypeId<Type>();
        qMetaTypeId<Importer>();
        qMetaTypeId<Privacy>();
    });
    // Stands outside the call_once block, so it runs on each call of initClass.
    registerBuiltInTypes();
}

template<>
QVariant Document::fieldValue<QVariant>(Field field) const
{
    // Returns the stored variant unconverted. For an absent field it is invalid, which
    // monthAsMMString and yearAsYYYYString test for, so that no value and 0 stay apart.
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_fields.value(field);
}

NameSpellings Document::nameSpellings() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_nameSpellings;
}

// Spellings are not a field, so observers are not told. The renewed revision marks the table as
// changed although none of its values is.
void Document::setNameSpellings(const NameSpellings &spellings)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    if (m_nameSpellings == spellings)
        return;
    m_nameSpellings = spellings;
    m_fields.renewRevision();
}

bool Document::fieldHasValue(Field field) const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_fields.contains(field);
}

QHash<DocumentEnums::Field, QVariant> Document::fields() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_fields.toHash();
}

bool Document::setFieldValue(Field field, const QVariant &newValue)
{
    return setFieldValue(field, newValue, nullptr);
}

// The origins hold one entry for each name in people and tell where it stood in shown. They are
// used only if shown still equals the stored list and the sizes agree; otherwise setFieldValue
// falls back to matching the old list with the new.
bool Document::setPeople(Field field, const QList<QStringList> &people,
                         const QList<QStringList> &shown, const QVector<int> &origins)
{
    const PeopleOrigins from {shown, origins};
    return setFieldValue(field, QVariant::fromValue(people), &from);
}

// Returns true only if something changed. The mutex is not recursive and observers may read this
// record, so it is taken in short stretches and is free during each notification.
bool Document::setFieldValue(Field field, const QVariant &newValue, const PeopleOrigins *origins)
{
    // Every door a DOI comes in by (imports, the editor, lookups, sync)
    // leads here: one form of it, so duplicates and citations match.
    const QVariant value = field == DoiField && newValue.type() == QVariant::String
            ? QVariant(DoiText::normalized(newValue.toString()))
            : newValue;
    QVariant old;
    bool hadValue = false;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        hadValue = m_fields.find(field, &old);
    }
    // The names of the list the user edited keep the parts they had, by
    // where each went, not by its text.
    NameSpellings followed;
    bool follow = false;
    if (origins) {
        std::lock_guard<std::mutex> locker(m_mutex);
        const QList<QStringList> before = old.value<QList<QStringList>>();
        const QList<QStringList> after = value.value<QList<QStringList>>();
        // The positions mean something only for the list the user was shown. If the stored list
        // has changed since, or the counts differ, they would attach spellings to the wrong
        // people.
        if (!m_nameSpellings.isEmpty() && m_nameSpellings.hasField(field)
            && before == origins->shown && origins->origins.size() == after.size()) {
            followed = m_nameSpellings;
            followed.followOrigins(field, before, after, origins->origins);
            follow = true;
        }
    }
    // Setting an empty value on an absent field is no change, so it reaches no observer.
    const bool same = hadValue ? Corvanta::valueEquals(old, value) : isEmptyString(value);
    // Equal text can still hide a change. If two authors written alike swap places, the lists
    // compare equal, but their spellings have moved, so the call goes on to store them.
    if (same && (!follow || followed == nameSpellings()))
        return false;
    if (field == FilesField)
        validateFilesUpdate(old.value<QList<DocumentFile>>(), value.value<QList<DocumentFile>>());
    // Blank titles are refused, and an invalid variant counts as blank here: a title can be
    // replaced through this method, but not removed.
    if (field == TitleField && value.toString().trimmed().isEmpty())
        return false;

    // Sent before the write, with the old value, so that observers can still take the old state
    // into account.
    m_observers.notifyAboutToBeModified(field, old);
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // The list itself is unchanged in this case and just the spellings moved, so a new
        // revision is the only trace in the table.
        if (same)
            m_fields.renewRevision();
        else if (isEmptyString(value))
            m_fields.remove(field);
        else
            m_fields.insert(field, value);
        // A name keeps its parts when names before or after it change.
        if (follow)
            m_nameSpellings = followed;
        else if (!m_nameSpellings.isEmpty() && m_nameSpellings.hasField(field))
            m_nameSpellings.followList(field, old.value<QList<QStringList>>(),
                                       value.value<QList<QStringList>>());
    }
    // Runs through this same method, so observers hear of the dropped citation before they hear of
    // the field that caused it. Without a stored citation the inner call finds no change and
    // returns at once.
    if (field >= AbstractField && field != ModifiedField)
        setFieldValue(CitationField, QVariant());
    m_observers.notifyModified(field, value);
    return true;
}

void Document::setFields(const QHash<Field, QVariant> &fields)
{
    // With nobody to tell, the table is replaced in one step under one lock, and the checks in
    // setFieldValue don't run.
    if (m_observers.isEmpty()) {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_fields.assign(fields);
        return;
    }
    // With observers, the difference is played out field by field so that each change is
    // announced: first the fields missing from the new set are cleared, then the new values are
    // set, and equal ones are passed over by setFieldValue.
    const QHash<Field, QVariant> current = this->fields();
    for (auto it = current.constBegin(); it != current.constEnd(); ++it) {
        if (!fields.contains(it.key()))
            setFieldValue(it.key(), QVariant());
    }
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        setFieldValue(it.key(), it.value());
}

// Works on a copy and writes back only if a value was cut. The returned fields are the shortened
// ones; an empty list means the record was not touched.
QList<DocumentEnums::Field> Document::truncateFields()
{
    QHash<Field, QVariant> truncated = fields();
    QList<Field> cut;
    for (auto it = truncated.begin(); it != truncated.end(); ++it) {
        const QVariant value = FieldDescriptor::truncateField(it.key(), it.value());
        if (!Corvanta::valueEquals(value, it.value())) {
            it.value() = value;
            cut.append(it.key());
        }
    }
    if (!cut.isEmpty())
        setFields(truncated);
    return cut;
}

// Decides which values are left out of the table. Setting an int field such as the year to 0 thus
// removes it, while a bool false is kept as a value.
bool Document::isEmptyString(const QVariant &value) const
{
    // The stored value is looked at where it is, not copied out: every new
    // record asks this of each of its values. A null value of the types
    // below is empty as well.
    const int type = value.userType();
    // The casts read the variant's storage directly, so each is valid only for the exact type its
    // case names. A new type needs a case or test of its own.
    switch (type) {
    case QMetaType::Int:
        return *static_cast<const int *>(value.constData()) == 0;
    case QMetaType::LongLong:
        return *static_cast<const qlonglong *>(value.constData()) == 0;
    case QMetaType::ULongLong:
        return *static_cast<const qulonglong *>(value.constData()) == 0;
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isEmpty();
    case QMetaType::QStringList:
        return static_cast<const QStringList *>(value.constData())->isEmpty();
    default:
        break;
    }
    // Also catches invalid variants, which hold no data that the casts below could read.
    if (value.isNull())
        return true;
    if (type == qMetaTypeId<QList<QStringList>>())
        return static_cast<const QList<QStringList> *>(value.constData())->isEmpty();
    if (type == qMetaTypeId<QList<QUrl>>())
        return static_cast<const QList<QUrl> *>(value.constData())->isEmpty();
    if (type == qMetaTypeId<QList<DocumentFile>>())
        return static_cast<const QList<DocumentFile> *>(value.constData())->isEmpty();
    return false;
}

void Document::updateModifiedTime()
{
    // Kept in UTC. ModifiedField is exempt from the citation rule, so touching the time doesn't
    // drop the citation.
    setFieldValue(ModifiedField, QDateTime::currentDateTime().toUTC());
}

DocumentEnums::Type Document::type() const
{
    return fieldValue<Type>(TypeField);
}

void Document::setType(Type type)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        // The flag breaks a loop: setFieldValue notifies observers, and one of them may call
        // setType again. Such a call is dropped, not queued. The lock itself can't stay held
        // meanwhile, because type() and setFieldValue take it too.
        if (m_settingType)
            return;
        m_settingType = true;
    }
    if (type != this->type())
        setFieldValue(TypeField, QVariant::fromValue(type));
    std::lock_guard<std::mutex> locker(m_mutex);
    m_settingType = false;
}

bool Document::isTypeSet() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_fields.value(TypeField).isValid();
}

QString Document::sourceType() const
{
    return fieldValue<QString>(SourceTypeField);
}

void Document::setSourceType(const QString &sourceType)
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (m_settingSourceType)
            return;
        m_settingSourceType = true;
    }
    // A changed source type can also set the document type: "InProceedings" is lowered and gives
    // ConferenceProceedings. A kind missing from the table is stored, but leaves the type as it
    // was.
    if (sourceType != this->sourceType()) {
        setFieldValue(SourceTypeField, sourceType);
        const QString kind = sourceType.toLower();
        for (const DocumentSourceTypeMapping &mapping : documentSourceTypeMappings) {
            if (kind == QLatin1String(mapping.sourceType)) {
                setType(mapping.type);
                break;
            }
        }
    }
    std::lock_guard<std::mutex> locker(m_mutex);
    m_settingSourceType = false;
}

QStringList Document::tags() const
{
    return fieldValue<QStringList>(TagsField);
}

template<class L>
void Document::setListField(Field field, const L &list, const L &current)
{
    // Expects a list that the caller has already cleaned. Compared uncleaned, a mere difference in
    // order or a duplicate would look like a change.
    if (list != current)
        setFieldValue(field, QVariant::fromValue(list));
}

void Document::setTags(const QStringList &tags)
{
    setListField(TagsField, DocumentListValues::sortedTagsWithoutDuplicates(tags), this->tags());
}

QStringList Document::keywords() const
{
    return fieldValue<QStringList>(KeywordsField);
}

void Document::setKeywords(const QStringList &keywords)
{
    setListField(KeywordsField, DocumentListValues::sortedTagsWithoutDuplicates(keywords),
                 this->keywords());
}

QList<QUrl> Document::urls() const
{
    return fieldValue<QList<QUrl>>(UrlsField);
}

void Document::setUrls(const QList<QUrl> &urls)
{
    setListField(UrlsField, DocumentListValues::urlsWithoutDuplicates(urls), this->urls());
}

void Document::setMonth(const QString &month)
{
    // Every month name starts with the empty text: no text is no month,
    // not January.
    if (month.isEmpty())
        return;
    const QString prefix = month.toLower();
    const QLocale locale = QLocale::system();
    // The first month whose name starts with the text wins. With English names "ju" gives 6 for
    // June and "jul" gives 7. Text that fits no month leaves the field unchanged.
    for (int number = 1; number <= 12; ++number) {
        if (locale.monthName(number, QLocale::LongFormat).toLower().startsWith(prefix)) {
            setFieldValue(MonthField, number);
            return;
        }
    }
}

QString Document::monthAsMMString() const
{
    const QVariant value = fieldValue<QVariant>(MonthField);
    if (!value.isValid())
        return QString();
    const int month = value.toInt();
    const QString number = QString::number(month);
    // Pads to two digits: 3 becomes "03" and 11 stays "11".
    return month <= 9 ? QLatin1Char('0') + number : number;
}

int Document::monthFromVariant(const QVariant &value)
{
    // Numbers, and text that reads as a number, are taken first, so "7" gives 7. toInt yields 0
    // for a name such as "Jul", which then goes on to the two name formats; text that fits neither
    // gives 0.
    if (value.userType() == QMetaType::Int || value.toInt() != 0)
        return value.toInt();
    const QString text = value.toString();
    for (const QString &format : {QStringLiteral("MMM"), QStringLiteral("MMMM")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date.month();
    }
    return 0;
}

QString Document::yearAsYYYYString() const
{
    const QVariant value = fieldValue<QVariant>(YearField);
    if (!value.isValid())
        return QString();
    const int year = value.toInt();
    const QString number = QString::number(year);
    // Pads to four digits, so 476 becomes "0476". Negative years are left alone, since padding on
    // the left would put the zero before the sign and turn "-50" into "0-50".
    return year < 0 ? number : number.rightJustified(4, QLatin1Char('0'));
}

QList<DocumentFile> Document::files() const
{
    return fieldValue<QList<DocumentFile>>(FilesField);
}

void Document::setFiles(const QList<DocumentFile> &files)
{
    const QList<DocumentFile> updated = updatedFilesStatus(files);
    // Compared after the status refresh, so a file whose status has changed can count as a change
    // even if the caller passed the stored list. updateFilesStatus builds on this.
    if (updated == this->files())
        return;
    setFieldValue(FilesField, QVariant::fromValue(updated));
}

QList<DocumentFile> Document::updatedFilesStatus(const QList<DocumentFile> &files)
{
    QList<DocumentFile> updated;
    updated.reserve(files.size());
    for (const DocumentFile &file : files) {
        // The status is refreshed on a clone, which leaves the caller's list as it was.
        DocumentFile copy = file.clone();
        copy.updateStatus();
        updated.append(copy);
    }
    return updated;
}

void Document::updateFilesStatus()
{
    setFiles(files());
}

// Only writes to the log; the update goes ahead either way. It reports attachments that had a
// remote id and have no counterpart in the new list.
void Document::validateFilesUpdate(const QList<DocumentFile> &oldFiles,
                                   const QList<DocumentFile> &newFiles)
{
    for (const DocumentFile &oldFile : oldFiles) {
        if (oldFile.remoteFileUuid().isEmpty())
            continue;
        const bool kept = std::any_of(
                newFiles.begin(), newFiles.end(), [&oldFile](const DocumentFile &newFile) {
                    // If the new file has a remote id, that alone decides. The path counts only
                    // for a new file without one: the same path with no id is kept, but the same
                    // path with a different id is not.
                    if (!newFile.remoteFileUuid().isEmpty())
                        return newFile.remoteFileUuid() == oldFile.remoteFileUuid();
                    return oldFile.localFileState() == DocumentFile::Set
                            && newFile.localFileState() == DocumentFile::Set
                            && oldFile.localFilePath() == newFile.localFilePath();
                });
        if (!kept) {
            LOG << "Removed synced file attachment" << oldFile.remoteFileUuid()
                << "use unsetSyncedFileId() to mark an attachment as unsynced.";
        }
    }
}

void Document::unsetSyncedFileId(const QString &remoteFileUuid)
{
    QList<DocumentFile> files = this->files();
    for (DocumentFile &file : files) {
        if (file.remoteFileUuid() == remoteFileUuid)
            file.setRemoteFileUuid(QString());
    }
    // Written straight into the table, because setFieldValue would run the check that logs a lost
    // remote id, and here the loss is intended. Observers get just the message after the change.
    const QVariant value = QVariant::fromValue(files);
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_fields.insert(FilesField, value);
    }
    m_observers.notifyModified(FilesField, value);
}

void Document::clearRemoteFileLinks()
{
    // Walks the copy that files() returned, so rewriting the field inside the loop doesn't disturb
    // it.
    for (const DocumentFile &file : files()) {
        if (!file.remoteFileUuid().isEmpty())
            unsetSyncedFileId(file.remoteFileUuid());
    }
}

QString Document::generateHash(QIODevice *device)
{
    return SecureHash(QCryptographicHash::Sha1).hash(device);
}

Group *Document::group() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_group.data();
}

void Document::setGroup(Group *group)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    m_group = group;
}

QList<Folder *> Document::folders() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    QList<Folder *> folders;
    folders.reserve(m_folders.size());
    for (const QPointer<Folder> &folder : m_folders) {
        if (folder)
            folders.append(folder.data());
    }
    return folders;
}

bool Document::hasFolders() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    for (const QPointer<Folder> &folder : m_folders) {
        if (folder)
            return true;
    }
    return false;
}

// The test runs under this record's lock. It must not call methods of the same record that take
// the lock, such as folders() or fieldValue(), or the thread would wait for itself.
bool Document::anyFolder(const std::function<bool(Folder *)> &test) const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    for (const QPointer<Folder> &folder : m_folders) {
        if (folder && test(folder.data()))
            return true;
    }
    return false;
}

// Prepares a walk over many records in two stages. If the distance were 4, step 10 would ask for
// the head of record 18 and the values of record 14. The second stage has to read the record
// itself, so the first must have asked for it a distance earlier. Places past the end are skipped.
void Document::prefetchAhead(const QList<Pointer> &records, int at)
{
    const int size = records.size();
    if (at + 2 * Prefetch::Distance < size)
        prefetchRecord(records.at(at + 2 * Prefetch::Distance).data());
    if (at + Prefetch::Distance < size)
        prefetchValues(records.at(at + Prefetch::Distance).data());
}

void Document::prefetchRecord(const Document *record)
{
    if (!record)
        return;
    // The lines the walk reads first: the reference count, the lock, the
    // table of values.
    Prefetch::forWriting(record);
    // Requested for writing, since taking the lock changes it.
    Prefetch::forWriting(&record->m_mutex);
    Prefetch::forReading(&record->m_fields);
}

void Document::prefetchValues(const Document *record)
{
    // Asked for a walk ago: here by now.
    if (!record)
        return;
    std::lock_guard<std::mutex> locker(record->m_mutex);
    record->m_fields.prefetch();
    // The filters ask whether it is in any folder, the count batches
    // which ones.
    record->prefetchFoldersLocked();
}

// A single stage for walks that need just the folders. It reads the record and takes its lock at
// once, so it fits records that are already in the caches.
void Document::prefetchFoldersAhead(const QList<Pointer> &records, int at)
{
    if (at + Prefetch::Distance >= records.size())
        return;
    if (const Document *record = records.at(at + Prefetch::Distance).data()) {
        std::lock_guard<std::mutex> locker(record->m_mutex);
        record->prefetchFoldersLocked();
    }
}

// The caller must hold m_mutex, because another thread could otherwise replace the list's block
// during the read.
void Document::prefetchFoldersLocked() const
{
    // A QVector is the address of its block (a shared empty one when it
    // holds nothing): read from the record, which is in the caches, so
    // that the block is asked for and not waited for.
    static_assert(sizeof(m_folders) == sizeof(void *), "QVector holds one pointer");
    const void *block = nullptr;
    // Copies the pointer's bytes without going through the vector's methods, so the list is
    // neither detached nor its block read. The assertion above stops the build if the vector is
    // ever more than one pointer.
    std::memcpy(&block, &m_folders, sizeof(block));
    Prefetch::forReading(block);
}

// Like anyFolder, calls out under the lock, so the function must not use this record's locking
// methods.
void Document::forEachFolder(const std::function<void(Folder *)> &f) const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    for (const QPointer<Folder> &folder : m_folders) {
        if (folder)
            f(folder.data());
    }
}

// True means the folder was not listed before. addToFolder and addToFolderQuietly both rely on
// this answer, so that a repeated call tells neither the folder nor the observers again.
bool Document::enterFolderList(Folder *folder)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    // Folders destroyed in the meantime leave null entries, which are cleared out here.
    m_folders.removeAll(nullptr);
    if (m_folders.contains(folder))
        return false;
    m_folders.append(folder);
    return true;
}

void Document::addToFolder(Folder *folder)
{
    // The record's own list is changed first. Should folder->addDocument lead back here, the
    // second call finds the folder listed and stops.
    if (!folder || !enterFolderList(folder))
        return;
    // The reference count lives in the record, so a counted pointer can be made from this. The
    // record must already be held by another Pointer, or it would be deleted when the last
    // temporary one goes.
    folder->addDocument(Pointer(this));
    m_observers.notifyAddedToFolder(folder);
}

// Updates the record's side and tells its observers, but does not call folder->addDocument. The
// caller has to enter the record in the folder when this returns true.
bool Document::addToFolderQuietly(Folder *folder)
{
    if (!folder || !enterFolderList(folder))
        return false;
    m_observers.notifyAddedToFolder(folder);
    return true;
}

void Document::removeFromFolder(Folder *folder)
{
    if (!folder)
        return;
    bool removed = false;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_folders.removeAll(nullptr);
        removed = m_folders.removeOne(folder);
    }
    // The search stops at the first level that lists the record. If it is in A and in A's child B,
    // removing it from A leaves B; if it is in B alone, removing it from A takes it out of B.
    if (removed) {
        folder->removeDocument(Pointer(this));
        m_observers.notifyRemovedFromFolder(folder);
        return;
    }
    for (Folder *child : folder->childFolders())
        removeFromFolder(child);
}

ObjectId Document::id() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_id;
}

void Document::setId(ObjectId id)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    m_id = id;
}

bool Document::isSaved() const
{
    // An id of 0 marks a record that has not been saved.
    return id() != 0;
}

bool Document::operator==(const Document &other) const
{
    // Id, group and name spellings play no part. The uuid is a field, so a clone differs from its
    // source, and folders must match in order as well.
    return Corvanta::hashEquals(fields(), other.fields()) && folders() == other.folders();
}

void Document::addObserver(DocumentObserver *observer)
{
    // Starts at the observer's side, so that the observer can keep track of the documents it
    // follows.
    observer->observeDocument(this);
}

void Document::removeObserver(DocumentObserver *observer)
{
    observer->unobserveDocument(this);
}

void Document::remove()
{
    // Clears nothing in the record here; the request and the removal go through the observers.
    m_observers.notifyRemovalRequestAndRemove();
}

void Document::notifyRemoved()
{
    m_observers.notifyRemoved();
}

namespace {

// The two flags come as arguments because the caller reads them under the lock. This function must
// run without that lock, since fieldValue takes it. A record that is pending deletion in a
// read-only group reports PendingDeletion, the first match.
DocumentReadOnlyRule documentReadOnlyRule(const Document &document, bool readOnly,
                                          bool inReadOnlyGroup)
{
    if (document.fieldValue<bool>(DocumentEnums::DeletionPendingField))
        return DocumentReadOnlyRule::PendingDeletion;
    if (inReadOnlyGroup)
        return DocumentReadOnlyRule::InReadOnlyGroup;
    if (readOnly)
        return DocumentReadOnlyRule::SetFromOutside;
    if (document.fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
        == DocumentEnums::ZoteroApiImporter)
        return DocumentReadOnlyRule::OwnedByZotero;
    return DocumentReadOnlyRule::None;
}

} // namespace

// The caller must hold m_mutex. A record without a group counts as not in a read-only one.
bool Document::isInReadOnlyGroupLocked() const
{
    // Asked under the record's lock: a group clears itself from its records
    // under that lock before it goes, so it cannot go while it is asked.
    return m_group && m_group->isReadOnly();
}

bool Document::isReadOnly() const
{
    std::unique_lock<std::mutex> locker(m_mutex);
    const bool readOnly = m_readOnly;
    const bool inReadOnlyGroup = isInReadOnlyGroupLocked();
    // Released before the rule is worked out, because that reads fields and would wait for this
    // same lock.
    locker.unlock();
    return documentReadOnlyRule(*this, readOnly, inReadOnlyGroup) != DocumentReadOnlyRule::None;
}

QString Document::readOnlyReason() const
{
    std::unique_lock<std::mutex> locker(m_mutex);
    const bool readOnly = m_readOnly;
    const bool inReadOnlyGroup = isInReadOnlyGroupLocked();
    // Copied while locked, since setReadOnlyIfNoGroup may replace the text from another thread.
    QString reason = m_readOnlyReason;
    locker.unlock();
    switch (documentReadOnlyRule(*this, readOnly, inReadOnlyGroup)) {
    case DocumentReadOnlyRule::PendingDeletion:
        return QObject::tr("Document is read only because it's pending to be deleted.");
    case DocumentReadOnlyRule::InReadOnlyGroup:
        return QObject::tr("Document is read only because it belongs to a read only group.");
    case DocumentReadOnlyRule::SetFromOutside:
        return reason;
    case DocumentReadOnlyRule::OwnedByZotero:
        return QObject::tr("Document is read only because it's owned by Zotero.");
    case DocumentReadOnlyRule::None:
        break;
    }
    // Reached when no rule applies, so getting a text from here doesn't prove that the record is
    // read-only; isReadOnly answers that.
    return QObject::tr("Document is read only.");
}

void Document::setReadOnlyIfNoGroup(bool readOnly, const QString &reason)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    // Stored whether or not there is a group. The precedence comes later, when a read-only group
    // is tested before this mark.
    m_readOnly = readOnly;
    m_readOnlyReason = reason;
}

QVariant Document::tooltip(Field field) const
{
    switch (field) {
    case AddedFieldShort:
    case AddedField:
        return DateUtils::formatDateAsString(fieldValue<QDateTime>(AddedField),
                                             DateUtils::CompactDate, QDateTime::currentDateTime());
    case FavouriteField:
        return fieldValue<bool>(FavouriteField) ? QObject::tr("Remove from favorites")
                                                : QObject::tr("Add to favorites");
    case ReadField:
        return fieldValue<bool>(ReadField) ? QObject::tr("Mark as unread")
                                           : QObject::tr("Mark as read");
    case AuthorsField: {
        QStringList names;
        for (const QStringList &author : fieldValue<QList<QStringList>>(AuthorsField)) {
            if (author.isEmpty())
                continue;
            // The last part of a name is the family name: {"Jane", "Q", "Doe"} becomes "Doe, Jane
            // Q". A name of one part stands without a comma.
            QString name = author.last();
            if (author.size() > 1)
                name += QLatin1String(", ")
                        + author.mid(0, author.size() - 1).join(QLatin1Char(' '));
            names.append(name);
        }
        return lineWrapTooltip(names.join(QLatin1String("; ")));
    }
    case TitleField:
        return lineWrapTooltip(fieldValue<QString>(TitleField));
    case PublicationField:
        return lineWrapTooltip(fieldValue<QString>(PublicationField));
    case YearField: {
        const int year = fieldValue<int>(YearField);
        // A missing year reads as 0 and gives an empty text, so that no tip says 0.
        return year != 0 ? QVariant(year) : QVariant(QString());
    }
    default:
        return QVariant();
    }
}

QVariant Document::lineWrapTooltip(const QString &text)
{
    // An invalid variant means no tip, where an empty font element would still be text. The
    // element also makes Qt treat the tip as rich text, which it wraps. The text is bounded before
    // it is escaped, so the cut can't split an entity such as "&amp;".
    if (text.isEmpty())
        return QVariant();
    // The text comes from imports and the web service: shown as rich text,
    // its markup must stay text. A tip shows a real title whole.
    return QString(QLatin1String("<font>") + ShownText::bounded(text).toHtmlEscaped()
                   + QLatin1String("</font>"));
}

QString Document::peopleLine() const
{
    QList<QStringList> people = fieldValue<QList<QStringList>>(AuthorsField);
    // Editors stand in only if there are no authors at all; the two are never mixed.
    if (people.isEmpty())
        people = fieldValue<QList<QStringList>>(EditorsField);
    // Adds up the parts without separators. It serves just to reserve memory, so a low figure
    // costs an allocation and not text.
    int length = 0;
    for (const QStringList &person : qAsConst(people)) {
        for (const QString &part : person)
            length += part.size();
    }
    QString line;
    line.reserve(length);
    for (const QStringList &person : qAsConst(people)) {
        // Tests the line and not the position, so a first person who formats to nothing leaves no
        // separator at the start.
        if (!line.isEmpty())
            line += QLatin1String("; ");
        NameParser::formatName(&line, person, NameParser::LastFirstOutput);
    }
    return line;
}

namespace Corvanta {

bool compareUserField(DocumentEnums::Field field, Document::Pointer a, Document::Pointer b)
{
    // Hands the raw variants to the overload that compares values, so an absent field arrives
    // there as an invalid one. Both pointers are followed unchecked and must not be null.
    return compareUserField(field, a->fieldValue<QVariant>(field), b->fieldValue<QVariant>(field));
}

} // namespace Corvanta
