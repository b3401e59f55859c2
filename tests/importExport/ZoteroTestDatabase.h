/*
 * Builds a small SQLite database in one of three Zotero layouts, with attachment files in a folder
 * beside it, from plain descriptions of items. The constructor creates the file and its tables and
 * fills the lists of types, fields and creator types, keeping their ids by name; the add methods
 * then turn the names in an item into those ids. Tags, creators and field values get their ids on
 * first use and share one row afterwards. Inserts go through one method that keeps each prepared
 * statement for reuse. Add collections and parent items before whatever refers to them, and close
 * the database when done, at the latest through the destructor.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>

#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteUtils.h"

// One Zotero item as the tests describe it, written the same way into every
// form of the database.
struct ZoteroTestItem
{
    struct Creator
    {
        // First and last name together identify a creator: two items that give the same pair share
        // one row in creators, even when the creator types differ, because the type is stored with
        // the link in itemCreators.
        QString firstName;
        QString lastName;
        // Must be a name from the constructor's creatorTypes list. A name that is not there is
        // looked up as id 0, which matches no row in creatorTypes.
        QString type = QStringLiteral("author");
    };
    struct Attachment
    {
        // Shares one number range with items, notes and annotations, since each of them takes a
        // row in items, where itemID is the primary key.
        int id = 0;
        QString key;
        // Copied into the linkMode column as it stands. It changes neither the path that is
        // written nor whether a file is created.
        int linkMode = 0;
        // A bare file name without folders: only the attachment's own folder is created before the
        // file is opened.
        QString fileName;
        QByteArray content; // written into the storage folder unless empty
        QString storedPath; // when set, written as it stands instead of the file's
        // Stored in itemNotes under the attachment's own id, not as a separate note item. In
        // ParentItemForm the row also carries the owning item's id as parent; in the other two
        // forms the parent stays NULL.
        QString note;
        QString url;
    };

    // Chosen by the test and kept above 0, because an owner id of 0 tells addAttachment to write a
    // NULL parent.
    int id = 0;
    QString type = QStringLiteral("journalArticle");
    // When empty, a key is made from the id. A key given here must be unique within its library in
    // the two newer forms; the legacy form has no key column and drops it.
    QString key;
    QString dateAdded = QStringLiteral("2020-01-01 10:00:00");
    QString dateModified = QStringLiteral("2020-01-02 10:00:00");
    // Zotero's write time on this computer; the modification time when empty.
    QString clientDateModified;
    // 1 is the user library; the database also holds a feed (2) and a group
    // library (3).
    int libraryId = 1;
    // Field name and value. Names must come from the constructor's fields list, and each may
    // appear once per item, because itemData has itemID and fieldID as its primary key.
    QList<QPair<QString, QString>> fields;
    QList<Creator> creators;
    QStringList tags;
    // A tag belongs in one of the two lists for a given item, not both: ParentItemForm allows one
    // itemTags row per item and tag, whatever the type.
    QStringList automaticTags; // tag type 1
    // Ids passed to addCollection earlier. List each id once, as collectionItems is keyed by
    // collection and item.
    QList<int> collections;
    QList<QPair<int, QString>> notes; // child note item id and HTML
    QList<Attachment> attachments;
    // Needs a form with a deletedItems table, so SourceItemForm or ParentItemForm.
    bool deleted = false;
};

// Leaves note and url empty; a test that needs them sets them on the returned value. With no
// content no file is written, which gives an attachment whose row exists while its file is
// missing.
inline ZoteroTestItem::Attachment zoteroTestAttachment(int id, const QString &key,
                                                       const QString &fileName,
                                                       const QByteArray &content = QByteArray(),
                                                       const QString &storedPath = QString(),
                                                       int linkMode = 0)
{
    ZoteroTestItem::Attachment attachment;
    attachment.id = id;
    attachment.key = key;
    attachment.fileName = fileName;
    attachment.content = content;
    attachment.storedPath = storedPath;
    attachment.linkMode = linkMode;
    return attachment;
}

// A small PDF; the reader copies and hashes attachments without parsing them.
inline QByteArray zoteroTestPdf(const QByteArray &text)
{
    // The text lands after "% ", which opens a PDF comment, so it changes the bytes, and with them
    // the hash, without touching the objects. Keep it to one line: a line break would end the
    // comment and put the rest among the objects.
    return QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                      "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n% ")
            + text + QByteArray("\ntrailer << /Root 1 0 R >>\n%%EOF\n");
}

// Writes a zotero.sqlite in one of three forms, with its storage folder:
// the legacy form of userdata version 36, the older current form (parents in
// "sourceItemID", names in creatorData) and the form Zotero 5 to 7 write
// (parents in "parentItemID", names in creators, libraries, annotations).
class ZoteroTestDatabase
{
public:
    // Fixed for the life of the object. It selects the schema, the default version, the parent
    // column and the SQL of several inserts, so a new form has to be handled in each place that
    // tests m_form.
    enum Form { Legacy, SourceItemForm, ParentItemForm };

    // A negative userdataVersion picks the usual number for the form, 0 leaves the userdata row
    // out, and a positive number is written as given. SourceItemForm alone therefore yields 77,
    // while SourceItemForm with 0 yields a version table without that row.
    ZoteroTestDatabase(const QString &path, Form form, int userdataVersion = -1)
        : m_path(path)
        , m_form(form)
    {
        // An earlier file at this path would already hold the tables, and the plain CREATE TABLE
        // statements would then fail. Only the database file goes; files already in the storage
        // folder stay.
        QFile::remove(path);
        m_database = SqliteDatabase::create(path,
                                            SqliteDatabase::ReadWrite | SqliteDatabase::Create
                                                    | SqliteDatabase::NoWriteAheadLog,
                                            nullptr);
        // Has to come before the first insert, as it creates the tables. The call to schema()
        // reads m_form, which the initialiser list has set by now.
        SqliteUtils::importSql(m_database, schema());
        if (userdataVersion < 0)
            userdataVersion = form == Legacy ? 36 : form == SourceItemForm ? 77 : 120;
        if (userdataVersion > 0)
            exec("INSERT INTO version (schema, version) VALUES ('userdata', ?)", {userdataVersion});
        // Items and collections in this form refer to libraries by foreign key, so the three
        // library rows go in before anything that can be added. The other forms have no libraries
        // table.
        if (form == ParentItemForm) {
            exec("INSERT INTO version (schema, version) VALUES ('system', 32)", {});
            exec("INSERT INTO libraries (libraryID, type, editable, filesEditable) "
                 "VALUES (1, 'user', 1, 1), (2, 'feed', 0, 0), (3, 'group', 1, 1)",
                 {});
        }
        const QStringList types {
                "journalArticle", "book",       "note",          "attachment",
                "annotation",     "statute",    "tvRecording",   "conferencePaper",
                "letter",         "bookSection", "webpage",      "case",
                "patent",         "thesis",     "blogPost",      "encyclopediaArticle",
                "dictionaryEntry", "forumPost", "radioBroadcast", "computerProgram",
                "film",           "audioRecording", "videoRecording", "email",
                "report",         "tvBroadcast",    "presentation",  "podcast",
                "interview",      "dataset",        "standard",      "document",
                "hearing",        "bill",           "manuscript",    "map",
                "preprint"};
        // Ids are list positions plus one, so journalArticle is 1, book is 2 and case is 12.
        // Starting at 1 leaves 0 for a name that QHash does not find. New types go at the end if
        // the existing ids are to stay as they are.
        for (int i = 0; i < types.size(); ++i) {
            exec("INSERT INTO itemTypes (itemTypeID, typeName) VALUES (?, ?)",
                 {i + 1, types.at(i)});
            m_typeIds.insert(types.at(i), i + 1);
        }
        // Holds general fields such as title together with type-specific ones such as caseName.
        // They are only names here; a link between the two exists once a test calls
        // addBaseFieldMapping. The names title and url must stay, because the attachment methods
        // write them.
        const QStringList fields {
                "title",          "date",           "url",           "numPages",
                "pages",          "publicationTitle", "volume",      "DOI",
                "abstractNote",   "series",         "seriesTitle",   "extra",
                "accessDate",     "publisher",      "bookTitle",     "proceedingsTitle",
                "websiteTitle",   "blogTitle",      "encyclopediaTitle", "dictionaryTitle",
                "forumTitle",     "programTitle",   "university",    "repository",
                "company",        "distributor",    "label",         "studio",
                "network",        "caseName",       "nameOfAct",     "subject",
                "issueDate",      "dateDecided",    "dateEnacted",   "institution",
                "number",         "patentNumber",   "medium",        "format",
                "videoRecordingFormat", "audioRecordingFormat", "audioFileType",
                "interviewMedium", "status",        "sessionTitle",  "ISBN",
                "legislativeBody", "authority",     "reportNumber",  "type",
                "reportType",     "thesisType",     "genre",         "websiteType",
                "letterType",     "manuscriptType", "mapType",       "presentationType",
                "postType",       "category"};
        for (int i = 0; i < fields.size(); ++i) {
            exec("INSERT INTO fields (fieldID, fieldName) VALUES (?, ?)", {i + 1, fields.at(i)});
            m_fieldIds.insert(fields.at(i), i + 1);
        }
        // The ids again follow the order, so author is 1, which is also the default of
        // creatorTypeID in itemCreators.
        const QStringList creatorTypes {"author",   "editor",     "translator", "contributor",
                                        "director", "castMember", "presenter"};
        for (int i = 0; i < creatorTypes.size(); ++i) {
            exec("INSERT INTO creatorTypes (creatorTypeID, creatorType) VALUES (?, ?)",
                 {i + 1, creatorTypes.at(i)});
            m_creatorTypeIds.insert(creatorTypes.at(i), i + 1);
        }
    }

    ~ZoteroTestDatabase() { close(); }

    void close()
    {
        // SQLite wants prepared statements finalised before their connection closes, so the cached
        // queries are destroyed first. The open check lets a test call close() itself and the
        // destructor call it again. Nothing may be added after closing.
        m_statements.clear();
        if (m_database && m_database->isOpen())
            m_database->close();
    }

    // A type-specific field and its base field, as Zotero's system tables map
    // them (the combined table too where the form has it).
    void addBaseFieldMapping(const QString &type, const QString &field, const QString &base)
    {
        // The parameters come as type, field, base, but the columns as type, base, field, so the
        // last two swap places in the list of values. For ("case", "caseName", "title") the row is
        // 12, 1, 30. The table is absent from the legacy form, so this is for the other two.
        exec("INSERT INTO baseFieldMappings (itemTypeID, baseFieldID, fieldID) VALUES (?, ?, ?)",
             {m_typeIds.value(type), m_fieldIds.value(base), m_fieldIds.value(field)});
        if (m_form == ParentItemForm)
            exec("INSERT INTO baseFieldMappingsCombined (itemTypeID, baseFieldID, fieldID) "
                 "VALUES (?, ?, ?)",
                 {m_typeIds.value(type), m_fieldIds.value(base), m_fieldIds.value(field)});
    }

    // A top-level attachment item (no parent), with its title.
    void addStandaloneAttachment(const ZoteroTestItem &owner,
                                 const ZoteroTestItem::Attachment &attachment,
                                 const QString &title)
    {
        // The copy lends the attachment its dates and library, while id 0 makes the parent NULL.
        // The owner itself is not inserted; only its collections are used further, with the
        // attachment as their member.
        ZoteroTestItem noParent = owner;
        noParent.id = 0;
        addAttachment(noParent, attachment);
        // Comes after addAttachment because itemData refers to the items row created there. The
        // title goes into itemData like any other field, also in the legacy form, whose items
        // table has a title column of its own.
        setField(attachment.id, "title", title);
        for (int collection : owner.collections)
            exec("INSERT INTO collectionItems (collectionID, itemID) VALUES (?, ?)",
                 {collection, attachment.id});
    }

    SqliteDatabase::Pointer database() const { return m_database; }
    QString path() const { return m_path; }
    // Sits next to the database file: for /tmp/z/zotero.sqlite it is /tmp/z/storage. The folder
    // comes into being when the first attachment with content is added.
    QString storageFolder() const { return QFileInfo(m_path).absolutePath() + "/storage"; }

    // Outside a transaction SQLite commits each insert by itself, which is slow for large
    // databases, so a test can put its add calls between begin() and commit(). Attachment files
    // are written to disk at once and are not part of the transaction.
    void begin() { m_database->startTransaction(); }
    bool commit() { return m_database->endTransaction(); }

    void addCollection(int id, const QString &name, int parentId = 0)
    {
        // Parent 0 becomes NULL, which marks a top-level collection. Add parents before their
        // children, because ParentItemForm has a foreign key from parentCollectionID to
        // collections. In the newer forms the collection goes into library 1 with a key made from
        // its id, such as COLL7.
        const QVariant parent = parentId ? QVariant(parentId) : QVariant();
        if (m_form == Legacy)
            exec("INSERT INTO collections (collectionID, collectionName, parentCollectionID) "
                 "VALUES (?, ?, ?)",
                 {id, name, parent});
        else
            exec("INSERT INTO collections (collectionID, collectionName, parentCollectionID, "
                 "libraryID, key) VALUES (?, ?, ?, 1, ?)",
                 {id, name, parent, QStringLiteral("COLL%1").arg(id)});
    }

    void addItem(const ZoteroTestItem &item)
    {
        // The items row comes first, since the rows written below refer to it, by foreign key in
        // ParentItemForm.
        insertItem(item.id, item.type, item.key, item.dateAdded, item.dateModified,
                   item.clientDateModified, item.libraryId);
        for (const auto &field : item.fields)
            setField(item.id, field.first, field.second);
        // The list position becomes orderIndex, so the order in the test is the order of the
        // names: two creators get 0 and 1. ParentItemForm also requires that number to be unique
        // within the item.
        for (int i = 0; i < item.creators.size(); ++i) {
            const ZoteroTestItem::Creator &creator = item.creators.at(i);
            exec("INSERT INTO itemCreators (itemID, creatorID, creatorTypeID, orderIndex) "
                 "VALUES (?, ?, ?, ?)",
                 {item.id, creatorId(creator.firstName, creator.lastName),
                  m_creatorTypeIds.value(creator.type), i});
        }
        // Only ParentItemForm keeps the tag type on the link between item and tag, where the
        // column is NOT NULL and has no default. SourceItemForm keeps it in the tags table, and
        // tagId writes it there.
        for (const QString &tag : item.tags)
            exec(m_form == ParentItemForm
                         ? "INSERT INTO itemTags (itemID, tagID, type) VALUES (?, ?, 0)"
                         : "INSERT INTO itemTags (itemID, tagID) VALUES (?, ?)",
                 {item.id, tagId(tag)});
        // Zotero's automatic tags exist in the form with tag types only.
        for (const QString &tag : item.automaticTags)
            exec("INSERT INTO itemTags (itemID, tagID, type) VALUES (?, ?, 1)",
                 {item.id, tagId(tag)});
        for (int collection : item.collections)
            exec("INSERT INTO collectionItems (collectionID, itemID) VALUES (?, ?)",
                 {collection, item.id});
        // A child note is an item of its own, so it needs an unused id and gets an items row
        // before its itemNotes row. Dates and library come from the parent, and the key from the
        // note id, such as NOTE31.
        for (const auto &note : item.notes) {
            insertItem(note.first, "note", QStringLiteral("NOTE%1").arg(note.first), item.dateAdded,
                       item.dateModified, item.clientDateModified, item.libraryId);
            exec(QStringLiteral("INSERT INTO itemNotes (itemID, %1, note) VALUES (?, ?, ?)")
                         .arg(parentColumn()),
                 {note.first, item.id, note.second});
        }
        for (const ZoteroTestItem::Attachment &attachment : item.attachments)
            addAttachment(item, attachment);
        // Marks this item alone. Its child notes and attachments get no deletedItems row, so a
        // reader has to work out from the parent that they are gone too.
        if (item.deleted)
            exec("INSERT INTO deletedItems (itemID) VALUES (?)", {item.id});
    }

    // An annotation of an attachment, as Zotero 6 and later keep them.
    void addAnnotation(int id, int attachmentId)
    {
        // For ParentItemForm only, the one form with itemAnnotations. The attachment must be added
        // first, as parentItemID here refers to itemAttachments and not to items. The annotation
        // goes into library 1 through the default argument, whichever library its attachment is
        // in.
        insertItem(id, "annotation", QStringLiteral("ANNO%1").arg(id), "2020-01-01 10:00:00",
                   "2020-01-01 10:00:00");
        exec("INSERT INTO itemAnnotations (itemID, parentItemID, type, text, sortIndex, position) "
             "VALUES (?, ?, 1, 'highlighted', '00000|000000|00000', '{}')",
             {id, attachmentId});
    }

    // Runs one statement with its values bound by position from 0, so their number and order must
    // match the question marks. Returns whether execution succeeded; the add methods do not pass
    // that on, so a test that needs to know has to call this directly or read the rows back.
    bool exec(const QString &sql, const QVariantList &values)
    {
        auto found = m_statements.find(sql);
        // The whole SQL text is the cache key. Texts that differ by form or by column name get
        // entries of their own, and a repeated insert skips the parsing. Values belong in the
        // bindings: written into the text, they would add a cached statement for each value.
        if (found == m_statements.end()) {
            auto query = std::make_unique<SqlQuery>(m_database, nullptr);
            query->prepare(sql);
            found = m_statements.emplace(sql, std::move(query)).first;
        }
        SqlQuery *query = found->second.get();
        for (int i = 0; i < values.size(); ++i)
            query->bindValue(i, values.at(i));
        const bool done = query->exec();
        // A statement that has run must be reset before SQLite accepts new bindings for it, and
        // the next call with the same SQL will bind again. The result is saved beforehand so that
        // it can still be returned.
        query->reset();
        return done;
    }

private:
    // SQL parameters can stand for values but not for column names, so callers put this name into
    // the text with arg() before it reaches exec.
    QString parentColumn() const
    {
        return m_form == ParentItemForm ? QStringLiteral("parentItemID")
                                        : QStringLiteral("sourceItemID");
    }

    // Writes the items row for every kind of item: regular, note, attachment and annotation. The
    // legacy table lacks clientDateModified, libraryID and key, so those arguments have no effect
    // there. Elsewhere an empty client time becomes the modification time, and an empty key is
    // built from the id, such as ITEM12, which keeps the pair of library and key unique.
    void insertItem(int id, const QString &type, const QString &key, const QString &added,
                    const QString &modified, const QString &clientModified = QString(),
                    int libraryId = 1)
    {
        if (m_form == Legacy)
            exec("INSERT INTO items (itemID, itemTypeID, dateAdded, dateModified) VALUES (?, ?, ?, "
                 "?)",
                 {id, m_typeIds.value(type), added, modified});
        else
            exec("INSERT INTO items (itemID, itemTypeID, dateAdded, dateModified, "
                 "clientDateModified, libraryID, key) VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {id, m_typeIds.value(type), added, modified,
                  clientModified.isEmpty() ? modified : clientModified, libraryId,
                  key.isEmpty() ? QStringLiteral("ITEM%1").arg(id) : key});
    }

    // Stores a value in two steps, the text in itemDataValues and a link to it in itemData. If two
    // items both have the date 2020, the second finds the id of the first and adds only the link.
    // The newer forms require this sharing, as their value column is UNIQUE.
    void setField(int itemId, const QString &name, const QString &value)
    {
        int valueId = m_valueIds.value(value);
        if (!valueId) {
            // Taken before the insert into the hash, so the first value gets 1 and not 2. Nothing
            // is ever removed from the hash, so the size plus one is always a free id.
            valueId = m_valueIds.size() + 1;
            m_valueIds.insert(value, valueId);
            exec("INSERT INTO itemDataValues (valueID, value) VALUES (?, ?)", {valueId, value});
        }
        exec("INSERT INTO itemData (itemID, fieldID, valueID) VALUES (?, ?, ?)",
             {itemId, m_fieldIds.value(name), valueId});
    }

    int creatorId(const QString &firstName, const QString &lastName)
    {
        // The line break keeps the two parts apart. Without it "Ann" with "Lee" and "An" with
        // "nLee" would give the same key and share one creator.
        const QString name = firstName + QLatin1Char('\n') + lastName;
        int id = m_creatorIds.value(name);
        if (id)
            return id;
        id = m_creatorIds.size() + 1;
        m_creatorIds.insert(name, id);
        // This form splits a creator into an identity row and a name row. The name row's id is
        // 1000 higher, so creator 1 points to creatorData 1001, and a join that mixes up the two
        // id columns finds nothing while there are fewer than 1001 creators.
        if (m_form == SourceItemForm) {
            exec("INSERT INTO creatorData (creatorDataID, firstName, lastName) VALUES (?, ?, ?)",
                 {id + 1000, firstName, lastName});
            exec("INSERT INTO creators (creatorID, creatorDataID, libraryID, key) "
                 "VALUES (?, ?, 1, ?)",
                 {id, id + 1000, QStringLiteral("CREA%1").arg(id)});
        } else {
            exec("INSERT INTO creators (creatorID, firstName, lastName) VALUES (?, ?, ?)",
                 {id, firstName, lastName});
        }
        return id;
    }

    // Gives a tag one id for the whole database, shared by manual and automatic tags. The name
    // column is called tag in the legacy form and name in the others. SourceItemForm also needs a
    // type, written as 0, and a key, such as TAG4.
    int tagId(const QString &tag)
    {
        int id = m_tagIds.value(tag);
        if (id)
            return id;
        id = m_tagIds.size() + 1;
        m_tagIds.insert(tag, id);
        if (m_form == Legacy)
            exec("INSERT INTO tags (tagID, tag) VALUES (?, ?)", {id, tag});
        else if (m_form == SourceItemForm)
            exec("INSERT INTO tags (tagID, name, type, libraryID, key) VALUES (?, ?, 0, 1, ?)",
                 {id, tag, QStringLiteral("TAG%1").arg(id)});
        else
            exec("INSERT INTO tags (tagID, name) VALUES (?, ?)", {id, tag});
        return id;
    }

    // Adds the items row, the file on disk, the itemAttachments row and then the optional url and
    // note. The item supplies the dates, the library and the parent id; it needs to be in the
    // database already unless its id is 0.
    void addAttachment(const ZoteroTestItem &item, const ZoteroTestItem::Attachment &attachment)
    {
        // The same key goes into the items row and, in the newer forms, names the folder, which is
        // how a reader gets from the row to the file.
        const QString key = attachment.key.isEmpty() ? QStringLiteral("ATT%1").arg(attachment.id)
                                                     : attachment.key;
        insertItem(attachment.id, "attachment", key, item.dateAdded, item.dateModified,
                   item.clientDateModified, item.libraryId);
        // The legacy form kept each stored file's whole path; the current
        // forms write "storage:" and the name.
        const QString folder = storageFolder() + QLatin1Char('/')
                + (m_form == Legacy ? QString::number(attachment.id) : key);
        // For attachment 50 with a.pdf and no key, the legacy form stores
        // /Users/old/zotero/storage/50/a.pdf while the file lies in storage/50 beside the
        // database, so only the last two parts agree. The newer forms store storage:a.pdf and use
        // the folder storage/ATT50. A storedPath replaces just the column value; the file keeps
        // its place and name.
        QString path = attachment.storedPath;
        if (path.isEmpty())
            path = m_form == Legacy ? QStringLiteral("/Users/old/zotero/storage/%1/%2")
                                              .arg(attachment.id)
                                              .arg(attachment.fileName)
                                    : QStringLiteral("storage:") + attachment.fileName;
        // The file is written only when there is content, and it is closed when the QFile leaves
        // this block. If it cannot be opened, the database rows are still added.
        if (!attachment.content.isEmpty()) {
            QDir().mkpath(folder);
            QFile file(folder + QLatin1Char('/') + attachment.fileName);
            if (file.open(QIODevice::WriteOnly))
                file.write(attachment.content);
        }
        exec(QStringLiteral("INSERT INTO itemAttachments (itemID, %1, linkMode, path) "
                            "VALUES (?, ?, ?, ?)")
                     .arg(parentColumn()),
             {attachment.id, item.id ? QVariant(item.id) : QVariant(), attachment.linkMode, path});
        if (!attachment.url.isEmpty())
            setField(attachment.id, "url", attachment.url);
        // An attachment's own note has no parent of its own.
        if (!attachment.note.isEmpty())
            exec(QStringLiteral("INSERT INTO itemNotes (itemID, %1, note) VALUES (?, ?, ?)")
                         .arg(parentColumn()),
                 {attachment.id,
                  m_form == ParentItemForm && item.id ? QVariant(item.id) : QVariant(),
                  attachment.note});
    }

    // The column names here must agree with the inserts above, which pick their SQL by the same
    // form. Only the last script declares foreign keys, and SQLite checks those only on
    // connections where enforcement is switched on. Adding rows in parent-first order works either
    // way.
    QString schema() const
    {
        // The narrowest form: no settings, libraries, deletedItems, baseFieldMappings or
        // itemAnnotations, and no keys or library ids. Items that rely on those need another form.
        if (m_form == Legacy)
            return QStringLiteral(
                    "CREATE TABLE version (schema TEXT PRIMARY KEY, version INT NOT NULL);\n"
                    "CREATE TABLE items (itemID INTEGER PRIMARY KEY, itemTypeID INT, title TEXT, "
                    "dateAdded DATETIME DEFAULT CURRENT_TIMESTAMP, "
                    "dateModified DATETIME DEFAULT CURRENT_TIMESTAMP);\n"
                    "CREATE TABLE itemTypes (itemTypeID INTEGER PRIMARY KEY, typeName TEXT);\n"
                    "CREATE TABLE fields (fieldID INTEGER PRIMARY KEY, fieldName TEXT, "
                    "fieldFormatID INT);\n"
                    "CREATE TABLE itemDataValues (valueID INT, value, PRIMARY KEY (valueID));\n"
                    "CREATE TABLE itemData (itemID INT, fieldID INT, valueID INT, "
                    "PRIMARY KEY (itemID, fieldID));\n"
                    "CREATE TABLE creators (creatorID INT, firstName TEXT, lastName TEXT, "
                    "fieldMode INT, PRIMARY KEY (creatorID));\n"
                    "CREATE TABLE creatorTypes (creatorTypeID INT, creatorType TEXT, "
                    "PRIMARY KEY (creatorTypeID));\n"
                    "CREATE TABLE itemCreators (itemID INT, creatorID INT, creatorTypeID INT "
                    "DEFAULT 1, orderIndex INT DEFAULT 0, "
                    "PRIMARY KEY (itemID, creatorID, creatorTypeID, orderIndex));\n"
                    "CREATE TABLE collections (collectionID INT, collectionName TEXT, "
                    "parentCollectionID INT, dateModified DATETIME DEFAULT CURRENT_TIMESTAMP, "
                    "PRIMARY KEY (collectionID));\n"
                    "CREATE TABLE collectionItems (collectionID INT, itemID INT, orderIndex INT "
                    "DEFAULT 0, PRIMARY KEY (collectionID, itemID));\n"
                    "CREATE TABLE itemNotes (itemID INT, sourceItemID INT, note TEXT, "
                    "PRIMARY KEY (itemID));\n"
                    "CREATE TABLE itemAttachments (itemID INT, sourceItemID INT, linkMode INT, "
                    "mimeType TEXT, charsetID INT, path TEXT, originalPath TEXT, "
                    "PRIMARY KEY (itemID));\n"
                    "CREATE TABLE tags (tagID INT, tag TEXT UNIQUE, tagType INT, "
                    "PRIMARY KEY (tagID));\n"
                    "CREATE TABLE itemTags (itemID INT, tagID INT, PRIMARY KEY (itemID, "
                    "tagID));\n");
        // Tags, creators and collections have dates here that the inserts leave out, so they take
        // the time of the test run from CURRENT_TIMESTAMP and differ from run to run. The dates of
        // items are always given.
        if (m_form == SourceItemForm)
            return QStringLiteral(
                    "CREATE TABLE version (schema TEXT PRIMARY KEY, version INT NOT NULL);\n"
                    "CREATE TABLE settings (setting TEXT, key TEXT, value, "
                    "PRIMARY KEY (setting, key));\n"
                    "CREATE TABLE itemTypes (itemTypeID INTEGER PRIMARY KEY, typeName TEXT, "
                    "templateItemTypeID INT, display INT DEFAULT 1);\n"
                    "CREATE TABLE fields (fieldID INTEGER PRIMARY KEY, fieldName TEXT, "
                    "fieldFormatID INT);\n"
                    "CREATE TABLE creatorTypes (creatorTypeID INTEGER PRIMARY KEY, "
                    "creatorType TEXT);\n"
                    "CREATE TABLE items (itemID INTEGER PRIMARY KEY, itemTypeID INT NOT NULL, "
                    "dateAdded TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "dateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "clientDateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "libraryID INT, key TEXT NOT NULL, UNIQUE (libraryID, key));\n"
                    "CREATE TABLE itemDataValues (valueID INTEGER PRIMARY KEY, value UNIQUE);\n"
                    "CREATE TABLE itemData (itemID INT, fieldID INT, valueID, "
                    "PRIMARY KEY (itemID, fieldID));\n"
                    "CREATE INDEX itemData_fieldID ON itemData(fieldID);\n"
                    "CREATE TABLE itemNotes (itemID INTEGER PRIMARY KEY, sourceItemID INT, "
                    "note TEXT, title TEXT);\n"
                    "CREATE INDEX itemNotes_sourceItemID ON itemNotes(sourceItemID);\n"
                    "CREATE TABLE itemAttachments (itemID INTEGER PRIMARY KEY, sourceItemID INT, "
                    "linkMode INT, mimeType TEXT, charsetID INT, path TEXT, originalPath TEXT, "
                    "syncState INT DEFAULT 0, storageModTime INT, storageHash TEXT);\n"
                    "CREATE INDEX itemAttachments_sourceItemID ON itemAttachments(sourceItemID);\n"
                    "CREATE TABLE tags (tagID INTEGER PRIMARY KEY, name TEXT NOT NULL COLLATE "
                    "NOCASE, type INT NOT NULL, "
                    "dateAdded TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "dateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "clientDateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "libraryID INT, key TEXT NOT NULL, UNIQUE (libraryID, name, type), "
                    "UNIQUE (libraryID, key));\n"
                    "CREATE TABLE itemTags (itemID INT, tagID INT, PRIMARY KEY (itemID, tagID));\n"
                    "CREATE INDEX itemTags_tagID ON itemTags(tagID);\n"
                    "CREATE TABLE creators (creatorID INTEGER PRIMARY KEY, creatorDataID INT NOT "
                    "NULL, dateAdded TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "dateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "clientDateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "libraryID INT, key TEXT NOT NULL, UNIQUE (libraryID, key));\n"
                    "CREATE INDEX creators_creatorDataID ON creators(creatorDataID);\n"
                    "CREATE TABLE creatorData (creatorDataID INTEGER PRIMARY KEY, firstName TEXT, "
                    "lastName TEXT, shortName TEXT, fieldMode INT, birthYear INT);\n"
                    "CREATE TABLE itemCreators (itemID INT, creatorID INT, creatorTypeID INT "
                    "DEFAULT 1, orderIndex INT DEFAULT 0, "
                    "PRIMARY KEY (itemID, creatorID, creatorTypeID, orderIndex));\n"
                    "CREATE TABLE collections (collectionID INTEGER PRIMARY KEY, collectionName "
                    "TEXT NOT NULL, parentCollectionID INT DEFAULT NULL, "
                    "dateAdded TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "dateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "clientDateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                    "libraryID INT, key TEXT NOT NULL, UNIQUE (libraryID, key));\n"
                    "CREATE TABLE collectionItems (collectionID INT, itemID INT, orderIndex INT "
                    "DEFAULT 0, PRIMARY KEY (collectionID, itemID));\n"
                    "CREATE INDEX itemID ON collectionItems(itemID);\n"
                    "CREATE TABLE deletedItems (itemID INTEGER PRIMARY KEY, dateDeleted DEFAULT "
                    "CURRENT_TIMESTAMP NOT NULL);\n"
                    "CREATE TABLE baseFieldMappings (itemTypeID INT, baseFieldID INT, fieldID INT, "
                    "PRIMARY KEY (itemTypeID, baseFieldID, fieldID));\n");
        // The userdata and system tables of Zotero 5 to 7 that the reader
        // meets, as their published schema gives them.
        return QStringLiteral(
                "CREATE TABLE version (schema TEXT PRIMARY KEY, version INT NOT NULL);\n"
                "CREATE INDEX schema ON version(schema);\n"
                "CREATE TABLE settings (setting TEXT, key TEXT, value, "
                "PRIMARY KEY (setting, key));\n"
                "CREATE TABLE itemTypes (itemTypeID INTEGER PRIMARY KEY, typeName TEXT, "
                "templateItemTypeID INT, display INT DEFAULT 1);\n"
                "CREATE TABLE fields (fieldID INTEGER PRIMARY KEY, fieldName TEXT, "
                "fieldFormatID INT);\n"
                "CREATE TABLE creatorTypes (creatorTypeID INTEGER PRIMARY KEY, creatorType TEXT);\n"
                "CREATE TABLE libraries (libraryID INTEGER PRIMARY KEY, type TEXT NOT NULL, "
                "editable INT NOT NULL, filesEditable INT NOT NULL, "
                "version INT NOT NULL DEFAULT 0, storageVersion INT NOT NULL DEFAULT 0, "
                "lastSync INT NOT NULL DEFAULT 0, archived INT NOT NULL DEFAULT 0);\n"
                "CREATE TABLE items (itemID INTEGER PRIMARY KEY, itemTypeID INT NOT NULL, "
                "dateAdded TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                "dateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                "clientDateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                "libraryID INT NOT NULL, key TEXT NOT NULL, version INT NOT NULL DEFAULT 0, "
                "synced INT NOT NULL DEFAULT 0, UNIQUE (libraryID, key), "
                "FOREIGN KEY (libraryID) REFERENCES libraries(libraryID) ON DELETE CASCADE);\n"
                "CREATE TABLE itemDataValues (valueID INTEGER PRIMARY KEY, value UNIQUE);\n"
                "CREATE TABLE itemData (itemID INT, fieldID INT, valueID, "
                "PRIMARY KEY (itemID, fieldID), "
                "FOREIGN KEY (itemID) REFERENCES items(itemID) ON DELETE CASCADE, "
                "FOREIGN KEY (valueID) REFERENCES itemDataValues(valueID));\n"
                "CREATE INDEX itemData_fieldID ON itemData(fieldID);\n"
                "CREATE TABLE itemNotes (itemID INTEGER PRIMARY KEY, parentItemID INT, note TEXT, "
                "title TEXT, FOREIGN KEY (itemID) REFERENCES items(itemID) ON DELETE CASCADE, "
                "FOREIGN KEY (parentItemID) REFERENCES items(itemID) ON DELETE CASCADE);\n"
                "CREATE INDEX itemNotes_parentItemID ON itemNotes(parentItemID);\n"
                "CREATE TABLE itemAttachments (itemID INTEGER PRIMARY KEY, parentItemID INT, "
                "linkMode INT, contentType TEXT, charsetID INT, path TEXT, "
                "syncState INT DEFAULT 0, storageModTime INT, storageHash TEXT, "
                "lastProcessedModificationTime INT, "
                "FOREIGN KEY (itemID) REFERENCES items(itemID) ON DELETE CASCADE, "
                "FOREIGN KEY (parentItemID) REFERENCES items(itemID) ON DELETE CASCADE);\n"
                "CREATE INDEX itemAttachments_parentItemID ON itemAttachments(parentItemID);\n"
                "CREATE INDEX itemAttachments_contentType ON itemAttachments(contentType);\n"
                "CREATE INDEX itemAttachments_syncState ON itemAttachments(syncState);\n"
                "CREATE TABLE itemAnnotations (itemID INTEGER PRIMARY KEY, "
                "parentItemID INT NOT NULL, type INTEGER NOT NULL, authorName TEXT, text TEXT, "
                "comment TEXT, color TEXT, pageLabel TEXT, sortIndex TEXT NOT NULL, "
                "position TEXT NOT NULL, isExternal INT NOT NULL DEFAULT 0, "
                "FOREIGN KEY (itemID) REFERENCES items(itemID) ON DELETE CASCADE, "
                "FOREIGN KEY (parentItemID) REFERENCES itemAttachments(itemID));\n"
                "CREATE INDEX itemAnnotations_parentItemID ON itemAnnotations(parentItemID);\n"
                "CREATE TABLE tags (tagID INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);\n"
                "CREATE TABLE itemTags (itemID INT NOT NULL, tagID INT NOT NULL, "
                "type INT NOT NULL, PRIMARY KEY (itemID, tagID), "
                "FOREIGN KEY (itemID) REFERENCES items(itemID) ON DELETE CASCADE, "
                "FOREIGN KEY (tagID) REFERENCES tags(tagID) ON DELETE CASCADE);\n"
                "CREATE INDEX itemTags_tagID ON itemTags(tagID);\n"
                "CREATE TABLE creators (creatorID INTEGER PRIMARY KEY, firstName TEXT, "
                "lastName TEXT, fieldMode INT, UNIQUE (lastName, firstName, fieldMode));\n"
                "CREATE TABLE itemCreators (itemID INT NOT NULL, creatorID INT NOT NULL, "
                "creatorTypeID INT NOT NULL DEFAULT 1, orderIndex INT NOT NULL DEFAULT 0, "
                "PRIMARY KEY (itemID, creatorID, creatorTypeID, orderIndex), "
                "UNIQUE (itemID, orderIndex), "
                "FOREIGN KEY (itemID) REFERENCES items(itemID) ON DELETE CASCADE, "
                "FOREIGN KEY (creatorID) REFERENCES creators(creatorID) ON DELETE CASCADE, "
                "FOREIGN KEY (creatorTypeID) REFERENCES creatorTypes(creatorTypeID));\n"
                "CREATE INDEX itemCreators_creatorTypeID ON itemCreators(creatorTypeID);\n"
                "CREATE TABLE collections (collectionID INTEGER PRIMARY KEY, "
                "collectionName TEXT NOT NULL, parentCollectionID INT DEFAULT NULL, "
                "clientDateModified TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                "libraryID INT NOT NULL, key TEXT NOT NULL, version INT NOT NULL DEFAULT 0, "
                "synced INT NOT NULL DEFAULT 0, UNIQUE (libraryID, key), "
                "FOREIGN KEY (libraryID) REFERENCES libraries(libraryID) ON DELETE CASCADE, "
                "FOREIGN KEY (parentCollectionID) REFERENCES collections(collectionID) "
                "ON DELETE CASCADE);\n"
                "CREATE INDEX collections_synced ON collections(synced);\n"
                "CREATE TABLE collectionItems (collectionID INT NOT NULL, itemID INT NOT NULL, "
                "orderIndex INT NOT NULL DEFAULT 0, PRIMARY KEY (collectionID, itemID), "
                "FOREIGN KEY (collectionID) REFERENCES collections(collectionID) "
                "ON DELETE CASCADE, FOREIGN KEY (itemID) REFERENCES items(itemID) "
                "ON DELETE CASCADE);\n"
                "CREATE INDEX collectionItems_itemID ON collectionItems(itemID);\n"
                "CREATE TABLE deletedItems (itemID INTEGER PRIMARY KEY, "
                "dateDeleted DEFAULT CURRENT_TIMESTAMP NOT NULL, "
                "FOREIGN KEY (itemID) REFERENCES items(itemID) ON DELETE CASCADE);\n"
                "CREATE INDEX deletedItems_dateDeleted ON deletedItems(dateDeleted);\n"
                "CREATE TABLE baseFieldMappings (itemTypeID INT, baseFieldID INT, fieldID INT, "
                "PRIMARY KEY (itemTypeID, baseFieldID, fieldID), "
                "FOREIGN KEY (itemTypeID) REFERENCES itemTypes(itemTypeID), "
                "FOREIGN KEY (baseFieldID) REFERENCES fields(fieldID), "
                "FOREIGN KEY (fieldID) REFERENCES fields(fieldID));\n"
                "CREATE INDEX baseFieldMappings_fieldID ON baseFieldMappings(fieldID);\n"
                "CREATE INDEX baseFieldMappings_baseFieldID ON baseFieldMappings(baseFieldID);\n"
                "CREATE TABLE baseFieldMappingsCombined (itemTypeID INT, baseFieldID INT, "
                "fieldID INT, PRIMARY KEY (itemTypeID, baseFieldID, fieldID));\n"
                "CREATE INDEX baseFieldMappingsCombined_fieldID ON "
                "baseFieldMappingsCombined(fieldID);\n"
                "CREATE INDEX baseFieldMappingsCombined_baseFieldID ON "
                "baseFieldMappingsCombined(baseFieldID);\n");
    }

    QString m_path;
    Form m_form;
    SqliteDatabase::Pointer m_database;
    // A std::map because its values can be move-only, as the unique_ptr is. Each query is tied to
    // m_database, so the map has to be empty before the database closes.
    std::map<QString, std::unique_ptr<SqlQuery>> m_statements;
    // The first three hashes are filled once by the constructor and only read afterwards; the
    // other three grow as items are added. In all of them 0 means that the name is not known,
    // which is why no id starts below 1.
    QHash<QString, int> m_typeIds;
    QHash<QString, int> m_fieldIds;
    QHash<QString, int> m_creatorTypeIds;
    QHash<QString, int> m_valueIds;
    QHash<QString, int> m_creatorIds;
    QHash<QString, int> m_tagIds;
};
