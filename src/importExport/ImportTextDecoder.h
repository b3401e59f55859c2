#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Decodes imported text files that carry no byte-order mark: UTF-8 as it
// is; a UTF-8 file with a few stray bytes keeps its UTF-8 and reads only
// those bytes as Windows-1252, noting their lines; any other file is read
// as Windows-1252 (which covers Latin-1). Fed in chunks, in order.
class ImportTextDecoder
{
public:
    enum Encoding { Utf8, Utf8WithStrayBytes, Windows1252 };

    // Counts the bytes' valid multi-byte UTF-8 sequences and the bytes that
    // are no UTF-8; call for every chunk, then encoding().
    void scan(const QByteArray &bytes);
    // UTF-8 with stray bytes when the valid sequences, those that would
    // read as misread UTF-8 counted twice, outnumber the stray bytes.
    Encoding encoding() const;

    // The text of the next chunk; a sequence cut off at its end is decoded
    // with the next one, or as stray bytes when last is true.
    QString decode(const QByteArray &bytes, bool last);
    // The 1-based lines of the stray bytes decode() met, in order.
    const QList<int> &strayByteLines() const { return m_strayLines; }

    // A sentence for the import's warnings, or an empty one for UTF-8.
    QString warning() const;

    // The UTF-16 codec the bytes are in, by their byte-order mark or,
    // without one, by the zero bytes ASCII text has on one side in UTF-16;
    // null for any other text.
    static const char *utf16CodecName(const QByteArray &bytes);

    // The text of the whole of a file's bytes and the warning to give.
    static QString decodeAll(const QByteArray &bytes, QString *warning);

private:
    // Bytes held back from the last chunk of scan() and decode().
    QByteArray m_scanPending;
    QByteArray m_pending;
    qint64 m_validSequences = 0;
    // Those of the valid sequences that read as misread UTF-8 in
    // Windows-1252.
    qint64 m_mojibakeSequences = 0;
    qint64 m_strayBytes = 0;
    int m_line = 1;
    QList<int> m_strayLines;
};
