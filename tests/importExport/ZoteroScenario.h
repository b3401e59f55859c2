#pragma once

#include "importExport/ZoteroTestDatabase.h"

#include <QDir>

// The items every form of the test database holds: an article in a nested
// collection and a top-level one, with people, tags, a child note, two stored
// PDFs (one with a note) and a missing one; a book in no collection with two
// linked files; a deleted
// statute; and a letter whose attachments try to lead out of the storage
// folder.
inline void writeZoteroScenario(ZoteroTestDatabase &database, bool withDeletedItem)
{
    database.begin();
    database.addCollection(1, QStringLiteral("Biology"));
    database.addCollection(2, QStringLiteral("Cells"), 1);
    database.addCollection(3, QStringLiteral("Membranes"), 2);
    database.addCollection(4, QStringLiteral("Reading"));

    ZoteroTestItem article;
    article.id = 1;
    article.type = QStringLiteral("journalArticle");
    article.dateAdded = QStringLiteral("2020-01-01 10:00:00");
    article.dateModified = QStringLiteral("2020-03-01 10:00:00");
    article.fields = {{"title", "Membrane transport"},
                      {"date", "2004-05-00 May 2004"},
                      {"url", "http://example.org/a"},
                      {"numPages", "120"},
                      {"pages", "1-10"},
                      {"publicationTitle", "Cell Journal"},
                      {"extra", "ignored"}};
    article.creators = {{"Anna, Beth", "Smith", "author"},
                        {"", "Plato", "editor"},
                        {"Carl", "Jones", "translator"},
                        {"Dora", "Lee", "contributor"}};
    article.tags = QStringList {"a,b;c", ";", "Bio"};
    article.collections = {3, 4};
    article.notes = {{101, "<p>First</p><p>Second<br>line</p>"}};
    ZoteroTestItem::Attachment paper
            = zoteroTestAttachment(201, "AAAA1111", "paper.pdf", zoteroTestPdf("paper"));
    paper.note = QStringLiteral("<p>seen</p>");
    ZoteroTestItem::Attachment second
            = zoteroTestAttachment(202, "BBBB2222", "second.pdf", zoteroTestPdf("second"));
    second.url = QStringLiteral("http://example.org/a.pdf");
    const ZoteroTestItem::Attachment missing = zoteroTestAttachment(203, "CCCC3333", "missing.pdf");
    article.attachments = {paper, second, missing};
    database.addItem(article);

    ZoteroTestItem book;
    book.id = 2;
    book.type = QStringLiteral("book");
    book.dateAdded = QStringLiteral("2020-01-02 10:00:00");
    book.fields = {{"title", "Plain book"}};
    // Linked files: an absolute path is taken as it is; a path under Zotero's
    // base folder cannot be resolved here.
    const QString linked = QDir::cleanPath(QFileInfo(database.path()).absolutePath()
                                           + QStringLiteral("/../linked.pdf"));
    QFile linkedFile(linked);
    if (linkedFile.open(QIODevice::WriteOnly))
        linkedFile.write(zoteroTestPdf("linked"));
    const ZoteroTestItem::Attachment absolute
            = zoteroTestAttachment(207, QString(), "linked.pdf", QByteArray(), linked, 2);
    const ZoteroTestItem::Attachment relative = zoteroTestAttachment(
            208, QString(), "relative.pdf", QByteArray(), "attachments:relative.pdf", 2);
    book.attachments = {absolute, relative};
    database.addItem(book);

    if (withDeletedItem) {
        ZoteroTestItem statute;
        statute.id = 3;
        statute.type = QStringLiteral("statute");
        statute.dateAdded = QStringLiteral("2020-01-03 10:00:00");
        statute.fields = {{"title", "Deleted statute"}};
        statute.deleted = true;
        database.addItem(statute);
    }

    // A file beside the database that the attachments below try to reach.
    QFile secret(QFileInfo(database.path()).absolutePath() + QStringLiteral("/secret.pdf"));
    if (secret.open(QIODevice::WriteOnly))
        secret.write(zoteroTestPdf("secret"));
    ZoteroTestItem letter;
    letter.id = 4;
    letter.type = QStringLiteral("letter");
    letter.dateAdded = QStringLiteral("2020-01-04 10:00:00");
    letter.fields = {{"title", "Escaping letter"}};
    const ZoteroTestItem::Attachment byKey
            = zoteroTestAttachment(204, "..", "secret.pdf", QByteArray(), "storage:secret.pdf");
    const ZoteroTestItem::Attachment byPath = zoteroTestAttachment(
            205, "DDDD4444", "inside.pdf", zoteroTestPdf("inside"), "storage:../../secret.pdf");
    const ZoteroTestItem::Attachment folderOutside = zoteroTestAttachment(
            206, "EEEE5555", "page.html", "<html></html>", "storage:../../secret.pdf", 1);
    letter.attachments = {byKey, byPath, folderOutside};
    database.addItem(letter);
    database.commit();
}
