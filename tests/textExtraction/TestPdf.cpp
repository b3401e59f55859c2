#include "TestPdf.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

void TestPdf::addLine(double x, double y, double size, const QVector<Run> &runs, bool rotated)
{
    if (m_pages.isEmpty())
        addPage();
    QByteArray &content = m_pages.last();
    content += "BT\n";
    content += rotated ? QByteArray("0 1 -1 0 ") : QByteArray("1 0 0 1 ");
    content += QByteArray::number(x) + ' ' + QByteArray::number(y) + " Tm\n";
    for (const Run &run : runs) {
        static const char *const fonts[] = {"/F1", "/F2", "/F3"};
        QByteArray font;
        if (run.font == Embedded) {
            font = "/E" + QByteArray::number(run.embedded);
            m_embeddedFonts = std::max(m_embeddedFonts, run.embedded + 1);
            if (!m_pageEmbeddedFonts.last().contains(run.embedded))
                m_pageEmbeddedFonts.last().append(run.embedded);
        } else {
            font = fonts[run.font];
        }
        content += font + ' ' + QByteArray::number(size) + " Tf\n";
        QByteArray escaped = run.text;
        escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        content += '(' + escaped + ") Tj\n";
    }
    content += "ET\n";
}

void TestPdf::addPageOfLines(int lines, const QByteArray &prefix)
{
    addPage();
    for (int i = 0; i < lines; ++i)
        addLine(72, 700 - 20 * i, prefix + ' ' + QByteArray::number(i));
}

QByteArray TestPdf::greyProfile(quint32 creator)
{
    const auto word = [](quint32 value) {
        QByteArray bytes(4, '\0');
        qToBigEndian<quint32>(value, bytes.data());
        return bytes;
    };
    // D50, in s15.16 fixed point.
    const QByteArray d50 = word(0xF6D6) + word(0x10000) + word(0xD32D);
    const QByteArray whitePoint = "XYZ " + word(0) + d50;
    const QByteArray identityCurve = "curv" + word(0) + word(0);
    const int tags = 128 + 4 + 2 * 12;
    const int size = tags + whitePoint.size() + identityCurve.size();
    QByteArray header = word(quint32(size)) + word(0) + word(0x02100000) + "mntrGRAYXYZ "
            + QByteArray(12, '\0') + "acsp" + QByteArray(28, '\0') + d50 + word(creator);
    header += QByteArray(128 - header.size(), '\0');
    return header + word(2) + "wtpt" + word(quint32(tags)) + word(quint32(whitePoint.size()))
            + "kTRC" + word(quint32(tags + whitePoint.size()))
            + word(quint32(identityCurve.size())) + whitePoint + identityCurve;
}

bool TestPdf::write(const QString &path) const
{
    QVector<QByteArray> objects;
    // 1 catalog, 2 pages, 3 to 7 fonts, then a page and its content each.
    const int firstPage = 8;
    QByteArray kids;
    for (int i = 0; i < m_pages.size(); ++i)
        kids += QByteArray::number(firstPage + 2 * i) + " 0 R ";
    const QByteArray metadata = m_xmp.isEmpty()
            ? QByteArray()
            : " /Metadata " + QByteArray::number(firstPage + 2 * m_pages.size()) + " 0 R";
    objects.append("<< /Type /Catalog /Pages 2 0 R" + metadata + " >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count "
                   + QByteArray::number(m_pages.size()) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    objects.append(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /FontDescriptor 5 0 R >>");
    objects.append("<< /Type /FontDescriptor /FontName /Helvetica-Bold /Flags 262176 "
                   "/FontBBox [-170 -228 1003 962] /ItalicAngle 0 /Ascent 718 /Descent -207 "
                   "/CapHeight 718 /StemV 140 >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 7 0 R >>");
    const QByteArray cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                            "/CMapName /MathBold def /CMapType 2 def\n"
                            "1 begincodespacerange <00> <FF> endcodespacerange\n"
                            "3 beginbfchar <41> <D835DC00> <42> <D83DDE00> <43> <0301> endbfchar\n"
                            "endcmap CMapName currentdict /CMap defineresource pop end end\n";
    objects.append("<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap
                   + "endstream");
    // The embedded fonts' objects come last, three each, so the other
    // objects keep their numbers.
    const int embeddedFont = firstPage + 2 * m_pages.size() + (m_xmp.isEmpty() ? 0 : 1);
    // Then the pages' padding streams, then the colour profiles.
    const int contentPadding = embeddedFont + 3 * m_embeddedFonts;
    const bool deflated = m_contentPaddingStreams >= 0;
    const int colourProfile
            = contentPadding + (deflated ? int(m_pages.size()) * m_contentPaddingStreams : 0);
    QByteArray colourSpaces;
    for (int i = 0; i < m_colourProfiles.size(); ++i)
        colourSpaces += " /CS" + QByteArray::number(i) + " [/ICCBased "
                + QByteArray::number(colourProfile + i) + " 0 R]";
    if (!colourSpaces.isEmpty())
        colourSpaces = " /ColorSpace <<" + colourSpaces + " >>";
    // Without the length qCompress puts before the zlib stream.
    const auto deflate = [](const QByteArray &bytes) { return qCompress(bytes).mid(4); };
    const auto deflatedStream = [&deflate](const QByteArray &bytes) {
        const QByteArray compressed = deflate(bytes);
        return "<< /Length " + QByteArray::number(compressed.size())
                + " /Filter /FlateDecode >>\nstream\n" + compressed + "\nendstream";
    };
    for (int i = 0; i < m_pages.size(); ++i) {
        QByteArray embeddedFontResources;
        for (const int font : m_pageEmbeddedFonts.at(i))
            embeddedFontResources += " /E" + QByteArray::number(font) + ' '
                    + QByteArray::number(embeddedFont + 3 * font) + " 0 R";
        const QByteArray ownContent = QByteArray::number(firstPage + 2 * i + 1) + " 0 R";
        QByteArray contents = ownContent;
        if (deflated) {
            contents = "[";
            for (int part = 0; part < m_contentPaddingStreams; ++part)
                contents += QByteArray::number(contentPadding + i * m_contentPaddingStreams + part)
                        + " 0 R ";
            contents += ownContent + ']';
        }
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       "/Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 6 0 R"
                       + embeddedFontResources + " >>" + colourSpaces + " >> /Contents " + contents
                       + " >>");
        const QByteArray &content = m_pages.at(i);
        if (deflated)
            objects.append(deflatedStream(content));
        else
            objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
                           + content + "endstream");
    }
    if (!m_xmp.isEmpty())
        objects.append("<< /Type /Metadata /Subtype /XML /Length "
                       + QByteArray::number(m_xmp.size()) + " >>\nstream\n" + m_xmp
                       + "\nendstream");
    for (int font = 0; font < m_embeddedFonts; ++font) {
        // The clear-text part of a Type 1 font is all a text reader needs
        // of it: its name and its encoding.
        const QByteArray name = "TestEmbedded" + QByteArray::number(font);
        const QByteArray program = "%!PS-AdobeFont-1.0: " + name + " 001\n"
                                   "12 dict begin\n/FontName /" + name + " def\n"
                                   "/Encoding 256 array\n"
                                   "0 1 255 {1 index exch /.notdef put} for\n"
                                   "dup 65 /x put\ndup 66 /y put\ndup 67 /z put\n"
                                   "readonly def\ncurrentdict end\ncurrentfile eexec\n"
                + QByteArray(m_embeddedFontPadding, '\0');
        const QByteArray compressed = deflate(program);
        const int object = embeddedFont + 3 * font;
        objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /" + name + " /FirstChar 65 "
                       "/LastChar 67 /Widths [500 500 500] /FontDescriptor "
                       + QByteArray::number(object + 1) + " 0 R >>");
        objects.append("<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 "
                       "/FontBBox [0 0 500 700] /ItalicAngle 0 /Ascent 700 /Descent 0 "
                       "/CapHeight 700 /StemV 80 /FontFile "
                       + QByteArray::number(object + 2) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(compressed.size())
                       + " /Filter /FlateDecode /Length1 " + QByteArray::number(program.size())
                       + " /Length2 0 /Length3 0 >>\nstream\n" + compressed + "\nendstream");
    }

    for (int i = 0; deflated && i < m_pages.size(); ++i) {
        for (int part = 0; part < m_contentPaddingStreams; ++part)
            objects.append(deflatedStream('%' + QByteArray(m_contentPaddingBytes, 'x') + '\n'));
    }
    for (const QByteArray &profile : m_colourProfiles) {
        const QByteArray compressed
                = deflate(profile + QByteArray(m_colourProfilePadding, '\0'));
        objects.append("<< /N 1 /Alternate /DeviceGray /Length "
                       + QByteArray::number(compressed.size())
                       + " /Filter /FlateDecode >>\nstream\n" + compressed + "\nendstream");
    }

    QByteArray pdf = m_crossReferenceStream ? "%PDF-1.5\n" : "%PDF-1.4\n";
    QVector<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    if (m_crossReferenceStream) {
        // Entries of 1 + 4 + 2 bytes: the free head, the objects, the
        // stream itself.
        offsets.append(xref);
        const auto entry = [](int type, int field, int generation) {
            QByteArray bytes(7, '\0');
            bytes[0] = char(type);
            qToBigEndian<quint32>(quint32(field), bytes.data() + 1);
            qToBigEndian<quint16>(quint16(generation), bytes.data() + 5);
            return bytes;
        };
        QByteArray entries = entry(0, 0, 65535);
        for (int offset : offsets)
            entries += entry(1, offset, 0);
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n<< /Type /XRef /Size "
                + QByteArray::number(offsets.size() + 1) + " /W [1 4 2] /Root 1 0 R /Length "
                + QByteArray::number(entries.size()) + " >>\nstream\n" + entries
                + "\nendstream\nendobj\n";
        pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    } else {
        pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (int offset : offsets)
            pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
                + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    }

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}
