#include "HostilePdf.h"

#include <QFile>
#include <QtEndian>

#include <sys/resource.h>
#include <zlib.h>

#include <vector>

namespace {

// Raw deflate output of the input, flushed as asked.
QByteArray deflateMore(z_stream *zlib, const QByteArray &input, int flush)
{
    QByteArray out;
    zlib->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    zlib->avail_in = uInt(input.size());
    std::vector<unsigned char> chunk(1 << 16);
    do {
        zlib->next_out = chunk.data();
        zlib->avail_out = uInt(chunk.size());
        deflate(zlib, flush);
        out.append(reinterpret_cast<const char *>(chunk.data()),
                   int(chunk.size() - zlib->avail_out));
    } while (zlib->avail_out == 0);
    return out;
}

} // namespace

QByteArray HostilePdf::deflated(const QByteArray &prefix, quint64 zeros, const QByteArray &suffix)
{
    // After a full flush a run of zeros deflates to the same bytes every
    // time, so a megabyte of them is deflated once and repeated.
    const int block = 1 << 20;
    const QByteArray zeroBlock(block, '\0');
    z_stream zlib {};
    deflateInit2(&zlib, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray raw = deflateMore(&zlib, prefix, Z_FULL_FLUSH);
    uLong adler = adler32(adler32(0, nullptr, 0),
                          reinterpret_cast<const Bytef *>(prefix.constData()), uInt(prefix.size()));
    const uLong zeroBlockAdler
            = adler32(adler32(0, nullptr, 0),
                      reinterpret_cast<const Bytef *>(zeroBlock.constData()), uInt(block));
    if (zeros >= quint64(block)) {
        const QByteArray repeated = deflateMore(&zlib, zeroBlock, Z_FULL_FLUSH);
        const quint64 blocks = zeros / quint64(block);
        raw.reserve(int(qMin<quint64>(
                quint64(raw.size()) + blocks * quint64(repeated.size()) + 4096, quint64(INT_MAX))));
        raw += repeated;
        adler = adler32_combine(adler, zeroBlockAdler, block);
        for (quint64 i = 1; i < blocks; ++i) {
            raw += repeated;
            adler = adler32_combine(adler, zeroBlockAdler, block);
        }
        zeros %= quint64(block);
    }
    const QByteArray rest = QByteArray(int(zeros), '\0') + suffix;
    raw += deflateMore(&zlib, rest, Z_FINISH);
    deflateEnd(&zlib);
    adler = adler32(adler, reinterpret_cast<const Bytef *>(rest.constData()), uInt(rest.size()));
    QByteArray stream("\x78\xda", 2);
    stream += raw;
    char trailer[4];
    qToBigEndian<quint32>(quint32(adler), trailer);
    stream.append(trailer, 4);
    return stream;
}

QByteArray HostilePdf::plainFont()
{
    return "/F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
}

QByteArray HostilePdf::textAt(int y, const QByteArray &text, const QByteArray &font)
{
    return "BT " + font + " 10 Tf 72 " + QByteArray::number(y) + " Td (" + text + ") Tj ET\n";
}

QByteArray HostilePdf::fontWithFile(const QByteArray &subtype, const QByteArray &key, int file)
{
    const int descriptor = add("<< /Type /FontDescriptor /FontName /Hostile /Flags 32 "
                               "/FontBBox [0 0 500 700] /ItalicAngle 0 /Ascent 700 /Descent 0 "
                               "/CapHeight 700 /StemV 80 /"
                               + key + ' ' + QByteArray::number(file) + " 0 R >>");
    return "<< /Type /Font /Subtype /" + subtype
            + " /BaseFont /Hostile /FirstChar 32 /LastChar 126 /Widths ["
            + QByteArray(95 * 4, ' ').replace("    ", "500 ") + "] /FontDescriptor "
            + QByteArray::number(descriptor) + " 0 R >>";
}

void HostilePdf::addFontFilePage(const QByteArray &subtype, const QByteArray &key, int file)
{
    addPage("<< /Font << " + plainFont() + " /F2 " + fontWithFile(subtype, key, file) + " >> >>",
            {addStream("", textAt(700, "in the font", "/F2") + textAt(680, "plain text"))});
}

void HostilePdf::addSharedFontPages(int pages, const QByteArray &subtype, const QByteArray &key,
                                    const QByteArray &header, quint64 zeros)
{
    QByteArray fonts = plainFont();
    QByteArray content;
    for (int i = 0; i < 3; ++i) {
        const int file = addDeflatedStream("/Length1 0", header, zeros);
        const QByteArray name = "/S" + QByteArray::number(i);
        fonts += ' ' + name + ' ' + QByteArray::number(add(fontWithFile(subtype, key, file)))
                + " 0 R";
        content += textAt(700 - 20 * i, "shared", name);
    }
    const int shared = addStream("", content);
    for (int page = 0; page < pages; ++page)
        addPage("<< /Font << " + fonts + " >> >>",
                {shared, addStream("", textAt(600, "page " + QByteArray::number(page)))});
}

int HostilePdf::add(const QByteArray &object)
{
    m_objects.append(object);
    return int(m_objects.size());
}

int HostilePdf::addStream(const QByteArray &entries, const QByteArray &stored)
{
    return add("<< " + entries + " /Length " + QByteArray::number(stored.size()) + " >>\nstream\n"
               + stored + "\nendstream");
}

int HostilePdf::addDeflatedStream(const QByteArray &entries, const QByteArray &prefix,
                                  quint64 zeros, const QByteArray &suffix)
{
    return addStream(entries + " /Filter /FlateDecode", deflated(prefix, zeros, suffix));
}

int HostilePdf::addPage(const QByteArray &resources, const QList<int> &contents)
{
    QByteArray array;
    for (const int content : contents)
        array += QByteArray::number(content) + " 0 R ";
    const int page = add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources "
                         + resources + " /Contents [" + array + "] >>");
    m_pages.append(page);
    return page;
}

void HostilePdf::compressObjects(const QList<int> &objects, quint64 zerosAfter)
{
    m_objectStreams.append({objects, zerosAfter});
}

bool HostilePdf::write(const QString &path) const
{
    QList<QByteArray> objects = m_objects;
    QByteArray kids;
    for (const int page : m_pages)
        kids += QByteArray::number(page) + " 0 R ";
    objects[0] = "<< /Type /Catalog /Pages 2 0 R " + m_catalogEntries + " >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(m_pages.size())
            + " >>";
    // Which object stream, and where in it, each compressed object is.
    QMap<int, QPair<int, int>> compressed;
    for (int s = 0; s < m_objectStreams.size(); ++s) {
        const QList<int> &members = m_objectStreams.at(s).first;
        QByteArray header;
        QByteArray body;
        for (int i = 0; i < members.size(); ++i) {
            header += QByteArray::number(members.at(i)) + ' ' + QByteArray::number(body.size())
                    + ' ';
            body += objects.at(members.at(i) - 1) + '\n';
        }
        const QByteArray data = deflated(header + body, m_objectStreams.at(s).second);
        objects.append("<< /Type /ObjStm /N " + QByteArray::number(members.size()) + " /First "
                       + QByteArray::number(header.size()) + " /Filter /FlateDecode /Length "
                       + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream");
        for (int i = 0; i < members.size(); ++i)
            compressed.insert(members.at(i), {int(objects.size()), i});
    }

    QByteArray pdf = m_crossReferenceStream ? "%PDF-1.5\n%\xe2\xe3\xcf\xd3\n" : "%PDF-1.4\n";
    QList<qint64> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        if (compressed.contains(i + 1))
            continue;
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qint64 xref = pdf.size();
    const QByteArray size = QByteArray::number(objects.size() + (m_crossReferenceStream ? 2 : 1));
    if (m_crossReferenceStream) {
        const auto entry = [](int type, qint64 field, int second) {
            QByteArray bytes(9, '\0');
            bytes[0] = char(type);
            qToBigEndian<quint64>(quint64(field), bytes.data() + 1);
            return bytes.left(1) + bytes.mid(3, 6) + QByteArray(1, char(second));
        };
        QByteArray entries = entry(0, 0, 255);
        for (int i = 0; i < objects.size(); ++i) {
            const auto in = compressed.constFind(i + 1);
            entries += in == compressed.constEnd() ? entry(1, offsets.at(i), 0)
                                                   : entry(2, in->first, in->second);
        }
        entries += entry(1, xref, 0);
        const QByteArray filter = m_crossReferenceZeros > 0 ? " /Filter /FlateDecode" : "";
        if (m_crossReferenceZeros > 0)
            entries = deflated(entries, m_crossReferenceZeros);
        pdf += QByteArray::number(objects.size() + 1) + " 0 obj\n<< /Type /XRef /Size " + size
                + " /W [1 6 1] /Root 1 0 R" + filter + " /Length "
                + QByteArray::number(entries.size()) + " >>\nstream\n" + entries
                + "\nendstream\nendobj\n";
    } else {
        pdf += "xref\n0 " + size + "\n0000000000 65535 f \n";
        for (const qint64 offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size " + size + " /Root 1 0 R >>\n";
    }
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}

void HostilePdf::addDeflatedFontFilePage(const QByteArray &subtype, const QByteArray &key,
                                         const QByteArray &entries, const QByteArray &prefix,
                                         quint64 zeros)
{
    addFontFilePage(subtype, key, addDeflatedStream(entries, prefix, zeros));
}

void HostilePdf::addPlainPage()
{
    addPage("<< /Font << " + plainFont() + " >> >>", {addStream("", textAt(700, "plain text"))});
}

void HostilePdf::setDeflatedMetadata(quint64 zeros)
{
    setCatalogEntries("/Metadata "
                      + QByteArray::number(addDeflatedStream("/Type /Metadata /Subtype /XML",
                                                             "<?xpacket begin=''?>", zeros))
                      + " 0 R");
}

void HostilePdf::boundAddressSpace(quint64 extra)
{
    quint64 held = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                held = line.mid(7).trimmed().split(' ').value(0).toULongLong() * 1024;
        }
    }
    const rlimit limit {held + extra, held + extra};
    setrlimit(RLIMIT_AS, &limit);
}
