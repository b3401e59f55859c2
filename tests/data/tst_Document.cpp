/*
 * Pins the behaviour of Document, a record of typed fields that tells its observers about changes.
 * Most tests prepare a record, attach a recording observer and then compare the return value, the
 * stored field and the list of events. A change that goes through setFieldValue is cleaned,
 * compared with the stored value and announced once before and once after it happens; setFields on
 * an unobserved record bypasses these rules, and some tests use that to plant unusual values. The
 * last test runs a writing thread against a reading one and uses gates to fix where they meet.
 */
#include "common/TestRegistry.h"

#include "common/RecordingDocumentObserver.h"
#include "common/ThreadGate.h"
#include "data/Document.h"
#include "data/FieldDescriptor.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <thread>

using Field = DocumentEnums::Field;
using FieldValueMap = QHash<DocumentEnums::Field, QVariant>;

namespace {

// A QHash gives its keys in no fixed order; sorting them by enumeration value makes two key sets
// comparable as lists.
QList<Field> sortedDocumentFields(const FieldValueMap &fields)
{
    QList<Field> keys = fields.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Wrapped explicitly, as a list of string lists does not turn into a QVariant by itself.
QVariant documentTestPeople(const QList<QStringList> &people)
{
    return QVariant::fromValue(people);
}

} // namespace

class DocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void createGivesTheDefaultFields();
    void createKeepsAGivenUuid();
    void createWithValuesAppliesThemInTurn_data();
    void createWithValuesAppliesThemInTurn();
    void initClassRegistersTheMetaTypes();

    void setFieldValue_data();
    void setFieldValue();
    void isEmptyString_data();
    void isEmptyString();
    void fieldValueConverts();

    void setFieldsWithoutObserversReplacesTheMap();
    void setFieldsWithObserversAnnouncesEachChange();
    void truncateFieldsCutsLongValues();

    void setTypeAndNestedCalls();
    void setSourceType_data();
    void setSourceType();
    void setSourceTypeAgainDoesNothing();
    void setTagsAndKeywords_data();
    void setTagsAndKeywords();
    void setUrls();

    void setMonth_data();
    void setMonth();
    void monthFromVariant_data();
    void monthFromVariant();
    void monthAndYearStrings_data();
    void monthAndYearStrings();

    void cloneCopiesValuesWithANewIdentity();
    void detachedCopyIsTheSameEntryOnItsOwn();
    void readFieldsReadsInPlace();
    void equality();
    void readOnlyReason_data();
    void readOnlyReason();
    void tooltip_data();
    void tooltip();
    void peopleLine();

    void workerThreadChangesWhileOthersRead();
};

void DocumentTest::initTestCase()
{
    // Runs once before the first test, since several tests rely on the meta types registered here.
    Document::initClass();
}

void DocumentTest::createGivesTheDefaultFields()
{
    const Document::Pointer document = Document::create(QString());
    // Listed in the order of the enumeration values, because the keys are sorted before the
    // comparison. A new default field has to be inserted at its sorted place, not at the end.
    const QList<Field> expected = {DocumentEnums::ConfirmedField,
                                   DocumentEnums::DeduplicatedField,
                                   DocumentEnums::DeletionPendingField,
                                   DocumentEnums::TypeField,
                                   DocumentEnums::UuidField,
                                   DocumentEnums::ImporterField,
                                   DocumentEnums::PrivacyField,
                                   DocumentEnums::TitleField,
                                   DocumentEnums::HideFromCorvantaWebIndexField};
    QCOMPARE(sortedDocumentFields(document->fields()), expected);

    QCOMPARE(document->type(), DocumentEnums::Generic);
    QVERIFY(document->isTypeSet());
    // The variant has to hold the enumeration type itself; a plain int would give the same type()
    // but fail here.
    QCOMPARE(document->fieldValue<QVariant>(DocumentEnums::TypeField).userType(),
             qMetaTypeId<DocumentEnums::Type>());
    QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("No Title"));
    QCOMPARE(document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField),
             DocumentEnums::UnknownImporter);
    QCOMPARE(document->fieldValue<QVariant>(DocumentEnums::PrivacyField),
             QVariant::fromValue(DocumentEnums::NormalDocument));
    for (Field field :
         {DocumentEnums::ConfirmedField, DocumentEnums::DeletionPendingField,
          DocumentEnums::DeduplicatedField, DocumentEnums::HideFromCorvantaWebIndexField}) {
        // The flags are stored as false, not left out: an absent field would give an invalid
        // variant, which differs from QVariant(false).
        QCOMPARE(document->fieldValue<QVariant>(field), QVariant(false));
    }

    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    // Braces and lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12. The uuid is
    // compared as text elsewhere, so its form matters.
    QVERIFY2(
            QRegularExpression(
                    QStringLiteral(
                            "^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"))
                    .match(uuid)
                    .hasMatch(),
            qPrintable(uuid));
    QVERIFY(Document::create(QString())->fieldValue<QString>(DocumentEnums::UuidField) != uuid);

    // An id of 0 stands for a record that has not been saved; the call with 42 below turns
    // isSaved() around.
    QCOMPARE(document->id(), 0);
    QVERIFY(!document->isSaved());
    QVERIFY(document->folders().isEmpty());
    QCOMPARE(document->group(), nullptr);
    QVERIFY(!document->isReadOnly());
    // Creating a record does not stamp it with times; both fields stay absent until they are set.
    QVERIFY(!document->fieldHasValue(DocumentEnums::AddedField));
    QVERIFY(!document->fieldHasValue(DocumentEnums::ModifiedField));

    document->setId(42);
    QVERIFY(document->isSaved());
}

void DocumentTest::createKeepsAGivenUuid()
{
    const QString uuid = QStringLiteral("{00000000-1111-2222-3333-444444444444}");
    // The text is taken as it is, without a check or a change of form.
    QCOMPARE(Document::create(uuid)->fieldValue<QString>(DocumentEnums::UuidField), uuid);
}

void DocumentTest::createWithValuesAppliesThemInTurn_data()
{
    // Each entry a list of the field and its value, applied in that order.
    QTest::addColumn<QVariantList>("values");

    // The field travels as an int so that it fits into a QVariantList; the test casts it back.
    const auto entry = [](Field field, const QVariant &value) {
        return QVariant(QVariantList {int(field), value});
    };
    // Given in UTC so that the value does not depend on the time zone of the machine.
    const QVariant modified = QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC);
    QTest::newRow("none") << QVariantList();
    // Set as a plain field, the keywords keep order and repeats. Sorting and dropping repeats is
    // the work of setKeywords, so b, a, b must come out unchanged.
    QTest::newRow("plain values, keywords in their order with repeats")
            << QVariantList {entry(DocumentEnums::TitleField, QStringLiteral("T")),
                             entry(DocumentEnums::VolumeField, QStringLiteral("1")),
                             entry(DocumentEnums::KeywordsField,
                                   QStringList {QStringLiteral("b"), QStringLiteral("a"),
                                                QStringLiteral("b")}),
                             entry(DocumentEnums::AuthorsField,
                                   documentTestPeople({{QStringLiteral("Ann"),
                                                        QStringLiteral("Lee")}}))};
    // The order matters: the pages arrive after the citation and make it outdated. The next row
    // has them the other way round, and the citation stays.
    QTest::newRow("a later field clears the citation")
            << QVariantList {entry(DocumentEnums::CitationField, QStringLiteral("c")),
                             entry(DocumentEnums::PagesField, QStringLiteral("1-2"))};
    QTest::newRow("the read flag and modified time keep it")
            << QVariantList {entry(DocumentEnums::PagesField, QStringLiteral("1-2")),
                             entry(DocumentEnums::CitationField, QStringLiteral("c")),
                             entry(DocumentEnums::ReadField, true),
                             entry(DocumentEnums::ModifiedField, modified)};
    QTest::newRow("an empty value removes an earlier one")
            << QVariantList {entry(DocumentEnums::VolumeField, QStringLiteral("1")),
                             entry(DocumentEnums::VolumeField, QString())};
    QTest::newRow("the last of a field wins")
            << QVariantList {entry(DocumentEnums::IssueField, QStringLiteral("1")),
                             entry(DocumentEnums::IssueField, QStringLiteral("2"))};
    // The record keeps the title it was created with, "No Title".
    QTest::newRow("a blank title is refused")
            << QVariantList {entry(DocumentEnums::TitleField, QStringLiteral("  "))};
    QTest::newRow("defaults replaced")
            << QVariantList {entry(DocumentEnums::ConfirmedField, true),
                             entry(DocumentEnums::PrivacyField,
                                   QVariant::fromValue(DocumentEnums::PublishedDocument)),
                             entry(DocumentEnums::TypeField,
                                   QVariant::fromValue(DocumentEnums::Book))};
    QTest::newRow("a DOI as a resolver link")
            << QVariantList {entry(DocumentEnums::DoiField,
                                   QStringLiteral("http://dx.doi.org/10.1000/xyz"))};
    // Day 0 and a null time count as empty, so neither field gets an entry.
    QTest::newRow("zero and unset values are not stored")
            << QVariantList {entry(DocumentEnums::DayField, 0),
                             entry(DocumentEnums::AddedField, QDateTime())};
}

// A record made with its values at once holds what setting them one by one
// on a new record leaves.
void DocumentTest::createWithValuesAppliesThemInTurn()
{
    QFETCH(QVariantList, values);
    const QString uuid = QStringLiteral("{00000000-1111-2222-3333-444444444444}");

    // Both records get the same uuid; otherwise that field would differ between them.
    const Document::Pointer expected = Document::create(uuid);
    std::vector<std::pair<Field, QVariant>> pairs;
    for (const QVariant &entry : values) {
        const Field field = Field(entry.toList().at(0).toInt());
        const QVariant value = entry.toList().at(1);
        // The same pairs go one by one into the expected record and as a list into create(), so
        // the two paths see the same order.
        expected->setFieldValue(field, value);
        pairs.emplace_back(field, value);
    }
    const FieldValueMap expectedFields = expected->fields();

    const FieldValueMap actual = Document::create(uuid, pairs)->fields();
    // Compared first because the loop below walks the expected fields alone and would miss an
    // extra one in the other record.
    QCOMPARE(sortedDocumentFields(actual), sortedDocumentFields(expectedFields));
    for (auto it = expectedFields.cbegin(); it != expectedFields.cend(); ++it) {
        QVERIFY2(Corvanta::valueEquals(actual.value(it.key()), it.value()),
                 qPrintable(QString::number(int(it.key()))));
        // The type is checked as well as the value, so a number kept as text, or an enumeration
        // kept as an int, would be noticed.
        QCOMPARE(actual.value(it.key()).userType(), it.value().userType());
    }

    // Without a uuid the record gets a new one.
    const QString made = Document::create(QString(), pairs)->fieldValue<QString>(
            DocumentEnums::UuidField);
    QVERIFY(!made.isEmpty());
    QVERIFY(made != uuid);
}

void DocumentTest::initClassRegistersTheMetaTypes()
{
    // Queued connections find the types of their arguments by name, so the exact spellings used in
    // signals have to be registered, aliases included.
    for (const char *name :
         {"Document::Type", "Document::Field", "Document::Importer", "Document::Privacy",
          "Document::Pointer", "QList<Document::Pointer>", "QMap<QUrl,QString>", "QList<QUrl>",
          "QList<DocumentFile>", "QList<QStringList>", "DocumentFile", "DocumentFile::Id",
          "QHash<Document::Pointer,Document::Pointer>"}) {
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    }
    // The alias must lead to the same id as the real type. A second id would make values stored
    // under one name unreadable under the other.
    QCOMPARE(QMetaType::type("Document::Type"), qMetaTypeId<DocumentEnums::Type>());
    QCOMPARE(QMetaType::type("DocumentFile::Id"), qMetaTypeId<DocumentFile::Id>());

    // Values cross queued connections as these types.
    const Document::Pointer document = Document::create(QString());
    const QVariant variant = QVariant::fromValue(document);
    QCOMPARE(variant.value<Document::Pointer>(), document);
}

// Each row starts from an optional value and an optional citation, makes one change and lists the
// expected events. "about" names the field with its old value before the change, and "modified"
// names it with the new value afterwards.
void DocumentTest::setFieldValue_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("initial"); // invalid: the field starts unset
    QTest::addColumn<bool>("withCitation");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QVariant>("stored"); // invalid: no entry afterwards

    const QVariant unset;
    QTest::newRow("empty text for an unset field")
            << DocumentEnums::VolumeField << unset << false << QVariant(QString()) << false
            << QStringList() << unset;
    // The event carries the empty text that was passed in, although the entry itself is gone by
    // then.
    QTest::newRow("empty text removes a set field")
            << DocumentEnums::VolumeField << QVariant(QStringLiteral("12")) << false
            << QVariant(QString()) << true
            << QStringList {QStringLiteral("about VolumeField 12"),
                            QStringLiteral("modified VolumeField ")}
            << unset;
    QTest::newRow("the same value") << DocumentEnums::VolumeField << QVariant(QStringLiteral("12"))
                                    << false << QVariant(QStringLiteral("12")) << false
                                    << QStringList() << QVariant(QStringLiteral("12"));
    // Values are compared across types, so the call reports no change and the stored text is not
    // replaced by a number.
    QTest::newRow("the number 7 is the text 7")
            << DocumentEnums::VolumeField << QVariant(QStringLiteral("7")) << false << QVariant(7)
            << false << QStringList() << QVariant(QStringLiteral("7"));
    // For a number, 0 means empty and removes the entry. The event still shows the 0 that was
    // passed.
    QTest::newRow("day 0 removes the day")
            << DocumentEnums::DayField << QVariant(5) << false << QVariant(0) << true
            << QStringList {QStringLiteral("about DayField 5"),
                            QStringLiteral("modified DayField 0")}
            << unset;
    // Unlike 0, false is a value of its own: it is stored and announced on a field that was unset.
    QTest::newRow("false is stored")
            << DocumentEnums::FavouriteField << unset << false << QVariant(false) << true
            << QStringList {QStringLiteral("about FavouriteField <unset>"),
                            QStringLiteral("modified FavouriteField false")}
            << QVariant(false);
    QTest::newRow("blank title refused")
            << DocumentEnums::TitleField << QVariant(QStringLiteral("Old")) << false
            << QVariant(QStringLiteral("   ")) << false << QStringList()
            << QVariant(QStringLiteral("Old"));
    QTest::newRow("empty title refused")
            << DocumentEnums::TitleField << QVariant(QStringLiteral("Old")) << false << QVariant()
            << false << QStringList() << QVariant(QStringLiteral("Old"));
    // Blanks decide only whether a title is refused; a title that has other characters is stored
    // untrimmed.
    QTest::newRow("title stored with its blanks")
            << DocumentEnums::TitleField << QVariant(QStringLiteral("Old")) << false
            << QVariant(QStringLiteral(" a ")) << true
            << QStringList {QStringLiteral("about TitleField Old"),
                            QStringLiteral("modified TitleField  a ")}
            << QVariant(QStringLiteral(" a "));
    // The citation is cleared between the two events of the pages. An observer that hears of the
    // new pages therefore finds the citation already gone.
    QTest::newRow("pages clear the citation")
            << DocumentEnums::PagesField << unset << true << QVariant(QStringLiteral("1-2")) << true
            << QStringList {QStringLiteral("about PagesField <unset>"),
                            QStringLiteral("about CitationField cite"),
                            QStringLiteral("modified CitationField <unset>"),
                            QStringLiteral("modified PagesField 1-2")}
            << QVariant(QStringLiteral("1-2"));
    // The modified time says nothing about the content, so it is exempt from clearing the
    // citation, as is the read flag in the next row.
    QTest::newRow("the modified time keeps the citation")
            << DocumentEnums::ModifiedField << unset << true
            << QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC)) << true
            << QStringList {QStringLiteral("about ModifiedField <unset>"),
                            QStringLiteral("modified ModifiedField 2020-01-02T03:04:00.000Z")}
            << QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC));
    QTest::newRow("the read flag keeps the citation")
            << DocumentEnums::ReadField << unset << true << QVariant(true) << true
            << QStringList {QStringLiteral("about ReadField <unset>"),
                            QStringLiteral("modified ReadField true")}
            << QVariant(true);
    // The abstract has no such exemption and clears the citation just as the pages do.
    QTest::newRow("the abstract clears the citation")
            << DocumentEnums::AbstractField << unset << true << QVariant(QStringLiteral("x"))
            << true
            << QStringList {QStringLiteral("about AbstractField <unset>"),
                            QStringLiteral("about CitationField cite"),
                            QStringLiteral("modified CitationField <unset>"),
                            QStringLiteral("modified AbstractField x")}
            << QVariant(QStringLiteral("x"));
    QTest::newRow("people list, same people")
            << DocumentEnums::AuthorsField
            << documentTestPeople({{QStringLiteral("Ann"), QStringLiteral("Lee")}}) << false
            << documentTestPeople({{QStringLiteral("Ann"), QStringLiteral("Lee")}}) << false
            << QStringList()
            << documentTestPeople({{QStringLiteral("Ann"), QStringLiteral("Lee")}});
    // NormalDocument is value 0 of its enumeration. The rule that 0 means empty must not reach
    // enumerations, or this change would remove the field.
    QTest::newRow("an enumeration value 0 is kept")
            << DocumentEnums::PrivacyField << QVariant::fromValue(DocumentEnums::PublishedDocument)
            << false << QVariant::fromValue(DocumentEnums::NormalDocument) << true
            << QStringList {QStringLiteral("about PrivacyField PublishedDocument"),
                            QStringLiteral("modified PrivacyField NormalDocument")}
            << QVariant::fromValue(DocumentEnums::NormalDocument);
    // Every door a DOI comes in by leads here: one form of it.
    QTest::newRow("DOI as a resolver link is stored bare")
            << DocumentEnums::DoiField << unset << false
            << QVariant(QStringLiteral("https://doi.org/10.1162/NECO.2006.18.7.1527")) << true
            << QStringList {QStringLiteral("about DoiField <unset>"),
                            QStringLiteral("modified DoiField 10.1162/NECO.2006.18.7.1527")}
            << QVariant(QStringLiteral("10.1162/NECO.2006.18.7.1527"));
    // The prefix is taken off before the comparison, so the two forms count as equal and no event
    // is sent.
    QTest::newRow("DOI with its prefix, same DOI, changes nothing")
            << DocumentEnums::DoiField << QVariant(QStringLiteral("10.1000/xyz")) << false
            << QVariant(QStringLiteral("doi:10.1000/xyz")) << false << QStringList()
            << QVariant(QStringLiteral("10.1000/xyz"));
}

void DocumentTest::setFieldValue()
{
    QFETCH(Field, field);
    QFETCH(QVariant, initial);
    QFETCH(bool, withCitation);
    QFETCH(QVariant, value);
    QFETCH(bool, changed);
    QFETCH(QStringList, events);
    QFETCH(QVariant, stored);

    const Document::Pointer document = Document::create(QString());
    // The starting values go in before the observer is attached, so its list holds nothing but the
    // change under test.
    if (initial.isValid())
        QVERIFY(document->setFieldValue(field, initial));
    if (withCitation)
        QVERIFY(document->setFieldValue(DocumentEnums::CitationField, QStringLiteral("cite")));

    RecordingDocumentObserver observer;
    document->addObserver(&observer);
    QCOMPARE(document->setFieldValue(field, value), changed);
    QCOMPARE(observer.events(), events);
    // An invalid variant in the stored column means that no entry may be left, not that an empty
    // value is kept.
    QCOMPARE(document->fieldHasValue(field), stored.isValid());
    if (stored.isValid())
        QVERIFY(Corvanta::valueEquals(document->fieldValue<QVariant>(field), stored));
    // Whether the citation should survive is read from the expected events, which saves a column
    // of its own.
    const bool citationCleared = events.contains(QStringLiteral("about CitationField cite"));
    QCOMPARE(document->fieldHasValue(DocumentEnums::CitationField),
             withCitation && !citationCleared);
}

void DocumentTest::isEmptyString_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("empty");

    QTest::newRow("invalid") << QVariant() << true;
    QTest::newRow("null string") << QVariant(QString()) << true;
    QTest::newRow("empty string") << QVariant(QLatin1String("")) << true;
    QTest::newRow("blank string") << QVariant(QStringLiteral(" ")) << false;
    QTest::newRow("null date") << QVariant(QDateTime()) << true;
    QTest::newRow("date") << QVariant(QDateTime::currentDateTime()) << false;
    // Whole numbers are empty at 0 whatever their width, while false and the double 0.0 further
    // down are values.
    QTest::newRow("int 0") << QVariant(0) << true;
    QTest::newRow("int 3") << QVariant(3) << false;
    QTest::newRow("qlonglong 0") << QVariant(qlonglong(0)) << true;
    QTest::newRow("qulonglong 0") << QVariant(qulonglong(0)) << true;
    // This number does not fit into 32 bits, so the check has to look at the full width.
    QTest::newRow("qulonglong pmid") << QVariant(qulonglong(31415926535ULL)) << false;
    QTest::newRow("false") << QVariant(false) << false;
    QTest::newRow("double 0") << QVariant(0.0) << false;
    QTest::newRow("empty string list") << QVariant(QStringList()) << true;
    // A list is judged by its length: one null text inside makes it non-empty, and so does one
    // default file below.
    QTest::newRow("string list") << QVariant(QStringList {QString()}) << false;
    QTest::newRow("empty people") << QVariant::fromValue(QList<QStringList>()) << true;
    QTest::newRow("empty urls") << QVariant::fromValue(QList<QUrl>()) << true;
    QTest::newRow("empty files") << QVariant::fromValue(QList<DocumentFile>()) << true;
    QTest::newRow("files") << QVariant::fromValue(QList<DocumentFile> {DocumentFile()}) << false;
    // Bill is value 0 of its enumeration and still counts as a value, which keeps it apart from
    // the number 0.
    QTest::newRow("type Bill") << QVariant::fromValue(DocumentEnums::Bill) << false;
    QTest::newRow("manual importer") << QVariant::fromValue(DocumentEnums::ManualImporter) << false;
}

void DocumentTest::isEmptyString()
{
    QFETCH(QVariant, value);
    QFETCH(bool, empty);
    QCOMPARE(Document::create(QString())->isEmptyString(value), empty);
}

void DocumentTest::fieldValueConverts()
{
    const Document::Pointer document = Document::create(QString());
    // The year is set as text and converted when it is read; the read decides the type.
    QVERIFY(document->setFieldValue(DocumentEnums::YearField, QStringLiteral("1999")));
    QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), 1999);
    QVERIFY(document->setFieldValue(DocumentEnums::PmidField,
                                    QVariant(qulonglong(31415926535ULL))));
    QCOMPARE(document->fieldValue<unsigned long long>(DocumentEnums::PmidField), 31415926535ULL);

    // Unset fields give default values; an unset enumeration is its value 0.
    QVERIFY(!document->fieldValue<QVariant>(DocumentEnums::DoiField).isValid());
    QCOMPARE(document->fieldValue<QString>(DocumentEnums::DoiField), QString());
    QCOMPARE(document->fieldValue<int>(DocumentEnums::DayField), 0);
    QVERIFY(document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField).isEmpty());
    // An invalid value removes the type. type() then gives Bill and not the Generic of a new
    // record, so isTypeSet() is needed to tell a missing type from a real Bill.
    QVERIFY(document->setFieldValue(DocumentEnums::TypeField, QVariant()));
    QVERIFY(!document->isTypeSet());
    QCOMPARE(document->type(), DocumentEnums::Bill);

    // A value that does not convert gives a default value.
    QVERIFY(document->setFieldValue(DocumentEnums::AuthorsField,
                                    QList<QStringList> {{QStringLiteral("Lee")}}));
    QCOMPARE(document->fieldValue<QDateTime>(DocumentEnums::AuthorsField), QDateTime());
}

void DocumentTest::setFieldsWithoutObserversReplacesTheMap()
{
    const Document::Pointer document = Document::create(QString());
    const FieldValueMap fields = {{DocumentEnums::VolumeField, QString(QLatin1String(""))},
                                  {DocumentEnums::TitleField, QStringLiteral("  ")}};
    // Even the default fields, the uuid among them, are gone after this, because the map replaces
    // the old one as a whole.
    document->setFields(fields);
    // A plain assignment: none of the rules of single changes apply.
    QCOMPARE(document->fields(), fields);
}

void DocumentTest::setFieldsWithObserversAnnouncesEachChange()
{
    const Document::Pointer document = Document::create(QStringLiteral("{u}"));
    QVERIFY(document->setFieldValue(DocumentEnums::DoiField, QStringLiteral("10.1/x")));
    RecordingDocumentObserver observer;
    // The observer is what makes setFields work field by field here instead of assigning the map.
    document->addObserver(&observer);

    FieldValueMap fields = document->fields();
    fields.remove(DocumentEnums::DoiField);
    fields.remove(DocumentEnums::ConfirmedField);
    fields.insert(DocumentEnums::VolumeField, QStringLiteral("3"));
    fields.insert(DocumentEnums::TitleField, QStringLiteral("  "));
    document->setFields(fields);

    // Missing fields are cleared first, by the rules of single changes: an
    // unset value equals false, so the false flag stays, and so does the title.
    QCOMPARE(observer.events(),
             (QStringList {QStringLiteral("about DoiField 10.1/x"),
                           QStringLiteral("modified DoiField <unset>"),
                           QStringLiteral("about VolumeField <unset>"),
                           QStringLiteral("modified VolumeField 3")}));
    QVERIFY(!document->fieldHasValue(DocumentEnums::DoiField));
    QCOMPARE(document->fieldValue<QVariant>(DocumentEnums::ConfirmedField), QVariant(false));
    QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("No Title"));
}

void DocumentTest::truncateFieldsCutsLongValues()
{
    const Document::Pointer document = Document::create(QString());
    // Taken from the field's description instead of written out, so the test follows a change of
    // the limit.
    const int maximum = FieldDescriptor::maxLength(DocumentEnums::VolumeField);
    QVERIFY(document->setFieldValue(DocumentEnums::VolumeField,
                                    QString(maximum + 5, QLatin1Char('v'))));
    QVERIFY(document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("1-2")));
    RecordingDocumentObserver observer;
    document->addObserver(&observer);

    // The result names the fields that were cut, and the value that already fits is not among
    // them.
    QCOMPARE(document->truncateFields(), QList<Field> {DocumentEnums::VolumeField});
    QCOMPARE(document->fieldValue<QString>(DocumentEnums::VolumeField),
             QString(maximum, QLatin1Char('v')));
    QCOMPARE(document->fieldValue<QString>(DocumentEnums::PagesField), QStringLiteral("1-2"));
    // Cutting is an ordinary announced change: one event before and one after for the volume, and
    // none for the pages.
    QCOMPARE(observer.events().size(), 2);

    observer.clear();
    // A second run finds values of exactly the maximum length, which fit and are left alone.
    QVERIFY(document->truncateFields().isEmpty());
    QVERIFY(observer.events().isEmpty());
}

void DocumentTest::setTypeAndNestedCalls()
{
    const Document::Pointer document = Document::create(QString());
    RecordingDocumentObserver observer;
    document->addObserver(&observer);
    // A call-back that changes the type again is ignored while setType runs.
    observer.setOnModified([](RecordingDocumentObserver *, const Document::Pointer &changed) {
        // This runs inside setType(Report), after the new value is stored. Were it not ignored,
        // the record would end as Book and further events would follow.
        changed->setType(DocumentEnums::Book);
    });
    document->setType(DocumentEnums::Report);
    QCOMPARE(document->type(), DocumentEnums::Report);
    QCOMPARE(observer.events(),
             (QStringList {QStringLiteral("about TypeField Generic"),
                           QStringLiteral("modified TypeField Report")}));

    // The call-back is taken off first, so what follows shows plain behaviour: setting the type
    // already held sends no event.
    observer.setOnModified(nullptr);
    observer.clear();
    document->setType(DocumentEnums::Report);
    QVERIFY(observer.events().isEmpty());
}

void DocumentTest::setSourceType_data()
{
    QTest::addColumn<QString>("sourceType");
    QTest::addColumn<DocumentEnums::Type>("type");

    QTest::newRow("Article") << QStringLiteral("Article") << DocumentEnums::JournalArticle;
    QTest::newRow("book") << QStringLiteral("book") << DocumentEnums::Book;
    QTest::newRow("InBook") << QStringLiteral("InBook") << DocumentEnums::BookSection;
    QTest::newRow("Book Section") << QStringLiteral("Book Section") << DocumentEnums::BookSection;
    QTest::newRow("inproceedings")
            << QStringLiteral("inproceedings") << DocumentEnums::ConferenceProceedings;
    QTest::newRow("Conference Proceedings")
            << QStringLiteral("Conference Proceedings") << DocumentEnums::ConferenceProceedings;
    QTest::newRow("Working Paper")
            << QStringLiteral("Working Paper") << DocumentEnums::WorkingPaper;
    // A kind without an entry in the mapping falls back to Generic instead of leaving the type as
    // it was.
    QTest::newRow("unknown kind") << QStringLiteral("phdthesis") << DocumentEnums::Generic;
    // The text is matched without trimming, so one leading blank is enough to miss Book.
    QTest::newRow("blank around") << QStringLiteral(" book") << DocumentEnums::Generic;
}

void DocumentTest::setSourceType()
{
    QFETCH(QString, sourceType);
    QFETCH(DocumentEnums::Type, type);

    const Document::Pointer document = Document::create(QString());
    document->setSourceType(sourceType);
    // The source text is kept as given, also where the type falls back to Generic.
    QCOMPARE(document->sourceType(), sourceType);
    QCOMPARE(document->type(), type);
}

void DocumentTest::setSourceTypeAgainDoesNothing()
{
    const Document::Pointer document = Document::create(QString());
    document->setSourceType(QStringLiteral("Article"));
    // A type chosen after the source type was set must survive when the same source type arrives
    // again. Article would map to JournalArticle and overwrite Patent.
    document->setType(DocumentEnums::Patent);
    RecordingDocumentObserver observer;
    document->addObserver(&observer);
    document->setSourceType(QStringLiteral("Article"));
    QCOMPARE(document->type(), DocumentEnums::Patent);
    QVERIFY(observer.events().isEmpty());
}

void DocumentTest::setTagsAndKeywords_data()
{
    QTest::addColumn<QStringList>("initial");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("announced");

    const auto list = [](const char *text) {
        // Splitting an empty text gives a list with one empty text, so the empty list is returned
        // separately. A comma at the end does yield an empty last entry, which one row below uses.
        return text[0] ? QString::fromLatin1(text).split(QLatin1Char(',')) : QStringList();
    };
    // Capital B has a lower code than a, so B, a, b is the sorted order, whatever a locale would
    // say.
    QTest::newRow("sorted by code unit, duplicates dropped")
            << QStringList() << list("b,a,B,a") << list("B,a,b") << true;
    // The new list is sorted and freed of repeats before it is compared, so b, B, a, a equals the
    // stored list and nothing is announced.
    QTest::newRow("the same tags in another order")
            << list("B,a,b") << list("b,B,a,a") << list("B,a,b") << false;
    // The three entries are a, blank plus a, and an empty text. Sorted, the empty one is first,
    // and the blank comes before the letter.
    QTest::newRow("blanks and empty texts kept")
            << QStringList() << list("a, a,") << list(", a,a") << true;
    QTest::newRow("an empty list clears") << list("a") << QStringList() << QStringList() << true;
    QTest::newRow("an empty list on none")
            << QStringList() << QStringList() << QStringList() << false;
}

void DocumentTest::setTagsAndKeywords()
{
    QFETCH(QStringList, initial);
    QFETCH(QStringList, list);
    QFETCH(QStringList, stored);
    QFETCH(bool, announced);

    const Document::Pointer document = Document::create(QString());
    document->setTags(initial);
    document->setKeywords(initial);
    RecordingDocumentObserver observer;
    document->addObserver(&observer);

    document->setTags(list);
    QCOMPARE(document->tags(), stored);
    // The recorder writes a list with its entries joined by a semicolon and a blank, so the
    // expected text is built in the same way.
    QCOMPARE(observer.events().contains(QStringLiteral("modified TagsField ")
                                        + stored.join(QStringLiteral("; "))),
             announced);
    document->setKeywords(list);
    QCOMPARE(document->keywords(), stored);
    // Two events for the tags and two for the keywords, or none at all when both lists equal what
    // was there.
    QCOMPARE(observer.events().size(), announced ? 4 : 0);
    // An empty list leaves no entry behind, so "no tags" has one form in the record.
    QCOMPARE(document->fieldHasValue(DocumentEnums::TagsField), !stored.isEmpty());
}

void DocumentTest::setUrls()
{
    const QUrl u1(QStringLiteral("https://example.org/1"));
    const QUrl u2(QStringLiteral("https://example.org/2"));
    const Document::Pointer document = Document::create(QString());
    RecordingDocumentObserver observer;
    document->addObserver(&observer);

    document->setUrls({u1, u2, u1});
    // Repeats are dropped and the first of each stays in place. Unlike tags, the addresses are not
    // sorted, because their order carries meaning.
    QCOMPARE(document->urls(), (QList<QUrl> {u1, u2}));
    document->setUrls({u1, u2, u2});
    // The list with u2 repeated shrinks to the stored u1, u2, so the count is still that of the
    // first call.
    QCOMPARE(observer.events().size(), 2);
    // The same addresses in another order are a change and add two more events.
    document->setUrls({u2, u1});
    QCOMPARE(document->urls(), (QList<QUrl> {u2, u1}));
    QCOMPARE(observer.events().size(), 4);
}

void DocumentTest::setMonth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("month");

    QTest::newRow("mar") << QStringLiteral("mar") << 3;
    // A name matches when it starts with the text, and the months are tried from January on, so
    // the first fit wins.
    QTest::newRow("ma: March before May") << QStringLiteral("ma") << 3;
    QTest::newRow("MAY") << QStringLiteral("MAY") << 5;
    QTest::newRow("december") << QStringLiteral("december") << 12;
    // Text that fits no month leaves the month as it was, which is the 7 set by the test.
    QTest::newRow("no month") << QStringLiteral("xyz") << 7;
    QTest::newRow("longer than the name") << QStringLiteral("julyy") << 7;
    // Every name starts with the empty text; that must not make it January.
    QTest::newRow("empty text") << QString() << 7;
}

void DocumentTest::setMonth()
{
    QFETCH(QString, text);
    QFETCH(int, month);
    // The names are the system locale's; the test runner fixes it to C.
    const Document::Pointer document = Document::create(QString());
    // A starting value makes "left alone" visible: a cleared month would read as an invalid
    // variant here.
    QVERIFY(document->setFieldValue(DocumentEnums::MonthField, 7));
    document->setMonth(text);
    QCOMPARE(document->fieldValue<QVariant>(DocumentEnums::MonthField), QVariant(month));

    // On a record without a month, empty text must not create one either.
    const Document::Pointer unset = Document::create(QString());
    unset->setMonth(QString());
    QVERIFY(!unset->fieldHasValue(DocumentEnums::MonthField));
}

// Names, short names and numbers are accepted, as text or as a number; 0 is the answer for
// whatever gives no month.
void DocumentTest::monthFromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("month");

    QTest::newRow("Feb") << QVariant(QStringLiteral("Feb")) << 2;
    QTest::newRow("February") << QVariant(QStringLiteral("February")) << 2;
    QTest::newRow("text 7") << QVariant(QStringLiteral("7")) << 7;
    QTest::newRow("int 11") << QVariant(11) << 11;
    QTest::newRow("int 0") << QVariant(0) << 0;
    QTest::newRow("no month") << QVariant(QStringLiteral("spring")) << 0;
    QTest::newRow("empty") << QVariant(QString()) << 0;
    QTest::newRow("invalid") << QVariant() << 0;
}

void DocumentTest::monthFromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(int, month);
    QCOMPARE(Document::monthFromVariant(value), month);
}

void DocumentTest::monthAndYearStrings_data()
{
    QTest::addColumn<QVariant>("month");
    QTest::addColumn<QVariant>("year");
    QTest::addColumn<QString>("monthText");
    QTest::addColumn<QString>("yearText");

    // Unset fields give null texts, which callers can tell from a real value such as the "00" of
    // month 0 below.
    QTest::newRow("unset") << QVariant() << QVariant() << QString() << QString();
    // Month and year are filled up with zeros to two and four digits, so 3 becomes 03 and 99
    // becomes 0099.
    QTest::newRow("March 99") << QVariant(3) << QVariant(99) << QStringLiteral("03")
                              << QStringLiteral("0099");
    QTest::newRow("November 7") << QVariant(11) << QVariant(7) << QStringLiteral("11")
                                << QStringLiteral("0007");
    // The widths are minimums: a year with five digits is not cut.
    QTest::newRow("month 0, year 12345")
            << QVariant(0) << QVariant(12345) << QStringLiteral("00") << QStringLiteral("12345");
    // A negative year is written as it is, without filling zeros.
    QTest::newRow("year -5") << QVariant(9) << QVariant(-5) << QStringLiteral("09")
                             << QStringLiteral("-5");
    QTest::newRow("year as text") << QVariant(QStringLiteral("10"))
                                  << QVariant(QStringLiteral("2001")) << QStringLiteral("10")
                                  << QStringLiteral("2001");
}

void DocumentTest::monthAndYearStrings()
{
    QFETCH(QVariant, month);
    QFETCH(QVariant, year);
    QFETCH(QString, monthText);
    QFETCH(QString, yearText);

    const Document::Pointer document = Document::create(QString());
    FieldValueMap fields = document->fields();
    if (month.isValid())
        fields.insert(DocumentEnums::MonthField, month);
    if (year.isValid())
        fields.insert(DocumentEnums::YearField, year);
    // setFields on an unobserved record stores the map as it is. setFieldValue would take month 0
    // as empty and the row for it could not be set up.
    document->setFields(fields);
    QCOMPARE(document->monthAsMMString(), monthText);
    // Null and empty texts compare as equal, so nullness has to be checked separately.
    QCOMPARE(document->monthAsMMString().isNull(), monthText.isNull());
    QCOMPARE(document->yearAsYYYYString(), yearText);
    QCOMPARE(document->yearAsYYYYString().isNull(), yearText.isNull());
}

void DocumentTest::cloneCopiesValuesWithANewIdentity()
{
    const Document::Pointer source = Document::create(QString());
    const QDateTime added(QDate(2001, 2, 3), QTime(4, 5), Qt::UTC);
    // A time far in the past, so that a copied value could not pass for the fresh one expected
    // below.
    QVERIFY(source->setFieldValue(DocumentEnums::AddedField, added));
    QVERIFY(source->setFieldValue(DocumentEnums::PagesField, QStringLiteral("5-9")));
    source->setTags({QStringLiteral("x")});
    source->setId(12);
    RecordingDocumentObserver observer;
    source->addObserver(&observer);

    // Taken before the copy is made. The comparison below allows equality because both times can
    // fall into the same tick of the clock.
    const QDateTime before = QDateTime::currentDateTime();
    const Document::Pointer copy = source->clone();
    QVERIFY(copy->fieldValue<QString>(DocumentEnums::UuidField)
            != source->fieldValue<QString>(DocumentEnums::UuidField));
    QVERIFY(copy->fieldValue<QDateTime>(DocumentEnums::AddedField) >= before);
    QCOMPARE(copy->fieldValue<QString>(DocumentEnums::PagesField), QStringLiteral("5-9"));
    QCOMPARE(copy->tags(), QStringList {QStringLiteral("x")});
    QCOMPARE(copy->type(), source->type());
    // The source has id 12, but the copy is a new record that has not been saved.
    QCOMPARE(copy->id(), 0);
    // Reading a record to copy it must not look like a change to those who observe it.
    QVERIFY(observer.events().isEmpty());

    FieldValueMap copied = copy->fields();
    FieldValueMap original = source->fields();
    for (Field field : {DocumentEnums::UuidField, DocumentEnums::AddedField}) {
        copied.remove(field);
        original.remove(field);
    }
    // With the two fields that are meant to differ removed, the remaining fields have to match
    // completely.
    QCOMPARE(copied, original);

    // The time is renewed where the source has one and not invented where it has none.
    QVERIFY(!Document::create(QString())->clone()->fieldHasValue(DocumentEnums::AddedField));
}

void DocumentTest::detachedCopyIsTheSameEntryOnItsOwn()
{
    // Unlike clone(), this copy keeps the uuid, so it can stand for the same entry while sharing
    // no later changes.
    const Document::Pointer source = Document::create(QStringLiteral("{entry}"));
    QVERIFY(source->setFieldValue(DocumentEnums::PagesField, QStringLiteral("5-9")));
    QVERIFY(source->setFieldValue(DocumentEnums::YearField, 1999));
    QVERIFY(source->setFieldValue(
            DocumentEnums::AuthorsField,
            documentTestPeople({{QStringLiteral("Ann"), QStringLiteral("Lee")}})));
    source->setTags({QStringLiteral("b"), QStringLiteral("a")});
    source->setFiles({DocumentFile(QStringLiteral("aa11"),
                                   QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")))});
    // A record without a type stays without one.
    QVERIFY(source->setFieldValue(DocumentEnums::TypeField, QVariant()));
    source->setId(12);
    RecordingDocumentObserver observer;
    source->addObserver(&observer);

    const Document::Pointer copy = source->detachedCopy();
    QVERIFY(copy.data() != source.data());
    // Compared without leaving out a single field: uuid, tags, people and files have to match as
    // they are.
    QCOMPARE(copy->fields(), source->fields());
    QVERIFY(*copy == *source);
    QCOMPARE(copy->fieldValue<QString>(DocumentEnums::UuidField), QStringLiteral("{entry}"));
    QVERIFY(!copy->isTypeSet());
    // What ties the source to its place is left behind: the id, the group and the folders.
    QCOMPARE(copy->id(), 0);
    QVERIFY(!copy->group());
    QVERIFY(copy->folders().isEmpty());
    // The texts are shared, not copied again.
    QCOMPARE(copy->fieldValue<QString>(DocumentEnums::PagesField).constData(),
             source->fieldValue<QString>(DocumentEnums::PagesField).constData());
    QVERIFY(observer.events().isEmpty());

    // Later changes of either reach neither the other nor its observers.
    QVERIFY(source->setFieldValue(DocumentEnums::PagesField, QStringLiteral("10")));
    QVERIFY(copy->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("3")));
    QCOMPARE(copy->fieldValue<QString>(DocumentEnums::PagesField), QStringLiteral("5-9"));
    QVERIFY(!source->fieldHasValue(DocumentEnums::VolumeField));
    const QStringList events = observer.events();
    QVERIFY(!events.isEmpty()); // the source's own change
    // The copy changed its volume, so an event without PagesField would mean that the observer had
    // come along with the copy.
    for (const QString &event : events)
        QVERIFY2(event.contains(QLatin1String("PagesField")), qPrintable(event));

    // A record with nothing but the defaults copies as well.
    const Document::Pointer plain = Document::create(QString());
    QCOMPARE(plain->detachedCopy()->fields(), plain->fields());
}

void DocumentTest::readFieldsReadsInPlace()
{
    const Document::Pointer document = Document::create(QString());
    QVERIFY(document->setFieldValue(DocumentEnums::PagesField, QStringLiteral("5-9")));
    QVERIFY(document->setFieldValue(
            DocumentEnums::AuthorsField,
            documentTestPeople({{QStringLiteral("Ann"), QStringLiteral("Lee")}})));

    // The call passes on what the function returns, here a full copy of the table that must equal
    // fields().
    const FieldValueMap read = document->readFields([](const DocumentFieldTable &values) {
        return values.toHash();
    });
    QCOMPARE(read, document->fields());
    document->readFields([&](const DocumentFieldTable &values) {
        // The stored value itself, of its stored type.
        QCOMPARE(values.stored(DocumentEnums::AuthorsField).userType(),
                 qMetaTypeId<QList<QStringList>>());
        QCOMPARE(values.stored(DocumentEnums::PagesField), QVariant(QStringLiteral("5-9")));
        // A field that is not set gives an invalid variant instead of a default value.
        QVERIFY(!values.stored(DocumentEnums::VolumeField).isValid());
    });
}

void DocumentTest::equality()
{
    const QString uuid = QStringLiteral("{same}");
    const Document::Pointer a = Document::create(uuid);
    const Document::Pointer b = Document::create(uuid);
    a->setId(1);
    b->setId(2);
    QVERIFY(*a == *b); // ids are not compared

    QVERIFY(a->setFieldValue(DocumentEnums::VolumeField, QStringLiteral("7")));
    QVERIFY(*a != *b);
    // One side holds the text "7" and the other the number 7, and the records still count as
    // equal.
    QVERIFY(b->setFieldValue(DocumentEnums::VolumeField, 7));
    QVERIFY(*a == *b); // values compared as text across types

    // An entry holding an empty value differs from no entry.
    FieldValueMap withEmpty = b->fields();
    withEmpty.insert(DocumentEnums::DoiField, QString());
    // Stored through setFields because setFieldValue would drop the empty text and leave the two
    // records equal.
    b->setFields(withEmpty);
    QVERIFY(*a != *b);
}

void DocumentTest::readOnlyReason_data()
{
    QTest::addColumn<bool>("pendingDeletion");
    QTest::addColumn<bool>("setFromOutside");
    QTest::addColumn<bool>("zotero");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("reason");

    // The reason is a general sentence even when the record can be edited, so isReadOnly() has to
    // be asked first.
    QTest::newRow("none") << false << false << false << false
                          << QStringLiteral("Document is read only.");
    // When several causes apply, the pending deletion wins over a text set from outside, and that
    // in turn wins over Zotero.
    QTest::newRow("pending deletion first")
            << true << true << true << true
            << QStringLiteral("Document is read only because it's pending to be deleted.");
    QTest::newRow("set from outside before Zotero")
            << false << true << true << true << QStringLiteral("Shown for a selection");
    QTest::newRow("owned by Zotero")
            << false << false << true << true
            << QStringLiteral("Document is read only because it's owned by Zotero.");
}

void DocumentTest::readOnlyReason()
{
    QFETCH(bool, pendingDeletion);
    QFETCH(bool, setFromOutside);
    QFETCH(bool, zotero);
    QFETCH(bool, readOnly);
    QFETCH(QString, reason);

    const Document::Pointer document = Document::create(QString());
    document->setFieldValue(DocumentEnums::DeletionPendingField, pendingDeletion);
    // The text is passed in either case but must count only together with true; the first row
    // expects the general sentence in spite of it.
    document->setReadOnlyIfNoGroup(setFromOutside, QStringLiteral("Shown for a selection"));
    // Set only when needed, so the other rows keep the importer of a new record.
    if (zotero)
        document->setFieldValue(DocumentEnums::ImporterField, DocumentEnums::ZoteroApiImporter);
    QCOMPARE(document->isReadOnly(), readOnly);
    QCOMPARE(document->readOnlyReason(), reason);
}

void DocumentTest::tooltip_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QVariant>("value"); // set first when valid
    QTest::addColumn<QVariant>("tooltip");

    // A null text and an invalid variant are different answers here: the year gives the former,
    // while an unset publication gives the latter.
    QTest::newRow("year unset: a null string")
            << DocumentEnums::YearField << QVariant() << QVariant(QString());
    // The stored number is handed out as it is, not as text.
    QTest::newRow("year") << DocumentEnums::YearField << QVariant(2001) << QVariant(2001);
    QTest::newRow("doi: none") << DocumentEnums::DoiField << QVariant(QStringLiteral("10.1/x"))
                               << QVariant();
    // The title is escaped so that a tag inside it shows as text. The font element around it makes
    // Qt treat the whole tip as rich text.
    QTest::newRow("title, markup kept as text")
            << DocumentEnums::TitleField << QVariant(QStringLiteral("a <img src=x> & b"))
            << QVariant(QStringLiteral("<font>a &lt;img src=x&gt; &amp; b</font>"));
    // A tip shows a real title whole; one past any line is laid out only
    // as far as the tip can show, its first characters and an ellipsis.
    QTest::newRow("title of 16 Mi - 1 characters")
            << DocumentEnums::TitleField << QVariant(QString(16 * 1024 * 1024 - 1, 'w'))
            << QVariant(QLatin1String("<font>") + QString(4096, 'w') + QChar(0x2026)
                        + QLatin1String("</font>"));
    QTest::newRow("publication unset")
            << DocumentEnums::PublicationField << QVariant() << QVariant();
    // The last part of a name goes first and the others follow after a comma. An empty person is
    // skipped without leaving a separator, and a single part gets no comma.
    QTest::newRow("authors") << DocumentEnums::AuthorsField
                             << documentTestPeople({{QStringLiteral("Ann"), QStringLiteral("Marie"),
                                                     QStringLiteral("Lee")},
                                                    {},
                                                    {QStringLiteral("Bo")}})
                             << QVariant(QStringLiteral("<font>Lee, Ann Marie; Bo</font>"));
    // The text names what a click would do, so it is the opposite of the current state.
    QTest::newRow("not a favourite") << DocumentEnums::FavouriteField << QVariant(false)
                                     << QVariant(QStringLiteral("Add to favorites"));
    QTest::newRow("favourite") << DocumentEnums::FavouriteField << QVariant(true)
                               << QVariant(QStringLiteral("Remove from favorites"));
    // A flag that is not set counts as unread, the same as false would.
    QTest::newRow("unread") << DocumentEnums::ReadField << QVariant()
                            << QVariant(QStringLiteral("Mark as read"));
    QTest::newRow("read") << DocumentEnums::ReadField << QVariant(true)
                          << QVariant(QStringLiteral("Mark as unread"));
}

void DocumentTest::tooltip()
{
    QFETCH(Field, field);
    QFETCH(QVariant, value);
    QFETCH(QVariant, tooltip);

    const Document::Pointer document = Document::create(QString());
    // An invalid value means that the field is to stay unset, so it is not passed on.
    if (value.isValid())
        QVERIFY(document->setFieldValue(field, value));
    const QVariant result = document->tooltip(field);
    QCOMPARE(result, tooltip);
    // Comparing two variants may convert between their types, so validity and type are checked as
    // well. Otherwise a year given as text could pass for the number.
    QCOMPARE(result.isValid(), tooltip.isValid());
    QCOMPARE(result.userType(), tooltip.userType());
}

void DocumentTest::peopleLine()
{
    const Document::Pointer document = Document::create(QString());
    // A record without people gives an empty line.
    QCOMPARE(document->peopleLine(), QString());
    document->setFieldValue(DocumentEnums::EditorsField,
                            QList<QStringList> {{QStringLiteral("Eve"), QStringLiteral("Ed")}});
    // Editors are shown as long as there are no authors; once authors are set below, they take the
    // line alone.
    QCOMPARE(document->peopleLine(), QStringLiteral("Ed, Eve"));
    document->setFieldValue(DocumentEnums::AuthorsField,
                            QList<QStringList> {{QStringLiteral("Ann"), QStringLiteral("Marie"),
                                                 QStringLiteral("Lee")},
                                                {QStringLiteral("Bo")}});
    QCOMPARE(document->peopleLine(), QStringLiteral("Lee, Ann Marie; Bo"));
}

void DocumentTest::workerThreadChangesWhileOthersRead()
{
    // An import job fills a record on its thread while the interface reads
    // it; observers hear the change on the worker's thread.
    const Document::Pointer document = Document::create(QString());
    RecordingDocumentObserver observer;
    document->addObserver(&observer);
    // Written by the call-back on the worker and read here after the join, which orders the two,
    // so it needs no lock.
    std::thread::id notifiedOn;
    observer.setOnModified([&notifiedOn](RecordingDocumentObserver *, const Document::Pointer &) {
        notifiedOn = std::this_thread::get_id();
    });

    // The worker waits halfway until this thread has read, so reads fall
    // between its writes however the threads are scheduled.
    ThreadGate halfway;
    ThreadGate readHalfway;
    // Atomic because this thread polls it while the worker is still running.
    std::atomic<bool> done {false};
    std::thread worker([&] {
        // After the first round the record has a volume and exactly one tag in any state a reader
        // can meet, which is what the checks below rely on.
        for (int i = 1; i <= 500; ++i) {
            document->setFieldValue(DocumentEnums::VolumeField, QString::number(i));
            document->setTags({QString::number(i % 7)});
            document->setId(i);
            // The three writes of round 250 are finished before the gate opens, so volume, tag and
            // id are known values while the worker waits.
            if (i == 250) {
                halfway.open();
                readHalfway.wait();
            }
        }
        done = true;
    });

    // Nothing here may return before the worker is joined: outcomes are
    // noted now and asserted after the join.
    int reads = 0;
    int brokenReads = 0;
    const auto read = [&] {
        // These are separate calls and may see different states, so each check asks for something
        // that holds in all of them.
        const FieldValueMap fields = document->fields();
        if (!fields.contains(DocumentEnums::TitleField)
            || document->fieldValue<QString>(DocumentEnums::TitleField).isEmpty()
            || document->tags().size() != 1) {
            ++brokenReads;
        }
        // Whole reads see one state of the record.
        const bool wholeReadBroken = document->readFields([](const DocumentFieldTable &values) {
            // Both fields come from one call and so from one state. A half-written record would
            // show an empty volume or a wrong number of tags.
            return values.stored(DocumentEnums::VolumeField).toString().isEmpty()
                    || values.stored(DocumentEnums::TagsField).toStringList().size() != 1;
        });
        // The copy is made while the worker writes, so it has to take the values as one whole too.
        const Document::Pointer copy = document->detachedCopy();
        if (wholeReadBroken || copy->tags().size() != 1
            || copy->fieldValue<QString>(DocumentEnums::VolumeField).isEmpty()) {
            ++brokenReads;
        }
        ++reads;
    };
    // The outcome is kept and not asserted here: leaving the function with a running thread that
    // has not been joined would end the program.
    const bool reachedHalfway = halfway.wait();
    // Read once while the worker stands still, so at least one read happens even if the worker
    // finishes before the loop below starts.
    read();
    const QString volumeHalfway = document->fieldValue<QString>(DocumentEnums::VolumeField);
    // A copy made here keeps what the record held here while the worker
    // goes on changing the record.
    const Document::Pointer copyHalfway = document->detachedCopy();
    const int idHalfway = document->id();
    // The values of round 250 have to be taken before this line, as the worker goes on changing
    // the record right after it.
    readHalfway.open();
    // These reads overlap with the remaining 250 rounds as the scheduler allows; their number is
    // left open.
    while (!done)
        read();
    // Asked before the join, because a joined thread object gives the id of no thread.
    const std::thread::id workerId = worker.get_id();
    worker.join();

    QVERIFY(reachedHalfway);
    QCOMPARE(volumeHalfway, QStringLiteral("250"));
    QCOMPARE(idHalfway, 250);
    QVERIFY(reads >= 1);
    QCOMPARE(brokenReads, 0);
    // Observers are called directly on the thread that makes the change and are not passed over to
    // the thread that attached them.
    QCOMPARE(notifiedOn, workerId);
    QCOMPARE(document->fieldValue<QString>(DocumentEnums::VolumeField), QStringLiteral("500"));
    QCOMPARE(document->id(), 500);
    // The worker has made 250 more rounds since the copy was taken, and none of them may show in
    // it.
    QCOMPARE(copyHalfway->fieldValue<QString>(DocumentEnums::VolumeField), QStringLiteral("250"));
    // Round 250 set the tag 250 % 7, and 250 is 35 times 7 plus 5.
    QCOMPARE(copyHalfway->tags(), QStringList {QStringLiteral("5")});
}

CORVANTA_TEST_CLASS(DocumentTest)
#include "tst_Document.moc"
