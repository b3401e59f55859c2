#include "data/NameSpellings.h"

#include <QHash>
#include <QReadWriteLock>

#include <atomic>

namespace {

struct Spelling
{
    QString given;
    QVariantMap parts;
};

// By family name, then given names: a lookup builds no key of its own.
struct Registry
{
    QReadWriteLock lock;
    QHash<QString, QVector<Spelling>> byFamily;
    std::atomic<int> count {0};
    std::atomic<quint32> revision {0};
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

QVariantMap find(const Registry &reg, const QString &family, const QString *given,
                 const QStringList *person)
{
    const auto it = reg.byFamily.constFind(family);
    if (it == reg.byFamily.constEnd())
        return QVariantMap();
    for (const Spelling &spelling : it.value()) {
        if (given) {
            if (spelling.given == *given)
                return spelling.parts;
            continue;
        }
        // The person's given names joined with one blank, compared in place.
        const QString &text = spelling.given;
        int at = 0;
        bool same = true;
        for (int i = 0; same && i + 1 < person->size(); ++i) {
            const QString &word = person->at(i);
            if (i > 0) {
                same = at < text.size() && text.at(at) == QLatin1Char(' ');
                ++at;
            }
            same = same && text.midRef(at, word.size()) == word;
            at += word.size();
        }
        if (same && at == text.size())
            return spelling.parts;
    }
    return QVariantMap();
}

} // namespace

void NameSpellings::record(const QString &given, const QString &family, const QVariantMap &parts)
{
    // Most names have no spelling to forget.
    if (parts.isEmpty() && isEmpty())
        return;
    Registry &reg = registry();
    QWriteLocker locker(&reg.lock);
    if (parts.isEmpty() && !reg.byFamily.contains(family))
        return;
    QVector<Spelling> &spellings = reg.byFamily[family];
    for (int i = 0; i < spellings.size(); ++i) {
        if (spellings.at(i).given != given)
            continue;
        if (parts.isEmpty()) {
            spellings.remove(i);
            --reg.count;
            ++reg.revision;
        } else if (spellings.at(i).parts != parts) {
            spellings[i].parts = parts;
            ++reg.revision;
        }
        return;
    }
    if (!parts.isEmpty()) {
        spellings.append({given, parts});
        ++reg.count;
        ++reg.revision;
    }
}

QVariantMap NameSpellings::partsOf(const QString &given, const QString &family)
{
    if (isEmpty())
        return QVariantMap();
    Registry &reg = registry();
    QReadLocker locker(&reg.lock);
    return find(reg, family, &given, nullptr);
}

QVariantMap NameSpellings::partsOf(const QStringList &person)
{
    if (isEmpty() || person.isEmpty())
        return QVariantMap();
    Registry &reg = registry();
    QReadLocker locker(&reg.lock);
    return find(reg, person.constLast(), nullptr, &person);
}

bool NameSpellings::isEmpty()
{
    return registry().count.load(std::memory_order_relaxed) == 0;
}

void NameSpellings::clear()
{
    Registry &reg = registry();
    QWriteLocker locker(&reg.lock);
    reg.byFamily.clear();
    reg.count = 0;
    ++reg.revision;
}

quint32 NameSpellings::revision()
{
    return registry().revision.load();
}
