#pragma once

#include "importExport/RisFileParser.h"

// The tagged-line reader for Ovid reprints in Medlars format: two-letter
// tags, each record introduced by a number line such as "<1>".
class OvidMedlarsFileParser : public RisFileParser
{
public:
    explicit OvidMedlarsFileParser(ImportJob::Pointer job);

    Entry parseEntry(RisTextStream *stream) const override;
    bool isValidTagName(const QString &tag) const override;
    bool isReadTag(const QString &tag) const override;

    // The text of an Ovid file in the tagged layout this reader takes, line
    // for line (so warnings keep their line numbers): records of the
    // labelled layout ("Title" on a line of its own, its value indented
    // below) get tags, tag lines lose the indent of files whose lines all
    // start with a space, and single-space tags ("TI - ") get two.
    static QString taggedLayout(const QString &text);
    // Whether the file holds anything taggedLayout changes; a quick look
    // at the bytes, so files in the tagged layout are read at once.
    static bool needsTaggedLayout(const QByteArray &bytes);
    // Whether the line is a record number such as "<1>" or "<1. >".
    static bool isRecordNumberLine(const QString &line);

protected:
    bool startsRecord(const QString &line) const override;

private:
    // Whether the line ahead is a field's tag line; does not move.
    bool nextLineIsField(RisTextStream *stream) const;
    // The lines up to the next blank line, field or record, joined.
    QString readParagraph(RisTextStream *stream) const;
    // Whether the line ahead repeats a tag a record holds once, so that a
    // record without its number line begins there; does not move.
    bool beginsAnotherRecord(RisTextStream *stream, const Entry &entry,
                             const QString &openTag) const;

    void warnOfRecordWithoutNumber(int line) const;

    // The record ended where the next one, without its number line, begins.
    mutable bool m_recordWithoutNumber = false;
    // A record was read: what follows is no header.
    mutable bool m_afterRecord = false;
};
