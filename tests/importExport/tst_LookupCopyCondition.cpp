/*
 * Checks which fields of a looked-up record may replace those of a library document. The main test
 * lets DocumentCloner copy one document into another with a LookupCopyCondition deciding field by
 * field, and then reads the target. Two smaller tests ask the condition directly, once for the
 * fields that are never copied and once for the words that book case leaves small. The outcome
 * depends on whether the target is confirmed and on whether overwriting was asked for.
 */
#include "common/TestRegistry.h"

#include "data/DocumentCloner.h"
#include "importExport/LookupCopyCondition.h"

#include <QtTest>

// What an online lookup's record may change in a library document, seen
// through the cloner that copies it.
class LookupCopyConditionTest : public QObject
{
    Q_OBJECT

    static Document::Pointer target(bool confirmed)
    {
        // Title and year are filled while the abstract is not, so a confirmed target has both
        // kinds of field: those to protect and one that may still be filled.
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Old title"));
        document->setFieldValue(DocumentEnums::YearField, 1999);
        document->setFieldValue(DocumentEnums::ConfirmedField, confirmed);
        return document;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void copiesIntoTheDocument_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("abstract");

        // The found title is in capitals: copied, it comes in book case.
        QTest::newRow("unconfirmed") << false << false << "Origin of the Stones"
                                     << "Found";
        // Confirmation protects values that exist. The abstract is empty in the target, so the
        // found one is taken even without overwriting.
        QTest::newRow("confirmed keeps its title, fills the empty abstract")
                << true << false << "Old title"
                << "Found";
        QTest::newRow("confirmed, overwrite asked") << true << true << "Origin of the Stones"
                                                    << "Found";
    }

    void copiesIntoTheDocument()
    {
        QFETCH(bool, confirmed);
        QFETCH(bool, overwrite);
        QFETCH(QString, title);
        QFETCH(QString, abstract);
        Document::Pointer found = Document::create();
        found->setFieldValue(DocumentEnums::TitleField, QStringLiteral("ORIGIN OF THE STONES"));
        found->setFieldValue(DocumentEnums::AbstractField, QStringLiteral("Found"));
        found->setFieldValue(DocumentEnums::YearField, 0);
        // Always the opposite of the target's state, so a copied flag would show in the check
        // below for each row.
        found->setFieldValue(DocumentEnums::ConfirmedField, !confirmed);
        found->setFieldValue(DocumentEnums::DeletionPendingField, true);
        const Document::Pointer document = target(confirmed);
        // Identity and date of adding are read before cloning, as they are generated values that
        // the test cannot know beforehand.
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        const QVariant added = document->fieldValue<QVariant>(DocumentEnums::AddedField);

        LookupCopyCondition condition;
        condition.setOverwriteConfirmedFields(overwrite);
        // The source comes first and the target second; the condition must have its overwrite
        // option set before this call.
        DocumentCloner::clone(found, document, &condition);

        QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField), title);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::AbstractField), abstract);
        // A year 0 is no value; identity and state never come from a lookup.
        QCOMPARE(document->fieldValue<int>(DocumentEnums::YearField), 1999);
        QCOMPARE(document->fieldValue<QString>(DocumentEnums::UuidField), uuid);
        QCOMPARE(document->fieldValue<QVariant>(DocumentEnums::AddedField), added);
        QCOMPARE(document->fieldValue<bool>(DocumentEnums::ConfirmedField), confirmed);
        QCOMPARE(document->fieldValue<bool>(DocumentEnums::DeletionPendingField), false);
    }

    void neverCopiesIdentityOrState_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("uuid") << int(DocumentEnums::UuidField);
        QTest::newRow("added") << int(DocumentEnums::AddedField);
        QTest::newRow("confirmed") << int(DocumentEnums::ConfirmedField);
        QTest::newRow("deletion pending") << int(DocumentEnums::DeletionPendingField);
    }

    void neverCopiesIdentityOrState()
    {
        QFETCH(int, field);
        LookupCopyCondition condition;
        // Overwriting is on and the target is unconfirmed, the most permissive combination, so a
        // refusal can come only from the field itself.
        condition.setOverwriteConfirmedFields(true);
        const Document::Pointer found = Document::create();
        // Both flags are true in the source, so they are not refused merely for being unset.
        found->setFieldValue(DocumentEnums::ConfirmedField, true);
        found->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QVERIFY(!condition.shouldCopy(found, target(false), DocumentEnums::Field(field)));
    }

    void bookCaseLeavesShortWordsSmall_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("capitalised");
        // The small words are matched whole and by case: "of" stays small, "Of" is capitalised,
        // and "often" is capitalised although it begins with "of".
        QTest::newRow("of") << "of" << false;
        QTest::newRow("Of") << "Of" << true;
        QTest::newRow("often") << "often" << true;
        QTest::newRow("and") << "and" << false;
        QTest::newRow("stones") << "stones" << true;
    }

    void bookCaseLeavesShortWordsSmall()
    {
        QFETCH(QString, word);
        QFETCH(bool, capitalised);
        LookupCopyCondition condition;
        QCOMPARE(condition.shouldCapitaliseFirstLetter(word), capitalised);
    }
};

CORVANTA_TEST_CLASS(LookupCopyConditionTest)

#include "tst_LookupCopyCondition.moc"
