/*
 * Builds the style files, documents and citation clusters that citation-format tests work on. A
 * Style record becomes CSL text in styleXml(), and writeUserStyle() or writeParentStyle() puts
 * that text into a folder named by Locations. Writing a file does not make the shared CslStyles
 * registry scan; clearUserStyles() is the one function here that asks for a scan, after it has
 * emptied both folders. The documents and clusters are made in memory and need no style file.
 */
#pragma once

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslStyles.h"
#include "data/Document.h"
#include "shared/settings/Locations.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

// Style files the tests write beside the system styles: into the user's
// style folder and the parent-style folder of the sandboxed data location.
namespace StyleFixtures {

// Inline gives the test sources that include this header one shared object instead of a copy in
// each.
inline const QString repository = QStringLiteral("http://www.zotero.org/styles/");

inline QString fixtureId(const QString &name)
{
    return QStringLiteral("http://fixtures.example.org/styles/") + name;
}

// The parent field decides the kind of style. Left empty, the style is independent and gets
// layouts of its own; set to an id, the style is dependent, gets a link to that parent and no
// layouts, and citationText goes unused.
struct Style
{
    Style(const QString &id, const QString &title)
        : id(id)
        , title(title)
    { }

    QString id;
    QString title;
    QString updated = QStringLiteral("2020-01-01T00:00:00+00:00");
    QString parent; // empty: an independent style
    QString styleClass = QStringLiteral("in-text");
    QString defaultLocale;
    // What an independent style prints for every citation.
    QString citationText = QStringLiteral("MARK-A");
};

// The values go into the XML as they stand, so they have to be valid XML text already. The
// four-argument arg() fills its places in one pass, so a percent sign with a digit in a title is
// not taken for another place. A defaultLocale of de-DE adds the attribute default-locale="de-DE";
// an empty one adds nothing.
inline QByteArray styleXml(const Style &style)
{
    QString xml
            = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<style xmlns=\"http://purl.org/net/xbiblio/csl\" "
                             "class=\"%1\" version=\"1.0\"%2>\n<info>\n"
                             "<title>%3</title>\n<id>%4</id>\n")
                      .arg(style.styleClass,
                           style.defaultLocale.isEmpty() ? QString()
                                                         : QStringLiteral(" default-locale=\"%1\"")
                                                                   .arg(style.defaultLocale),
                           style.title, style.id);
    if (!style.parent.isEmpty())
        xml += QStringLiteral("<link href=\"%1\" rel=\"independent-parent\"/>\n").arg(style.parent);
    xml += QStringLiteral("<updated>%1</updated>\n</info>\n").arg(style.updated);
    // The layout prints a fixed text and no document data, so a test can tell from the citation
    // alone which style produced it.
    if (style.parent.isEmpty())
        xml += QStringLiteral("<citation><layout><text value=\"%1\"/></layout></citation>\n"
                              "<bibliography><layout><text variable=\"title\"/></layout>"
                              "</bibliography>\n")
                       .arg(style.citationText);
    xml += QStringLiteral("</style>\n");
    return xml.toUtf8();
}

// Replaces an existing file of that name and returns its path, or an empty string when the file
// cannot be opened. The folder is not created here. The content is flushed when the QFile goes out
// of scope, so a caller can read the file at once.
inline QString write(const QString &folder, const QString &fileName, const QByteArray &content)
{
    const QString path = QDir(folder).filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(content);
    return path;
}

inline QString writeUserStyle(const QString &fileName, const Style &style)
{
    return write(Locations::userCitationStyles(), fileName, styleXml(style));
}

inline QString writeParentStyle(const QString &fileName, const Style &style)
{
    return write(Locations::userCitationStylesParents(), fileName, styleXml(style));
}

inline QString systemStylePath(const QString &name)
{
    return QDir(Locations::findResourceDir(QStringLiteral("citationStyles-1.0")))
            .filePath(name + QStringLiteral(".csl"));
}

// Gives an empty array when there is no readable file of that name, so a caller that needs the
// text should check for it.
inline QByteArray systemStyle(const QString &name)
{
    QFile file(systemStylePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A system style's text with another updated time.
inline QByteArray withUpdated(QByteArray xml, const QString &updated)
{
    QString text = QString::fromUtf8(xml);
    // The pattern stops at the next tag, so the match stays inside one element. Text without an
    // updated element comes back unchanged.
    text.replace(QRegularExpression(QStringLiteral("<updated>[^<]*</updated>")),
                 QStringLiteral("<updated>%1</updated>").arg(updated));
    return text.toUtf8();
}

// Empties the user's style folders and scans again.
inline void clearUserStyles()
{
    for (const QString &folder :
         {Locations::userCitationStyles(), Locations::userCitationStylesParents()}) {
        QDir dir(folder);
        // entryList() returns a finished list, so removing files inside the loop does not disturb
        // it. Subfolders are left alone.
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
    }
    // The registry is shared by the whole process, so without this scan it could still hold styles
    // whose files are gone.
    CslStyles::instance()->readLocalStyles();
}

// Sets the id alone; the other settings keep the defaults of StyleConfig.
inline CslStyles::StyleConfig config(const QString &id)
{
    CslStyles::StyleConfig config;
    config.styleId = id;
    return config;
}

// Publication, volume and pages are fixed, so two articles differ only in what the caller passes.
// An author is a list with the given name first, then the family name.
inline Document::Pointer article(const QString &title, const QString &family, int year)
{
    Document::Pointer document = Document::create();
    document->setType(DocumentEnums::JournalArticle);
    document->setFieldValue(DocumentEnums::TitleField, title);
    document->setFieldValue(DocumentEnums::AuthorsField,
                            QList<QStringList> {{QStringLiteral("Ana"), family}});
    document->setFieldValue(DocumentEnums::YearField, year);
    document->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Marine Geology"));
    document->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("12"));
    document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("40-50"));
    return document;
}

// Without a page the locator type and locator keep their defaults. The cluster belongs to a
// default-constructed Account, so this does not suit tests that check account links.
inline QSharedPointer<CitationCluster> clusterOf(const Document::Pointer &document,
                                                 const QString &page = QString())
{
    CitationCluster::Citation citation;
    citation.document = document;
    if (!page.isEmpty()) {
        citation.locatorType = CslEquivalents::PageLocator;
        citation.locator = page;
    }
    return QSharedPointer<CitationCluster>::create(QList<CitationCluster::Citation> {citation},
                                                   Account());
}

} // namespace StyleFixtures
