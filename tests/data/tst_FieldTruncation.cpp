/*
 * Checks how field values are cut to length limits and how characters outside the Basic
 * Multilingual Plane become question marks. The tests call the function for one kind of value and
 * then pass the same input to truncateField(), which has to return the matching result in a
 * QVariant of the right type. The rules differ by kind: titles are cut before the replacement and
 * notes after it, names are measured on the joined given names and on the family name, and URLs
 * are dropped whole. Further rows hold values that must come back untouched.
 */
#include "common/TestRegistry.h"

#include "data/FieldDescriptor.h"

#include <QtTest>

namespace {

using PeopleValue = QList<QStringList>;
using UrlsValue = QList<QUrl>;

// A character outside the Basic Multilingual Plane: two UTF-16 units.
const QString truncationEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

QString truncationFiller(QChar c, int count)
{
    return QString(count, c);
}

QStringList truncationCopies(int count, const QString &text)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(text);
    return list;
}

// For lengths from 19 up, the length covers the whole URL including the 19 characters of the
// prefix, so 127 means 108 fillers. The joined size of a list can thus be worked out from the
// arguments.
QUrl truncationUrl(int length, QChar filler)
{
    const QString prefix = QStringLiteral("http://example.org/");
    return QUrl(prefix + truncationFiller(filler, length - prefix.size()));
}

} // namespace

class FieldTruncationTest : public QObject
{
    Q_OBJECT

private slots:
    void strings_data()
    {
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString a300 = truncationFiller(QLatin1Char('a'), 300);
        // The title limit is 255 UTF-16 units. The abstract in the next row keeps its 300.
        QTest::newRow("title cut") << DocumentEnums::TitleField << a300 << a300.left(255);
        QTest::newRow("abstract kept") << DocumentEnums::AbstractField << a300 << a300;
        // The year keeps nine characters and the volume in the next row ten, so both inputs are
        // one digit too long.
        QTest::newRow("year") << DocumentEnums::YearField << "1234567890"
                              << "123456789";
        QTest::newRow("volume") << DocumentEnums::VolumeField << "12345678901"
                                << "1234567890";
        QTest::newRow("doi") << DocumentEnums::DoiField << truncationFiller(QLatin1Char('d'), 600)
                             << truncationFiller(QLatin1Char('d'), 500);
        QTest::newRow("citation text") << DocumentEnums::CitationField << a300 << a300.left(255);
        // The two units of the emoji become a single question mark, so 15 units shrink to 14.
        QTest::newRow("emoji replaced")
                << DocumentEnums::TitleField << "0123456789" + truncationEmoji + "abc"
                << "0123456789?abc";
        // The cut comes before the replacement: the result may be shorter.
        QTest::newRow("cut first")
                << DocumentEnums::TitleField
                << truncationFiller(QLatin1Char('a'), 253) + truncationEmoji + "bc"
                << truncationFiller(QLatin1Char('a'), 253) + "?";
        // The cut keeps 254 letters and the first half of the pair, and that lone surrogate must
        // be replaced too, or the text would end in invalid UTF-16. In the row above, 253 letters
        // and the whole pair fill the 255 units, which leaves 254 characters after the
        // replacement.
        QTest::newRow("cut inside a pair")
                << DocumentEnums::TitleField
                << truncationFiller(QLatin1Char('a'), 254) + truncationEmoji
                << truncationFiller(QLatin1Char('a'), 254) + "?";
        QTest::newRow("empty") << DocumentEnums::TitleField << QString() << QString();
    }

    void strings()
    {
        QFETCH(DocumentEnums::Field, field);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(FieldDescriptor::truncateStringField(field, text), expected);
        if (FieldDescriptor::fieldDataType(field) != FieldDescriptor::StringType)
            return; // the year is a number field: truncateField leaves it alone
        const QVariant result = FieldDescriptor::truncateField(field, text);
        // The type is compared separately because toString() also converts numbers and would hide
        // a wrong result type.
        QCOMPARE(result.userType(), int(QMetaType::QString));
        QCOMPARE(result.toString(), expected);
    }

    // The note is replaced first, then cut.
    void note()
    {
        const QString text = truncationEmoji + truncationFiller(QLatin1Char('n'), 30000);
        // The emoji shrinks to one character first, so 21843 letters fit beside it in 21844
        // characters. Cutting first would spend two units on the pair and leave 21842 letters.
        const QString expected = "?" + truncationFiller(QLatin1Char('n'), 21843);
        QCOMPARE(FieldDescriptor::truncateDocumentNoteText(text), expected);
        QCOMPARE(FieldDescriptor::truncateStringField(DocumentEnums::NoteField, text), expected);
        QCOMPARE(FieldDescriptor::truncateField(DocumentEnums::NoteField, text).toString(),
                 expected);
    }

    void unchangedValues_data()
    {
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("type") << DocumentEnums::TypeField
                              << QVariant::fromValue(DocumentEnums::Book);
        // An entry of 300 characters passes uncut here, unlike the entries of the tags field in
        // stringSets().
        QTest::newRow("files") << DocumentEnums::FilesField
                               << QVariant(QStringList {truncationFiller(QLatin1Char('f'), 300)});
        QTest::newRow("view field") << DocumentEnums::AddedFieldShort
                                    << QVariant(truncationFiller(QLatin1Char('a'), 300));
        // Neither the end marker nor a field number made by a cast, as in the next row, may lead
        // to a cut: 300 letters go in and 300 come out.
        QTest::newRow("end marker")
                << DocumentEnums::LastField << QVariant(truncationFiller(QLatin1Char('a'), 300));
        QTest::newRow("outside") << static_cast<DocumentEnums::Field>(200)
                                 << QVariant(truncationFiller(QLatin1Char('a'), 300));
        // Ten digits are one more than truncateStringField() leaves in a year given as text, but a
        // number keeps both its type and its value.
        QTest::newRow("year number") << DocumentEnums::YearField << QVariant(1234567890);
        QTest::newRow("added") << DocumentEnums::AddedField
                               << QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4)));
    }

    void unchangedValues()
    {
        QFETCH(DocumentEnums::Field, field);
        QFETCH(QVariant, value);
        const QVariant result = FieldDescriptor::truncateField(field, value);
        // Comparing two QVariants may convert between types, so a year turned into text could slip
        // through the next check without this one.
        QCOMPARE(result.userType(), value.userType());
        QCOMPARE(result, value);
    }

    // For a string field, an invalid QVariant comes back as a variant holding an empty QString, so
    // the result has the type of the field even when there was no value.
    void nullStringBecomesString()
    {
        const QVariant result
                = FieldDescriptor::truncateField(DocumentEnums::PublicationField, QVariant());
        QCOMPARE(result.userType(), int(QMetaType::QString));
        QVERIFY(result.toString().isEmpty());
    }

    void stringSets()
    {
        // The limit of 50 applies to an entry and not to the list: 80 tags of 60 characters stay
        // 80 tags, although they are identical and still add up to 4000 characters.
        const QStringList tags = truncationCopies(80, truncationFiller(QLatin1Char('t'), 60));
        const QVariant result = FieldDescriptor::truncateField(DocumentEnums::TagsField, tags);
        QCOMPARE(result.userType(), int(QMetaType::QStringList));
        QCOMPARE(result.toStringList(),
                 truncationCopies(80, truncationFiller(QLatin1Char('t'), 50)));
        // The empty entry keeps its place in the list, and the emoji is replaced as in a single
        // string.
        QCOMPARE(FieldDescriptor::truncateStringSetField(DocumentEnums::KeywordsField,
                                                         {QString(), "key" + truncationEmoji}),
                 QStringList({QString(), "key?"}));
    }

    void people_data()
    {
        QTest::addColumn<PeopleValue>("people");
        QTest::addColumn<PeopleValue>("expected");
        const QStringList ada = {"Ada", "Lovelace"};
        QTest::newRow("short") << PeopleValue {ada} << PeopleValue {ada};
        // The last part of a person is the family name, so a lone part is a family name without
        // given names.
        QTest::newRow("family name only") << PeopleValue {{"Plato"}} << PeopleValue {{"Plato"}};
        QTest::newRow("no given names, empty part")
                << PeopleValue {{"", "Smith"}} << PeopleValue {{"", "Smith"}};
        QTest::newRow("emoji") << PeopleValue {{"Ad" + truncationEmoji, "Love" + truncationEmoji}}
                               << PeopleValue {{"Ad?", "Love?"}};
        // A person whose last part is empty is dropped even if given names exist. An entry without
        // parts, as in the next row, goes the same way.
        QTest::newRow("empty family name dropped")
                << PeopleValue {{"Ada", ""}, ada} << PeopleValue {ada};
        QTest::newRow("empty person dropped")
                << PeopleValue {QStringList(), ada} << PeopleValue {ada};

        // 30 given names of 9 letters joined: 299 characters; the first 255
        // end in a partial name.
        QStringList many = truncationCopies(30, QStringLiteral("abcdefghi"));
        many.append(QStringLiteral("Doe"));
        // A given name takes ten characters with its space, so 25 of them fill 250 and the last
        // five of the 255 are the start of the 26th. The family name Doe is not part of that
        // count.
        QStringList manyCut = truncationCopies(25, QStringLiteral("abcdefghi"));
        manyCut << QStringLiteral("abcde") << QStringLiteral("Doe");
        QTest::newRow("long given names") << PeopleValue {many} << PeopleValue {manyCut};

        // The given names are split at every space, empty pieces kept.
        const QString a200 = truncationFiller(QLatin1Char('a'), 200);
        // The 200 letters and the two spaces around the empty part use 202 of the 255 characters,
        // which leaves room for 53 of the 100 b.
        QTest::newRow("empty given part")
                << PeopleValue {{a200, "", truncationFiller(QLatin1Char('b'), 100), "Doe"}}
                << PeopleValue {{a200, "", truncationFiller(QLatin1Char('b'), 53), "Doe"}};
        // The given name is far below its limit, but the overlong family name makes the person be
        // rebuilt from the joined text, and that splits Mary Ann in two.
        QTest::newRow("given name with a space")
                << PeopleValue {{"Mary Ann", truncationFiller(QLatin1Char('f'), 300)}}
                << PeopleValue {{"Mary", "Ann", truncationFiller(QLatin1Char('f'), 255)}};
        // At exactly 255 nothing has to be cut, so the person passes through as it is and Mary Ann
        // stays one part. The limit is inclusive.
        QTest::newRow("family name of 255 kept")
                << PeopleValue {{"Mary Ann", truncationFiller(QLatin1Char('f'), 255)}}
                << PeopleValue {{"Mary Ann", truncationFiller(QLatin1Char('f'), 255)}};
        QTest::newRow("long family name only")
                << PeopleValue {{truncationFiller(QLatin1Char('f'), 300)}}
                << PeopleValue {{truncationFiller(QLatin1Char('f'), 255)}};
    }

    void people()
    {
        QFETCH(PeopleValue, people);
        QFETCH(PeopleValue, expected);
        QCOMPARE(FieldDescriptor::truncateNameField(people), expected);
        const QVariant result = FieldDescriptor::truncateField(DocumentEnums::EditorsField,
                                                               QVariant::fromValue(people));
        QCOMPARE(QByteArray(result.typeName()), QByteArray("QList<QStringList>"));
        QCOMPARE(result.value<PeopleValue>(), expected);
    }

    void urls_data()
    {
        QTest::addColumn<UrlsValue>("urls");
        QTest::addColumn<UrlsValue>("expected");
        // The URLs add up to 200 characters, and the two newlines that join them make 202, below
        // the limit of 255.
        const UrlsValue three
                = {truncationUrl(66, 'a'), truncationUrl(67, 'b'), truncationUrl(67, 'c')};
        QTest::newRow("200 characters and two newlines") << three << three;
        const UrlsValue exact = {truncationUrl(127, 'a'), truncationUrl(127, 'b')};
        QTest::newRow("255 with the newline") << exact << exact;
        // A list that fits is returned as it is, emoji included, whereas titles and names have it
        // replaced at any length.
        const UrlsValue emoji = {QUrl("http://example.org/" + truncationEmoji)};
        QTest::newRow("short list not replaced") << emoji << emoji;
        QTest::newRow("empty") << UrlsValue() << UrlsValue();

        // Whole URLs only: cutting the joined text at 255 characters would
        // leave the last URL broken in the middle.
        const UrlsValue hundreds
                = {truncationUrl(100, 'a'), truncationUrl(100, 'b'), truncationUrl(100, 'c')};
        QTest::newRow("the URL that does not fit is dropped") << hundreds << hundreds.mid(0, 2);
        // The first two need 127 + 1 + 128 = 256 characters, one too many because the newline
        // counts. The short third URL would still fit behind the first, but it goes as well: the
        // list ends at the first URL that does not fit.
        const UrlsValue over
                = {truncationUrl(127, 'a'), truncationUrl(128, 'b'), truncationUrl(10, 'c')};
        QTest::newRow("one over the limit") << over << over.mid(0, 1);
        // If the first URL is already too long, the result is an empty list and not a shortened
        // URL.
        QTest::newRow("a single long URL") << UrlsValue {truncationUrl(400, 'a')} << UrlsValue();
    }

    void urls()
    {
        QFETCH(UrlsValue, urls);
        QFETCH(UrlsValue, expected);
        QCOMPARE(FieldDescriptor::truncateUrlsField(urls), expected);
        const QVariant result = FieldDescriptor::truncateField(DocumentEnums::UrlsField,
                                                               QVariant::fromValue(urls));
        // Reading a list from a variant of another type can yield an empty list, which the rows
        // that expect an empty result would accept. The type name rules that out.
        QCOMPARE(QByteArray(result.typeName()), QByteArray("QList<QUrl>"));
        QCOMPARE(result.value<UrlsValue>(), expected);
    }
};

CORVANTA_TEST_CLASS(FieldTruncationTest)
#include "tst_FieldTruncation.moc"
