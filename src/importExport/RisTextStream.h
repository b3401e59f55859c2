#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "importExport/ImportTextDecoder.h"

class QIODevice;
class QTextDecoder;

// A character reader over a device for the tagged-line readers: decodes the
// text (UTF-8 unless a byte-order mark says otherwise), keeps what was read
// since the last clearBuffer() and can step back over it, so a parser can
// look one line ahead. Positions count UTF-16 code units from the start.
class RisTextStream
{
public:
    // The device must be open for reading; it is not owned.
    explicit RisTextStream(QIODevice *device);
    ~RisTextStream();

    RisTextStream(const RisTextStream &) = delete;
    RisTextStream &operator=(const RisTextStream &) = delete;

    // The null character at the end, without moving.
    QChar getChar();
    QChar peekChar();
    void ungetChar();
    int pos() const { return m_pos; }
    bool atEnd();
    void skipWhiteSpace();
    // Without its terminator (LF, CRLF or a lone CR); *consumed receives the
    // length of the line plus that of its terminator.
    QString readLine(int *consumed = nullptr);
    // False, without moving, for a position before the buffer's start or
    // past the end of the data.
    bool seek(int position);
    void clearBuffer();
    // The 1-based number of the line holding the current position.
    int lineNumber() const;

    // The most characters of one line, and of one field with its
    // continuation lines: far beyond the longest field of any real file;
    // past them the data is not a tagged-line file at all.
    static const int maxLineCharacters = 16 * 1024 * 1024;
    static const int maxFieldCharacters = 2 * maxLineCharacters;
    // Whether a line or a field grew past its bound. The stream
    // then stands at its end; readers stop and import nothing of it.
    bool overflowed() const { return m_overflowLine > 0; }
    // Which line or field was too long, for the import's error.
    QString overflowText() const;

    // For data without a byte-order mark that is not valid UTF-8, the
    // sentence that says how it was read; empty otherwise. Complete once
    // the stream is at its end.
    QString encodingWarning() const { return m_useFallback ? m_fallback.warning() : QString(); }

private:
    bool fillAhead();
    void overflow(bool oneLine);

    QIODevice *m_device;
    std::unique_ptr<QTextDecoder> m_decoder;
    QString m_buffer;
    // Decoded from the device but not read yet.
    QString m_ahead;
    int m_aheadPos = 0;
    int m_bufferStart = 0;
    int m_pos = 0;
    // Line terminators in the text before m_bufferStart.
    int m_linesBeforeBuffer = 0;
    bool m_deviceAtEnd = false;
    // Decodes data that is not valid UTF-8, in place of m_decoder.
    ImportTextDecoder m_fallback;
    bool m_useFallback = false;
    // The line being read when the buffer overflowed, and the first line of
    // the text it held; 0 before.
    int m_overflowLine = 0;
    int m_overflowFirstLine = 0;
};
