#pragma once

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "data/DocumentEnums.h"
#include "data/DocumentFieldTable.h"
#include "data/DocumentFile.h"
#include "data/DocumentObserverListInternal.h"
#include "data/NameSpellings.h"
#include "data/ObjectId.h"

class DocumentObserver;
class Folder;
class Group;
class QIODevice;

// One library entry: a map from field to value, its place in the library
// (group and folders), its database id and the observers that hear about
// every change. Shared explicitly through Document::Pointer; copies with a
// new identity come from clone() only, private copies of the same entry
// from detachedCopy().
//
// Every change of a value goes through setFieldValue, which skips values
// that change nothing, refuses a blank title, announces the change before
// and after, and keeps empty values out of the map.
//
// Import jobs and other workers change records too, so the record's own
// members are guarded by a lock of the record, held only for the access
// itself and never while observers run. Changes of one record still come
// from one thread at a time: the lock keeps readers on other threads safe.
class Document : public QSharedData, public DocumentEnums
{
public:
    using Pointer = QExplicitlySharedDataPointer<Document>;

    virtual ~Document();
    // Told of every record as it goes, on the thread that lets it go: for a
    // cache of what was made of records, which holds none of them. One
    // watcher for the process; set before the records it watches exist.
    using DestructionWatcher = void (*)(const Document *);
    static void setDestructionWatcher(DestructionWatcher watcher);

    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // A new record with the default fields; an empty uuid makes a new one.
    static Pointer create(const QString &uuid = QString());
    // Whether the title is the one a new record starts with ("No Title",
    // as written or translated): a placeholder, not the user's.
    static bool isDefaultTitle(const QString &title);
    // The same, then each value applied in turn as setFieldValue applies it
    // to a record nobody observes yet: all of them in one pass, under one
    // lock and into a field table allocated once.
    static Pointer create(const QString &uuid, std::vector<std::pair<Field, QVariant>> values);
    // A record read from the library file: a new record (uuid "dummy-uuid"
    // until the values give its own), then each value applied in turn as
    // the setters apply it (setFieldValue, and setTags, setKeywords,
    // setUrls and setFiles for those fields), with nobody observing it
    // yet. Its field table is allocated once.
    static Pointer createLoaded(ObjectId id, std::vector<std::pair<Field, QVariant>> values);
    // A new uuid, this record's values, no place in the library, and its
    // attachments without their links to the web service.
    Pointer clone() const;
    // A record of its own with this record's values, its uuid and its type
    // (or lack of one) too, copied in one go: no id, no place in the
    // library, nobody observing it. For a reader that must not see later
    // changes; the texts stay shared, so it costs one allocation or two.
    Pointer detachedCopy() const;
    // Registers the meta-types of field values and the built-in document
    // types; main calls it before any record exists.
    static void initClass();

    // The stored variant for T = QVariant (invalid when unset); otherwise
    // the value converted to T, or a default T.
    template<class T>
    T fieldValue(Field field) const;
    bool fieldHasValue(Field field) const;
    QHash<Field, QVariant> fields() const;
    // Calls reader with the record's values where they are stored, under
    // the record's lock, and gives its result: a reader of many fields
    // takes the lock once and builds no map. The reader must not call the
    // record.
    template<class Reader>
    auto readFields(Reader &&reader) const
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        return reader(static_cast<const DocumentFieldTable &>(m_fields));
    }

    template<class T>
    bool setFieldValue(Field field, const T &value)
    {
        return setFieldValue(field, QVariant::fromValue(value));
    }
    // True when the record changed.
    bool setFieldValue(Field field, const QVariant &value);
    // A people field the user edited from the list shown: origins.at(i)
    // is the place in shown of the name people.at(i) still is, -1 for one
    // typed anew. Each name keeps its own parts, however many names share
    // its text, while the field still holds shown; moving two names of one
    // text is a change of the record.
    bool setPeople(Field field, const QList<QStringList> &people,
                   const QList<QStringList> &shown, const QVector<int> &origins);
    // Without observers a plain replacement; otherwise field by field.
    void setFields(const QHash<Field, QVariant> &fields);
    // Cuts values to what the store takes; returns the fields that were cut.
    QList<Field> truncateFields();
    // Values the map never holds: null, 0, empty texts and lists.
    bool isEmptyString(const QVariant &value) const;
    void updateModifiedTime();

    Type type() const;
    void setType(Type type);
    bool isTypeSet() const;
    QString sourceType() const;
    // Also sets the document type for the entry kinds the importers know.
    void setSourceType(const QString &sourceType);
    // Sorted, without duplicates.
    QStringList tags() const;
    void setTags(const QStringList &tags);
    QStringList keywords() const;
    void setKeywords(const QStringList &keywords);
    // In the given order, without duplicates.
    QList<QUrl> urls() const;
    void setUrls(const QList<QUrl> &urls);
    // The first month (1 to 12) whose full name starts with the text.
    void setMonth(const QString &month);
    QString monthAsMMString() const;
    static int monthFromVariant(const QVariant &value);
    QString yearAsYYYYString() const;

    QList<DocumentFile> files() const;
    // Stores the files with their status refreshed, when that is a change.
    void setFiles(const QList<DocumentFile> &files);
    static QList<DocumentFile> updatedFilesStatus(const QList<DocumentFile> &files);
    void updateFilesStatus();
    // Logs every synced attachment that is dropped without being unsynced.
    static void validateFilesUpdate(const QList<DocumentFile> &oldFiles,
                                    const QList<DocumentFile> &newFiles);
    // Clears that remote uuid in the list, bypassing the change rules.
    void unsetSyncedFileId(const QString &remoteFileUuid);
    void clearRemoteFileLinks();
    // The SHA-1 of the device's data, the hash that names an attachment.
    static QString generateHash(QIODevice *device);

    Group *group() const;
    void setGroup(Group *group);
    QList<Folder *> folders() const;
    // Whether folders() would name any: the filters ask it of each record,
    // so it builds no list.
    bool hasFolders() const;
    // Whether the test holds for one of the folders folders() would name,
    // met in that order, and each of those folders in turn: the filters ask
    // them of every record of a library, so they build no list. The call
    // runs under the record's lock: it must not call the record, nor lock
    // another.
    bool anyFolder(const std::function<bool(Folder *)> &test) const;
    void forEachFolder(const std::function<void(Folder *)> &f) const;
    // For a walk over many records, at the one at `at` of the list: asks
    // the processor for the record two prefetch distances ahead, and for
    // the values of the one a distance ahead. A library's records do not
    // fit in the caches: a walk otherwise waits for each record's memory
    // in turn.
    static void prefetchAhead(const QList<Pointer> &records, int at);
    // Its two steps, for a walk over records kept otherwise: the record's
    // own lines two distances ahead, then, a distance ahead, the values
    // and the folder list of the record whose lines came meanwhile.
    static void prefetchRecord(const Document *record);
    static void prefetchValues(const Document *record);
    // For a walk that files many records into a group (their group, their
    // folders, their observers), at the one at `at`: asks for the list of
    // folders of the record a prefetch distance ahead, whose own lines the
    // walk has in the caches already.
    static void prefetchFoldersAhead(const QList<Pointer> &records, int at);
    // Both tell the folder and the observers; removing from a folder that
    // does not hold the record reaches the folders below it.
    void addToFolder(Folder *folder);
    void removeFromFolder(Folder *folder);
    // As addToFolder, but the folder is not called back: a store restoring
    // the links it read tells each folder of all its documents at once
    // (Folder::addLoadedDocuments). The observers are told. False when the
    // folder is null or already holds the record.
    bool addToFolderQuietly(Folder *folder);

    ObjectId id() const;
    void setId(ObjectId id);
    bool isSaved() const;

    // The same field values and the same folders; ids, groups and
    // observers are not compared.
    bool operator==(const Document &other) const;
    bool operator!=(const Document &other) const { return !(*this == other); }

    void addObserver(DocumentObserver *observer);
    void removeObserver(DocumentObserver *observer);
    // Asks the observers that hold the record to remove it.
    void remove();
    // Sent by the store once it deleted the record.
    void notifyRemoved();

    bool isReadOnly() const;
    QString readOnlyReason() const;
    void setReadOnlyIfNoGroup(bool readOnly, const QString &reason);

    QVariant tooltip(Field field) const;
    // Rich text, so that a long tooltip wraps.
    static QVariant lineWrapTooltip(const QString &text);
    // The authors, or the editors when there are none, "Last, First; …".
    QString peopleLine() const;

    // How the record's names were given where their plain text reads
    // otherwise; the store keeps them with the names' rows.
    NameSpellings nameSpellings() const;
    // Set with the names, before the record is stored: the store writes
    // the spellings as it writes the names, not on their own. A change
    // gives the values a new revision (readFields), so that what was made
    // of them is made again; observers hear nothing, the names' text being
    // the same.
    void setNameSpellings(const NameSpellings &spellings);

private:
    friend class DocumentObserver;

    Document();
    explicit Document(const DocumentFieldTable &fields);

    // How create and createLoaded apply their values: as setFieldValue does,
    // or as the setters of the list fields do (sorted tags and keywords,
    // links without repeats, attachments with their status).
    enum class ValueRules { FieldValue, Setters };
    static Pointer createWithValues(const QString &uuid,
                                    std::vector<std::pair<Field, QVariant>> values,
                                    ValueRules rules);
    // The values every new record starts with.
    static std::vector<std::pair<Field, QVariant>> defaultValues(const QString &uuid);
    bool isInReadOnlyGroupLocked() const;
    // Asks for the block of the folder list, without reading it. Call with
    // the record's lock held.
    void prefetchFoldersLocked() const;
    // Puts the folder in the record's list; false when it is there already.
    bool enterFolderList(Folder *folder);
    template<class L>
    void setListField(Field field, const L &list, const L &current);
    struct PeopleOrigins
    {
        const QList<QStringList> &shown;
        const QVector<int> &origins;
    };
    bool setFieldValue(Field field, const QVariant &value, const PeopleOrigins *origins);

    mutable std::mutex m_mutex;
    // Guarded: a folder deleted while documents still list it (a folder
    // removed on the server) must not be handed out afterwards. One block,
    // the pointers in it: walks over a library read it for every record.
    QVector<QPointer<Folder>> m_folders;
    DocumentObserverListInternal m_observers;
    // Guarded; cleared when the group lets the record go or is destroyed.
    QPointer<Group> m_group;
    QString m_readOnlyReason;
    DocumentFieldTable m_fields;
    // Guarded, like the values.
    NameSpellings m_nameSpellings;
    ObjectId m_id = 0;
    bool m_settingType = false;
    bool m_settingSourceType = false;
    bool m_readOnly = false;
};

template<>
QVariant Document::fieldValue<QVariant>(Field field) const;

template<class T>
T Document::fieldValue(Field field) const
{
    return fieldValue<QVariant>(field).template value<T>();
}

Q_DECLARE_METATYPE(Document::Pointer)

// Records are compared by identity in hash sets.
inline uint qHash(const Document::Pointer &document, uint seed = 0)
{
    return qHash(document.data(), seed);
}

namespace Corvanta {

// compareUserField of the two records' values of the field.
bool compareUserField(DocumentEnums::Field field, Document::Pointer a, Document::Pointer b);

} // namespace Corvanta
