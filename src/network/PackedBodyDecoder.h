#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Unpacks a body sent with "Content-Encoding: gzip" or "deflate" (though
// the program asks for the body as it is) while it arrives, in pieces of a
// bounded size: whoever takes the pieces counts, and limits, what the body
// unpacks to, never what it was packed into.
class PackedBodyDecoder
{
public:
    enum Encoding { Identity, Gzip, Deflate, Unknown };

    // The encoding a Content-Encoding value names; Unknown for any other,
    // or for more than one.
    static Encoding encodingOf(const QByteArray &contentEncoding);

    explicit PackedBodyDecoder(Encoding encoding);
    ~PackedBodyDecoder();
    PackedBodyDecoder(const PackedBodyDecoder &) = delete;
    PackedBodyDecoder &operator=(const PackedBodyDecoder &) = delete;

    // Takes each piece unpacked; false stops the unpacking.
    using Sink = std::function<bool(const char *data, qint64 size)>;
    // Unpacks the bytes; false when they do not unpack (error() says why)
    // or the sink stopped.
    bool decode(const char *data, qint64 size, const Sink &sink);
    // Whether the packed stream came to its end.
    bool ended() const { return m_ended; }
    QString error() const { return m_error; }

private:
    bool start(int windowBits);

    struct Stream;
    std::unique_ptr<Stream> m_stream;
    Encoding m_encoding;
    bool m_ended = false;
    bool m_unpackedAny = false;
    bool m_triedRaw = false;
    QString m_error;
};
