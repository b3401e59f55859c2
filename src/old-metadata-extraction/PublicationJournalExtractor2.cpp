#include "PublicationJournalExtractor2.h"

#include <QPair>
#include <QSet>

#include <algorithm>

QHash<quint64, QVector<PublicationJournalExtractor2::TextRecord>>
        PublicationJournalExtractor2::hash;
bool PublicationJournalExtractor2::initialized = false;
int PublicationJournalExtractor2::longestText = 0;
std::mutex PublicationJournalExtractor2::initMutex;

static const quint64 journalLookupHashModulus = 1000000000000ULL;

static bool journalLookupIsWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

PublicationJournalExtractor2::PublicationJournalExtractor2(const QVector<JournalInfo> &journalList,
                                                           bool namesOnlyMode)
    : journals(journalList)
    , namesOnly(namesOnlyMode)
{
    std::lock_guard<std::mutex> locker(initMutex);
    if (!initialized)
        BuildHash(journals);
}

PublicationJournalExtractor2::~PublicationJournalExtractor2() = default;

quint64 PublicationJournalExtractor2::GetHash(const QString &text)
{
    quint64 key = 0;
    for (const QChar c : text)
        key = (key * 1307 + c.unicode()) % journalLookupHashModulus;
    return key;
}

void PublicationJournalExtractor2::InitHash(const QVector<JournalInfo> &journals)
{
    std::lock_guard<std::mutex> locker(initMutex);
    BuildHash(journals);
}

void PublicationJournalExtractor2::BuildHash(const QVector<JournalInfo> &journals)
{
    hash.clear();
    longestText = 0;
    for (int i = 0; i < journals.size(); ++i) {
        const JournalInfo &journal = journals.at(i);
        const QString name = journal.GetLoweredName();
        hash[GetHash(name)].append(TextRecord {name, i, -1});
        longestText = std::max(longestText, int(name.size()));
        // Candidates are cut from the lowered text, so abbreviations are
        // stored lowered too or one with a capital would never match.
        const QVector<QString> abbreviations = journal.GetAbbreviations();
        for (int j = 0; j < abbreviations.size(); ++j) {
            const QString abbreviation = abbreviations.at(j).toLower();
            hash[GetHash(abbreviation)].append(TextRecord {abbreviation, i, j});
            longestText = std::max(longestText, int(abbreviation.size()));
        }
    }
    initialized = true;
}

QVector<QString> PublicationJournalExtractor2::Extract(const QString &text)
{
    const int n = text.size();
    QString lower = text.toLower();
    // Full case mapping can change the length; the spans must line up.
    if (lower.size() != n) {
        lower = text;
        for (QChar &c : lower)
            c = c.toLower();
    }

    QHash<int, int> slotOfJournal;
    QVector<JournalInfo> found;
    QVector<QVector<QString>> matches;
    QSet<QPair<int, int>> seenTexts;

    for (int s = 0; s < n; ++s) {
        const bool wordStart = s == 0 ? text.at(0).isLetter()
                                      : journalLookupIsWordCharacter(text.at(s))
                        && !journalLookupIsWordCharacter(text.at(s - 1));
        if (!wordStart)
            continue;
        // The key grows with the span, so each candidate costs one step.
        quint64 key = (lower.at(s).unicode()) % journalLookupHashModulus;
        const int end = std::min(n, s + longestText);
        for (int j = s + 1; j < end; ++j) {
            key = (key * 1307 + lower.at(j).unicode()) % journalLookupHashModulus;
            const bool word = journalLookupIsWordCharacter(text.at(j));
            const bool candidate = j == n - 1
                    || (word && !journalLookupIsWordCharacter(text.at(j + 1)))
                    || (!word && journalLookupIsWordCharacter(text.at(j - 1)));
            if (!candidate)
                continue;
            const auto records = hash.constFind(key);
            if (records == hash.constEnd())
                continue;
            const QString span = lower.mid(s, j - s + 1);
            for (const TextRecord &record : *records) {
                if (record.text != span || record.journalIndex < 0
                    || record.journalIndex >= journals.size())
                    continue;
                const JournalInfo &journal = journals.at(record.journalIndex);
                auto slot = slotOfJournal.constFind(record.journalIndex);
                if (slot == slotOfJournal.constEnd()) {
                    slot = slotOfJournal.insert(record.journalIndex, found.size());
                    found.append(journal);
                    matches.append(QVector<QString>());
                }
                const QPair<int, int> pair(record.journalIndex, record.abbreviationIndex);
                if (seenTexts.contains(pair))
                    continue;
                seenTexts.insert(pair);
                matches[*slot].append(
                        record.abbreviationIndex < 0
                                ? journal.GetLoweredName()
                                : journal.GetAbbreviations().at(record.abbreviationIndex));
            }
        }
    }

    // A journal whose match begins another journal's match (Cell inside
    // cell biology) is the shorter reading of the same text and goes; two
    // journals reached through one text drop each other.
    QVector<bool> retained(found.size(), true);
    for (int a = 0; a < found.size(); ++a) {
        for (const QString &match : qAsConst(matches.at(a))) {
            for (int b = 0; b < found.size() && retained.at(a); ++b) {
                if (b == a)
                    continue;
                for (const QString &other : qAsConst(matches.at(b))) {
                    if (other.startsWith(match)) {
                        retained[a] = false;
                        break;
                    }
                }
            }
            if (!retained.at(a))
                break;
        }
    }

    QVector<QString> result;
    if (!namesOnly) {
        for (int a = 0; a < found.size(); ++a) {
            if (!retained.at(a))
                continue;
            const JournalInfo &journal = found.at(a);
            for (const QString &match : qAsConst(matches.at(a))) {
                result << match << journal.GetName()
                       << QString::number(journal.GetImpactFactor(), 'g', 6)
                       << journal.GetDiscipline() << journal.GetSubDiscipline();
            }
        }
        return result;
    }

    // Longer names first; equal lengths keep the order they were found in.
    for (int a = 0; a < found.size(); ++a) {
        if (!retained.at(a))
            continue;
        for (int b = a + 1; b < found.size(); ++b) {
            if (retained.at(b) && found.at(a).GetName().size() < found.at(b).GetName().size())
                std::swap(found[a], found[b]);
        }
    }
    for (int a = 0; a < found.size(); ++a) {
        if (!retained.at(a))
            continue;
        const JournalInfo &journal = found.at(a);
        if (result.isEmpty()) {
            refFormat = journal.GetRefFormat();
            discipline = journal.GetDiscipline();
            subDiscipline = journal.GetSubDiscipline();
            impactFactor = journal.GetImpactFactor();
        }
        result.append(journal.GetName());
    }
    return result;
}

QVector<QString> PublicationJournalExtractor2::Extract(const QVector<QString> &lines)
{
    return Extract(JoinBrokenLines(lines));
}
