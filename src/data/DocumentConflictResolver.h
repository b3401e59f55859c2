#pragma once

#include "data/DocumentEnums.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>
#include <QVector>

// What the conflict dialog needs of the synced store: the documents whose
// fields clashed with the server's in a three-way merge, and a way to apply
// the values the user chose.
class DocumentConflictResolver : public QObject
{
    Q_OBJECT

public:
    typedef QVector<QPair<DocumentEnums::Field, QVariant>> FieldValues;

    struct ConflictData
    {
        FieldValues baseValues;
        // The server's values of the same fields.
        FieldValues clashingValues;
        QHash<DocumentEnums::Field, QVariant> currentFields;
    };

    explicit DocumentConflictResolver(QObject *parent);

    // Local ids of the documents with unresolved field conflicts.
    virtual QList<int> documentsWithConflicts() = 0;
    virtual ConflictData fetchConflictData(int documentId) = 0;
    virtual int countDocumentsWithConflicts() = 0;
    virtual void resolveConflict(int documentId, const FieldValues &values) = 0;
};
