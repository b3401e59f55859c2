/*
 * Checks the Metadata record and the OldClient::Exception type. For Metadata the tests follow the
 * mask of set fields, the rules for storing custom values, Clear, equality, the text snapshot and
 * the binary stream. The stream tests share one fully filled record: it is written, read back into
 * another record and compared field by field, references included, and it is also cut at each
 * possible length. The exception tests cover the nested message text and the ownership of the
 * nested chain.
 */
#include <QDataStream>
#include <QtTest>

#include "common/TestRegistry.h"
#include "old-metadata-extraction/Exception.h"
#include "old-metadata-extraction/Metadata.h"

using MetadataAction = std::function<void(Metadata &)>;
// Lets Qt Test carry the function in a data column, so that each row of operations_data can bring
// its own steps.
Q_DECLARE_METATYPE(MetadataAction)

class MetadataTest : public QObject
{
    Q_OBJECT

    // A record with every streamed field filled, references nested twice.
    static Metadata fullRecord()
    {
        // Built from the inside out: inner goes into reference, and reference into record. Two
        // levels make the stream code recurse more than once.
        Metadata inner;
        inner.SetTitle(QStringLiteral("Inner reference"));
        inner.AddAuthor(QStringLiteral("Inner, Ann"));
        inner.SetYear(1999);
        inner.SetCustom(QStringLiteral("volume"), QStringLiteral("7"));

        Metadata reference;
        reference.SetTitle(QStringLiteral("Cited work"));
        reference.AddAuthor(QStringLiteral("Brown, Bob"));
        reference.AddReference(inner);

        Metadata record;
        record.SetSpareNumber1(-17);
        record.SetAuthors({QStringLiteral("Smith, John"), QStringLiteral("Mary Jones")});
        record.SetTitle(QStringLiteral("Deep nets"));
        record.SetDiscipline(QStringLiteral("Biology/Genetics"));
        record.SetYear(2011);
        record.AddKeyword(QStringLiteral("learning"));
        // An empty keyword is stored like any other, so the stream has to carry it too.
        record.AddKeyword(QString());
        // Larger than the greatest signed 32-bit value, 2147483647, so the ID survives only if it
        // is handled as unsigned throughout.
        record.AddReferenceID(4000000000u);
        record.AddReferenceID(3);
        record.SetSpareText(1, QStringLiteral("one"));
        record.AddFilepath(QStringLiteral("/tmp/a.pdf"));
        record.SetCustom(QStringLiteral("journal"), QStringLiteral("Nature"));
        record.SetCustom(QStringLiteral("DOI"), QStringLiteral("10.1/x"));
        // A list beside plain texts, so the custom map holds values of more than one type.
        record.SetCustom(QStringLiteral("ISSN"),
                         QStringList {QStringLiteral("1"), QStringLiteral("2")});
        record.SetDocumentType(1);
        record.AddTag(QStringLiteral("tag"));
        record.SetSpareText(2, QStringLiteral("two"));
        record.SetSpareReal(2.5);
        record.AddDraftFragments({QStringLiteral("draft a"), QStringLiteral("draft b")});
        record.SetSpareDateTime(QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6), Qt::UTC));
        record.AddReference(reference);
        record.SetSpareText(3, QStringLiteral("three"));
        record.SetSpareText(4, QStringLiteral("four"));
        record.SetSpareText(6, QStringLiteral("six"));
        // The third number is the extra value. Clear keeps it, and the stream does not carry it.
        record.SetFuzzyHash(FuzzyHash(5, 6, 7));
        // Outside the stream.
        record.SetSpareNumber2(11);
        record.SetSpareFlag(true);
        record.SetSpareText(5, QStringLiteral("five"));
        return record;
    }

    // A failing QCOMPARE returns from this call alone; the caller carries on, with the failure
    // already recorded by Qt Test.
    static void compareStreamed(const Metadata &read, const Metadata &written)
    {
        QCOMPARE(read.GetSpareNumber1(), written.GetSpareNumber1());
        QCOMPARE(read.GetAuthors(), written.GetAuthors());
        QCOMPARE(read.GetTitle(), written.GetTitle());
        QCOMPARE(read.GetDiscipline(), written.GetDiscipline());
        QCOMPARE(read.GetYear(), written.GetYear());
        QCOMPARE(read.GetKeywords(), written.GetKeywords());
        QCOMPARE(read.GetReferenceIDs(), written.GetReferenceIDs());
        QCOMPARE(read.GetFilepaths(), written.GetFilepaths());
        QCOMPARE(read.GetCustomFields(), written.GetCustomFields());
        QCOMPARE(read.GetDocumentType(), written.GetDocumentType());
        QCOMPARE(read.GetTags(), written.GetTags());
        QCOMPARE(read.GetSpareReal(), written.GetSpareReal());
        QCOMPARE(read.GetDraftFragments(), written.GetDraftFragments());
        QCOMPARE(read.GetSpareDateTime(), written.GetSpareDateTime());
        QCOMPARE(read.GetSetFields(), written.GetSetFields());
        // Text 5 is missing from the list because it is not streamed; streamRoundTrip checks it
        // separately.
        for (int index : {1, 2, 3, 4, 6})
            QCOMPARE(read.GetSpareText(index), written.GetSpareText(index));
        // Just the values are compared, since the extra value belongs to the reader and may
        // differ.
        QCOMPARE(read.GetFuzzyHash().m_values, written.GetFuzzyHash().m_values);
        // The sizes are compared first, so that the loop below cannot index past the end of the
        // written references.
        QCOMPARE(read.GetReferences().size(), written.GetReferences().size());
        for (int i = 0; i < read.GetReferences().size(); ++i)
            compareStreamed(read.GetReferences().at(i), written.GetReferences().at(i));
    }

private slots:
    // Each row runs some setters on a new record and gives the expected mask, the journal value,
    // and the file paths followed by the tags. An invalid QVariant means that no journal is
    // stored.
    void operations_data()
    {
        QTest::addColumn<MetadataAction>("action");
        QTest::addColumn<int>("setFields");
        QTest::addColumn<QVariant>("journal");
        QTest::addColumn<QStringList>("lists"); // filepaths, then tags

        const QVariant none;
        QTest::newRow("new record")
                << MetadataAction([](Metadata &) {}) << 0 << none << QStringList();
        // The bit is set although nothing is stored: an empty path is dropped from the list but
        // still marks the field.
        QTest::newRow("empty file path")
                << MetadataAction([](Metadata &m) { m.AddFilepath(QString()); }) << 0x80 << none
                << QStringList();
        // Unlike a file path, an empty tag leaves the mask alone as well.
        QTest::newRow("empty tag") << MetadataAction([](Metadata &m) { m.AddTag(QString()); }) << 0
                                   << none << QStringList();
        QTest::newRow("tag") << MetadataAction([](Metadata &m) { m.AddTag(QStringLiteral("t")); })
                             << 0x200 << none << QStringList {QStringLiteral("t")};
        // An empty text is not stored under a key that is absent, so neither the map nor the mask
        // changes.
        QTest::newRow("empty journal on absent key") << MetadataAction([](Metadata &m) {
            m.SetCustom(QStringLiteral("journal"), QString());
        }) << 0 << none << QStringList();
        // Once the key exists, an empty text does overwrite it. The expected QVariant holds an
        // empty string and is valid, which is how it differs from a missing key.
        QTest::newRow("empty journal over a journal") << MetadataAction([](Metadata &m) {
            m.SetCustom(QStringLiteral("journal"), QStringLiteral("Nature"));
            m.SetCustom(QStringLiteral("journal"), QString());
        }) << 0x4000 << QVariant(QString()) << QStringList();
        QTest::newRow("same journal again") << MetadataAction([](Metadata &m) {
            m.SetCustom(QStringLiteral("journal"), QStringLiteral("Nature"));
            m.SetCustom(QStringLiteral("journal"), QStringLiteral("Nature"));
        }) << 0x4000 << QVariant(QStringLiteral("Nature"))
                                            << QStringList();
        QTest::newRow("title, same title") << MetadataAction([](Metadata &m) {
            m.SetTitle(QStringLiteral("A"));
            m.SetTitle(QStringLiteral("A"));
        }) << 0x1 << none << QStringList();
        // Each setter runs first with an empty or zero value and then with a real one. The four
        // bits combine to 0x2000E, and setting a field twice leaves its bit set.
        QTest::newRow("year, type, discipline, authors") << MetadataAction([](Metadata &m) {
            m.SetYear(0);
            m.SetDocumentType(0);
            m.SetDiscipline(QString());
            m.SetAuthors({});
            m.SetYear(2001);
            m.SetDocumentType(1);
            m.SetDiscipline(QStringLiteral("Physics"));
            m.SetAuthors({QStringLiteral("X")});
        }) << (0x8 | 0x20000 | 0x4 | 0x2) << none << QStringList();
        // An empty keyword and an empty list of drafts still count as set, so the mask is 0x1030.
        QTest::newRow("keyword, references, drafts") << MetadataAction([](Metadata &m) {
            m.AddKeyword(QString());
            m.AddReferenceID(1);
            m.AddDraftFragments({});
        }) << (0x10 | 0x20 | 0x1000) << none << QStringList();
    }

    void operations()
    {
        QFETCH(MetadataAction, action);
        QFETCH(int, setFields);
        QFETCH(QVariant, journal);
        QFETCH(QStringList, lists);

        Metadata record;
        action(record);
        QCOMPARE(record.GetSetFields(), setFields);
        QCOMPARE(record.GetCustom(QStringLiteral("journal")), journal);
        // A valid expected value and a key in the map must go together. This tells a stored empty
        // journal apart from none, which comparing texts would not.
        QCOMPARE(record.GetCustomFields().contains(QStringLiteral("journal")), journal.isValid());
        // Joining the two lists is unambiguous because no row adds both a path and a tag.
        QCOMPARE(record.GetFilepaths() + record.GetTags(), lists);
    }

    void newRecordIsEmpty()
    {
        const Metadata record;
        QCOMPARE(record.GetSetFields(), 0);
        QCOMPARE(record.GetYear(), 0);
        QCOMPARE(record.GetDocumentType(), 0);
        QVERIFY(record.GetFuzzyHash().m_values.isEmpty());
        QCOMPARE(record.GetFuzzyHash().m_extraValue, 0);
        // With no paths the getter returns an empty string, so callers need not check the list
        // first.
        QVERIFY(record.GetFirstFilepath().isEmpty());
        QVERIFY(!record.GetCustom(QStringLiteral("volume")).isValid());
    }

    void customValues()
    {
        Metadata again;
        again.SetCustom(QStringLiteral("journal"), QStringLiteral("Nature"));
        // An empty list follows the same rule as an empty text: it is ignored while the key is
        // absent and replaces the value once there is one.
        again.SetCustom(QStringLiteral("volume"), QStringList());
        QVERIFY(!again.GetCustomFields().contains(QStringLiteral("volume")));
        again.SetCustom(QStringLiteral("volume"), QStringList {QStringLiteral("3")});
        // Setting the same list again leaves one entry, so lists are replaced and not appended to.
        again.SetCustom(QStringLiteral("volume"), QStringList {QStringLiteral("3")});
        QCOMPARE(again.GetCustom(QStringLiteral("volume")).toStringList(),
                 QStringList {QStringLiteral("3")});
        // An empty list replaces a stored one.
        again.SetCustom(QStringLiteral("volume"), QStringList());
        QVERIFY(again.GetCustomFields().contains(QStringLiteral("volume")));
        QVERIFY(again.GetCustom(QStringLiteral("volume")).toStringList().isEmpty());
        // A value of another type replaces the text.
        again.SetCustom(QStringLiteral("journal"), 5);
        QCOMPARE(again.GetCustom(QStringLiteral("journal")), QVariant(5));
    }

    void sameTextAgainAddsNoBit()
    {
        Metadata record;
        record.SetCustom(QStringLiteral("journal"), QStringLiteral("Nature"));
        // 0x4000 is the bit for the journal; a later store of the same text cannot be seen in it.
        QCOMPARE(record.GetSetFields(), 0x4000);
        // The mask only grows, so a changed map is how a second store shows.
        const QMap<QString, QVariant> before = record.GetCustomFields();
        record.SetCustom(QStringLiteral("journal"), QStringLiteral("Nature"));
        QCOMPARE(record.GetCustomFields(), before);
        record.SetCustom(QStringLiteral("journal"), QString());
        QCOMPARE(record.GetCustom(QStringLiteral("journal")), QVariant(QString()));
        QVERIFY(record.GetCustomFields().contains(QStringLiteral("journal")));
    }

    void discipline_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expected");
        // Level -1 returns the text exactly as it was set, with its doubled and trailing slashes.
        QTest::newRow("whole") << -1 << QStringLiteral("Biology//Genetics/");
        QTest::newRow("first") << 0 << QStringLiteral("Biology");
        // Splitting drops empty parts, leaving Biology at 0 and Genetics at 1. Without that, level
        // 1 would be the empty text between the two slashes.
        QTest::newRow("empty parts dropped") << 1 << QStringLiteral("Genetics");
        QTest::newRow("past the end") << 2 << QString();
        // -1 is the one negative level with a meaning; others give an empty text, just like a
        // level past the end.
        QTest::newRow("below -1") << -2 << QString();
    }

    void discipline()
    {
        QFETCH(int, level);
        QFETCH(QString, expected);
        Metadata record;
        record.SetDiscipline(QStringLiteral("Biology//Genetics/"));
        QCOMPARE(record.GetDiscipline(level), expected);
    }

    // Clear is partial. References, the date and time, spare texts 3 and 5 and the extra value of
    // the hash survive, so a cleared record is not the same as a new one.
    void clearKeepsReferencesAndDateTime()
    {
        Metadata record = fullRecord();
        record.Clear();
        QCOMPARE(record.GetReferences().size(), 1);
        QCOMPARE(record.GetSpareDateTime(), QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6), Qt::UTC));
        QCOMPARE(record.GetSpareText(3), QStringLiteral("three"));
        QCOMPARE(record.GetSpareText(5), QStringLiteral("five"));
        QCOMPARE(record.GetFuzzyHash().m_extraValue, 7);
        QVERIFY(record.GetFuzzyHash().m_values.isEmpty());
        // The mask goes back to 0 even though a reference is still there, so after Clear it does
        // not tell whether the record holds references.
        QCOMPARE(record.GetSetFields(), 0);
        QVERIFY(record.GetTitle().isEmpty());
        QVERIFY(record.GetAuthors().isEmpty());
        QVERIFY(record.GetCustomFields().isEmpty());
        QCOMPARE(record.GetSpareNumber2(), 0);
        QVERIFY(!record.GetSpareFlag());
        QVERIFY(record.GetSpareText(6).isEmpty());
    }

    // b has nothing but a title and authors, yet equals the full record. Equal records can
    // therefore differ in year, references and all the rest.
    void equalityUsesTitleAndAuthors()
    {
        Metadata a = fullRecord();
        Metadata b;
        b.SetTitle(a.GetTitle());
        b.SetAuthors(a.GetAuthors());
        QVERIFY(a == b);
        // The author lists have to match as a whole; sharing the first of two authors is not
        // enough.
        b.SetAuthors({QStringLiteral("Smith, John")});
        QVERIFY(a != b);
        b.SetAuthors(a.GetAuthors());
        b.SetTitle(QStringLiteral("Deep net"));
        QVERIFY(!(a == b));
    }

    void snapshotAndFields()
    {
        Metadata record;
        record.SetTitle(QStringLiteral("Deep nets"));
        record.SetAuthors({QStringLiteral("Smith, John"), QStringLiteral("Mary Jones")});
        // Authors are shortened to an initial and a surname in either notation: "Smith, John"
        // becomes "J Smith" and "Mary Jones" becomes "M Jones".
        QCOMPARE(record.GetSnapshot(), QStringLiteral("Deep nets J Smith M Jones"));
        record.AddAuthor(QStringLiteral("Plato"));
        // With only blanks after the comma there is no initial to take, so just the surname
        // appears, without stray spaces. "Plato", a single word, is kept whole.
        record.AddAuthor(QStringLiteral("Curie,   "));
        QCOMPARE(record.GetSnapshot(), QStringLiteral("Deep nets J Smith M Jones Plato Curie"));

        record.SetYear(2001);
        record.AddKeyword(QString());
        record.SetCustom(QStringLiteral("volume"), QStringLiteral("3"));
        record.SetCustom(QStringLiteral("DOI"), QStringLiteral("10.1/x"));
        // The order is authors, title, year, keywords and custom values. The empty keyword keeps
        // its place, and DOI comes before volume although it was set later, because the map is
        // sorted by key.
        QCOMPARE(record.GetAllFields(),
                 (QStringList {QStringLiteral("Smith, John"), QStringLiteral("Mary Jones"),
                               QStringLiteral("Plato"), QStringLiteral("Curie,   "),
                               QStringLiteral("Deep nets"), QStringLiteral("2001"), QString(),
                               QStringLiteral("10.1/x"), QStringLiteral("3")}));
    }

    void streamRoundTrip()
    {
        const Metadata written = fullRecord();
        QByteArray bytes;
        {
            // The inner scope ends the writing stream before the bytes are read.
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << written;
            QCOMPARE(out.status(), QDataStream::Ok);
        }
        Metadata read;
        // These three values lie outside the stream. Setting them beforehand shows that reading
        // leaves them as they were and does not reset them.
        read.SetSpareNumber2(99);
        read.SetSpareText(5, QStringLiteral("reader's"));
        read.SetFuzzyHash(FuzzyHash(1, 2, 42));
        QDataStream in(bytes);
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // The reader must consume exactly what the writer produced. One byte too few or too many
        // would shift whatever follows, including the rest of a record after a nested reference.
        QVERIFY(in.atEnd());
        compareStreamed(read, written);
        QCOMPARE(read.GetSpareNumber2(), 99);
        // The writer had this flag set; it stays false here because it is not streamed.
        QVERIFY(!read.GetSpareFlag());
        QCOMPARE(read.GetSpareText(5), QStringLiteral("reader's"));
        QCOMPARE(read.GetFuzzyHash().m_extraValue, 42);
    }

    // Pins the byte layout: a count, then the entries from the last key to the first, and the
    // whole map a second time. Reading and writing in step with each other would not reveal a
    // change of layout, but this does.
    void streamWritesMapTwiceFromTheGreatestKey()
    {
        Metadata record;
        record.SetCustom(QStringLiteral("a"), QStringLiteral("1"));
        record.SetCustom(QStringLiteral("c"), QStringLiteral("3"));
        record.SetCustom(QStringLiteral("b"), QStringLiteral("2"));
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << record;
        }
        QByteArray map;
        {
            QDataStream out(&map, QIODevice::WriteOnly);
            // Builds the expected bytes by hand: the count 3, then c, b and a, each followed by
            // its value. Both streams use the default QDataStream version, so their encodings can
            // be compared.
            out << quint32(3);
            for (const char *key : {"c", "b", "a"})
                out << QString::fromLatin1(key) << record.GetCustom(QString::fromLatin1(key));
        }
        const int first = bytes.indexOf(map);
        QVERIFY(first > 0);
        // The search resumes behind the first copy, so the same bytes cannot be found twice.
        QVERIFY(bytes.indexOf(map, first + map.size()) > first);
    }

    // Cut anywhere, every list is either read whole or left empty, and the
    // stream reports the cut.
    void streamCutAnywhere()
    {
        const Metadata written = fullRecord();
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << written;
        }
        // Runs from no bytes at all to one byte short of the full record, so each pass is missing
        // something and must end in an error status.
        for (int size = 0; size < bytes.size(); ++size) {
            // Reading into a filled record also catches a reader that appends: two authors would
            // become four, which is neither empty nor equal to the written list.
            Metadata read = fullRecord();
            QDataStream in(bytes.left(size));
            in >> read;
            // The message gives the length at which the check failed, which identifies the field
            // being read.
            QVERIFY2(in.status() != QDataStream::Ok, qPrintable(QString::number(size)));
            const auto wholeOrEmpty = [](const auto &got, const auto &expected) {
                return got.isEmpty() || got == expected;
            };
            QVERIFY(wholeOrEmpty(read.GetAuthors(), written.GetAuthors()));
            QVERIFY(wholeOrEmpty(read.GetKeywords(), written.GetKeywords()));
            QVERIFY(wholeOrEmpty(read.GetReferenceIDs(), written.GetReferenceIDs()));
            QVERIFY(wholeOrEmpty(read.GetFilepaths(), written.GetFilepaths()));
            QVERIFY(wholeOrEmpty(read.GetCustomFields(), written.GetCustomFields()));
            QVERIFY(wholeOrEmpty(read.GetTags(), written.GetTags()));
            QVERIFY(wholeOrEmpty(read.GetDraftFragments(), written.GetDraftFragments()));
            QVERIFY(wholeOrEmpty(read.GetFuzzyHash().m_values, written.GetFuzzyHash().m_values));
            // A reference list is either empty or holds a reference that still has its own nested
            // one, so a half-read reference is not kept.
            QVERIFY(read.GetReferences().isEmpty()
                    || read.GetReferences().first().GetReferences().size() == 1);
        }
    }

    // The text is "[code] text", with the nested exception's own full text appended, so a chain
    // reads from the outermost error to the innermost.
    void exceptionText_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("expected");
        QTest::newRow("single") << 1 << QStringLiteral("[1] inner");
        QTest::newRow("nested") << 2 << QStringLiteral("[3] outer. Nested exception: [1] inner");
        QTest::newRow("chain")
                << 3
                << QStringLiteral(
                           "[7] top. Nested exception: [3] outer. Nested exception: [1] inner");
    }

    void exceptionText()
    {
        QFETCH(int, depth);
        QFETCH(QString, expected);
        const OldClient::Exception inner(1, QStringLiteral("inner"));
        const OldClient::Exception outer(3, QStringLiteral("outer"), inner);
        const OldClient::Exception top(7, QStringLiteral("top"), outer);
        // Binds to one of the three objects without copying it, so copying is tested only where it
        // is done on purpose below.
        const OldClient::Exception &error = depth == 1 ? inner : depth == 2 ? outer : top;
        QCOMPARE(error.GetFullText(), expected);
        // The conversion to QString gives the same text as GetFullText.
        QCOMPARE(QString(error), expected);

        // Copies own their chain: the copy outlives the original.
        auto *original = new OldClient::Exception(error);
        // The original is on the heap so that it can be destroyed while the copy lives. A copy
        // that shared the nested pointer would read freed memory in the next check.
        const OldClient::Exception copy(*original);
        delete original;
        QCOMPARE(copy.GetFullText(), expected);
        // Depth 1 has nothing nested, and the getter reports that as a null pointer, which callers
        // must expect.
        QCOMPARE(copy.GetNestedError() != nullptr, depth > 1);
    }

    void exceptionThrownByValue()
    {
        try {
            throw OldClient::Exception(1, QStringLiteral("Invalid HMM input file: 'x.hmm'"));
        } catch (const OldClient::Exception &error) {
            // Code and text are available separately, without the brackets that GetFullText adds.
            QCOMPARE(error.GetCode(), 1);
            QCOMPARE(error.GetText(), QStringLiteral("Invalid HMM input file: 'x.hmm'"));
            QVERIFY(!error.GetNestedError());
        }
    }
};

CORVANTA_TEST_CLASS(MetadataTest)

#include "tst_Metadata.moc"
