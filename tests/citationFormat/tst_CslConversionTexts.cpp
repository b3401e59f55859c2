#include "common/SourceTree.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "StyleFixtures.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CiteprocJsonToDocument.h"
#include "citationFormat/CslEngine.h"
#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "libCorvanta/JsonUtils.h"
#include "openapi/OApiUserDocument.h"
#include "remote/OpenApiConversionUtils.h"
#include "shared/settings/Locations.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/text/NoteFormatter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

namespace {

const int conversionLoadTimeout = 60000;
const char *const styleError = "[CSL STYLE ERROR";

// The page's script as shipped, but handing the processor the items of
// corvantaDirectItems, as they are written, in place of the program's items
// of the same ids.
const QByteArray directItemsGlue = R"(
var corvantaDirectItems = {};
var corvantaShippedProcessCitations = processCitations;
processCitations = function (style, localeCode, clusters, items, keepProcessor, invalidate, format, requestId) {
    var direct = {};
    for (var id in items)
        direct[id] = corvantaDirectItems.hasOwnProperty(id) ? corvantaDirectItems[id] : items[id];
    corvantaShippedProcessCitations(style, localeCode, clusters, direct, keepProcessor, invalidate, format, requestId);
};
)";

struct ConversionStyle
{
    const char *name;
    bool notes;
};

// APA, Chicago author-date and notes, IEEE, and Vancouver, which prints a
// book's number of pages.
const ConversionStyle conversionStyles[] = {{"apa", false},
                                            {"chicago-author-date", false},
                                            {"chicago-note-bibliography", true},
                                            {"ieee", false},
                                            {"vancouver", false}};

QString conversionStylePath(const QString &name)
{
    return Locations::findResource(QStringLiteral("citationStyles-1.0/%1.csl").arg(name));
}

bool waitUntilLoaded(CslEngine &engine)
{
    QElapsedTimer timer;
    timer.start();
    while (engine.engineLoadedStatus() == CslEngine::Loading
           && timer.elapsed() < conversionLoadTimeout)
        QTest::qWait(20);
    return engine.engineLoadedStatus() == CslEngine::Ready;
}

// Items written as JSON text: a list of CSL-JSON items.
QVariantList itemsFromJson(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).toVariant().toList();
}

void addStyleRows(const char *caseName, const char *items)
{
    for (const ConversionStyle &style : conversionStyles) {
        QTest::newRow(QByteArray(caseName).append(", ").append(style.name).constData())
                << QString::fromLatin1(style.name) << style.notes << itemsFromJson(items);
    }
}

// Outside the class: moc misreads a "//" inside a raw string in a class body.
const char *const webPageItems = R"([
    {"type": "webpage", "title": "Vent atlas", "container-title": "Sea Atlas",
     "author": [{"family": "Ruiz", "given": "Carla"}], "issued": {"date-parts": [[2015]]},
     "accessed": {"date-parts": [[2020, 3, 4]]}},
    {"type": "webpage", "title": "Seep atlas", "author": [{"family": "Smith", "given": "Dan"}],
     "issued": {"date-parts": [[2016, 2]]}, "URL": "https://example.org/seeps?id=4",
     "accessed": {"date-parts": [[2021, 5, 6]]}}])";

void addConversionColumns()
{
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<bool>("notes");
    QTest::addColumn<QVariantList>("items");
}

// Every document type but the end marker.
QList<DocumentEnums::Type> everyDocumentType()
{
    QList<DocumentEnums::Type> types;
    const QMetaEnum meta = QMetaEnum::fromType<DocumentEnums::Type>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (meta.value(i) != DocumentEnums::MaxTypeId)
            types << static_cast<DocumentEnums::Type>(meta.value(i));
    }
    return types;
}

// Every field the conversion to CSL-JSON carries, filled; people with
// particles, suffixes and an organisation.
Document::Pointer fullDocument(DocumentEnums::Type type, const QString &pages)
{
    using F = DocumentEnums;
    Document::Pointer document = Document::create();
    document->setType(type);
    const QList<QPair<F::Field, QString>> texts = {
            {F::TitleField, "Vents and seeps of the deep sea"},
            {F::AbstractField, "What lives at the vents."},
            {F::ChapterField, "4"},
            {F::DateAccessedField, "2020-03-04"},
            {F::DoiField, "10.1000/vents.42"},
            {F::EditionField, "2"},
            {F::GenreField, "Field survey"},
            {F::IsbnField, "978-3-16-148410-0"},
            {F::IssnField, "0025-3227"},
            {F::IssueField, "3"},
            {F::LanguageField, "en"},
            {F::PublicationField, "Marine Geology"},
            {F::PublisherField, "Sea Press"},
            {F::RevisionNumberField, "R-17"},
            {F::SeriesField, "Ocean Studies"},
            {F::ShortTitleField, "Vents"},
            {F::VolumeField, "12"},
            {F::PagesField, pages},
            {F::CityField, "Lisbon"},
            {F::CountryField, "Portugal"},
            {F::InstitutionField, "University of the Sea"},
            {F::OriginalPublicationField, "1850"},
            {F::NoteField, "Cited from the <second> printing & its errata."},
            {F::LegalStatusField, "Granted"},
            {F::CitationKeyField, "Doe2003vents"},
    };
    for (const auto &text : texts)
        document->setFieldValue(text.first, text.second);
    // The library holds a note as rich text.
    document->setFieldValue(
            F::NoteField,
            NoteFormatter::fromPlainText(document->fieldValue<QString>(F::NoteField)));
    document->setFieldValue(F::AuthorsField,
                            QList<QStringList> {{"John", "Doe III"},
                                                {"Anna", "d\u2019Jones"},
                                                {"Jan", "van der Berg"},
                                                {"Martin", "King, Jr."},
                                                {"World Health Organization"}});
    document->setFieldValue(F::EditorsField, QList<QStringList> {{"Jean de", "La Fontaine"}});
    document->setFieldValue(F::TranslatorsField, QList<QStringList> {{"Ana", "Lopes"}});
    document->setFieldValue(F::ProducersField, QList<QStringList> {{"Bola", "Okafor"}});
    document->setFieldValue(F::YearField, 2003);
    document->setFieldValue(F::MonthField, 8);
    document->setFieldValue(F::DayField, 5);
    document->setFieldValue(F::PmidField, QVariant::fromValue<qulonglong>(12345678));
    document->setUrls({QUrl(QStringLiteral("https://example.org/vents?id=4"))});
    return document;
}

// The text of a field's value: people as parts joined by "|", one person
// from the next by "; "; links by blanks.
QString fieldText(const Document::Pointer &document, DocumentEnums::Field field)
{
    using F = DocumentEnums;
    if (field == F::AuthorsField || field == F::EditorsField || field == F::TranslatorsField
        || field == F::ProducersField) {
        QStringList people;
        for (const QStringList &person : document->fieldValue<QList<QStringList>>(field))
            people << person.join(QLatin1Char('|'));
        return people.join(QLatin1String("; "));
    }
    if (field == F::UrlsField) {
        QStringList links;
        for (const QUrl &url : document->urls())
            links << url.toString();
        return links.join(QLatin1Char(' '));
    }
    if (field == F::TypeField)
        return F::typeName(document->type());
    return document->fieldValue<QString>(field);
}

// The fields a document → CSL-JSON → document trip keeps, by name.
QMap<QString, QString> carriedFields(const Document::Pointer &document)
{
    using F = DocumentEnums;
    static const QList<F::Field> fields
            = {F::TitleField,       F::AuthorsField,      F::EditorsField,
               F::TranslatorsField, F::ProducersField,    F::AbstractField,
               F::ChapterField,     F::DateAccessedField, F::DoiField,
               F::EditionField,     F::GenreField,        F::IsbnField,
               F::IssnField,        F::IssueField,        F::LanguageField,
               F::PublicationField, F::PublisherField,    F::RevisionNumberField,
               F::SeriesField,      F::ShortTitleField,   F::VolumeField,
               F::PagesField,       F::PmidField,         F::CityField,
               F::CountryField,     F::YearField,         F::MonthField,
               F::DayField,         F::UrlsField,         F::OriginalPublicationField,
               F::TypeField,        F::NoteField,         F::LegalStatusField,
               F::CitationKeyField};
    QMap<QString, QString> values;
    for (const F::Field field : fields)
        values.insert(F::nameFromField(field), fieldText(document, field));
    return values;
}

// One section of a fixture in the processor test suite's form:
// ">>===== NAME =====>>", the text, "<<===== NAME =====<<".
QString fixtureSection(const QString &fixture, const QString &name)
{
    const QRegularExpression section(
            QStringLiteral(">>=+ %1 =+>>\\n(.*?)\\n?<<=+ %1 =+<<").arg(name),
            QRegularExpression::DotMatchesEverythingOption);
    return section.match(fixture).captured(1);
}

// Lines of printed text, each with its white space made single blanks.
QStringList plainLines(const QString &html)
{
    QStringList lines;
    for (const QString &line :
         QTextDocumentFragment::fromHtml(html).toPlainText().split(QLatin1Char('\n'))) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines << simplified;
    }
    return lines;
}

} // namespace

class CslConversionTextsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        QFile shipped(QDir(Locations::findResourceDir(QStringLiteral("citeproc-js")))
                              .filePath(QStringLiteral("src/corvanta-combined.js")));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QDir(m_directFolder.path()).mkpath(QStringLiteral("src"));
        QFile main(m_directFolder.filePath(QStringLiteral("main.html")));
        QVERIFY(main.open(QIODevice::WriteOnly));
        main.write("<!DOCTYPE html><html><body></body></html>");
        main.close();
        QFile glue(m_directFolder.filePath(QStringLiteral("src/corvanta-combined.js")));
        QVERIFY(glue.open(QIODevice::WriteOnly));
        glue.write(shipped.readAll() + directItemsGlue);
        glue.close();

        setRenderingTimeLimit();
        m_program = std::make_unique<CslEngine>(nullptr);
        m_direct = std::make_unique<CslEngine>(nullptr, nullptr, m_directFolder.path());
        QVERIFY(waitUntilLoaded(*m_program));
        QVERIFY(waitUntilLoaded(*m_direct));
    }

    // Set again before each function, so the limit follows a machine that
    // became busy after the class started.
    void init() { setRenderingTimeLimit(); }

    // Pages stand under "page" or "number-of-pages" as the item has them:
    // a book's count, a book's cited range, a chapter's range, a report's
    // count, an article's page.
    void pagesAsTheProcessorPrints_data()
    {
        addConversionColumns();
        addStyleRows("book with a number of pages", R"([
            {"type": "book", "title": "Deep sea vents", "author": [{"family": "Lopes", "given": "Ana"}],
             "publisher": "Sea Press", "issued": {"date-parts": [[2019]]}, "number-of-pages": "300"}])");
        addStyleRows("book with a page range", R"([
            {"type": "book", "title": "Deep sea vents", "author": [{"family": "Lopes", "given": "Ana"}],
             "publisher": "Sea Press", "issued": {"date-parts": [[2019]]}, "page": "23-45"}])");
        // Nothing to print but the pages: the processor prints them.
        addStyleRows("pages alone", R"([
            {"type": "book", "page": "23-45"},
            {"type": "chapter", "page": "12-30"}])");
        addStyleRows("chapter and report", R"([
            {"type": "chapter", "title": "Cold seeps", "author": [{"family": "Ruiz", "given": "Carla"}],
             "container-title": "The deep sea", "publisher": "Sea Press",
             "issued": {"date-parts": [[2018]]}, "page": "12\u201330"},
            {"type": "report", "title": "Plumes", "author": [{"family": "Smith", "given": "Dan"}],
             "publisher": "Ocean Institute", "issued": {"date-parts": [[2017]]}, "number-of-pages": "88"},
            {"type": "article-journal", "title": "Trenches", "author": [{"family": "Ortiz", "given": "Eva"}],
             "container-title": "Marine Geology", "volume": "12", "issued": {"date-parts": [[2016]]},
             "page": "e1234"}])");
    }

    void pagesAsTheProcessorPrints() { compareWithProcessor(); }

    // Suffixes, particles against the name and apart from it, dropping
    // particles, organisations, a name alone (also one that starts with a
    // particle), and the roles beside the author.
    void namesAsTheProcessorPrints_data()
    {
        addConversionColumns();
        addStyleRows("suffixes", R"([
            {"type": "article-journal", "title": "Vents", "container-title": "Marine Geology",
             "issued": {"date-parts": [[2019]]},
             "author": [{"family": "Doe", "given": "John", "suffix": "III"},
                        {"family": "King", "given": "Martin", "suffix": "Jr.", "comma-suffix": true}]}])");
        addStyleRows("particles", R"([
            {"type": "article-journal", "title": "Seeps", "container-title": "Marine Geology",
             "issued": {"date-parts": [[2018]]},
             "author": [{"family": "Jones", "given": "Anna", "non-dropping-particle": "d\u2019"},
                        {"family": "Beethoven", "given": "Ludwig", "non-dropping-particle": "van"},
                        {"family": "Rashid", "given": "Mohammed", "non-dropping-particle": "al-"},
                        {"family": "La Fontaine", "given": "Jean", "dropping-particle": "de"}]}])");
        addStyleRows("organisation and a name alone", R"([
            {"type": "report", "title": "Air quality", "publisher": "WHO Press",
             "issued": {"date-parts": [[2017]]},
             "author": [{"literal": "World Health Organization"}]},
            {"type": "book", "title": "Republic", "publisher": "Athens Press",
             "issued": {"date-parts": [[1990]]}, "author": [{"family": "Plato"}]}])");
        addStyleRows("one-part names with a particle", R"([
            {"type": "book", "title": "Memoirs", "publisher": "Paris Press",
             "issued": {"date-parts": [[1844]]}, "author": [{"literal": "d\u0027Artagnan"}]},
            {"type": "book", "title": "Revival", "publisher": "Tus Press",
             "issued": {"date-parts": [[1100]]}, "author": [{"literal": "al-Ghazali"}]}])");
        addStyleRows("editors, translators and producers", R"([
            {"type": "book", "title": "Odes", "publisher": "Sea Press", "issued": {"date-parts": [[2001]]},
             "author": [{"family": "Horace"}],
             "editor": [{"family": "Lopes", "given": "Ana"}],
             "translator": [{"family": "Okafor", "given": "Bola"}]},
            {"type": "motion_picture", "title": "The abyss", "issued": {"date-parts": [[1989]]},
             "author": [{"family": "Cameron", "given": "James"}],
             "producer": [{"family": "Hurd", "given": "Gale Anne"}]}])");
    }

    void namesAsTheProcessorPrints() { compareWithProcessor(); }

    // Full dates, accessed dates without a link, links, a literal date
    // beside empty date parts, original dates as dates and as text.
    void datesAsTheProcessorPrints_data()
    {
        addConversionColumns();
        addStyleRows("full date", R"([
            {"type": "article-newspaper", "title": "Vents found", "container-title": "Sea News",
             "author": [{"family": "Lopes", "given": "Ana"}], "issued": {"date-parts": [[2003, 8, 5]]}}])");
        addStyleRows("web pages with and without a link", webPageItems);
        addStyleRows("literal date beside empty date parts", R"([
            {"type": "book", "title": "Odes", "publisher": "Sea Press",
             "author": [{"family": "Okafor", "given": "Bola"}],
             "issued": {"date-parts": [[]], "literal": "2003"}}])");
        addStyleRows("original dates", R"([
            {"type": "book", "title": "Origins", "publisher": "Sea Press",
             "author": [{"family": "Darwin", "given": "Charles"}], "issued": {"date-parts": [[2009]]},
             "original-date": {"date-parts": [[1859]]}},
            {"type": "book", "title": "Voyages", "publisher": "Sea Press",
             "author": [{"family": "Cook", "given": "James"}], "issued": {"date-parts": [[2010]]},
             "original-date": {"literal": "undated manuscript"}}])");
    }

    void datesAsTheProcessorPrints() { compareWithProcessor(); }

    // A work without a title is printed without one, as the processor
    // prints it; one with a title keeps it.
    void titlesAsTheProcessorPrints_data()
    {
        addConversionColumns();
        addStyleRows("untitled and titled", R"([
            {"type": "article-journal", "container-title": "Marine Geology", "volume": "12",
             "author": [{"family": "Lopes", "given": "Ana"}], "issued": {"date-parts": [[2019]]},
             "page": "40-50"},
            {"type": "article-journal", "title": "Cold seeps", "container-title": "Marine Geology",
             "author": [{"family": "Ruiz", "given": "Carla"}], "issued": {"date-parts": [[2020]]}}])");
    }

    void titlesAsTheProcessorPrints() { compareWithProcessor(); }

    // A library document of each type with every carried field filled goes
    // to CSL-JSON and back without losing any of them; its second item is
    // its first. Pages are tried as a count and as a range.
    void documentToCslJsonAndBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pages");
        for (const DocumentEnums::Type type : everyDocumentType()) {
            const QByteArray name = DocumentEnums::typeName(type).toLatin1();
            QTest::newRow(name + " count") << int(type) << QStringLiteral("300");
            QTest::newRow(name + " range") << int(type) << QStringLiteral("23\u201345");
        }
    }

    void documentToCslJsonAndBack()
    {
        QFETCH(int, type);
        QFETCH(QString, pages);
        const Document::Pointer document
                = fullDocument(static_cast<DocumentEnums::Type>(type), pages);
        const QVariantMap item = DocumentToCiteprocJson::convert(document, QString(), true);
        // Through the JSON text, as a citation carries it.
        QVariantMap parsed
                = JsonUtils::parseObject(DocumentToCiteprocJson::serialize({{"ITEM-1", item}}))
                          .value(QStringLiteral("ITEM-1"))
                          .toMap();
        const Document::Pointer back = CiteprocJsonToDocument::getDocument(&parsed);

        QMap<QString, QString> expected = carriedFields(document);
        // Computer programs are cited as articles, which read back as
        // generic documents; working papers as reports.
        const QString typeKey = DocumentEnums::nameFromField(DocumentEnums::TypeField);
        if (type == DocumentEnums::ComputerProgram)
            expected.insert(typeKey, DocumentEnums::typeName(DocumentEnums::Generic));
        if (type == DocumentEnums::WorkingPaper)
            expected.insert(typeKey, DocumentEnums::typeName(DocumentEnums::Report));
        const QMap<QString, QString> actual = carriedFields(back);
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            QVERIFY2(actual.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: %2 became %3")
                                        .arg(it.key(), it.value(), actual.value(it.key()))));
        }
        QCOMPARE(DocumentToCiteprocJson::serialize(
                         DocumentToCiteprocJson::convert(back, QString(), true)),
                 DocumentToCiteprocJson::serialize(item));
    }

    // The web API's copy of a document gives the same CSL-JSON item: names
    // with suffixes and particles, the accessed date, the link. The web API
    // has no original publication and no producers: the two fields the item
    // loses there.
    void webApiCopyGivesTheSameItem()
    {
        for (const DocumentEnums::Type type : everyDocumentType()) {
            const Document::Pointer document = fullDocument(type, QStringLiteral("23-45"));
            document->setFieldValue(DocumentEnums::OriginalPublicationField, QString());
            document->setFieldValue(DocumentEnums::ProducersField, QList<QStringList>());
            QVariantMap sent = OApiUserDocument::toQVariant(
                    OpenApiConversionUtils::userDocumentLocalToApi(document, QString()), false);
            // The server's answer names the document.
            sent.insert(QStringLiteral("id"),
                        QStringLiteral("6f1c2a4e-0000-4000-8000-000000000001"));
            bool ok = false;
            QString error;
            const OApiUserDocument received = OApiUserDocument::fromQVariant(
                    JsonUtils::parse(JsonUtils::formatJson(sent, false), &ok), &ok, error);
            QVERIFY2(ok, qPrintable(error));
            const Document::Pointer copy = OpenApiConversionUtils::userDocumentApiToLocal(received);
            const QVariantMap expected
                    = DocumentToCiteprocJson::convert(document, QStringLiteral("ITEM-1"), true);
            const QVariantMap actual
                    = DocumentToCiteprocJson::convert(copy, QStringLiteral("ITEM-1"), true);
            QCOMPARE(actual.keys(), expected.keys());
            for (const QString &key : expected.keys()) {
                QVERIFY2(DocumentToCiteprocJson::serialize({{key, actual.value(key)}})
                                 == DocumentToCiteprocJson::serialize({{key, expected.value(key)}}),
                         qPrintable(DocumentToCiteprocJson::serialize({{key, actual.value(key)}})));
            }
        }
    }

    // Every document type with every field filled prints in each style:
    // the processor never reports an item it cannot print.
    void everyTypePrints_data()
    {
        QTest::addColumn<QString>("styleName");
        QTest::addColumn<bool>("notes");
        for (const ConversionStyle &style : conversionStyles)
            QTest::newRow(style.name) << QString::fromLatin1(style.name) << style.notes;
    }

    void everyTypePrints()
    {
        QFETCH(QString, styleName);
        QFETCH(bool, notes);
        QList<QSharedPointer<CitationCluster>> clusters;
        for (const DocumentEnums::Type type : everyDocumentType()) {
            for (const char *pages : {"300", "23-45"}) {
                clusters << StyleFixtures::clusterOf(fullDocument(type, QString::fromLatin1(pages)),
                                                     QStringLiteral("7"));
                if (notes)
                    clusters.last()->setNoteIndex(clusters.size());
            }
        }
        // And each type with nothing but its type: the processor's own
        // text for an empty item, never an error.
        for (const DocumentEnums::Type type : everyDocumentType()) {
            Document::Pointer bare = Document::create();
            bare->setType(type);
            clusters << StyleFixtures::clusterOf(bare);
            if (notes)
                clusters.last()->setNoteIndex(clusters.size());
        }
        m_program->loadStyle(conversionStylePath(styleName));
        m_program->setLocaleCode(QStringLiteral("en-US"));
        const QStringList texts
                = m_program->formattedCitationsAndBibliography(clusters, CslEngine::FreshProcessor);
        QVERIFY2(texts.size() == clusters.size() + 1, qPrintable(m_program->errorMessage()));
        for (const QString &text : texts) {
            QVERIFY2(!text.contains(QLatin1String(styleError)), qPrintable(text));
            QVERIFY2(!text.isEmpty(), qPrintable(texts.join(QLatin1Char('\n'))));
        }
    }

    // Fixtures in the processor test suite's form, one for each rule the
    // conversion follows (dates that are no date, particles by case,
    // suffixes and unparsed names, note, status and citation label): each
    // item is read into a document and printed through the conversion and
    // the engine; the result is what the pinned processor printed for the
    // items fed to it directly (tools/csl-fixture-results.js).
    void processorFixtures_data()
    {
        QTest::addColumn<QString>("path");
        const QDir folder(sourceTreePath(QStringLiteral("tests/fixtures/csl-processor")));
        const QStringList files = folder.entryList({QStringLiteral("*.txt")}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << folder.filePath(file);
    }

    void processorFixtures()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString fixture = QString::fromUtf8(file.readAll());
        const QString mode = fixtureSection(fixture, QStringLiteral("MODE")).trimmed();
        const QStringList expected
                = fixtureSection(fixture, QStringLiteral("RESULT")).split(QLatin1Char('\n'));
        const QVariantList items
                = QJsonDocument::fromJson(fixtureSection(fixture, QStringLiteral("INPUT")).toUtf8())
                          .toVariant()
                          .toList();
        QVERIFY(!items.isEmpty());

        QTemporaryDir folder;
        QFile style(folder.filePath(QStringLiteral("fixture.csl")));
        QVERIFY(style.open(QIODevice::WriteOnly));
        style.write(fixtureSection(fixture, QStringLiteral("CSL")).toUtf8());
        style.close();

        QList<QSharedPointer<CitationCluster>> clusters;
        for (const QVariant &value : items) {
            QVariantMap item = value.toMap();
            clusters << StyleFixtures::clusterOf(CiteprocJsonToDocument::getDocument(&item));
        }
        m_program->loadStyle(style.fileName());
        m_program->setLocaleCode(QStringLiteral("en-US"));
        const QStringList texts
                = m_program->formattedCitationsAndBibliography(clusters, CslEngine::FreshProcessor);
        QVERIFY2(texts.size() == clusters.size() + 1, qPrintable(m_program->errorMessage()));

        QStringList printed;
        if (mode == QLatin1String("citation")) {
            for (int i = 0; i < clusters.size(); ++i)
                printed << plainLines(texts.at(i)).join(QLatin1Char(' '));
        } else {
            QCOMPARE(mode, QStringLiteral("bibliography"));
            printed = plainLines(texts.last());
        }
        QCOMPARE(printed, expected);
    }

    void cleanupTestCase()
    {
        m_program.reset();
        m_direct.reset();
        Settings::global()->store()->remove(QStringLiteral("debug/citationRenderingTimeLimit"));
    }

private:
    // One call formats a style's whole bibliography of every type (well over
    // a hundred items) in a fresh processor: far more than the single
    // citation the default limit is meant for, and on a busy machine slower
    // still.
    static void setRenderingTimeLimit()
    {
        Settings::global()->store()->setValue(QStringLiteral("debug/citationRenderingTimeLimit"),
                                              TestTime::scaled(120000));
    }

    // The row's items, each cited once in a citation of its own and all of
    // them together in a last one, formatted by the program (the items
    // read into documents and converted back) and by the processor fed the
    // items as written: the citations and the bibliography are the same.
    void compareWithProcessor()
    {
        QFETCH(QString, styleName);
        QFETCH(bool, notes);
        QFETCH(QVariantList, items);
        QVERIFY(!items.isEmpty());

        QVariantMap direct;
        QList<Document::Pointer> documents;
        for (int i = 0; i < items.size(); ++i) {
            QVariantMap item = items.at(i).toMap();
            const QString id = QStringLiteral("ITEM-%1").arg(i + 1);
            item.insert(QStringLiteral("id"), id);
            direct.insert(id, item);
            documents << CiteprocJsonToDocument::getDocument(&item);
        }
        QList<QSharedPointer<CitationCluster>> clusters;
        for (int i = 0; i < documents.size(); ++i)
            clusters << StyleFixtures::clusterOf(documents.at(i),
                                                 i % 2 ? QStringLiteral("7") : QString());
        if (documents.size() > 1)
            clusters << QSharedPointer<CitationCluster>::create(documents, Account());
        for (int i = 0; notes && i < clusters.size(); ++i)
            clusters.at(i)->setNoteIndex(i + 1);

        m_direct->executeJavascript(
                QStringLiteral("corvantaDirectItems = %1;")
                        .arg(QString::fromUtf8(QJsonDocument::fromVariant(direct).toJson(
                                QJsonDocument::Compact))));
        for (CslEngine *engine : {m_program.get(), m_direct.get()}) {
            engine->loadStyle(conversionStylePath(styleName));
            engine->setLocaleCode(QStringLiteral("en-US"));
        }
        const QStringList expected
                = m_direct->formattedCitationsAndBibliography(clusters, CslEngine::FreshProcessor);
        const QStringList texts
                = m_program->formattedCitationsAndBibliography(clusters, CslEngine::FreshProcessor);
        QVERIFY2(expected.size() == clusters.size() + 1, qPrintable(m_direct->errorMessage()));
        QCOMPARE(texts.size(), expected.size());
        for (int i = 0; i < texts.size(); ++i) {
            // The processor's error text only where the item fed directly
            // gives it too.
            QVERIFY2(!texts.at(i).contains(QLatin1String(styleError))
                             || expected.at(i).contains(QLatin1String(styleError)),
                     qPrintable(texts.at(i)));
            QCOMPARE(texts.at(i), expected.at(i));
        }
    }

    QTemporaryDir m_directFolder;
    std::unique_ptr<CslEngine> m_program;
    std::unique_ptr<CslEngine> m_direct;
};

CORVANTA_TEST_CLASS(CslConversionTextsTest)

#include "tst_CslConversionTexts.moc"
