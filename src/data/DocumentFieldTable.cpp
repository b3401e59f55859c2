#include "data/DocumentFieldTable.h"

#include "shared/utils/Prefetch.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <vector>

static_assert(DocumentEnums::LastField < 256, "field numbers are kept in one byte");

namespace {

// The texts that many records hold alike, each kept once for all of them,
// and the lists of them (tags, people's name parts) that many records hold.
// Values no record holds any more are dropped as the pool grows.
class RepeatedTextPool
{
public:
    // Callers hold the lock for every intern call; a whole record takes it
    // once.
    std::mutex &mutex() { return m_mutex; }

    QString intern(const QString &text) { return internLocked(m_texts, text); }

    // A list of tags, or one person's name parts: the texts and the list.
    // A list the pool holds already is taken whole; otherwise the list is
    // copied only when one of its texts is replaced by the pool's copy.
    QStringList internList(const QStringList &texts)
    {
        if (texts.isEmpty())
            return texts;
        const auto it = m_lists.constFind(texts);
        if (it != m_lists.constEnd())
            return *it;
        QStringList result = texts;
        for (int i = 0; i < texts.size(); ++i) {
            QString pooled = internLocked(m_texts, texts.at(i));
            if (!pooled.isSharedWith(texts.at(i)))
                result[i] = std::move(pooled);
        }
        return keepFromSecondSighting(m_lists, result);
    }

private:
    template<typename T>
    T internLocked(QSet<T> &pool, const T &value)
    {
        if (value.isEmpty())
            return value;
        const auto it = pool.constFind(value);
        if (it != pool.constEnd())
            return *it;
        return keepFromSecondSighting(pool, value);
    }

    // A value the pool does not hold, kept only from its second sighting
    // on: a value of one record alone (a person's own surname) would cost
    // more in the pool than it saves.
    template<typename T>
    T keepFromSecondSighting(QSet<T> &pool, const T &value)
    {
        const uint hash = qHash(value);
        uint &seen = m_seen[hash % m_seen.size()];
        const uint mark = hash | 1;
        if (seen != mark) {
            seen = mark;
            return value;
        }
        if (pool.size() >= m_pruneAt) {
            // Lists first: they hold texts.
            prune(m_lists);
            prune(m_texts);
            m_pruneAt = qMax(4096, 2 * qMax(m_texts.size(), m_lists.size()));
        }
        pool.insert(value);
        return value;
    }

    template<typename T>
    static void prune(QSet<T> &pool)
    {
        for (auto it = pool.begin(); it != pool.end();) {
            // Held by the pool alone.
            if (it->isDetached())
                it = pool.erase(it);
            else
                ++it;
        }
    }

    std::mutex m_mutex;
    // Marks of values seen once, by hash slot; a clash only delays pooling.
    std::vector<uint> m_seen = std::vector<uint>(1 << 16, 0);
    QSet<QString> m_texts;
    QSet<QStringList> m_lists;
    int m_pruneAt = 4096;
};

RepeatedTextPool &repeatedTextPool()
{
    static RepeatedTextPool pool;
    return pool;
}

bool fieldTextsRepeat(DocumentEnums::Field field)
{
    switch (field) {
    case DocumentEnums::PublicationField:
    case DocumentEnums::PublisherField:
    case DocumentEnums::CityField:
    case DocumentEnums::CountryField:
    case DocumentEnums::InstitutionField:
    case DocumentEnums::DepartmentField:
    case DocumentEnums::LanguageField:
    case DocumentEnums::SeriesField:
    case DocumentEnums::SourceTypeField:
    case DocumentEnums::GenreField:
    case DocumentEnums::MediumField:
    case DocumentEnums::UserTypeField:
    case DocumentEnums::VolumeField:
    case DocumentEnums::IssueField:
    case DocumentEnums::EditionField:
    case DocumentEnums::IssnField:
    case DocumentEnums::TagsField:
    case DocumentEnums::KeywordsField:
    case DocumentEnums::AuthorsField:
    case DocumentEnums::EditorsField:
    case DocumentEnums::SeriesEditorField:
    case DocumentEnums::TranslatorsField:
    case DocumentEnums::ProducersField:
    case DocumentEnums::CastField:
    case DocumentEnums::CounselField:
    case DocumentEnums::CommitteeField:
        return true;
    default:
        return false;
    }
}

// The same value, its texts shared with equal texts of other records, or
// without the spare room a text built piece by piece carries. A value that
// stays as it is moves through untouched: a new record's values pass here
// one by one. The caller holds the pool's lock.
QVariant internedValueLocked(DocumentEnums::Field field, QVariant value)
{
    const int type = value.userType();
    if (!fieldTextsRepeat(field)) {
        if (type != QMetaType::QString)
            return value;
        const auto *text = static_cast<const QString *>(value.constData());
        if (text->capacity() <= text->size())
            return value;
        QString squeezed = *text;
        squeezed.squeeze();
        return squeezed;
    }
    RepeatedTextPool &pool = repeatedTextPool();
    if (type == QMetaType::QString)
        return pool.intern(*static_cast<const QString *>(value.constData()));
    if (type == QMetaType::QStringList) {
        const auto &list = *static_cast<const QStringList *>(value.constData());
        QStringList pooled = pool.internList(list);
        if (pooled.isSharedWith(list))
            return value;
        return QVariant(std::move(pooled));
    }
    static const int peopleType = qMetaTypeId<QList<QStringList>>();
    if (type == peopleType) {
        // Copied only when a person's list is replaced by the pool's copy.
        const auto &people = *static_cast<const QList<QStringList> *>(value.constData());
        QList<QStringList> result = people;
        for (int i = 0; i < people.size(); ++i) {
            QStringList pooled = pool.internList(people.at(i));
            if (!pooled.isSharedWith(people.at(i)))
                result[i] = std::move(pooled);
        }
        if (result.isSharedWith(people))
            return value;
        return QVariant::fromValue(result);
    }
    return value;
}

QVariant internedValue(DocumentEnums::Field field, const QVariant &value)
{
    std::lock_guard<std::mutex> locker(repeatedTextPool().mutex());
    return internedValueLocked(field, value);
}

// One count for the whole process: a table made where another was freed
// never takes up its revisions.
quint32 nextRevision()
{
    static std::atomic<quint32> revisions {0};
    return ++revisions;
}

} // namespace

struct DocumentFieldTable::BlockHead
{
    std::atomic<int> holders {1};
};

size_t DocumentFieldTable::blockBytes(int capacity)
{
    static_assert(sizeof(BlockHead) <= headBytes, "the head fits a value's room");
    return headBytes + (sizeof(QVariant) + 1) * size_t(capacity);
}

void *DocumentFieldTable::newBlock(int capacity)
{
    void *block = ::operator new(blockBytes(capacity));
    new (block) BlockHead;
    return block;
}

void DocumentFieldTable::renewRevision()
{
    m_revision = nextRevision();
}

DocumentFieldTable::DocumentFieldTable(const DocumentFieldTable &other)
    : m_revision(nextRevision())
{
    if (!other.m_size)
        return;
    // The other table's record is locked by the caller, so nobody changes
    // the other table meanwhile; its block may still be shared with more.
    other.head()->holders.fetch_add(1, std::memory_order_relaxed);
    m_block = other.m_block;
    m_size = other.m_size;
    m_capacity = other.m_capacity;
}

DocumentFieldTable::~DocumentFieldTable()
{
    release();
}

void DocumentFieldTable::release()
{
    if (!m_block)
        return;
    if (head()->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        QVariant *vals = values();
        for (int i = 0; i < m_size; ++i)
            vals[i].~QVariant();
        head()->~BlockHead();
        ::operator delete(m_block);
    }
    m_block = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void DocumentFieldTable::detach(int capacity)
{
    if (!m_block || head()->holders.load(std::memory_order_acquire) == 1)
        return;
    capacity = qMax(capacity, int(m_size));
    void *block = newBlock(capacity);
    QVariant *newValues = valuesIn(block);
    const QVariant *oldValues = values();
    for (int i = 0; i < m_size; ++i)
        new (&newValues[i]) QVariant(oldValues[i]);
    std::copy(keys(), keys() + m_size, reinterpret_cast<quint8 *>(newValues + capacity));
    const quint16 size = m_size;
    release();
    m_block = block;
    m_size = size;
    m_capacity = quint16(capacity);
}

void DocumentFieldTable::prefetch() const
{
    if (!m_block)
        return;
    const char *block = static_cast<const char *>(m_block);
    const size_t bytes = blockBytes(m_capacity);
    for (size_t at = 0; at < bytes; at += 64)
        Prefetch::forReading(block + at);
}

DocumentFieldTable::BlockHead *DocumentFieldTable::head() const
{
    return static_cast<BlockHead *>(m_block);
}

int DocumentFieldTable::lowerBound(DocumentEnums::Field field) const
{
    if (!m_size)
        return 0;
    const quint8 *begin = keys();
    return int(std::lower_bound(begin, begin + m_size, quint8(field)) - begin);
}

QVariant DocumentFieldTable::value(DocumentEnums::Field field) const
{
    QVariant result;
    find(field, &result);
    return result;
}

const QVariant &DocumentFieldTable::stored(DocumentEnums::Field field) const
{
    static const QVariant unset;
    const int at = lowerBound(field);
    if (at >= m_size || keys()[at] != field)
        return unset;
    return values()[at];
}

bool DocumentFieldTable::contains(DocumentEnums::Field field) const
{
    const int at = lowerBound(field);
    return at < m_size && keys()[at] == field;
}

bool DocumentFieldTable::find(DocumentEnums::Field field, QVariant *value) const
{
    const int at = lowerBound(field);
    if (at >= m_size || keys()[at] != field)
        return false;
    *value = values()[at];
    return true;
}

void DocumentFieldTable::reserve(int capacity)
{
    if (capacity <= m_capacity)
        return;
    void *block = newBlock(capacity);
    QVariant *newValues = valuesIn(block);
    auto *newKeys = reinterpret_cast<quint8 *>(newValues + capacity);
    if (m_block) {
        QVariant *oldValues = values();
        const quint8 *oldKeys = keys();
        for (int i = 0; i < m_size; ++i) {
            new (&newValues[i]) QVariant(std::move(oldValues[i]));
            oldValues[i].~QVariant();
            newKeys[i] = oldKeys[i];
        }
        head()->~BlockHead();
        ::operator delete(m_block);
    }
    m_block = block;
    m_capacity = quint16(capacity);
}

void DocumentFieldTable::insert(DocumentEnums::Field field, const QVariant &value)
{
    m_revision = nextRevision();
    const int at = lowerBound(field);
    const bool present = at < m_size && keys()[at] == field;
    // A block made own has room for the new entry already.
    detach(present ? m_size : m_size + 1);
    if (present) {
        values()[at] = internedValue(field, value);
        return;
    }
    // Grown one entry at a time: slack would be paid by every record.
    if (m_size == m_capacity)
        reserve(m_capacity + 1);
    QVariant *vals = values();
    quint8 *keys = this->keys();
    new (&vals[m_size]) QVariant();
    for (int i = m_size; i > at; --i) {
        vals[i].swap(vals[i - 1]);
        keys[i] = keys[i - 1];
    }
    vals[at] = internedValue(field, value);
    keys[at] = quint8(field);
    ++m_size;
}

void DocumentFieldTable::remove(DocumentEnums::Field field)
{
    m_revision = nextRevision();
    const int at = lowerBound(field);
    if (at >= m_size || keys()[at] != field)
        return;
    detach(m_size);
    QVariant *vals = values();
    quint8 *keys = this->keys();
    for (int i = at; i < m_size - 1; ++i) {
        vals[i].swap(vals[i + 1]);
        keys[i] = keys[i + 1];
    }
    --m_size;
    vals[m_size].~QVariant();
}

void DocumentFieldTable::clear()
{
    m_revision = nextRevision();
    if (!m_block)
        return;
    if (head()->holders.load(std::memory_order_acquire) != 1) {
        // The values stay with the tables sharing them.
        release();
        return;
    }
    QVariant *vals = values();
    for (int i = 0; i < m_size; ++i)
        vals[i].~QVariant();
    m_size = 0;
}

QHash<DocumentEnums::Field, QVariant> DocumentFieldTable::toHash() const
{
    QHash<DocumentEnums::Field, QVariant> fields;
    fields.reserve(m_size);
    const QVariant *vals = values();
    const quint8 *keys = this->keys();
    for (int i = 0; i < m_size; ++i)
        fields.insert(DocumentEnums::Field(keys[i]), vals[i]);
    return fields;
}

void DocumentFieldTable::assign(const QHash<DocumentEnums::Field, QVariant> &fields)
{
    // Sorted first, so that the table is filled in one pass under one lock
    // of the pool instead of one insert, shift and lock per field.
    std::vector<std::pair<DocumentEnums::Field, QVariant>> sorted;
    sorted.reserve(size_t(fields.size()));
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
        sorted.emplace_back(it.key(), it.value());
    std::sort(sorted.begin(), sorted.end(),
              [](const std::pair<DocumentEnums::Field, QVariant> &a,
                 const std::pair<DocumentEnums::Field, QVariant> &b) { return a.first < b.first; });
    assignSorted(std::move(sorted));
}

void DocumentFieldTable::assignSorted(
        std::vector<std::pair<DocumentEnums::Field, QVariant>> &&sorted)
{
    m_revision = nextRevision();
    clear();
    const int count = int(sorted.size());
    if (count != m_capacity) {
        release();
        if (count)
            m_block = newBlock(count);
        m_capacity = quint16(count);
    }
    QVariant *vals = values();
    quint8 *keys = this->keys();
    std::lock_guard<std::mutex> locker(repeatedTextPool().mutex());
    for (int i = 0; i < count; ++i) {
        new (&vals[i]) QVariant(internedValueLocked(sorted[size_t(i)].first,
                                                    std::move(sorted[size_t(i)].second)));
        keys[i] = quint8(sorted[size_t(i)].first);
    }
    m_size = quint16(count);
}
