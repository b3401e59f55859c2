#include "TestPdf.h"

#include <QFile>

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
        content += QByteArray(fonts[run.font]) + ' ' + QByteArray::number(size) + " Tf\n";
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
    for (int i = 0; i < m_pages.size(); ++i) {
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       "/Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 6 0 R >> >> /Contents "
                       + QByteArray::number(firstPage + 2 * i + 1) + " 0 R >>");
        const QByteArray &content = m_pages.at(i);
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
                       + content + "endstream");
    }
    if (!m_xmp.isEmpty())
        objects.append("<< /Type /Metadata /Subtype /XML /Length "
                       + QByteArray::number(m_xmp.size()) + " >>\nstream\n" + m_xmp
                       + "\nendstream");

    QByteArray pdf = "%PDF-1.4\n";
    QVector<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
            + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size();
}
