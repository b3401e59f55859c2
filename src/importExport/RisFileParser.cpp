#include "importExport/RisFileParser.h"

#include <QCoreApplication>
#include <QVector>

#include <algorithm>

#include "importExport/ImportUtilities.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/RisTextStream.h"
#include "shared/log/ApplicationLog.h"

const char *const RisFileParser::RIS_TAG_NAMES[]
        = {"TY", "ID", "T1", "TI", "CT", "T2", "T3", "A1", "AU", "A2", "ED",   "A3", "Y1", "PY",
           "N1", "AB", "N2", "KW", "RP", "JF", "JO", "JA", "J1", "J2", "VL",   "IS", "CP", "SP",
           "EP", "CY", "PB", "SN", "AD", "AV", "M1", "M2", "M3", "U1", "U2",   "U3", "U4", "U5",
           "UR", "L1", "L2", "L3", "L4", "ER", "Y2", "DO", "LA", "ET", "C1",   "C2", "C3", "C4",
           "C5", "C6", "C7", "C8", "IN", "GE", "CA", "DE", "DA", "DB", "DP",   "AN", "ST", "RN",
           "BT", "A4", "TA", "CN", "LB", "NV", "SE", "RI", "OP", "TT", nullptr};

void RisFileParser::Entry::insert(const QString &tag, const QString &value)
{
    FieldValue field;
    field.text = value;
    field.tagIndex = m_fields.size();
    m_fields.insert(tag, field);
}

QStringList RisFileParser::Entry::fields() const
{
    QStringList tags;
    tags.reserve(m_fields.size());
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        tags.append(it.key());
    return tags;
}

QStringList RisFileParser::Entry::fieldValues(const QString &tag) const
{
    // Without a list of one tag: most lookups find nothing.
    auto it = m_fields.constFind(tag);
    if (it == m_fields.cend())
        return {};
    QVector<FieldValue> values;
    for (; it != m_fields.cend() && it.key() == tag; ++it)
        values.append(it.value());
    std::sort(values.begin(), values.end(), tagIndexLessThan);
    return toStringList(values);
}

QStringList RisFileParser::Entry::fieldValues(const QStringList &tags) const
{
    QVector<FieldValue> values;
    for (const QString &tag : tags) {
        for (auto it = m_fields.constFind(tag); it != m_fields.cend() && it.key() == tag; ++it)
            values.append(it.value());
    }
    std::sort(values.begin(), values.end(), tagIndexLessThan);
    return toStringList(values);
}

void RisFileParser::Entry::takeEarliest(const QString &tag, const FieldValue **first) const
{
    for (auto it = m_fields.constFind(tag); it != m_fields.cend() && it.key() == tag; ++it) {
        if (!*first || it.value().tagIndex < (*first)->tagIndex)
            *first = &it.value();
    }
}

QString RisFileParser::Entry::firstValue(const QString &tag) const
{
    const FieldValue *first = nullptr;
    takeEarliest(tag, &first);
    return first ? first->text : QString();
}

QString RisFileParser::Entry::firstValue(const QStringList &tags) const
{
    const FieldValue *first = nullptr;
    for (const QString &tag : tags)
        takeEarliest(tag, &first);
    return first ? first->text : QString();
}

RisFileParser::RisFileParser(ImportJob::Pointer job)
    : m_job(job)
{ }

RisFileParser::~RisFileParser() = default;

quint32 RisFileParser::tagKey(const QString &tag)
{
    if (tag.size() > 4)
        return 0;
    quint32 key = 0;
    for (const QChar c : tag) {
        if (c.unicode() > 0x7F)
            return 0;
        key = (key << 8) | c.unicode();
    }
    return key;
}

std::vector<quint32> RisFileParser::tagKeys(std::initializer_list<const char *> tags)
{
    std::vector<quint32> keys;
    keys.reserve(tags.size());
    for (const char *tag : tags)
        keys.push_back(tagKey(QLatin1String(tag)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool RisFileParser::tagKeysContain(const std::vector<quint32> &keys, const QString &tag)
{
    const quint32 key = tagKey(tag);
    return key != 0 && std::binary_search(keys.cbegin(), keys.cend(), key);
}

bool RisFileParser::isValidTagName(const QString &tag) const
{
    // Looked up by their letters as one number: every line's tag is.
    static const std::vector<quint32> keys = [] {
        std::vector<quint32> known;
        for (const char *const *name = RIS_TAG_NAMES; *name; ++name)
            known.push_back(tagKey(QLatin1String(*name)));
        std::sort(known.begin(), known.end());
        return known;
    }();
    return tagKeysContain(keys, tag);
}

bool RisFileParser::isReadTag(const QString &tag) const
{
    return isValidTagName(tag);
}

void RisFileParser::countTagsLeftOut(const QStringList &leftOut) const
{
    for (const QString &tag : leftOut)
        ++m_tagsLeftOut[tag];
}

void RisFileParser::reportTagsLeftOut() const
{
    if (!m_tagsLeftOut.isEmpty())
        addWarning(QCoreApplication::translate("RisFileParser", "Tags not imported: %1")
                           .arg(ImportUtilities::countedNames(m_tagsLeftOut)));
}

bool RisFileParser::startsRecord(const QString &line) const
{
    Q_UNUSED(line)
    return false;
}

void RisFileParser::addWarning(const QString &warning) const
{
    if (m_job)
        m_job->addWarning(warning);
}

void RisFileParser::reportEncoding(const RisTextStream &stream) const
{
    const QString warning = stream.encodingWarning();
    if (!warning.isEmpty())
        addWarning(warning);
}

bool RisFileParser::refuseOverflow(const RisTextStream &stream) const
{
    if (!stream.overflowed())
        return false;
    if (m_job)
        m_job->refuse(stream.overflowText());
    return true;
}

QString RisFileParser::parseTag(const QString &line)
{
    if (!line.contains(QLatin1Char('-')))
        return QString();
    int end = 0;
    while (end < line.size() && line.at(end).isLetterOrNumber())
        ++end;
    if (end == 0)
        return QString();
    int next = end;
    while (next < line.size() && line.at(next).isSpace())
        ++next;
    if (next >= line.size() || line.at(next) != QLatin1Char('-'))
        return QString();
    return line.left(end);
}

bool RisFileParser::isRisTagLine(const QString &line)
{
    const auto tagCharacter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
    };
    return line.size() >= 5 && tagCharacter(line.at(0)) && tagCharacter(line.at(1))
            && line.midRef(2, 3) == QLatin1String("  -")
            && (line.size() == 5 || line.at(5) == QLatin1Char(' '));
}

QPair<QString, QString> RisFileParser::parseField(RisTextStream *stream,
                                                  NewLinesPolicy policy) const
{
    int consumed = 0;
    const QString line = stream->readLine(&consumed);
    const QString tag = parseTag(line);
    if (tag.isEmpty()) {
        if (!line.trimmed().isEmpty()) {
            // The stream stands after the line's terminator, if it had one.
            const int lineNumber = stream->lineNumber() - (consumed > line.size() ? 1 : 0);
            addWarning(QCoreApplication::translate("RisFileParser",
                                                   "RIS entry is not valid: %1 (line %2)")
                               .arg(line)
                               .arg(lineNumber));
        }
        stream->clearBuffer();
        return {};
    }
    int start = line.indexOf(QLatin1Char('-'), tag.size()) + 1;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    QString value = line.mid(start);

    // A RIS tag kept in a labelled note line keeps its lines too (an
    // address on two lines); the MEDLINE formats wrap long lines instead.
    // Looked up at the first continuation line: most fields have none.
    int lineFeedJoin = -1;
    int nextLineStart = stream->pos();
    while (!stream->atEnd()) {
        int consumed = 0;
        const QString next = stream->readLine(&consumed);
        const QString nextTag = parseTag(next);
        if ((!nextTag.isEmpty() && isValidTagName(nextTag)) || isRisTagLine(next)
            || (next.isEmpty() && policy == StopAtEmptyLine) || startsRecord(next)) {
            stream->seek(nextLineStart);
            break;
        }
        // A RIS keyword line's further lines are keywords of their own, as
        // writers that keep keywords one a line put them; an indented one
        // is the rest of a keyword its writer wrapped.
        const bool keywords = policy == KeepEmptyLines && tag == QLatin1String("KW");
        if (lineFeedJoin < 0)
            lineFeedJoin = tag == QLatin1String("N1") || tag == QLatin1String("N2")
                    || tag == QLatin1String("RN")
                    || (policy == KeepEmptyLines && RisImportPlugin::noteTagRow(tag) >= 0);
        const bool wrapped
                = keywords && !next.isEmpty() && next.at(0).isSpace() && !next.trimmed().isEmpty();
        value.append((lineFeedJoin || keywords) && !wrapped ? QLatin1Char('\n') : QLatin1Char(' '));
        value.append(next.trimmed());
        nextLineStart += consumed;
    }
    stream->clearBuffer();
    return {tag, value};
}

bool RisFileParser::startsNextRecord(RisTextStream *stream)
{
    if (stream->peekChar() != QLatin1Char('T'))
        return false;
    const int start = stream->pos();
    const QString line = stream->readLine();
    stream->seek(start);
    return parseTag(line) == QLatin1String("TY");
}

RisFileParser::Entry RisFileParser::parseEntry(RisTextStream *stream) const
{
    stream->skipWhiteSpace();
    Entry entry;
    QStringList leftOut;
    QString tag;
    bool typed = false;
    const int firstLine = stream->lineNumber();
    while (tag != QLatin1String("ER") && !stream->atEnd()) {
        // Tag lines outside a record, before the first "TY" or between an
        // "ER" and the next (a stray title left from editing), belong to no
        // record: joined to the next one, their values would win over its own.
        if (!typed && !entry.isEmpty() && startsNextRecord(stream)) {
            addWarning(QCoreApplication::translate(
                               "RisFileParser",
                               "Lines %1 to %2 belong to no RIS record and were skipped.")
                               .arg(firstLine)
                               .arg(stream->lineNumber() - 1));
            return Entry();
        }
        if (typed && startsNextRecord(stream)) {
            // Without its "ER" line a record would swallow the next one.
            addWarning(QCoreApplication::translate(
                               "RisFileParser",
                               "The RIS record before line %1 has no 'ER' tag; it ends there.")
                               .arg(stream->lineNumber()));
            break;
        }
        const QPair<QString, QString> field = parseField(stream, KeepEmptyLines);
        tag = field.first;
        if (tag.isEmpty())
            continue;
        if (tag == QLatin1String("TY"))
            typed = true;
        else if (entry.isEmpty())
            LOG << "RIS entries should begin with a 'TY' tag";
        if (stream->atEnd() && tag != QLatin1String("ER"))
            LOG << "RIS entries should end with an 'ER' tag";
        noteTag(tag, &leftOut);
        entry.insert(tag, field.second);
    }
    if (!typed && tag != QLatin1String("ER") && !entry.isEmpty()) {
        // Stray lines after the last record: no record of their own.
        addWarning(QCoreApplication::translate(
                           "RisFileParser",
                           "Lines %1 to %2 belong to no RIS record and were skipped.")
                           .arg(firstLine)
                           .arg(stream->lineNumber()));
        return Entry();
    }
    countTagsLeftOut(leftOut);
    return entry;
}
