#pragma once

#include "shared/utils/Option.h"

#include <QList>
#include <QString>

// One registered kind of document: the built-in kinds of DocumentEnums::Type
// and kinds met at run time (imported records of an unknown type), which get
// ids from 1001 upwards. The process-wide registry of these is safe to use
// from any thread: importers add to it on their worker thread.
class DocumentType
{
public:
    // The id no type is ever registered under; the lookups' "not found".
    static constexpr int INVALID_TYPE_ID = -2;

    DocumentType() = default;
    DocumentType(int id, const QString &name, const QString &caption);

    int id() const { return m_id; }
    QString name() const { return m_name; }
    QString caption() const { return m_caption; }

    // Adds a type, unless its id is taken (then warns and changes nothing).
    // A name registered again maps to the newer id.
    static void registerType(int id, const QString &name, const QString &caption);
    static Option<DocumentType> fromId(int id);
    // Exact, case-sensitive name.
    static Option<DocumentType> fromName(const QString &name);
    // The type of that name, registered now with a new id when unknown.
    static DocumentType create(const QString &name);
    // In no defined order.
    static QList<int> typeIds();

private:
    class Registry;
    static Registry s_registry;

    int m_id = INVALID_TYPE_ID;
    QString m_name;
    QString m_caption;
};
