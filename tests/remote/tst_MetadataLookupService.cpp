#include "common/TestRegistry.h"

#include "remote/MetadataLookupService.h"

#include <QtTest>

class MetadataLookupServiceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void queryFromDocument_data()
    {
        QTest::addColumn<QStringList>("files"); // path=hash
        QTest::addColumn<QVariantMap>("fields"); // field number -> value
        QTest::addColumn<QVariantMap>("query"); // MetadataLookupService::Field -> text

        using F = DocumentEnums;
        using M = MetadataLookupService;
        const auto key = [](int value) { return QString::number(value); };
        const QVariantMap emptyTexts {{key(M::ArxivId), ""},
                                      {key(M::Doi), ""},
                                      {key(M::Title), "No Title"},
                                      {key(M::Authors), ""},
                                      {key(M::Source), ""}};

        QTest::newRow("first PDF named in capitals")
                << QStringList {"/papers/notes.txt=0000", "/papers/A/PAPER.PDF=1111",
                                "/papers/b/paper.pdf=2222"}
                << QVariantMap()
                << QVariantMap {{key(M::FileHash), "1111"}, {key(M::ArxivId), ""},
                                {key(M::Doi), ""},          {key(M::Title), "No Title"},
                                {key(M::Authors), ""},      {key(M::Source), ""}};
        QTest::newRow("no PDF, no PubMed id, no year")
                << QStringList {"/papers/notes.txt=0000", "/papers/pdf=3333"} << QVariantMap()
                << emptyTexts;
        QTest::newRow("every field")
                << QStringList()
                << QVariantMap {{key(F::PmidField), quint64(12345678)},
                                {key(F::YearField), 2001},
                                {key(F::ArxivIdField), "1706.03762"},
                                {key(F::DoiField), "10.1/x"},
                                {key(F::TitleField), "Attention"},
                                {key(F::AuthorsField),
                                 QVariant::fromValue(QList<QStringList> {{"Ada", "Lovelace"}})},
                                {key(F::PublicationField), "Journal of X"},
                                {key(F::SourceTypeField), "Conference"}}
                << QVariantMap {{key(M::Pmid), "12345678"},      {key(M::Year), "2001"},
                                {key(M::ArxivId), "1706.03762"}, {key(M::Doi), "10.1/x"},
                                {key(M::Title), "Attention"},    {key(M::Authors), "Lovelace, Ada"},
                                {key(M::Source), "Conference"}};
    }

    void queryFromDocument()
    {
        QFETCH(QStringList, files);
        QFETCH(QVariantMap, fields);
        QFETCH(QVariantMap, query);

        const Document::Pointer document = Document::create();
        QList<DocumentFile> attachments;
        for (const QString &file : files) {
            const QStringList pathAndHash = file.split(QLatin1Char('='));
            attachments.append(
                    DocumentFile(pathAndHash.at(1), QUrl::fromLocalFile(pathAndHash.at(0))));
        }
        document->setFiles(attachments);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            document->setFieldValue(DocumentEnums::Field(it.key().toInt()), it.value());

        const MetadataLookupService::Query actual
                = MetadataLookupService::queryFromDocument(document);
        QVariantMap actualMap;
        for (auto it = actual.cbegin(); it != actual.cend(); ++it)
            actualMap.insert(QString::number(it.key()), it.value());
        QCOMPARE(actualMap, query);
    }

    void queryFromNoDocument()
    {
        QVERIFY(MetadataLookupService::queryFromDocument(Document::Pointer()).isEmpty());
    }
};

CORVANTA_TEST_CLASS(MetadataLookupServiceTest)

#include "tst_MetadataLookupService.moc"
