/*
 * Checks how DocumentCloner copies the fields of one document into another and how it puts text in
 * book case. A CopyCondition decides field by field what is copied and what is converted, and word
 * by word what gets a capital. The tests drive it with a condition that answers from fixed lists,
 * and also without one. In each clone the target document exists beforehand and is changed in
 * place.
 */
#include "common/TestRegistry.h"

#include "data/Document.h"
#include "data/DocumentCloner.h"

#include <QtTest>

namespace {

// Copies the fields it is given, in book case where asked; capitalises
// every word but those listed.
class ListedFieldsCondition : public DocumentCloner::CopyCondition
{
public:
    ListedFieldsCondition(QSet<DocumentEnums::Field> copied, QSet<DocumentEnums::Field> bookCase,
                          QStringList smallWords = {})
        : m_copied(std::move(copied))
        , m_bookCase(std::move(bookCase))
        , m_smallWords(std::move(smallWords))
    { }

    // Ignores both documents and decides by the field alone.
    bool shouldCopy(Document::Pointer, Document::Pointer, DocumentEnums::Field field) const override
    {
        return m_copied.contains(field);
    }
    bool shouldConvertPropertyToBookCase(DocumentEnums::Field field) const override
    {
        return m_bookCase.contains(field);
    }
    bool shouldCapitaliseFirstLetter(const QString &word) const override
    {
        // The comparison is case-sensitive. "A STUDY OF MICE" keeps "of" small with the list
        // {"of"}, so the word has to arrive here already in small letters.
        return !m_smallWords.contains(word);
    }

private:
    QSet<DocumentEnums::Field> m_copied;
    QSet<DocumentEnums::Field> m_bookCase;
    QStringList m_smallWords;
};

// The values cover the kinds the cloner treats differently: a text, a number, a list of texts, a
// list of name parts, and a field that stays with its document. Capitals and small letters are
// mixed across the tags on purpose.
Document::Pointer sourceDocument()
{
    Document::Pointer source = Document::create();
    source->setFieldValue(DocumentEnums::TitleField, QStringLiteral("A STUDY OF MICE"));
    source->setFieldValue(DocumentEnums::YearField, 2004);
    source->setFieldValue(DocumentEnums::TagsField, QStringList {"GENETICS", "mice"});
    source->setFieldValue(DocumentEnums::AuthorsField, QList<QStringList> {{"JANE", "STONE"}});
    source->setFieldValue(DocumentEnums::UserField, QStringLiteral("private"));
    return source;
}

} // namespace

class DocumentClonerTest : public QObject
{
    Q_OBJECT

private slots:
    void toBookCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("smallWords");
        QTest::addColumn<QString>("expected");

        const QStringList of {"of"};
        QTest::newRow("capitals") << "A STUDY OF MICE" << of << "A Study of Mice";
        QTest::newRow("small letters") << "a study of mice" << of << "A Study of Mice";
        // Text that already mixes capitals and small letters is taken as written with care and
        // comes back unchanged, "MICE" included. Conversion applies to text that is wholly in one
        // case.
        QTest::newRow("mixed case is kept") << "A Study of MICE" << of << "A Study of MICE";
        QTest::newRow("every word") << "DNA REPAIR" << QStringList() << "Dna Repair";
        QTest::newRow("every word, small") << "dna repair" << QStringList() << "Dna Repair";
        QTest::newRow("mixed, every word") << "DNA repair" << QStringList() << "DNA repair";
        QTest::newRow("accented capitals")
                << QString::fromUtf8("ÉTUDES") << QStringList() << QString::fromUtf8("Études");
        // Apostrophe, hyphen and digit each end a word, so the letter after them gets a capital:
        // "2ND" becomes "2Nd". Punctuation and the double space come through untouched.
        QTest::newRow("separators stay")
                << "O'BRIEN-SMITH: 2ND  EDITION" << QStringList() << "O'Brien-Smith: 2Nd  Edition";
        QTest::newRow("empty") << "" << QStringList() << "";
    }

    void toBookCase()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, smallWords);
        QFETCH(QString, expected);
        // The two empty sets are enough here, since toBookCase() is tested on the words alone.
        const ListedFieldsCondition condition({}, {}, smallWords);
        QCOMPARE(DocumentCloner::toBookCase(text, &condition), expected);
    }

    void cloneWithoutCondition()
    {
        const Document::Pointer source = sourceDocument();
        // Makes sure the source really has the field, as its absence from the target would
        // otherwise prove nothing.
        QVERIFY(source->fieldHasValue(DocumentEnums::UserField));
        const Document::Pointer target = Document::create();
        // One second is taken off so that a modification time stored with less precision than the
        // clock still passes.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        DocumentCloner::clone(source, target, nullptr);

        QCOMPARE(target->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("A STUDY OF MICE"));
        QCOMPARE(target->fieldValue<int>(DocumentEnums::YearField), 2004);
        QCOMPARE(target->fieldValue<QStringList>(DocumentEnums::TagsField),
                 (QStringList {"GENETICS", "mice"}));
        // Even without a condition the user field is not carried over.
        QVERIFY(!target->fieldHasValue(DocumentEnums::UserField));
        QVERIFY(target->fieldValue<QDateTime>(DocumentEnums::ModifiedField) >= before);
    }

    void cloneWithCondition()
    {
        const Document::Pointer source = sourceDocument();
        const Document::Pointer target = Document::create();
        // A value that differs from the 2004 of the source shows whether the year was overwritten.
        target->setFieldValue(DocumentEnums::YearField, 1999);
        ListedFieldsCondition condition({DocumentEnums::TitleField, DocumentEnums::YearField,
                                         DocumentEnums::TagsField, DocumentEnums::AuthorsField},
                                        {DocumentEnums::TitleField, DocumentEnums::YearField,
                                         DocumentEnums::TagsField, DocumentEnums::AuthorsField},
                                        {"of"});
        DocumentCloner::clone(source, target, &condition);

        QCOMPARE(target->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("A Study of Mice"));
        // Book case of a number means nothing: the field is not copied.
        QCOMPARE(target->fieldValue<int>(DocumentEnums::YearField), 1999);
        // Each entry is converted by itself. "GENETICS" and "mice" are both in a single case and
        // change, while the list as one text would count as mixed.
        QCOMPARE(target->fieldValue<QStringList>(DocumentEnums::TagsField),
                 (QStringList {"Genetics", "Mice"}));
        // The conversion also reaches the texts inside the nested lists.
        QCOMPARE(target->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField),
                 (QList<QStringList> {{"Jane", "Stone"}}));
    }

    void cloneSkipsWhatTheConditionRefuses()
    {
        const Document::Pointer source = sourceDocument();
        const Document::Pointer target = Document::create();
        // The year is copied this time because no book case is asked for it.
        ListedFieldsCondition condition({DocumentEnums::YearField}, {});
        DocumentCloner::clone(source, target, &condition);
        QCOMPARE(target->fieldValue<int>(DocumentEnums::YearField), 2004);
        QVERIFY(!target->fieldHasValue(DocumentEnums::TagsField));
        // The modification time is set although the condition does not list that field.
        QVERIFY(target->fieldHasValue(DocumentEnums::ModifiedField));
    }
};

CORVANTA_TEST_CLASS(DocumentClonerTest)
#include "tst_DocumentCloner.moc"
