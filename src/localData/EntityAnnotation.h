#pragma once

#include "localData/Annotation.h"

// An annotation over the region of an entity that the web service recognised
// in a PDF (an outline entry, a table, a figure...). Built by the viewer from
// enrichment data; never stored.
class EntityAnnotation : public Annotation
{
    Q_OBJECT

public:
    typedef QExplicitlySharedDataPointer<EntityAnnotation> Pointer;

    enum EntityType {
        Outline = 0,
        Table = 1,
        Figure = 2,
        SystemEntity = 3,
        UserEntity = 4,
        OtherEntity = 5,
    };
    Q_ENUM(EntityType)

    EntityAnnotation(const QString &uuid, const QString &fileHash, const QString &author,
                     const QDateTime &creationTime, Annotation::LinkStatus linkStatus);

    static Pointer create(const QString &uuid, const QString &fileHash, const QString &author,
                          const QDateTime &creationTime, Annotation::LinkStatus linkStatus);

    // The setters announce every call, also when the value is unchanged.
    QString entityUri() const { return m_entityUri; }
    void setEntityUri(const QString &uri);
    EntityType entityType() const { return m_entityType; }
    void setEntityType(EntityType type);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    QString contentXml() const { return m_contentXml; }
    void setContentXml(const QString &xml);
    QString classLabel() const { return m_classLabel; }
    void setClassLabel(const QString &label);
    QString description() const { return m_description; }
    void setDescription(const QString &description);
    int localId() const { return m_localId; }
    void setLocalId(int id);
    QList<Pointer> children() const { return m_children; }
    void addChild(const Pointer &child);

    // Keeps the entity uri, note, times and region; the entity's other details
    // are not copied and the colour is the default yellow.
    Annotation::Pointer clone(Annotation::CloneFlags flags, const QString &uuid) const override;

private:
    QString m_entityUri;
    EntityType m_entityType = OtherEntity;
    QString m_label;
    QString m_contentXml;
    QString m_classLabel;
    QString m_description;
    int m_localId = -1;
    QList<Pointer> m_children;
};

Q_DECLARE_METATYPE(EntityAnnotation::Pointer)
