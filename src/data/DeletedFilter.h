#pragma once

#include <QPointer>

#include "data/FieldValueFilter.h"

class Group;

// The Trash: the documents of the followed groups that wait for deletion.
// Unlike other entries it observes the documents itself, because it is no
// group's child.
class DeletedFilter : public FieldValueFilter
{
    Q_OBJECT

public:
    explicit DeletedFilter(QObject *parent);
    // Drops the documents of the groups it still follows.
    ~DeletedFilter() override;

    // Documents of read-only groups never show here.
    bool accepts(const Document::Pointer &document) const override;
    int documentRemovalType() const override;
    // Deletes the documents from their groups.
    void stopAccepting(const QList<Document::Pointer> &documents) override;
    // The Trash shows no count.
    int count() const override;

    void addGroup(Group *group);
    void removeGroup(Group *group);

private slots:
    void addDocuments(const QList<Document::Pointer> &documents);
    void removeDocuments(const QList<Document::Pointer> &documents);

private:
    QList<QPointer<Group>> m_groups;
};
