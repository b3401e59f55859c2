/*
 * Keeps the details of a recognised entity on top of a highlight annotation and announces each
 * change to them. Every setter stores its value first and calls notifyModified afterwards, so code
 * reacting to the notice reads the new value. The factory and clone hand out counted pointers, and
 * the annotation lives as long as one of them refers to it.
 */
#include "EntityAnnotation.h"

EntityAnnotation::EntityAnnotation(const QString &uuid, const QString &fileHash,
                                   const QString &author, const QDateTime &creationTime,
                                   Annotation::LinkStatus linkStatus)
    : Annotation(uuid, fileHash, author, creationTime, linkStatus, HighlightType,
                 Annotation::defaultColor())
{ }

EntityAnnotation::Pointer EntityAnnotation::create(const QString &uuid, const QString &fileHash,
                                                   const QString &author,
                                                   const QDateTime &creationTime,
                                                   Annotation::LinkStatus linkStatus)
{
    return Pointer(new EntityAnnotation(uuid, fileHash, author, creationTime, linkStatus));
}

void EntityAnnotation::setEntityUri(const QString &uri)
{
    m_entityUri = uri;
    notifyModified(NoteChanged);
}

void EntityAnnotation::setEntityType(EntityType type)
{
    m_entityType = type;
    notifyModified(NoteChanged);
}

void EntityAnnotation::setLabel(const QString &label)
{
    m_label = label;
    notifyModified(NoteChanged);
}

void EntityAnnotation::setContentXml(const QString &xml)
{
    m_contentXml = xml;
    notifyModified(NoteChanged);
}

void EntityAnnotation::setClassLabel(const QString &label)
{
    m_classLabel = label;
    notifyModified(NoteChanged);
}

void EntityAnnotation::setDescription(const QString &description)
{
    m_description = description;
    notifyModified(NoteChanged);
}

void EntityAnnotation::setLocalId(int id)
{
    m_localId = id;
    // Reported as IdChanged, while the other setters and addChild report NoteChanged.
    notifyModified(IdChanged);
}

void EntityAnnotation::addChild(const Pointer &child)
{
    // Duplicates are not looked for: a child added twice is listed twice.
    m_children.append(child);
    notifyModified(NoteChanged);
}

Annotation::Pointer EntityAnnotation::clone(Annotation::CloneFlags flags, const QString &uuid) const
{
    QString newUuid;
    QString author;
    getCloneAttributes(flags, &newUuid, &author, uuid);
    // The constructor gives the default colour, which is what a copy shows.
    Pointer copy(new EntityAnnotation(newUuid, fileHash(), author, creationTime(), linkStatus()));
    copy->cloneFrom(this);
    // Assigned directly and not through setEntityUri, so this step sends no change notice.
    copy->m_entityUri = m_entityUri;
    // The reference count sits in the object itself, so the returned pointer raises it before the
    // local one lets go.
    return Annotation::Pointer(copy.data());
}

#include "moc_EntityAnnotation.cpp"
