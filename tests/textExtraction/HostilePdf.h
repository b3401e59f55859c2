#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Writes PDFs of the shapes hostile files take: streams that inflate to
// gigabytes from a few megabytes (made on the fly, never stored), objects
// kept in object streams, pages that share their fonts and forms. Object 1
// is the catalog and object 2 the page tree; the rest is what a test adds.
class HostilePdf
{
public:
    static constexpr quint64 mib = quint64(1) << 20;
    static constexpr quint64 gib = quint64(1) << 30;

    // A zlib stream that inflates to the prefix, that many zero bytes and
    // the suffix; a gigabyte of zeros takes about a megabyte.
    static QByteArray deflated(const QByteArray &prefix, quint64 zeros = 0,
                               const QByteArray &suffix = QByteArray());

    // The standard Helvetica as the font resource /F1, for the text outside
    // the hostile parts.
    static QByteArray plainFont();
    // A line of text at that height in the font resource.
    static QByteArray textAt(int y, const QByteArray &text, const QByteArray &font = "/F1");

    // Adds an object written as given; its number.
    int add(const QByteArray &object);
    // Adds a stream of the given dictionary entries and stored bytes, the
    // length added.
    int addStream(const QByteArray &entries, const QByteArray &stored);
    // Adds a deflated stream of the entries that inflates as deflated() says.
    int addDeflatedStream(const QByteArray &entries, const QByteArray &prefix, quint64 zeros = 0,
                          const QByteArray &suffix = QByteArray());
    // Adds a page of the resources (a dictionary) and content streams.
    int addPage(const QByteArray &resources, const QList<int> &contents);
    // A font dictionary of the subtype whose descriptor names the file under
    // the key (FontFile, FontFile2, FontFile3).
    QByteArray fontWithFile(const QByteArray &subtype, const QByteArray &key, int file);
    // Adds a page with a line in the font of that file and a line "plain
    // text" in /F1.
    void addFontFilePage(const QByteArray &subtype, const QByteArray &key, int file);
    // The same for a deflated file of the entries that inflates as
    // deflated() says.
    void addDeflatedFontFilePage(const QByteArray &subtype, const QByteArray &key,
                                 const QByteArray &entries, const QByteArray &prefix,
                                 quint64 zeros);
    // Adds a page with the line "plain text" in /F1 alone.
    void addPlainPage();
    // Gives the catalog a metadata packet that inflates to its start and
    // that many zero bytes.
    void setDeflatedMetadata(quint64 zeros);
    // Adds the pages, each with three fonts of the subtype whose files of
    // the header and that many zero bytes all the pages share, and a line
    // "page N" of its own.
    void addSharedFontPages(int pages, const QByteArray &subtype, const QByteArray &key,
                            const QByteArray &header, quint64 zeros);
    // Keeps the objects (none of them a stream) in one object stream whose
    // data runs on into that many zero bytes; needs a cross-reference stream.
    void compressObjects(const QList<int> &objects, quint64 zerosAfter = 0);
    void setCrossReferenceStream(bool stream) { m_crossReferenceStream = stream; }
    // Entries of the catalog besides its page tree.
    void setCatalogEntries(const QByteArray &entries) { m_catalogEntries = entries; }
    // The cross-reference stream's entries deflated and run on into that
    // many zero bytes.
    void setCrossReferenceZeros(quint64 zeros) { m_crossReferenceZeros = zeros; }

    bool write(const QString &path) const;

    // Bounds the address space of this process (a test's child) to what it
    // holds now and that many bytes more: a reader that holds what it
    // inflates dies there rather than eating the machine.
    static void boundAddressSpace(quint64 extra);

private:
    QList<QByteArray> m_objects {QByteArray(), QByteArray()};
    QList<int> m_pages;
    // The object streams' members, each list with its zeros after.
    QList<QPair<QList<int>, quint64>> m_objectStreams;
    QByteArray m_catalogEntries;
    bool m_crossReferenceStream = false;
    quint64 m_crossReferenceZeros = 0;
};
