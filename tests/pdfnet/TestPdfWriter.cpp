/*
 * Gathers PDF objects as raw bytes under their numbers and serialises them with a classic
 * cross-reference table. Bodies, page entries and catalog entries pile up in members until toPdf()
 * merges them into a copy, writes it while noting byte offsets, and appends table and trailer.
 * Numbers come from one counter, so a body can refer to an object that is reserved but not yet
 * written. Pages named by an outline have to be added first, as pageObject() indexes the list of
 * added pages.
 */
#include "TestPdfWriter.h"

#include <QFile>
#include <QTest>

namespace {
// Fixed numbers below the counter's start of 3, so a page can name its parent before toPdf()
// builds the page tree.
const int kCatalogObject = 1;
const int kPagesObject = 2;
} // namespace

TestPdfWriter::TestPdfWriter() = default;

int TestPdfWriter::addObject(const QByteArray &body)
{
    const int number = reserveObject();
    setObject(number, body);
    return number;
}

int TestPdfWriter::reserveObject()
{
    return m_nextNumber++;
}

void TestPdfWriter::setObject(int number, const QByteArray &body)
{
    m_objects.insert(number, body);
}

int TestPdfWriter::addPage(const QByteArray &entries, const QByteArray &content)
{
    QByteArray page = "<< /Type /Page /Parent " + ref(kPagesObject);
    if (!entries.contains("/MediaBox"))
        page += " /MediaBox [0 0 612 792]";
    page += " " + entries;
    if (!content.isEmpty()) {
        // The stream takes its number before the page does: a first page with content gets stream
        // 3 and page 4.
        const int stream = addObject("<< /Length " + QByteArray::number(content.size())
                                     + " >>\nstream\n" + content + "\nendstream");
        page += " /Contents " + ref(stream);
    }
    page += " >>";
    const int number = addObject(page);
    m_pages.append(number);
    return number;
}

void TestPdfWriter::addOutline(const QList<OutlineEntry> &entries)
{
    const int outlines = reserveObject();
    const QList<int> items = addOutlineItems(entries, outlines);
    QByteArray body = "<< /Type /Outlines";
    if (!items.isEmpty())
        body += " /First " + ref(items.first()) + " /Last " + ref(items.last());
    body += " /Count " + QByteArray::number(items.size()) + " >>";
    setObject(outlines, body);
    addCatalogEntries("/Outlines " + ref(outlines));
}

QList<int> TestPdfWriter::addOutlineItems(const QList<OutlineEntry> &entries, int parent)
{
    QList<int> numbers;
    // Numbers for the whole level are reserved first, because /Next and the children's /Parent
    // name items whose bodies are not written yet.
    for (int i = 0; i < entries.size(); ++i)
        numbers.append(reserveObject());
    for (int i = 0; i < entries.size(); ++i) {
        const OutlineEntry &entry = entries.at(i);
        QByteArray body = "<< /Title " + textString(entry.title) + " /Parent " + ref(parent);
        if (i > 0)
            body += " /Prev " + ref(numbers.at(i - 1));
        if (i + 1 < numbers.size())
            body += " /Next " + ref(numbers.at(i + 1));
        const QList<int> children = addOutlineItems(entry.children, numbers.at(i));
        if (!children.isEmpty()) {
            body += " /First " + ref(children.first()) + " /Last " + ref(children.last())
                    + " /Count " + QByteArray::number(children.size());
        }
        if (entry.page > 0)
            body += " /Dest [" + ref(pageObject(entry.page)) + " /Fit]";
        setObject(numbers.at(i), body + " >>");
    }
    return numbers;
}

QByteArray TestPdfWriter::toPdf() const
{
    // Edits go to a copy, so a second toPdf() does not splice the page entries in twice.
    QMap<int, QByteArray> objects = m_objects;
    for (auto it = m_pageEntries.constBegin(); it != m_pageEntries.constEnd(); ++it) {
        QByteArray &page = objects[pageObject(it.key())];
        // The last ">>" closes the page dictionary itself; nested dictionaries close before it.
        page.insert(page.lastIndexOf(">>"), it.value() + " ");
    }
    QByteArray kids;
    for (int page : m_pages)
        kids += ref(page) + " ";
    objects.insert(kPagesObject,
                   "<< /Type /Pages /Kids [" + kids + "] /Count "
                           + QByteArray::number(m_pages.size()) + " >>");
    objects.insert(kCatalogObject,
                   "<< /Type /Catalog /Pages " + ref(kPagesObject) + " " + m_catalogEntries
                           + " >>");

    QByteArray pdf = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    const int size = m_nextNumber;
    // An offset of -1 marks a number without a body, which the table lists as free.
    QVector<int> offsets(size, -1);
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        offsets[it.key()] = pdf.size();
        pdf += QByteArray::number(it.key()) + " 0 obj\n" + it.value() + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(size) + "\n";
    pdf += "0000000000 65535 f \n";
    for (int i = 1; i < size; ++i) {
        if (offsets.at(i) < 0)
            pdf += "0000000000 65535 f \n";
        else
            pdf += QByteArray::number(offsets.at(i)).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(size) + " /Root " + ref(kCatalogObject)
            + " >>\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

void TestPdfWriter::save(const QString &path) const
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(toPdf());
}

QByteArray TestPdfWriter::ref(int number)
{
    return QByteArray::number(number) + " 0 R";
}

QByteArray TestPdfWriter::textString(const QString &text)
{
    // Two bytes per UTF-16 unit, high byte first: "A" becomes <feff0041>.
    QByteArray bytes("\xfe\xff", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return "<" + bytes.toHex() + ">";
}
