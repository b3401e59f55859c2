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

    // The flag is false when a mandatory field (the type) is missing.
    static std::pair<bool, QVariantMap> buildDocumentPropertyMap(const Document::Pointer &document);
    // The same from a record's values where they are stored
    // (Document::readFields), for a reader of more than the map.
    static std::pair<bool, QVariantMap> buildPropertyMap(const DocumentFieldTable &values);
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

        const ZoteroItemType &m_itemType;
        QHash<QString, PropertyVerdict> m_properties;
        QHash<QString, RoleVerdict> m_roles;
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
