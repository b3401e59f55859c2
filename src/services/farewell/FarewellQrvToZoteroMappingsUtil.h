#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <utility>
#include <vector>

#include "data/Document.h"

class ZoteroItemType;

// Turns one library document into the JSON properties of a Zotero item:
// item type, the fields the type has, creators, tags, URL and the "extra"
// text for what the type has no field of its own for. Static and
// stateless; reads the document only.
class FarewellQrvToZoteroMappingsUtil
{
public:
    // One row of the property table: a library field and the Zotero
    // property its value goes to.
    struct StockPropertyMapping
    {
        DocumentEnums::Field libraryField;
        bool isMandatory;
        const char *zoteroName;
    };

    // What many documents of an export hold alike, tags and people, as the
    // maps the items hold, made once and shared by the items. A library's
    // repeated texts and people's names are kept once (DocumentFieldTable),
    // so a repeat is found by where its text is, without reading it.
    class RepeatedValues
    {
    public:
        // A tag, or a keyword: Zotero's automatic tag (type 1).
        QVariant tag(const QString &word, bool keyword);
        // The person's creator map from the role's empty one, invalid when
        // the person has no name.
        QVariant creator(const QVariantMap &empty, const QStringList &person);

    private:
        struct CreatorKey
        {
            const void *person;
            const void *role;
            bool operator==(const CreatorKey &other) const
            {
                return person == other.person && role == other.role;
            }
        };
        friend uint qHash(const CreatorKey &key, uint seed)
        {
            return qHash(quintptr(key.person), seed) ^ qHash(quintptr(key.role), seed);
        }
        // Whether another entry fits: values of one document alone would
        // only fill the tables.
        bool hasRoom() const;

        QHash<const QChar *, QVariant> m_tags;
        QHash<const QChar *, QVariant> m_keywords;
        QHash<CreatorKey, QVariant> m_creators;
        // What the addresses above stand for, held so that none is reused
        // or changed in place while its entry lives.
        QStringList m_heldWords;
        QList<QStringList> m_heldPeople;
    };

    // The flag is false when a mandatory field (the type) is missing.
    static std::pair<bool, QVariantMap> buildDocumentPropertyMap(const Document::Pointer &document);
    // The same from a record's values where they are stored
    // (Document::readFields), for a reader of more than the map; repeated,
    // when given, shares the maps of tags and people with earlier items.
    static std::pair<bool, QVariantMap> buildPropertyMap(const DocumentFieldTable &values,
                                                         RepeatedValues *repeated = nullptr);
    static void buildTypeSpecificProperties(const Document::Pointer &document,
                                            std::vector<StockPropertyMapping> &rows);
    static std::pair<bool, QVariantMap> populateResultMap(const Document::Pointer &document,
                                                          std::vector<StockPropertyMapping> &rows);
    static QString docTypeMapping(const Document::Pointer &document);

    static QVariantList creatorListMapping(const Document::Pointer &document);
    static QVariantList tagsMapping(const Document::Pointer &document);
    static QString urlsListMapping(const Document::Pointer &document);
    static void addExtraFields(const Document::Pointer &document, QVariantMap &properties);

    // Leaves out, and logs, every property and creator type the service's
    // schema does not allow for the item type, so that the service takes
    // the item. label names the item in the log.
    static void restrictToItemType(QVariantMap &properties, const ZoteroItemType &itemType,
                                   const QString &label);
    // The same for the many items of one type in an export: what the schema
    // does with each property name and creator role is worked out once.
    class ItemTypeRestriction
    {
    public:
        // The type must outlive the restriction.
        explicit ItemTypeRestriction(const ZoteroItemType &itemType);

        // label is asked for only when a line of the log names the item.
        void apply(QVariantMap &properties, const std::function<QString()> &label);

    private:
        struct PropertyVerdict
        {
            bool kept;
            // Where it is not kept: the label it goes under in the extra
            // text, null when it is left out.
            const char *extraLabel;
        };
        enum class RoleVerdict { Kept, AsPrimary, LeftOut };

        const PropertyVerdict &propertyVerdict(const QString &property);
        RoleVerdict roleVerdict(const QString &role);
        // Whether a name's text may stand for the name in the look-ups by
        // text: then it is kept, so that no other name takes its place.
        bool holdName(const QString &name);
        // The verdict on a name: by its text, by the name, or judged anew.
        template<class Verdict, class Judge>
        const Verdict &verdictOf(const QString &name, QHash<const QChar *, Verdict> &byText,
                                 QHash<QString, Verdict> &byName, Judge judge);

        const ZoteroItemType &m_itemType;
        QHash<QString, PropertyVerdict> m_properties;
        QHash<QString, RoleVerdict> m_roles;
        // The same by the name's text in memory: the names of an export's
        // items come from a few tables and share their text, so most are
        // found without reading them. A text here is held in m_heldNames.
        QHash<const QChar *, PropertyVerdict> m_propertiesByText;
        QHash<const QChar *, RoleVerdict> m_rolesByText;
        QStringList m_heldNames;
        // The type's first creator type, its primary one.
        QString m_primary;
        bool m_hasExtra;
    };
    // A library note (plain text with "<m:linebreak/>" marks, or a sticky
    // note's lines) as the HTML of a Zotero note, its text escaped.
    static QString noteHtml(const QString &note);
    // A plain text (a sticky note) as the HTML of a Zotero note.
    static QString plainNoteHtml(const QString &text);
};
