#include "importExport/OvidMedlarsFileParser.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegExp>
#include <QStringList>

#include "importExport/RisTextStream.h"

OvidMedlarsFileParser::OvidMedlarsFileParser(ImportJob::Pointer job)
    : RisFileParser(job)
{ }

bool OvidMedlarsFileParser::isValidTagName(const QString &tag) const
{
    return tag.size() == 2;
}

bool OvidMedlarsFileParser::isReadTag(const QString &tag) const
{
    // The tags the import reads, and the database's record keeping (its
    // version, journal code, subset, dates of entry, revision and update).
    static const std::vector<quint32> keys
            = tagKeys({"ST", "UI", "FA", "AU", "ED", "IN", "TI", "NJ", "AB", "DO", "DI",
                       "ES", "IL", "CP", "LG", "VO", "IP", "PG", "PB", "DP", "YR", "SO",
                       "PT", "EL", "XL", "UR", "VN", "JC", "SB", "EZ", "DA", "RD", "UP"});
    return tagKeysContain(keys, tag);
}

bool OvidMedlarsFileParser::startsRecord(const QString &line) const
{
    return isRecordNumberLine(line);
}

bool OvidMedlarsFileParser::isRecordNumberLine(const QString &line)
{
    // "<1>" or, as most exports number them, "<1. >"; files whose lines all
    // start with a space indent them too.
    // Blanks after the number ("<1336>  ") are common too.
    const QString trimmed = line.trimmed();
    if (trimmed.size() < 3 || trimmed.at(0) != QLatin1Char('<')
        || trimmed.at(trimmed.size() - 1) != QLatin1Char('>'))
        return false;
    static const QRegExp number(QStringLiteral("<[0-9]+(\\. ?)?>"));
    return QRegExp(number).exactMatch(trimmed);
}

namespace OvidMedlarsLayout {

int indentOf(const QString &line)
{
    int indent = 0;
    while (indent < line.size() && line.at(indent).isSpace())
        ++indent;
    return indent;
}

// A tag line once its indent is gone: "TI  - x", "TI - x" or "TI  -".
bool isTagLine(const QStringRef &line)
{
    int end = 0;
    while (end < line.size() && end < 4
           && ((line.at(end) >= QLatin1Char('A') && line.at(end) <= QLatin1Char('Z'))
               || (line.at(end) >= QLatin1Char('0') && line.at(end) <= QLatin1Char('9'))))
        ++end;
    if (end < 2)
        return false;
    int spaces = 0;
    while (end + spaces < line.size() && line.at(end + spaces) == QLatin1Char(' '))
        ++spaces;
    const int dash = end + spaces;
    return spaces >= 1 && spaces <= 2 && dash < line.size() && line.at(dash) == QLatin1Char('-')
            && (dash + 1 == line.size() || line.at(dash + 1) == QLatin1Char(' '));
}

// The tag of a field label of the labelled layout; empty for labels whose
// values are not read.
QString tagOfLabel(const QString &label)
{
    static const QHash<QString, QString> tags {
            {QStringLiteral("unique identifier"), QStringLiteral("UI")},
            {QStringLiteral("accession number"), QStringLiteral("UI")},
            {QStringLiteral("status"), QStringLiteral("ST")},
            {QStringLiteral("authors"), QStringLiteral("AU")},
            {QStringLiteral("author"), QStringLiteral("AU")},
            {QStringLiteral("authors full name"), QStringLiteral("FA")},
            {QStringLiteral("editors"), QStringLiteral("ED")},
            {QStringLiteral("editor"), QStringLiteral("ED")},
            {QStringLiteral("institution"), QStringLiteral("IN")},
            {QStringLiteral("title"), QStringLiteral("TI")},
            {QStringLiteral("source"), QStringLiteral("SO")},
            {QStringLiteral("journal name"), QStringLiteral("NJ")},
            {QStringLiteral("nlm journal name"), QStringLiteral("NJ")},
            {QStringLiteral("volume"), QStringLiteral("VO")},
            {QStringLiteral("issue"), QStringLiteral("IP")},
            {QStringLiteral("pagination"), QStringLiteral("PG")},
            {QStringLiteral("page"), QStringLiteral("PG")},
            {QStringLiteral("pages"), QStringLiteral("PG")},
            {QStringLiteral("publisher"), QStringLiteral("PB")},
            {QStringLiteral("abstract"), QStringLiteral("AB")},
            {QStringLiteral("digital object identifier"), QStringLiteral("DO")},
            {QStringLiteral("doi"), QStringLiteral("DO")},
            {QStringLiteral("doi number"), QStringLiteral("DO")},
            {QStringLiteral("electronic issn"), QStringLiteral("ES")},
            {QStringLiteral("linking issn"), QStringLiteral("IL")},
            {QStringLiteral("issn electronic"), QStringLiteral("ES")},
            {QStringLiteral("issn linking"), QStringLiteral("IL")},
            {QStringLiteral("issn"), QStringLiteral("IL")},
            {QStringLiteral("country of publication"), QStringLiteral("CP")},
            {QStringLiteral("language"), QStringLiteral("LG")},
            {QStringLiteral("publication type"), QStringLiteral("PT")},
            {QStringLiteral("year of publication"), QStringLiteral("YR")},
            {QStringLiteral("date of publication"), QStringLiteral("DP")},
            {QStringLiteral("url"), QStringLiteral("UR")},
            {QStringLiteral("link to the ovid full text or citation"), QStringLiteral("XL")}};
    QString key = label.trimmed().toLower();
    if (key.endsWith(QLatin1Char(':')))
        key.chop(1);
    return tags.value(key);
}

// Fields whose value lines are a value each (one person a line).
bool isListTag(const QString &tag)
{
    return tag == QLatin1String("AU") || tag == QLatin1String("FA") || tag == QLatin1String("ED")
            || tag == QLatin1String("UR");
}

} // namespace OvidMedlarsLayout

bool OvidMedlarsFileParser::needsTaggedLayout(const QByteArray &bytes)
{
    const auto isTagCharacter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    const int size = bytes.size();
    const char *data = bytes.constData();
    bool afterNumber = false;
    int start = 0;
    while (start < size) {
        int end = start;
        // Lines end in LF, CR LF or, from older Mac tools, a lone CR.
        while (end < size && data[end] != '\n' && data[end] != '\r')
            ++end;
        const int lineEnd = end;
        int indent = start;
        while (indent < lineEnd && (data[indent] == ' ' || data[indent] == '\t'))
            ++indent;
        if (indent < lineEnd) {
            int tag = indent;
            while (tag < lineEnd && tag - indent < 4 && isTagCharacter(data[tag]))
                ++tag;
            int spaces = tag;
            while (spaces < lineEnd && data[spaces] == ' ')
                ++spaces;
            const bool tagLine = tag - indent >= 2 && spaces - tag >= 1 && spaces - tag <= 2
                    && spaces < lineEnd && data[spaces] == '-';
            const bool numberLine = data[indent] == '<' && indent + 1 < lineEnd
                    && data[indent + 1] >= '0' && data[indent + 1] <= '9';
            // Indented numbers or tags, single-space tags, or a record that
            // opens with something other than a tag (a field label).
            if ((indent > start && (numberLine || (tagLine && afterNumber)))
                || (tagLine && spaces - tag == 1) || (afterNumber && !tagLine && !numberLine))
                return true;
            afterNumber = numberLine;
        }
        start = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
    }
    return false;
}

QString OvidMedlarsFileParser::taggedLayout(const QString &text)
{
    using namespace OvidMedlarsLayout;
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    const int count = lines.size();
    int i = 0;
    while (i < count) {
        if (!isRecordNumberLine(lines.at(i))) {
            ++i;
            continue;
        }
        // The record runs to the next number line.
        int end = i + 1;
        while (end < count && !isRecordNumberLine(lines.at(end)))
            ++end;
        int first = i + 1;
        while (first < end && lines.at(first).trimmed().isEmpty())
            ++first;
        if (first < end) {
            const int indent = indentOf(lines.at(first));
            int second = first + 1;
            while (second < end && lines.at(second).trimmed().isEmpty())
                ++second;
            const bool tagged = isTagLine(lines.at(first).midRef(indent));
            if (tagged) {
                for (int line = first; line < end; ++line) {
                    QString &current = lines[line];
                    if (indentOf(current) != indent || !isTagLine(current.midRef(indent)))
                        continue;
                    current.remove(0, indent);
                    // "TI - x" as "TI  - x".
                    const int dash = current.indexOf(QLatin1Char('-'));
                    if (dash > 0 && current.at(dash - 2) != QLatin1Char(' '))
                        current.insert(dash, QLatin1Char(' '));
                }
            } else if (second < end && indentOf(lines.at(second)) > indent) {
                // The labelled layout: labels at the record's indent, their
                // values deeper. Label lines become blank lines, which the
                // reader takes as part of the field before.
                QString tag;
                bool firstValue = true;
                for (int line = first; line < end; ++line) {
                    QString &current = lines[line];
                    const QString trimmed = current.trimmed();
                    if (trimmed.isEmpty())
                        continue;
                    if (indentOf(current) <= indent) {
                        tag = tagOfLabel(trimmed);
                        firstValue = true;
                        current.clear();
                    } else if (tag.isEmpty()) {
                        current.clear();
                    } else if (firstValue || isListTag(tag)) {
                        current = tag + QLatin1String("  - ") + trimmed;
                        firstValue = false;
                    } else {
                        current = QLatin1String("      ") + trimmed;
                    }
                }
            }
        }
        i = end;
    }
    return lines.join(QLatin1Char('\n'));
}

bool OvidMedlarsFileParser::nextLineIsField(RisTextStream *stream) const
{
    const int start = stream->pos();
    const QString line = stream->readLine();
    stream->seek(start);
    const QString tag = parseTag(line);
    return !tag.isEmpty() && isValidTagName(tag);
}

RisFileParser::Entry OvidMedlarsFileParser::parseEntry(RisTextStream *stream) const
{
    stream->skipWhiteSpace();
    Entry entry;
    // Whatever comes before the record's number line (a header) is skipped;
    // a record found without one, as the last one ended, begins at once.
    bool numbered = m_recordWithoutNumber;
    m_recordWithoutNumber = false;
    // Line by line: a long header is no field to hold. After a record, a
    // field's line is a record whose number line is missing or damaged.
    while (!numbered && !stream->atEnd()) {
        const int start = stream->pos();
        const int line = stream->lineNumber();
        const QString text = stream->readLine();
        numbered = startsRecord(text);
        if (!numbered && m_afterRecord) {
            const QString tag = parseTag(text);
            if (!tag.isEmpty() && isValidTagName(tag) && stream->seek(start)) {
                numbered = true;
                warnOfRecordWithoutNumber(line);
                break;
            }
        }
        stream->clearBuffer();
    }
    if (!numbered)
        return entry;

    // The field read last stays open for the paragraphs that follow it.
    QPair<QString, QString> field;
    QStringList leftOut;
    while (!stream->atEnd()) {
        // Blank lines inside a record end no field and no record: only the
        // next number line does.
        stream->skipWhiteSpace();
        // A record whose last field runs straight into the next number line
        // ends there, so the next record stays a document of its own.
        if (stream->atEnd()
            || (!field.first.isEmpty() && stream->peekChar() == QLatin1Char('<')))
            break;
        if (!field.first.isEmpty() && !nextLineIsField(stream)) {
            // Text after a blank line that is no field: the field's next
            // paragraph.
            field.second += QLatin1String("\n\n") + readParagraph(stream);
            continue;
        }
        if (!field.first.isEmpty() && beginsAnotherRecord(stream, entry, field.first)) {
            m_recordWithoutNumber = true;
            warnOfRecordWithoutNumber(stream->lineNumber());
            break;
        }
        if (!field.first.isEmpty()) {
            noteTag(field.first, &leftOut);
            entry.insert(field.first, field.second);
        }
        field = parseField(stream, StopAtEmptyLine);
        if (field.first.isEmpty())
            break;
    }
    if (!field.first.isEmpty()) {
        noteTag(field.first, &leftOut);
        entry.insert(field.first, field.second);
    }
    countTagsLeftOut(leftOut);
    // A record refused at its first line is skipped to the next number line,
    // as its warning says.
    m_afterRecord = !entry.isEmpty();
    return entry;
}

void OvidMedlarsFileParser::warnOfRecordWithoutNumber(int line) const
{
    addWarning(QCoreApplication::translate("OvidMedlarsFileParser",
                                           "The Ovid record on line %1 has no number line; it "
                                           "is read as a record of its own.")
                       .arg(line));
}

bool OvidMedlarsFileParser::beginsAnotherRecord(RisTextStream *stream, const Entry &entry,
                                                const QString &openTag) const
{
    // A record has one identifier and one title: a second one is the next
    // record, whose number line is missing.
    const int start = stream->pos();
    const QString tag = parseTag(stream->readLine());
    stream->seek(start);
    if (tag != QLatin1String("UI") && tag != QLatin1String("TI"))
        return false;
    return tag == openTag || !entry.firstValue(tag).isNull();
}

QString OvidMedlarsFileParser::readParagraph(RisTextStream *stream) const
{
    QString paragraph = stream->readLine().trimmed();
    while (!stream->atEnd()) {
        const int start = stream->pos();
        const QString line = stream->readLine();
        const QString tag = parseTag(line);
        if (line.trimmed().isEmpty() || (!tag.isEmpty() && isValidTagName(tag))
            || startsRecord(line)) {
            stream->seek(start);
            break;
        }
        paragraph += QLatin1Char(' ') + line.trimmed();
    }
    stream->clearBuffer();
    return paragraph;
}
