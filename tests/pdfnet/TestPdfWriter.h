#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Writes small PDF files by hand for the tests: numbered objects, a page tree
// and a catalog, with a cross-reference table of computed offsets. Lets a
// test build what QPdfWriter cannot: outlines, links, name trees, odd boxes.
class TestPdfWriter
{
public:
    TestPdfWriter();

    // Adds an object (the text between "obj" and "endobj"); returns its number.
    int addObject(const QByteArray &body);
    int reserveObject();
    void setObject(int number, const QByteArray &body);

    // Adds a page; its dictionary gets the entries given, and a Letter media
    // box unless they name one. Returns the page's object number.
    int addPage(const QByteArray &entries = QByteArray(), const QByteArray &content = QByteArray());
    int pageObject(int pageNumber) const { return m_pages.at(pageNumber - 1); }
    // Further entries of a page added before (/Annots ...).
    void addPageEntries(int pageNumber, const QByteArray &entries)
    {
        m_pageEntries[pageNumber] += " " + entries;
    }

    // Further entries of the catalog (/Outlines, /Names, /Dests ...).
    void addCatalogEntries(const QByteArray &entries) { m_catalogEntries += entries; }

    // One outline item: page 0 leads nowhere; children are shown open.
    struct OutlineEntry
    {
        QString title;
        int page = 0;
        QList<OutlineEntry> children;
    };
    // Adds the document outline with these top-level items (none: an empty
    // outline dictionary); the pages they name must exist.
    void addOutline(const QList<OutlineEntry> &entries);

    QByteArray toPdf() const;
    void save(const QString &path) const;

    static QByteArray ref(int number);
    // A PDF text string in UTF-16 with a byte-order mark, as a hex string.
    static QByteArray textString(const QString &text);

private:
    // Writes the items below parent; returns their object numbers.
    QList<int> addOutlineItems(const QList<OutlineEntry> &entries, int parent);

    QMap<int, QByteArray> m_objects;
    QList<int> m_pages;
    QMap<int, QByteArray> m_pageEntries;
    QByteArray m_catalogEntries;
    int m_nextNumber = 3;
};
