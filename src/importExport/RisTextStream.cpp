#include "importExport/RisTextStream.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTextCodec>
#include <QTextDecoder>

namespace RisTextStreamDecoding {

const int chunkSize = 64 * 1024;

// Scans the bytes from the device's position on for their encoding. The
// device is left where it was; of a sequential device only what is already
// buffered can be looked at.
void scanEncoding(QIODevice *device, ImportTextDecoder *decoder)
{
    if (device->isSequential()) {
        decoder->scan(device->peek(chunkSize));
        return;
    }
    const qint64 start = device->pos();
    for (;;) {
        const QByteArray chunk = device->read(chunkSize);
        if (chunk.isEmpty())
            break;
        decoder->scan(chunk);
    }
    device->seek(start);
}

} // namespace RisTextStreamDecoding

RisTextStream::RisTextStream(QIODevice *device)
    : m_device(device)
{
    // The byte-order marks of UTF-8, UTF-32 and UTF-16 choose the decoder
    // and are no part of the text.
    const QByteArray head = device->peek(4);
    const char *codecName = nullptr;
    int markLength = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        codecName = "UTF-8";
        markLength = 3;
    } else if (head.startsWith(QByteArray("\xFF\xFE\x00\x00", 4))) {
        codecName = "UTF-32LE";
        markLength = 4;
    } else if (head.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))) {
        codecName = "UTF-32BE";
        markLength = 4;
    } else if (head.startsWith("\xFF\xFE")) {
        codecName = "UTF-16LE";
        markLength = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        codecName = "UTF-16BE";
        markLength = 2;
    }
    if (markLength > 0) {
        device->read(markLength);
    } else if (const char *utf16 = ImportTextDecoder::utf16CodecName(device->peek(4096))) {
        // Some Windows tools write UTF-16 without a mark.
        codecName = utf16;
    } else {
        // Older files without a mark are often Windows-1252 or Latin-1, and
        // some UTF-8 files hold a stray byte of them; read as UTF-8 their
        // letters would become replacement characters.
        RisTextStreamDecoding::scanEncoding(device, &m_fallback);
        codecName = "UTF-8";
        m_useFallback = m_fallback.encoding() != ImportTextDecoder::Utf8;
    }
    m_decoder.reset(QTextCodec::codecForName(codecName)->makeDecoder(QTextCodec::IgnoreHeader));
}

RisTextStream::~RisTextStream() = default;

bool RisTextStream::fillAhead()
{
    while (m_aheadPos >= m_ahead.size()) {
        if (m_deviceAtEnd)
            return false;
        m_ahead.clear();
        m_aheadPos = 0;
        const QByteArray bytes = m_device->read(RisTextStreamDecoding::chunkSize);
        if (bytes.isEmpty()) {
            m_deviceAtEnd = true;
            // A sequence the end cut off, held back from the last chunk.
            if (m_useFallback)
                m_ahead = m_fallback.decode(QByteArray(), true);
            return !m_ahead.isEmpty();
        }
        m_ahead = m_useFallback ? m_fallback.decode(bytes, m_device->atEnd())
                                : m_decoder->toUnicode(bytes);
    }
    return true;
}

QChar RisTextStream::getChar()
{
    const int index = m_pos - m_bufferStart;
    if (index < m_buffer.size()) {
        ++m_pos;
        return m_buffer.at(index);
    }
    // Checked here: the call is costly for every character.
    if (m_aheadPos >= m_ahead.size() && !fillAhead())
        return QChar();
    if (m_buffer.size() >= maxFieldCharacters) {
        overflow(false);
        return QChar();
    }
    const QChar c = m_ahead.at(m_aheadPos++);
    m_buffer.append(c);
    ++m_pos;
    return c;
}

QChar RisTextStream::peekChar()
{
    if (atEnd())
        return QChar();
    const QChar c = getChar();
    ungetChar();
    return c;
}

void RisTextStream::ungetChar()
{
    if (m_pos > m_bufferStart)
        --m_pos;
}

bool RisTextStream::atEnd()
{
    return m_pos - m_bufferStart >= m_buffer.size() && m_aheadPos >= m_ahead.size() && !fillAhead();
}

void RisTextStream::skipWhiteSpace()
{
    while (!atEnd()) {
        if (!getChar().isSpace()) {
            ungetChar();
            return;
        }
    }
}

QString RisTextStream::readLine(int *consumed)
{
    QString line;
    int terminator = 0;
    while (!atEnd()) {
        // A run of the line's characters at once, as far as the limits
        // allow: one at a time, most of an import went into appending them.
        const int index = m_pos - m_bufferStart;
        const bool inBuffer = index < m_buffer.size();
        const int room = inBuffer
                ? maxLineCharacters - line.size()
                : qMin(maxLineCharacters - line.size(), maxFieldCharacters - m_buffer.size());
        const QChar *run
                = inBuffer ? m_buffer.constData() + index : m_ahead.constData() + m_aheadPos;
        const int available
                = qMin(room, inBuffer ? m_buffer.size() - index : m_ahead.size() - m_aheadPos);
        int length = 0;
        while (length < available && run[length] != QLatin1Char('\n')
               && run[length] != QLatin1Char('\r'))
            ++length;
        if (length > 0) {
            line.append(run, length);
            if (!inBuffer) {
                m_buffer.append(run, length);
                m_aheadPos += length;
            }
            m_pos += length;
            continue;
        }
        const QChar c = getChar();
        if (c == QLatin1Char('\n')) {
            terminator = 1;
            break;
        }
        if (c == QLatin1Char('\r')) {
            terminator = 1;
            if (!atEnd()) {
                if (getChar() == QLatin1Char('\n'))
                    terminator = 2;
                else
                    ungetChar();
            }
            break;
        }
        if (line.size() >= maxLineCharacters) {
            overflow(true);
            break;
        }
        line.append(c);
    }
    if (consumed)
        *consumed = line.size() + terminator;
    return line;
}

bool RisTextStream::seek(int position)
{
    if (position < m_bufferStart)
        return false;
    if (position <= m_bufferStart + m_buffer.size()) {
        m_pos = position;
        return true;
    }
    const int start = m_pos;
    while (m_pos < position) {
        if (atEnd()) {
            m_pos = start;
            return false;
        }
        getChar();
    }
    return true;
}

namespace RisTextStreamDecoding {

// Terminators (LF, CRLF or a lone CR) among the first `length` characters;
// a CR at the end counts only when the character after it is no LF.
int countLineTerminators(const QString &text, int length)
{
    int count = 0;
    for (int i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')
            || (c == QLatin1Char('\r')
                && (i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('\n'))))
            ++count;
    }
    return count;
}

} // namespace RisTextStreamDecoding

void RisTextStream::overflow(bool oneLine)
{
    m_overflowLine = lineNumber();
    m_overflowFirstLine = m_overflowLine;
    if (!oneLine) {
        // The field starts where the buffer's text does, after the blank
        // lines before a record.
        int first = 0;
        while (first < m_buffer.size() && m_buffer.at(first).isSpace())
            ++first;
        m_overflowFirstLine = 1 + m_linesBeforeBuffer
                + RisTextStreamDecoding::countLineTerminators(m_buffer, first);
    }
    // Nothing more is read: the stream is at its end for every reader.
    m_ahead.clear();
    m_aheadPos = 0;
    m_deviceAtEnd = true;
}

QString RisTextStream::overflowText() const
{
    if (m_overflowFirstLine == m_overflowLine)
        return QCoreApplication::translate("RisTextStream",
                                           "line %1 is longer than %L2 characters.")
                .arg(m_overflowLine)
                .arg(maxLineCharacters);
    return QCoreApplication::translate("RisTextStream",
                                       "the field on lines %1 to %2 is longer than %L3 "
                                       "characters.")
            .arg(m_overflowFirstLine)
            .arg(m_overflowLine)
            .arg(maxFieldCharacters);
}

int RisTextStream::lineNumber() const
{
    const int length = qMin(m_pos - m_bufferStart, int(m_buffer.size()));
    return 1 + m_linesBeforeBuffer + RisTextStreamDecoding::countLineTerminators(m_buffer, length);
}

void RisTextStream::clearBuffer()
{
    m_linesBeforeBuffer += RisTextStreamDecoding::countLineTerminators(
            m_buffer, qMin(m_pos - m_bufferStart, int(m_buffer.size())));
    m_buffer.remove(0, m_pos - m_bufferStart);
    m_bufferStart = m_pos;
}
