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

    // For data without a byte-order mark that is not valid UTF-8, the
    // sentence that says how it was read; empty otherwise. Complete once
    // the stream is at its end.
    QString encodingWarning() const { return m_useFallback ? m_fallback.warning() : QString(); }

private:
    bool fillAhead();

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
};
