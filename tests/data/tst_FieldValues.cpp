/*
 * Checks the functions that build default field values, compare values and turn them into text.
 * Two degrees of strictness are fixed here: valueEquals() respects the order of lists, and
 * hashEquals() also asks for the same keys, while compareUserField() ignores the order of tags,
 * keywords and URLs. An unset QVariant equals the default of the other side's type, which ties
 * defaultConstructed() to the comparisons. compareUserFields() applies a comparison function to
 * two hashes field by field, so a counting function can be passed in to watch it.
 * Document::initClass() has to run before the tests.
 */
#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/FieldValues.h"

#include <QtTest>

using FieldValueHash = QHash<DocumentEnums::Field, QVariant>;

// This macro and QFETCH take the type as a single argument, so the comma inside the QHash type has
// to be hidden behind the alias.
Q_DECLARE_METATYPE(FieldValueHash)

namespace {

// A user type that no comparison knows.
struct UnknownFieldValue
{
    int value = 0;
    // By this operator two instances with the same number are equal. The valueEquals() rows use
    // that to show that it has no say there.
    bool operator==(const UnknownFieldValue &other) const { return value == other.value; }
};

// Kept outside the function because the comparison is passed as a plain function and has no state
// of its own.
int userFieldComparisonCalls = 0;

bool countUserFieldComparison(DocumentEnums::Field, QVariant, QVariant)
{
    ++userFieldComparisonCalls;
    // The difference comes early on purpose of the count: a loop that stopped at the first
    // mismatch would leave the counter at 3.
    return userFieldComparisonCalls != 3; // one difference on the way
}

QVariant fieldValuePeople(const QList<QStringList> &people)
{
    return QVariant::fromValue(people);
}

// The variant holds a list of QUrl and not of strings, so the rows exercise the URL handling and
// not that of string lists.
QVariant fieldValueUrls(const QStringList &urls)
{
    QList<QUrl> list;
    for (const QString &url : urls)
        list.append(QUrl(url));
    return QVariant::fromValue(list);
}

} // namespace

// The macro specializes a Qt template and must stand at global scope, outside the unnamed
// namespace, and before the first use of the type's id.
Q_DECLARE_METATYPE(UnknownFieldValue)

class FieldValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void defaultConstructed_data();
    void defaultConstructed();
    void valueEquals_data();
    void valueEquals();
    void hashEquals_data();
    void hashEquals();
    void documentVariantToString_data();
    void documentVariantToString();
    void compareUserField_data();
    void compareUserField();
    void compareUserFieldsVisitsEveryUserField();
    void compareUserFieldOfTwoRecords();
};

void FieldValuesTest::initTestCase()
{
    // QtTest runs this before the data functions, so the class is set up by the time
    // documentVariantToString_data() registers a type.
    Document::initClass();
}

void FieldValuesTest::defaultConstructed_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("bool") << int(QMetaType::Bool) << QVariant(false);
    QTest::newRow("int") << int(QMetaType::Int) << QVariant(0);
    QTest::newRow("string") << int(QMetaType::QString) << QVariant(QString());
    // The defaults of the enums are particular values. Bill and ManualImporter return in
    // valueEquals_data(), where they have to equal an unset value.
    QTest::newRow("type is Bill") << qMetaTypeId<DocumentEnums::Type>()
                                  << QVariant::fromValue(DocumentEnums::Bill);
    QTest::newRow("importer is manual") << qMetaTypeId<DocumentEnums::Importer>()
                                        << QVariant::fromValue(DocumentEnums::ManualImporter);
    QTest::newRow("privacy is normal") << qMetaTypeId<DocumentEnums::Privacy>()
                                       << QVariant::fromValue(DocumentEnums::NormalDocument);
    QTest::newRow("people") << qMetaTypeId<QList<QStringList>>() << fieldValuePeople({});
    QTest::newRow("urls") << qMetaTypeId<QList<QUrl>>() << fieldValueUrls({});
    QTest::newRow("files") << qMetaTypeId<QList<DocumentFile>>()
                           << QVariant::fromValue(QList<DocumentFile>());
    // For a type it does not know, the function returns an invalid QVariant and not a
    // default-built object of that type.
    QTest::newRow("other user type") << qMetaTypeId<UnknownFieldValue>() << QVariant();
}

void FieldValuesTest::defaultConstructed()
{
    QFETCH(int, typeId);
    QFETCH(QVariant, expected);
    const QVariant value = Corvanta::defaultConstructed(typeId);
    // The type needs its own check because valueEquals() also accepts values of different types,
    // such as 7 and the text 7. An invalid QVariant has the user type 0, so this line settles the
    // row with the unknown type too.
    QCOMPARE(value.userType(), expected.userType());
    QVERIFY(Corvanta::valueEquals(value, expected) || !expected.isValid());
}

void FieldValuesTest::valueEquals_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("equal");

    const QVariant unset;
    const DocumentFile synced(QStringLiteral("a"), QUrl::fromLocalFile(QStringLiteral("/x.pdf")));
    // Differs from synced in the flag alone. Setting it must not reach back into synced, or the
    // last file row would compare two equal files.
    DocumentFile unlinked = synced;
    unlinked.setUnlinked(true);

    QTest::newRow("both unset") << unset << unset << true;
    // The unset side is measured against the default of the other side's type: false for a bool, 0
    // for a number, empty text for a string. A true therefore differs from unset.
    QTest::newRow("unset and false") << unset << QVariant(false) << true;
    QTest::newRow("unset and 0") << unset << QVariant(0) << true;
    QTest::newRow("unset and empty text") << unset << QVariant(QLatin1String("")) << true;
    QTest::newRow("unset and true") << unset << QVariant(true) << false;
    QTest::newRow("true and unset") << QVariant(true) << unset << false;
    QTest::newRow("unset and Bill") << unset << QVariant::fromValue(DocumentEnums::Bill) << true;
    QTest::newRow("unset and Generic")
            << unset << QVariant::fromValue(DocumentEnums::Generic) << false;
    QTest::newRow("unset and manual importer")
            << unset << QVariant::fromValue(DocumentEnums::ManualImporter) << true;
    QTest::newRow("unset and unknown importer")
            << unset << QVariant::fromValue(DocumentEnums::UnknownImporter) << false;
    QTest::newRow("unset and no people") << unset << fieldValuePeople({}) << true;
    QTest::newRow("unset and no files")
            << unset << QVariant::fromValue(QList<DocumentFile>()) << true;
    // There is no default for this type, so an unset value has nothing to match.
    QTest::newRow("unset and an unknown type")
            << unset << QVariant::fromValue(UnknownFieldValue()) << false;
    // Values of different types are compared as text. The number 7 gives the text 7 and matches,
    // while 07 in the next row does not, although it would convert to the same number.
    QTest::newRow("7 and the text 7") << QVariant(7) << QVariant(QStringLiteral("7")) << true;
    QTest::newRow("7 and the text 07") << QVariant(7) << QVariant(QStringLiteral("07")) << false;
    QTest::newRow("texts differing in case")
            << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("A")) << false;
    QTest::newRow("same dates") << QVariant(QDate(2000, 1, 1)) << QVariant(QDate(2000, 1, 1))
                                << true;
    // A value of an unknown type counts as different even from an equal copy, so a caller looking
    // for changes would see one.
    QTest::newRow("same unknown values") << QVariant::fromValue(UnknownFieldValue {1})
                                         << QVariant::fromValue(UnknownFieldValue {1}) << false;
    QTest::newRow("same types") << QVariant::fromValue(DocumentEnums::Book)
                                << QVariant::fromValue(DocumentEnums::Book) << true;
    QTest::newRow("other types") << QVariant::fromValue(DocumentEnums::Book)
                                 << QVariant::fromValue(DocumentEnums::Film) << false;
    QTest::newRow("privacy") << QVariant::fromValue(DocumentEnums::PublishedDocument)
                             << QVariant::fromValue(DocumentEnums::NormalDocument) << false;
    QTest::newRow("same people") << fieldValuePeople(
            {{QStringLiteral("Ann"), QStringLiteral("Lee")}, {QStringLiteral("Bo")}})
                                 << fieldValuePeople(
                                            {{QStringLiteral("Ann"), QStringLiteral("Lee")},
                                             {QStringLiteral("Bo")}})
                                 << true;
    // Order counts for people, for the parts of a name and for URLs. compareUserField() relaxes
    // this for URLs but not for authors.
    QTest::newRow("people in another order")
            << fieldValuePeople({{QStringLiteral("Ann")}, {QStringLiteral("Bo")}})
            << fieldValuePeople({{QStringLiteral("Bo")}, {QStringLiteral("Ann")}}) << false;
    QTest::newRow("name parts in another order")
            << fieldValuePeople({{QStringLiteral("Ann"), QStringLiteral("Lee")}})
            << fieldValuePeople({{QStringLiteral("Lee"), QStringLiteral("Ann")}}) << false;
    QTest::newRow("urls in another order")
            << fieldValueUrls({QStringLiteral("http://a"), QStringLiteral("http://b")})
            << fieldValueUrls({QStringLiteral("http://b"), QStringLiteral("http://a")}) << false;
    QTest::newRow("same urls") << fieldValueUrls({QStringLiteral("http://a")})
                               << fieldValueUrls({QStringLiteral("http://a")}) << true;
    QTest::newRow("same files") << QVariant::fromValue(QList<DocumentFile> {synced})
                                << QVariant::fromValue(QList<DocumentFile> {synced}) << true;
    // Both files come from the same arguments, so the flag alone has to make the lists differ.
    QTest::newRow("file unlinked") << QVariant::fromValue(QList<DocumentFile> {synced})
                                   << QVariant::fromValue(QList<DocumentFile> {unlinked}) << false;
    QTest::newRow("string lists") << QVariant(QStringList {QStringLiteral("a")})
                                  << QVariant(QStringList {QStringLiteral("a")}) << true;
}

void FieldValuesTest::valueEquals()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, equal);
    QCOMPARE(Corvanta::valueEquals(a, b), equal);
    // The unset value may be either argument, and its default has to come from the other one, so
    // both directions are checked.
    QCOMPARE(Corvanta::valueEquals(b, a), equal);
}

void FieldValuesTest::hashEquals_data()
{
    QTest::addColumn<FieldValueHash>("a");
    QTest::addColumn<FieldValueHash>("b");
    QTest::addColumn<bool>("equal");

    // Holds one text and one number, so the row on equality across types can swap both: text 3
    // against number 3, and number 2001 against text 2001.
    const FieldValueHash volume
            = {{DocumentEnums::VolumeField, QStringLiteral("3")}, {DocumentEnums::YearField, 2001}};
    QTest::newRow("both empty") << FieldValueHash() << FieldValueHash() << true;
    QTest::newRow("same values") << volume << volume << true;
    QTest::newRow("values equal across types")
            << volume
            << FieldValueHash {{DocumentEnums::VolumeField, 3},
                               {DocumentEnums::YearField, QStringLiteral("2001")}}
            << true;
    QTest::newRow("one value differs")
            << volume
            << FieldValueHash {{DocumentEnums::VolumeField, QStringLiteral("4")},
                               {DocumentEnums::YearField, 2001}}
            << false;
    // A key with an empty value is not the same as a missing key. In the last row the key exists
    // on both sides, and there an unset value does match false.
    QTest::newRow("an empty entry and no entry")
            << FieldValueHash {{DocumentEnums::VolumeField, QString()}} << FieldValueHash()
            << false;
    // Equal sizes and equal values are not enough, since the 3 belongs to the volume on one side
    // and to the issue on the other.
    QTest::newRow("other keys, same size")
            << FieldValueHash {{DocumentEnums::VolumeField, QStringLiteral("3")}}
            << FieldValueHash {{DocumentEnums::IssueField, QStringLiteral("3")}} << false;
    QTest::newRow("an unset value and false")
            << FieldValueHash {{DocumentEnums::ReadField, QVariant()}}
            << FieldValueHash {{DocumentEnums::ReadField, false}} << true;
}

void FieldValuesTest::hashEquals()
{
    QFETCH(FieldValueHash, a);
    QFETCH(FieldValueHash, b);
    QFETCH(bool, equal);
    QCOMPARE(Corvanta::hashEquals(a, b), equal);
    // The swap catches a comparison that walks the keys of its first argument alone: with the
    // empty hash in front, such a loop would find no difference.
    QCOMPARE(Corvanta::hashEquals(b, a), equal);
}

void FieldValuesTest::documentVariantToString_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("text") << QVariant(QStringLiteral("a b")) << QStringLiteral("a b");
    QTest::newRow("number") << QVariant(12) << QStringLiteral("12");
    QTest::newRow("unset") << QVariant() << QString();
    QTest::newRow("string list") << QVariant(QStringList {QStringLiteral("a"), QStringLiteral("b")})
                                 << QStringLiteral("a; b");
    // The parts of a name are joined by a space and the people by a semicolon and a space, the
    // separator that string lists, URLs and files use too.
    QTest::newRow("people") << fieldValuePeople(
            {{QStringLiteral("Ann"), QStringLiteral("Lee")}, {QStringLiteral("Bo")}})
                            << QStringLiteral("Ann Lee; Bo");
    QTest::newRow("urls") << fieldValueUrls(
            {QStringLiteral("http://a/x"), QStringLiteral("http://b")})
                          << QStringLiteral("http://a/x; http://b");
    // A file is represented by its URL; h1 and h2 do not appear in the text.
    QTest::newRow("files") << QVariant::fromValue(QList<DocumentFile> {
            DocumentFile(QStringLiteral("h1"), QUrl::fromLocalFile(QStringLiteral("/a.pdf"))),
            DocumentFile(QStringLiteral("h2"), QUrl::fromLocalFile(QStringLiteral("/b.pdf")))})
                           << QStringLiteral("file:///a.pdf; file:///b.pdf");
    QTest::newRow("type") << QVariant::fromValue(DocumentEnums::JournalArticle)
                          << QStringLiteral("JournalArticle");
    // Zine is registered while the rows are being built, so its name has to come from that
    // registration and not from names fixed at compile time.
    QTest::newRow("type created at run time") << QVariant::fromValue(
            DocumentEnums::Type(Document::registerTypeId(QStringLiteral("Zine"))))
                                              << QStringLiteral("Zine");
    QTest::newRow("privacy") << QVariant::fromValue(DocumentEnums::PublishedDocument)
                             << QStringLiteral("PublishedDocument");
    QTest::newRow("importer") << QVariant::fromValue(DocumentEnums::PdfImporter)
                              << QStringLiteral("PdfImporter");
    // The text is empty, just as for an unset value, so the two cannot be told apart by it.
    QTest::newRow("other type") << QVariant::fromValue(UnknownFieldValue {3}) << QString();
}

void FieldValuesTest::documentVariantToString()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(Corvanta::documentVariantToString(value), text);
}

void FieldValuesTest::compareUserField_data()
{
    QTest::addColumn<DocumentEnums::Field>("field");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("equal");

    // Splits at commas and keeps repeats, so "a,a" gives a list of two entries.
    const auto list = [](const char *text) {
        return QVariant(QString::fromLatin1(text).split(QLatin1Char(',')));
    };
    QTest::newRow("tags in another order")
            << DocumentEnums::TagsField << list("a,b") << list("b,a") << true;
    QTest::newRow("tags in another case")
            << DocumentEnums::TagsField << list("a") << list("A") << false;
    // The order of tags is free but their number is not. Comparing them as sets would reduce both
    // sides to a single a and call them equal.
    QTest::newRow("duplicate tags count")
            << DocumentEnums::TagsField << list("a,a") << list("a") << false;
    QTest::newRow("keywords in another order")
            << DocumentEnums::KeywordsField << list("x,y") << list("y,x") << true;
    QTest::newRow("keywords unset and empty")
            << DocumentEnums::KeywordsField << QVariant() << QVariant(QStringList()) << true;
    QTest::newRow("urls in another order")
            << DocumentEnums::UrlsField
            << fieldValueUrls({QStringLiteral("http://a"), QStringLiteral("http://b")})
            << fieldValueUrls({QStringLiteral("http://b"), QStringLiteral("http://a")}) << true;
    QTest::newRow("other urls") << DocumentEnums::UrlsField
                                << fieldValueUrls({QStringLiteral("http://a")})
                                << fieldValueUrls({QStringLiteral("http://c")}) << false;
    // Without its tags this note is a single space, which counts as no note at all.
    QTest::newRow("note of markup only and no note")
            << DocumentEnums::NoteField << QVariant(QStringLiteral("<b> </b><br/>")) << QVariant()
            << true;
    // As soon as there is text, the markup counts again: both notes read x, but one has it in
    // bold.
    QTest::newRow("notes with text")
            << DocumentEnums::NoteField << QVariant(QStringLiteral("<b>x</b>"))
            << QVariant(QStringLiteral("x")) << false;
    QTest::newRow("people in another order count")
            << DocumentEnums::AuthorsField
            << fieldValuePeople({{QStringLiteral("A")}, {QStringLiteral("B")}})
            << fieldValuePeople({{QStringLiteral("B")}, {QStringLiteral("A")}}) << false;
    // A field without a rule of its own falls back on the looser matching across types, so the
    // number 3 equals the text 3.
    QTest::newRow("other fields compare as values")
            << DocumentEnums::VolumeField << QVariant(3) << QVariant(QStringLiteral("3")) << true;
}

void FieldValuesTest::compareUserField()
{
    QFETCH(DocumentEnums::Field, field);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, equal);
    QCOMPARE(Corvanta::compareUserField(field, a, b), equal);
}

void FieldValuesTest::compareUserFieldsVisitsEveryUserField()
{
    // Starting from zero keeps the count independent of an earlier run of this test in the same
    // process.
    userFieldComparisonCalls = 0;
    // Both hashes are empty and the function is still called, so the loop goes over a fixed set of
    // fields and not over the keys present. The false from the third call decides the result
    // without ending the loop.
    QVERIFY(!Corvanta::compareUserFields(FieldValueHash(), FieldValueHash(),
                                         &countUserFieldComparison));
    // This number has to be adjusted when the set of user fields grows or shrinks.
    QCOMPARE(userFieldComparisonCalls, 80);

    // Both records get the same id, so the uuid cannot be what makes them differ.
    const Document::Pointer a = Document::create(QStringLiteral("{a}"));
    const Document::Pointer b = Document::create(QStringLiteral("{a}"));
    // Set on one record alone, and the records still compare as equal below, so the citation is
    // not one of the user fields.
    QVERIFY(a->setFieldValue(DocumentEnums::CitationField, QStringLiteral("view only")));
    a->setTags({QStringLiteral("y"), QStringLiteral("x")});
    b->setTags({QStringLiteral("x"), QStringLiteral("y")});
    QVERIFY(Corvanta::compareUserFields(a->fields(), b->fields(), &Corvanta::compareUserField));
    // A year on one record alone is enough to turn the result of the same call from true to false.
    QVERIFY(b->setFieldValue(DocumentEnums::YearField, 1999));
    QVERIFY(!Corvanta::compareUserFields(a->fields(), b->fields(), &Corvanta::compareUserField));
}

void FieldValuesTest::compareUserFieldOfTwoRecords()
{
    // Both are created from a null string, yet the last check expects different uuids, so create()
    // has to give the two records ids of their own.
    const Document::Pointer a = Document::create(QString());
    const Document::Pointer b = Document::create(QString());
    QVERIFY(a->setFieldValue(DocumentEnums::NoteField, QStringLiteral("<br/>")));
    // This form takes the two records instead of two values. The note of the first is a bare line
    // break, which equals the missing note of the second.
    QVERIFY(Corvanta::compareUserField(DocumentEnums::NoteField, a, b));
    QVERIFY(!Corvanta::compareUserField(DocumentEnums::UuidField, a, b));
}

CORVANTA_TEST_CLASS(FieldValuesTest)
#include "tst_FieldValues.moc"
