/*
 * Puts DocumentFieldTable and a plain QHash through the same changes and requires them to agree
 * after each step. Further tests copy tables and look at the addresses of stored values and the
 * reference counts of texts, because equal values alone cannot show that copies share storage
 * until one of them changes. The last test works through Document records instead, where texts
 * that come up repeatedly end up in one buffer. Texts are mostly built with arg(), which gives
 * each its own buffer on the heap, so that a shared address means something.
 */
#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/DocumentFieldTable.h"

#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

class DocumentFieldTableTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once ahead of the test slots, so the class-wide set-up of Document is done
    // before a test creates a record.
    void initTestCase() { Document::initClass(); }

    // Random inserts, replacements and removals agree with a plain hash.
    void behavesLikeAHash()
    {
        // The fixed seed gives the same sequence on each run, so a failure at some step can be
        // reproduced.
        std::minstd_rand random(7);
        DocumentFieldTable table;
        QHash<DocumentEnums::Field, QVariant> model;
        for (int step = 0; step < 5000; ++step) {
            // The modulus is one more than LastField so that LastField itself can be drawn: the
            // range is 0 to LastField inclusive.
            const auto field = DocumentEnums::Field(random() % (DocumentEnums::LastField + 1));
            // About one step in three removes. The field is drawn without regard to what is set,
            // so removing an absent field is covered as well.
            if (random() % 3 == 0) {
                table.remove(field);
                model.remove(field);
            } else {
                // The step number makes each value unique, so a replacement that kept the old
                // value would show up in the comparison below.
                const QVariant value = QStringLiteral("value %1").arg(step);
                table.insert(field, value);
                model.insert(field, value);
            }
            QCOMPARE(table.size(), model.size());
            QCOMPARE(table.contains(field), model.contains(field));
            // For a field that was just removed, QHash returns an invalid QVariant, and the table
            // has to do the same.
            QCOMPARE(table.value(field), model.value(field));
        }
        // The loop looks at the touched field and the size only. This compares the whole content,
        // which would reveal a change that landed on another field.
        QCOMPARE(table.toHash(), model);

        DocumentFieldTable copy;
        // Filled beforehand so that assign() must replace the content and not merge into it.
        copy.insert(DocumentEnums::TitleField, QStringLiteral("dropped by assign"));
        copy.assign(model);
        QCOMPARE(copy.toHash(), model);

        // A copy has the same values and goes its own way afterwards.
        DocumentFieldTable whole(table);
        QCOMPARE(whole.toHash(), model);
        // stored() is asked for fields known to be set; value() is the call these tests use where
        // a field may be absent.
        for (auto it = model.constBegin(); it != model.constEnd(); ++it)
            QCOMPARE(whole.stored(it.key()), it.value());
        whole.insert(DocumentEnums::TitleField, QStringLiteral("the copy's own"));
        whole.remove(DocumentEnums::UuidField);
        QCOMPARE(table.toHash(), model);
        // The first changes were made to the copy, this one to the source, so separation is
        // checked in both directions.
        table.insert(DocumentEnums::PagesField, QStringLiteral("the table's own"));
        QCOMPARE(whole.value(DocumentEnums::TitleField), QVariant(QStringLiteral("the copy's own")));
        QVERIFY(whole.value(DocumentEnums::PagesField) != table.value(DocumentEnums::PagesField));
        table.remove(DocumentEnums::PagesField);
        QCOMPARE(DocumentFieldTable(DocumentFieldTable()).size(), 0);

        table.clear();
        QCOMPARE(table.size(), 0);
        QVERIFY(!table.value(DocumentEnums::TitleField).isValid());
        // An arbitrary valid value: if find() wrote to its output on a miss, even an invalid
        // QVariant, the comparison with 42 would fail.
        QVariant untouched(42);
        QVERIFY(!table.find(DocumentEnums::TitleField, &untouched));
        QCOMPARE(untouched, QVariant(42));
    }

    // A copy holds the very values of its source until one of the two
    // changes; a change of either, of any kind, reaches neither the other
    // nor a third table sharing the values, and the values go with the
    // last table that holds them.
    void copiesShareValuesUntilEitherChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("onTheCopy");
        // Seven changes, each made once to the copy and once to the source, give fourteen rows.
        // The test matches these texts literally, and anything it does not recognise ends in its
        // last branch, the sorted assignment.
        for (const char *change : {"insert a new field", "replace a value", "remove a field",
                                   "remove an unset field", "clear", "assign", "assign sorted"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, the copy").arg(QLatin1String(change))))
                    << QString::fromLatin1(change) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, the source").arg(QLatin1String(change))))
                    << QString::fromLatin1(change) << false;
        }
    }

    void copiesShareValuesUntilEitherChanges()
    {
        QFETCH(QString, change);
        QFETCH(bool, onTheCopy);
        // A text of its own, so that who holds it shows.
        QString pages = QStringLiteral("5-%1").arg(9);
        const QHash<DocumentEnums::Field, QVariant> before {
                {DocumentEnums::TitleField, QStringLiteral("A title")},
                {DocumentEnums::PagesField, pages},
                {DocumentEnums::YearField, 1999}};
        // Held by pointer so that the test can destroy source and copy at a chosen moment, while
        // the third table lives on.
        auto source = std::make_unique<DocumentFieldTable>();
        source->assign(before);
        auto copy = std::make_unique<DocumentFieldTable>(*source);
        const DocumentFieldTable third(*source);
        QCOMPARE(copy->toHash(), before);
        // Compares the addresses of the two stored values, not their contents: one address means
        // one storage for both tables.
        QCOMPARE(&copy->stored(DocumentEnums::PagesField),
                 &source->stored(DocumentEnums::PagesField));
        // A revision belongs to the table and not to the shared values, so two tables with the
        // same storage can still be told apart by it.
        QVERIFY(copy->revision() != source->revision());

        // Both references point into the tables owned above and become dangling once those are
        // reset near the end.
        DocumentFieldTable &changed = onTheCopy ? *copy : *source;
        const DocumentFieldTable &other = onTheCopy ? *source : *copy;
        QHash<DocumentEnums::Field, QVariant> after = before;
        const quint32 revision = changed.revision();
        if (change == QLatin1String("insert a new field")) {
            changed.insert(DocumentEnums::VolumeField, QStringLiteral("3"));
            after.insert(DocumentEnums::VolumeField, QStringLiteral("3"));
        } else if (change == QLatin1String("replace a value")) {
            changed.insert(DocumentEnums::PagesField, QStringLiteral("10"));
            after.insert(DocumentEnums::PagesField, QStringLiteral("10"));
        } else if (change == QLatin1String("remove a field")) {
            changed.remove(DocumentEnums::PagesField);
            after.remove(DocumentEnums::PagesField);
        } else if (change == QLatin1String("remove an unset field")) {
            // The content stays as it was, so the expected hash is left alone. The revision is
            // still expected to differ afterwards, as for the changes that do alter something.
            changed.remove(DocumentEnums::VolumeField);
        } else if (change == QLatin1String("clear")) {
            changed.clear();
            after.clear();
        } else if (change == QLatin1String("assign")) {
            after = {{DocumentEnums::TitleField, QStringLiteral("Another")}};
            changed.assign(after);
        } else {
            std::vector<std::pair<DocumentEnums::Field, QVariant>> sorted {
                    {DocumentEnums::PagesField, QStringLiteral("1-2")},
                    {DocumentEnums::TitleField, QStringLiteral("Sorted")}};
            // Sorted by field value here, so the test does not depend on the order in which the
            // enum declares its fields.
            std::sort(sorted.begin(), sorted.end(),
                      [](const auto &a, const auto &b) { return a.first < b.first; });
            changed.assignSorted(std::move(sorted));
            // Written out again because the vector was moved from and its content can no longer be
            // relied on.
            after = {{DocumentEnums::PagesField, QStringLiteral("1-2")},
                     {DocumentEnums::TitleField, QStringLiteral("Sorted")}};
        }
        QVERIFY(changed.revision() != revision);
        QCOMPARE(changed.toHash(), after);
        // After "clear" there is nothing to visit, and the hash comparison above carries the check
        // alone.
        for (auto it = after.constBegin(); it != after.constEnd(); ++it)
            QCOMPARE(changed.stored(it.key()), it.value());
        QCOMPARE(other.toHash(), before);
        QCOMPARE(third.toHash(), before);
        // The change goes on in the changed table alone.
        changed.insert(DocumentEnums::IssueField, QStringLiteral("7"));
        // By now the changed table has storage of its own; a second insert must not find its way
        // back to the tables it left.
        QVERIFY(!other.contains(DocumentEnums::IssueField));
        QVERIFY(!third.contains(DocumentEnums::IssueField));

        // Whoever goes first, the values stay with the tables left.
        source.reset();
        QCOMPARE(third.toHash(), before);
        copy.reset();
        // Source and copy are both gone, so the text can only come from what the third table
        // holds.
        QCOMPARE(third.value(DocumentEnums::PagesField).toString(), pages);
        QVERIFY(!pages.isDetached());
    }

    // The last of tables sharing values lets them go, whichever it is.
    void sharedValuesGoWithTheirLastTable()
    {
        // isDetached() is true when no other QString refers to the buffer, which turns this
        // variable into a probe for remaining holders.
        QString pages = QStringLiteral("5-%1").arg(9);
        {
            DocumentFieldTable source;
            source.insert(DocumentEnums::PagesField, pages);
            std::vector<DocumentFieldTable> copies;
            // Room for all three up front keeps the vector from moving tables around while it
            // grows.
            copies.reserve(3);
            for (int i = 0; i < 3; ++i)
                copies.emplace_back(source);
            // Splits one copy from the rest. Its own storage still holds the pages text, so there
            // are now two storages to be released.
            copies[1].insert(DocumentEnums::TitleField, QStringLiteral("own"));
            QVERIFY(!pages.isDetached());
        }
        // The block's end destroyed the copies and the source. A storage that was not released
        // would still refer to the text and keep this false.
        QVERIFY(pages.isDetached());
    }

    // Texts that repeat across records are kept once; others are not pooled.
    void repeatedTextsAreShared()
    {
        // The first record to hold a value keeps a copy of its own; the
        // value is shared from its second sighting on.
        const Document::Pointer first = Document::create();
        const Document::Pointer a = Document::create();
        const Document::Pointer b = Document::create();
        // The order matters: the first record brings each text in, and the two after it are the
        // ones expected to share a buffer.
        for (const Document::Pointer &document : {first, a, b}) {
            // Built anew for each record, as a parser would.
            document->setFieldValue(DocumentEnums::PublicationField,
                                    QStringLiteral("Journal of %1").arg(QStringLiteral("Tests")));
            document->setTags({QStringLiteral("topic %1").arg(3)});
            document->setFieldValue(
                    DocumentEnums::AuthorsField,
                    QList<QStringList> {{QStringLiteral("Ann"), QStringLiteral("Lee %1").arg(1)}});
            document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Title %1").arg(1));
        }
        auto text = [](const Document::Pointer &document, DocumentEnums::Field field) {
            return document->fieldValue<QString>(field);
        };
        // constData() returns the buffer's address, so this passes only if both records use the
        // same buffer, not merely equal text.
        QCOMPARE(text(a, DocumentEnums::PublicationField).constData(),
                 text(b, DocumentEnums::PublicationField).constData());
        QCOMPARE(a->tags().first().constData(), b->tags().first().constData());
        const auto people = [](const Document::Pointer &document) {
            return document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField);
        };
        // The second name is compared because it is built with arg(). "Ann" is one static literal
        // reached on each pass of the loop, so its address would match without any pooling.
        QCOMPARE(people(a).first().at(1).constData(), people(b).first().at(1).constData());
        QVERIFY(text(a, DocumentEnums::TitleField).constData()
                != text(b, DocumentEnums::TitleField).constData());

        // Shared copies change nothing about the values.
        b->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Other"));
        // Record b now has another publication; the buffer it shared with a must be untouched.
        QCOMPARE(text(a, DocumentEnums::PublicationField), QStringLiteral("Journal of Tests"));
        QCOMPARE(people(a),
                 (QList<QStringList> {{QStringLiteral("Ann"), QStringLiteral("Lee 1")}}));

        // Lists mixing pooled and new texts, pooled and new people, keep
        // their values and order.
        const QList<QStringList> mixed {{QStringLiteral("Ann"), QStringLiteral("Lee %1").arg(1)},
                                        {QStringLiteral("Ann"), QStringLiteral("Moe %1").arg(2)},
                                        {QStringLiteral("Cy %1").arg(3)}};
        const QStringList tags {QStringLiteral("topic %1").arg(3), QStringLiteral("new %1").arg(4)};
        // Repeated so that the new names and tags are met for the first time, then again, and the
        // lists must come out alike each time.
        for (int round = 0; round < 3; ++round) {
            // The values enter through create() here and not through the setters, and the known
            // texts must be pooled on this way too.
            const Document::Pointer c
                    = Document::create(QString(),
                                       {{DocumentEnums::AuthorsField, QVariant::fromValue(mixed)},
                                        {DocumentEnums::TagsField, tags}});
            QCOMPARE(people(c), mixed);
            QCOMPARE(c->tags(), tags);
            QCOMPARE(people(c).first().at(1).constData(), people(a).first().at(1).constData());
            QCOMPARE(c->tags().first().constData(), a->tags().first().constData());
        }
    }
};

// The .moc include that follows supplies the meta-object code, needed because the Q_OBJECT class
// is declared in a source file.
CORVANTA_TEST_CLASS(DocumentFieldTableTest)
#include "tst_DocumentFieldTable.moc"
