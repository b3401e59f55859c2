#include "common/TestRegistry.h"
#include "importExport/ZoteroApiConversionUtils.h"

#include <QDateTime>
#include <QSet>
#include <QtTest>

// What the web library sync hands the conversion: one item as the API sends
// it, read through the same record reader.
class ZoteroApiConversionUtilsTest : public QObject
{
    Q_OBJECT

    static ZoteroApiItem zoteroItemFrom(QVariantMap data)
    {
        data.insert("key", "ABCD2345");
        data.insert("version", 7);
        bool ok = false;
        QString error;
        const ZoteroApiItem item = ZoteroApiItem::fromQVariant(
                QVariantMap {{"key", "ABCD2345"}, {"version", 7}, {"data", data}}, &ok, error);
        if (!ok)
            qWarning() << "item not read:" << error;
        return item;
    }

    static QVariantMap creator(const QString &type, const QString &first, const QString &last)
    {
        QVariantMap map {{"creatorType", type}};
        if (!first.isNull())
            map.insert("firstName", first);
        if (!last.isNull())
            map.insert("lastName", last);
        return map;
    }

private slots:
    void itemTypes_data()
    {
        QTest::addColumn<QString>("itemType");
        QTest::addColumn<int>("expected");
        QTest::newRow("journalArticle") << "journalArticle" << int(DocumentEnums::JournalArticle);
        QTest::newRow("magazineArticle")
                << "magazineArticle" << int(DocumentEnums::MagazineArticle);
        QTest::newRow("capitals") << "MAGAZINEARTICLE" << int(DocumentEnums::MagazineArticle);
        QTest::newRow("statute") << "statute" << int(DocumentEnums::Statute);
        QTest::newRow("computerProgram")
                << "computerProgram" << int(DocumentEnums::ComputerProgram);
        QTest::newRow("tvBroadcast") << "tvBroadcast" << int(DocumentEnums::Generic);
        QTest::newRow("tvRecording") << "tvRecording" << int(DocumentEnums::TelevisionBroadcast);
        QTest::newRow("conferencePaper")
                << "conferencePaper" << int(DocumentEnums::ConferenceProceedings);
        QTest::newRow("presentation") << "presentation" << int(DocumentEnums::Generic);
        QTest::newRow("letter") << "letter" << int(DocumentEnums::Generic);
        QTest::newRow("none") << QString() << int(DocumentEnums::Generic);
    }

    void itemTypes()
    {
        QFETCH(QString, itemType);
        QFETCH(int, expected);
        QVariantMap data;
        if (!itemType.isNull())
            data.insert("itemType", itemType);
        const Document::Pointer document
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(zoteroItemFrom(data));
        QCOMPARE(int(document->type()), expected);
    }

    void textFields_data()
    {
        QTest::addColumn<QVariantMap>("data");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        using E = DocumentEnums;
        QTest::newRow("pages before numPages")
                << QVariantMap {{"pages", "12-20"}, {"numPages", "300"}} << int(E::PagesField)
                << "12-20";
        QTest::newRow("numPages without pages")
                << QVariantMap {{"numPages", "300"}} << int(E::PagesField) << "300";
        QTest::newRow("empty pages still wins")
                << QVariantMap {{"pages", ""}, {"numPages", "300"}} << int(E::PagesField) << "";
        QTest::newRow("title") << QVariantMap {{"title", "Tides"}} << int(E::TitleField) << "Tides";
        QTest::newRow("abstract") << QVariantMap {{"abstractNote", "About tides"}}
                                  << int(E::AbstractField) << "About tides";
        QTest::newRow("place to city")
                << QVariantMap {{"place", "Lyon"}} << int(E::CityField) << "Lyon";
        QTest::newRow("publicationTitle") << QVariantMap {{"publicationTitle", "Estuaries"}}
                                          << int(E::PublicationField) << "Estuaries";
        QTest::newRow("DOI") << QVariantMap {{"DOI", "10.1000/x1"}} << int(E::DoiField)
                             << "10.1000/x1";
        QTest::newRow("accessDate unchanged")
                << QVariantMap {{"accessDate", "2019-01-02T03:04:05Z"}} << int(E::DateAccessedField)
                << "2019-01-02T03:04:05Z";
        QTest::newRow("missing value") << QVariantMap() << int(E::PublisherField) << "";
    }

    void textFields()
    {
        QFETCH(QVariantMap, data);
        QFETCH(int, field);
        QFETCH(QString, expected);
        const Document::Pointer document
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(zoteroItemFrom(data));
        // An empty value is not held at all.
        QCOMPARE(document->fieldValue<QVariant>(DocumentEnums::Field(field)).toString(), expected);
    }

    void creators()
    {
        const QVariantMap data {
                {"creators",
                 QVariantList {creator("author", "Jane", "Smith"), creator("editor", "John", "Doe"),
                               creator("contributor", "Ann", "Roe"),
                               // An organisation: Zotero sends "name" alone, kept
                               // as one literal name.
                               QVariantMap {{"creatorType", "author"}, {"name", "Acme Lab"}},
                               creator("Author", "Case", "Sensitive")}}};
        const Document::Pointer document
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(zoteroItemFrom(data));
        using People = QList<QStringList>;
        QCOMPARE(document->fieldValue<People>(DocumentEnums::AuthorsField),
                 (People {{"Jane", "Smith"}, {"Acme Lab"}}));
        QCOMPARE(document->fieldValue<People>(DocumentEnums::EditorsField),
                 (People {{"John", "Doe"}}));
        QVERIFY(document->fieldValue<People>(DocumentEnums::TranslatorsField).isEmpty());
    }

    void dates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::newRow("iso day") << "2012-03-04" << 2012 << 3 << 4;
        QTest::newRow("month name") << "March 2012" << 2012 << 3 << 0;
        QTest::newRow("year alone") << "2012" << 2012 << 0 << 0;
        QTest::newRow("nothing") << "" << 0 << 0 << 0;
        QTest::newRow("no date at all") << "unknown" << 0 << 0 << 0;
    }

    void dates()
    {
        QFETCH(QString, date);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        const Document::Pointer document = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(
                zoteroItemFrom({{"date", date}}));
        QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), year);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::MonthField), month);
        QCOMPARE(document->fieldValue<int>(DocumentEnums::DayField), day);
    }

    void addedImporterUuidTagsAndUrl()
    {
        const ZoteroApiItem item = zoteroItemFrom(
                {{"dateAdded", "2017-05-02T10:11:12Z"},
                 {"url", "http://example.org/a b"},
                 {"tags",
                  QVariantList {QVariantMap {{"tag", "tides"}}, QVariantMap {{"tag", "grass"}}}}});
        const Document::Pointer first
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(item);
        const Document::Pointer second
                = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(item);

        const QDateTime added = first->fieldValue<QDateTime>(DocumentEnums::AddedField);
        QCOMPARE(added, QDateTime(QDate(2017, 5, 2), QTime(10, 11, 12), Qt::UTC));
        QCOMPARE(added.timeSpec(), Qt::UTC);
        QCOMPARE(first->fieldValue<int>(DocumentEnums::ImporterField),
                 int(DocumentEnums::ZoteroApiImporter));
        QVERIFY(first->isReadOnly());
        const QString uuid = first->fieldValue<QString>(DocumentEnums::UuidField);
        QVERIFY(!uuid.isEmpty());
        QVERIFY(uuid != second->fieldValue<QString>(DocumentEnums::UuidField));
        const QStringList tags = first->tags();
        QCOMPARE(QSet<QString>(tags.begin(), tags.end()), (QSet<QString> {"tides", "grass"}));
        QCOMPARE(first->urls().size(), 1);
        QCOMPARE(first->urls().first(), QUrl("http://example.org/a b", QUrl::TolerantMode));

        // An empty address leaves the URLs alone.
        const Document::Pointer noUrl = ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(
                zoteroItemFrom({{"url", ""}}));
        QVERIFY(noUrl->urls().isEmpty());
    }
};

CORVANTA_TEST_CLASS(ZoteroApiConversionUtilsTest)
#include "tst_ZoteroApiConversionUtils.moc"
