#pragma once

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

#include "importExport/ImportJob.h"
#include "importExport/RisTextStream.h"

class RisTextStream;

// Turns the tagged lines of a RIS file ("TY  - JOUR") into records of tag
// and values; the PubMed and Ovid readers change the record boundaries and
// the tag test. Malformed lines become warnings on the job.
class RisFileParser
{
public:
    enum NewLinesPolicy { StopAtEmptyLine = 0, KeepEmptyLines = 1 };

    // One record: every field under its tag, in file order.
    class Entry
    {
    public:
        struct FieldValue
        {
            QString text;
            // The field's place in its record, whatever its tag.
            int tagIndex = 0;
        };

        void insert(const QString &tag, const QString &value);
        // A tag that occurs three times is listed three times.
        QStringList fields() const;
        QStringList fieldValues(const QString &tag) const;
        // The values of all the tags, merged in file order.
        QStringList fieldValues(const QStringList &tags) const;
        // Null when there is none.
        QString firstValue(const QString &tag) const;
        QString firstValue(const QStringList &tags) const;
        bool isEmpty() const { return m_fields.isEmpty(); }
        // Calls f(tag, value) for every field, in no particular order.
        template<typename F>
        void forEachField(F f) const
        {
            for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
                f(it.key(), it.value());
        }

        // The canonical folder of the imported file, for relative links.
        void setRootDir(const QString &rootDir) { m_rootDir = rootDir; }
        QString rootDir() const { return m_rootDir; }

        static bool tagIndexLessThan(const FieldValue &a, const FieldValue &b)
        {
            return a.tagIndex < b.tagIndex;
        }
        template<typename Container>
        static QStringList toStringList(const Container &values)
        {
            QStringList texts;
            texts.reserve(int(values.size()));
            for (const FieldValue &value : values)
                texts.append(value.text);
            return texts;
        }

    private:
        // Points first at the tag's earliest field when it precedes first.
        void takeEarliest(const QString &tag, const FieldValue **first) const;

        QMultiHash<QString, FieldValue> m_fields;
        QString m_rootDir;
    };

    static const char *const RIS_TAG_NAMES[];

    explicit RisFileParser(ImportJob::Pointer job);
    virtual ~RisFileParser();

    // An empty entry when no field was found.
    virtual Entry parseEntry(RisTextStream *stream) const;
    virtual bool isValidTagName(const QString &tag) const;
    // Whether the import reads the tag's fields, or they hold only the
    // writer's record keeping; the others are named in one warning.
    virtual bool isReadTag(const QString &tag) const;

    // The tag (empty for a line without one) and the value of one field,
    // continuation lines included.
    QPair<QString, QString> parseField(RisTextStream *stream, NewLinesPolicy policy) const;
    static QString parseTag(const QString &line);
    // Whether the line has the form every RIS writer uses for a field: two
    // capital letters or digits, two spaces, a hyphen and a space (or the
    // line's end). Such a line never continues the field before it, even
    // when its tag is not one this reader knows.
    static bool isRisTagLine(const QString &line);

    // Tells the job when the data was not all read as UTF-8; called once
    // the stream is at its end.
    void reportEncoding(const RisTextStream &stream) const;
    // When a line or field of the stream was too long to hold, refuses the
    // job's import with the stream's reason and returns true.
    bool refuseOverflow(const RisTextStream &stream) const;
    // The tags no field reads, each with the number of records that held
    // it; counted as the records are read.
    const QMap<QString, int> &tagsLeftOut() const { return m_tagsLeftOut; }
    // Names them, with their counts, in one warning on the job.
    void reportTagsLeftOut() const;

    // A tag of up to four Latin letters or digits as one number; zero for
    // any other.
    static quint32 tagKey(const QString &tag);
    // The keys of the tags, sorted for tagKeysContain.
    static std::vector<quint32> tagKeys(std::initializer_list<const char *> tags);
    static bool tagKeysContain(const std::vector<quint32> &keys, const QString &tag);

protected:
    // Whether a line ends the field before it although it carries no tag:
    // the first line of the next record in formats that number them.
    virtual bool startsRecord(const QString &line) const;

    void addWarning(const QString &warning) const;
    // Notes the tag of a field put into the record being read when no
    // field reads it; few records hold one, so no set is made for them.
    void noteTag(const QString &tag, QStringList *leftOut) const
    {
        if (!isReadTag(tag) && !leftOut->contains(tag))
            leftOut->append(tag);
    }
    // Counts the noted tags of a record the import keeps.
    void countTagsLeftOut(const QStringList &leftOut) const;
    // Whether the line ahead is the "TY" line of a record; does not move.
    static bool startsNextRecord(RisTextStream *stream);

private:
    ImportJob::Pointer m_job;
    mutable QMap<QString, int> m_tagsLeftOut;
};

// Reads every entry of a tagged-line file with the given parser and converts
// each non-empty one, in file order.
template<typename Parser, typename Convert>
QList<Document::Pointer> importTaggedLineEntries(const ImportJob::Pointer &job, QIODevice *device,
                                                 Convert convert)
{
    RisTextStream stream(device);
    Parser parser(job);
    QList<Document::Pointer> documents;
    while (!stream.atEnd()) {
        const RisFileParser::Entry entry = parser.parseEntry(&stream);
        if (!entry.isEmpty())
            documents.append(convert(entry));
    }
    if (parser.refuseOverflow(stream))
        return {};
    parser.reportEncoding(stream);
    parser.reportTagsLeftOut();
    return documents;
}
