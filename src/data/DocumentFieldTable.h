#pragma once

#include <QHash>
#include <QVariant>

#include <utility>
#include <vector>

#include "data/DocumentEnums.h"

// The field values of one record, compact: one allocation for the whole
// table, sorted by field, and texts that repeat across records (publication
// names, tags, people's names) stored as one shared copy. Not locked: the
// record guards it. A copy shares the allocation until either table
// changes (the count of tables sharing it is atomic), so a private copy
// of a record costs no copy of its values.
class DocumentFieldTable
{
public:
    DocumentFieldTable() = default;
    ~DocumentFieldTable();

    // The same values, sharing the other table's allocation until one of
    // the two changes; no text is pooled again.
    DocumentFieldTable(const DocumentFieldTable &other);
    DocumentFieldTable &operator=(const DocumentFieldTable &) = delete;

    // Invalid when unset.
    QVariant value(DocumentEnums::Field field) const;
    // The same, where it is stored: good until the table changes. Spares
    // the copy value() makes, which for a value of a registered type (the
    // enums, people, links, files) asks the type registry under its lock.
    const QVariant &stored(DocumentEnums::Field field) const;
    bool contains(DocumentEnums::Field field) const;
    // False, leaving value alone, when unset.
    bool find(DocumentEnums::Field field, QVariant *value) const;
    void insert(DocumentEnums::Field field, const QVariant &value);
    void remove(DocumentEnums::Field field);
    void clear();
    int size() const { return m_size; }
    // The entries in field order, for a reader of many fields of one
    // record: 0 <= index < size().
    DocumentEnums::Field fieldAt(int index) const { return DocumentEnums::Field(keys()[index]); }
    const QVariant &valueAt(int index) const { return values()[index]; }
    // Changes with every change of the values, and no two tables of the
    // process share one while they live, so that a reader can tell that a
    // record holds what it held when it last read it.
    quint32 revision() const { return m_revision; }
    // A new revision for the same values: what the record holds beside
    // them changed how they read.
    void renewRevision();

    QHash<DocumentEnums::Field, QVariant> toHash() const;
    void assign(const QHash<DocumentEnums::Field, QVariant> &fields);
    // Replaces the table with values sorted by field, each field once, in
    // one allocation.
    void assignSorted(std::vector<std::pair<DocumentEnums::Field, QVariant>> &&sorted);

    // Asks the processor for the table's block (its values and keys), which
    // a walk over many records reads next.
    void prefetch() const;

private:
    struct BlockHead;

    // The index of the field, or of where it would go.
    int lowerBound(DocumentEnums::Field field) const;
    void reserve(int capacity);
    // Before any change: the block becomes this table's own, copied (with
    // room for capacity entries) when another table shares it.
    void detach(int capacity);
    // Lets go of the block, its values destroyed by the last table holding it.
    void release();
    BlockHead *head() const;
    // The head takes the room of one value, so that the values after it
    // stay aligned as in an array of them.
    static constexpr size_t headBytes = sizeof(QVariant);
    static size_t blockBytes(int capacity);
    // A block of that room with its head, held by one table, no values yet.
    static void *newBlock(int capacity);
    static QVariant *valuesIn(void *block)
    {
        return reinterpret_cast<QVariant *>(static_cast<char *>(block) + headBytes);
    }
    QVariant *values() const { return valuesIn(m_block); }
    quint8 *keys() const { return reinterpret_cast<quint8 *>(values() + m_capacity); }

    // One block: a head with the count of tables sharing it, the values,
    // then one byte per field number, in field order. Tables sharing a
    // block have the same size and capacity, as none changes it before
    // it has a block of its own.
    void *m_block = nullptr;
    quint16 m_size = 0;
    quint16 m_capacity = 0;
    quint32 m_revision = 0;
};
