#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <string>

#include "data/DocumentFile.h"
#include "services/farewell/AbstractFarewellJob.h"
#include "services/farewell/FarewellQrvToZoteroMappingsUtil.h"

class FarewellLibrarySnapshot;
class ZoteroCollection;
class ZoteroItem;
struct WorkPlan;

// The export job that decides what the export to Zotero creates: a root
// collection, a collection per library folder, and an item per document,
// document note, attached file and sticky note. It reads a snapshot of the
// personal library taken on the GUI thread and sends nothing.
class FarewellWorkFinderJob : public AbstractFarewellJob
{
public:
    explicit FarewellWorkFinderJob(std::shared_ptr<WorkPlan> plan);
    ~FarewellWorkFinderJob() override;

    std::string name() const override;
    int priority() const override;
    bool run() override;

    bool createRootCollection();
    bool createCollections();
    bool createItems();
    // A child note of the item, its text already as Zotero note HTML.
    void addNoteItem(const QString &html, std::shared_ptr<ZoteroItem> parent);
    void addFileItem(const DocumentFile &file, std::shared_ptr<ZoteroItem> parent);

    // Why the last run failed, for the user; empty after a run that succeeded.
    QString failureText() const { return m_failureText; }

private:
    using Restriction = FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction;

    // Takes the snapshot once; false when it could not be taken.
    bool ensureSnapshot();
    // Keeps what the service's schema allows for the item's type. Without
    // a schema (none was fetched) the map goes as it is.
    void restrictToSchema(QVariantMap *properties, const QString &title);
    // Null when the schema has no type of that name.
    Restriction *restrictionOf(const QString &typeName);
    // The media type the service stores the file under.
    QString contentTypeOf(const QString &fileName);

    std::shared_ptr<WorkPlan> m_plan;
    std::shared_ptr<const FarewellLibrarySnapshot> m_snapshot;
    QString m_failureText;
    // Media types by file name ending, and the last ending asked for as
    // it was written, with its type.
    QHash<QString, QString> m_contentTypes;
    QString m_lastEnding;
    QString m_lastContentType;
    // By item type name, for the plan's item types.
    QHash<QString, std::shared_ptr<Restriction>> m_restrictions;
    // The tags and people many documents hold alike, for one run.
    FarewellQrvToZoteroMappingsUtil::RepeatedValues m_repeatedValues;
};
