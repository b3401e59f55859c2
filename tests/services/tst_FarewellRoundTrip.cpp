#include "FarewellLibrary.h"
#include "common/TestRegistry.h"
#include "common/ZoteroApiHost.h"
#include "common/ZoteroWebLibrary.h"
#include "importExport/ZoteroSyncLibrary.h"

#include "shared/text/NoteFormatter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a document holds that should survive going out to Zotero and
// coming back through the web import.
struct RoundTripRecord
{
    DocumentEnums::Type type = DocumentEnums::Generic;
    QMap<int, QString> fields; // field -> value as text
    QList<QStringList> authors;
    QList<QStringList> editors;
    QStringList tags;
    QString note;
    QStringList folders; // paths from the top, sorted
    QStringList fileMd5s;
};

const QList<DocumentEnums::Field> roundTripFields {
        DocumentEnums::YearField,   DocumentEnums::MonthField,       DocumentEnums::DayField,
        DocumentEnums::VolumeField, DocumentEnums::PublicationField, DocumentEnums::IssueField,
        DocumentEnums::PagesField,  DocumentEnums::DoiField,         DocumentEnums::CityField,
        DocumentEnums::PublisherField, DocumentEnums::IsbnField,     DocumentEnums::EditionField,
        DocumentEnums::SeriesField};

// The folder paths of a document.
QStringList roundTripFolderPaths(const Document::Pointer &document)
{
    QStringList paths;
    for (Folder *folder : document->folders()) {
        QStringList names;
        for (Folder *at = folder; at; at = at->parentFolder())
            names.prepend(at->name());
        paths.append(names.join(QLatin1Char('/')));
    }
    paths.sort();
    return paths;
}

RoundTripRecord roundTripRecord(const Document::Pointer &document)
{
    RoundTripRecord record;
    record.type = document->type();
    for (DocumentEnums::Field field : roundTripFields)
        record.fields.insert(field, document->fieldValue<QVariant>(field).toString());
    record.authors = document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
    record.editors = document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField);
    record.tags = document->tags();
    record.tags.sort();
    record.note = NoteFormatter::format(document->fieldValue<QString>(DocumentEnums::NoteField));
    record.folders = roundTripFolderPaths(document);
    record.fileMd5s = ZoteroSyncLibrary::fileMd5s(document);
    return record;
}

} // namespace

// A small library exported by the program's export thread into the stand-in
// Zotero library, then read back by the web import into a second library
// file: what the documents held arrives as it was.
class FarewellRoundTripTest : public QObject
{
    Q_OBJECT

private slots:
    void exportedLibraryImportsAsItWas()
    {
        using D = DocumentEnums;
        ZoteroWebLibrary zotero;
        zotero.servePublishedSchema();
        const ZoteroApiHost host(zotero);
        QTemporaryDir files;
        const QByteArray pdf = "%PDF-1.4\n% clay\n" + QByteArray(300, 'c') + "\n%%EOF\n";
        QHash<QString, RoundTripRecord> sent; // title -> record

        {
            FarewellLibrary store;
            const FarewellZoteroCredentials credentials(store.store.data(), zotero);
            Folder *soil = store.addFolder(QStringLiteral("Soil"));
            Folder *clay = store.addFolder(QStringLiteral("Clay"), soil);
            Folder *water = store.addFolder(QStringLiteral("Water"));

            const auto add = [&](const QString &title, D::Type type) {
                const Document::Pointer document = store.addDocument(title, type);
                document->setFieldValue(D::YearField, 2004);
                document->setFieldValue(D::MonthField, 5);
                document->setFieldValue(D::DayField, 17);
                document->setFieldValue(D::AuthorsField,
                                        QList<QStringList> {{"Ada", "Byron"}, {"World Bank"}});
                document->setTags({"grass", "soil"});
                return document;
            };
            const Document::Pointer article = add(QStringLiteral("Clay in the field"),
                                                  D::JournalArticle);
            article->setFieldValue(D::PublicationField, QStringLiteral("Soil Letters"));
            article->setFieldValue(D::VolumeField, QStringLiteral("12"));
            article->setFieldValue(D::IssueField, QStringLiteral("3"));
            article->setFieldValue(D::PagesField, QStringLiteral("101-110"));
            article->setFieldValue(D::DoiField, QStringLiteral("10.1000/clay"));
            article->setFieldValue(D::CityField, QStringLiteral("Leeds"));
            article->setFieldValue(D::PublisherField, QStringLiteral("Wiley"));
            // Stored markup with bold, italics, a break and characters that
            // must be escaped exactly once on the way out and in.
            article->setFieldValue(
                    D::NoteField,
                    QStringLiteral("<b>Bold</b> &amp; <i>slanted</i> &lt;x&gt;<br/>Next line"));
            const QString path = files.filePath(QStringLiteral("clay.pdf"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(pdf), qint64(pdf.size()));
            file.close();
            article->setFiles({FarewellLibrary::file(
                    QStringLiteral("%1").arg(7, 40, 10, QLatin1Char('0')), path)});
            soil->addDocument(article);
            clay->addDocument(article);

            const Document::Pointer book = add(QStringLiteral("Water books"), D::Book);
            book->setFieldValue(D::VolumeField, QStringLiteral("2"));
            book->setFieldValue(D::EditionField, QStringLiteral("3"));
            book->setFieldValue(D::IsbnField, QStringLiteral("978-0-00-000000-2"));
            book->setFieldValue(D::SeriesField, QStringLiteral("Hydrology"));
            book->setFieldValue(D::CityField, QStringLiteral("Oslo"));
            book->setFieldValue(D::PublisherField, QStringLiteral("Aqua"));
            book->setFieldValue(D::EditorsField, QList<QStringList> {{"Eve", "Ng"}});
            book->setFieldValue(D::NoteField, QStringLiteral("Plain note"));
            water->addDocument(book);

            const Document::Pointer chapter = add(QStringLiteral("A chapter"), D::BookSection);
            chapter->setFieldValue(D::PublicationField, QStringLiteral("The Whole Book"));
            chapter->setFieldValue(D::PagesField, QStringLiteral("5-9"));
            chapter->setFieldValue(D::IsbnField, QStringLiteral("978-0-00-000000-3"));
            chapter->setFieldValue(D::CityField, QStringLiteral("Bonn"));
            chapter->setFieldValue(D::EditorsField, QList<QStringList> {{"Eve", "Ng"}});
            clay->addDocument(chapter);

            add(QStringLiteral("A plough"), D::Patent);

            for (const Document::Pointer &document : store.library()->documents())
                sent.insert(document->fieldValue<QString>(D::TitleField),
                            roundTripRecord(document));

            QCOMPARE(farewellRunExport(),
                     (QStringList {"success: Zotero export completed successfully.", "done"}));
        }
        QCOMPARE(sent.size(), 4);
        const RoundTripRecord &article = sent[QStringLiteral("Clay in the field")];
        QCOMPARE(article.fileMd5s, QStringList {ZoteroSyncLibrary::md5(pdf)});
        QVERIFY2(article.note.contains(QLatin1String("<b>Bold</b> &amp; <i>slanted</i>")),
                 qPrintable(article.note));

        ZoteroSyncLibrary library(zotero);
        QCOMPARE(library.pass(), QStringLiteral("success"));
        // The folder tree came back whole, once.
        QStringList names;
        int roots = 0;
        QString exportRoot;
        for (Folder *folder : library.foldersByKey()) {
            if (folder->name().startsWith(QStringLiteral("Corvanta Library Export - "))) {
                exportRoot = folder->name();
                ++roots;
            } else {
                names.append(folder->name());
            }
        }
        names.sort();
        QCOMPARE(roots, 1);
        QCOMPARE(names, (QStringList {"Clay", "Soil", "Water"}));
        const QList<Document::Pointer> documents = library.documentsByKey().values();
        QCOMPARE(documents.size(), sent.size());
        for (const Document::Pointer &document : documents) {
            const QString title = document->fieldValue<QString>(D::TitleField);
            QVERIFY2(sent.contains(title), qPrintable(title));
            const RoundTripRecord before = sent.value(title);
            const RoundTripRecord after = roundTripRecord(document);
            QVERIFY2(after.type == before.type, qPrintable(title));
            for (auto it = before.fields.constBegin(); it != before.fields.constEnd(); ++it)
                QVERIFY2(after.fields.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("%1: field %2 \"%3\" came back as \"%4\"")
                                            .arg(title)
                                            .arg(it.key())
                                            .arg(it.value(), after.fields.value(it.key()))));
            QCOMPARE(after.authors, before.authors);
            QCOMPARE(after.editors, before.editors);
            QCOMPARE(after.tags, before.tags);
            QCOMPARE(after.note, before.note);
            // The import files every document under its root folder, and
            // the export every document in its own collection as well.
            const QString top = QLatin1String(ZoteroApiSync::zoteroFilterName);
            const QString exported = top + QLatin1Char('/') + exportRoot;
            QStringList folders {top, exported};
            for (const QString &path : before.folders)
                folders.append(exported + QLatin1Char('/') + path);
            folders.sort();
            QCOMPARE(after.folders, folders);
            QCOMPARE(after.fileMd5s, before.fileMd5s);
        }
    }
};

CORVANTA_TEST_CLASS(FarewellRoundTripTest)
#include "tst_FarewellRoundTrip.moc"
