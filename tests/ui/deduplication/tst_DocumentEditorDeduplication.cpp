/*
 * Checks the column of merge checkboxes beside a document editor: where the boxes stand, when they
 * are ticked and what they report. Each test builds and shows its own form; loading an article
 * then gives one box for each shown field row and one for each file. Field boxes are looked up by
 * field and file boxes by hash, so a test can ask for them again after the layout has changed.
 * Ticks are set from a table of settled fields and a list of hashes, or by typing and clicking.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"
#include "data/WrittenDocumentFile.h"
#include "ui/LibraryPaper.h"
#include "ui/MergeColumnHost.h"

#include "ui/details/DocumentEditor.h"
#include "ui/deduplication/DocumentEditorDeduplication.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

namespace {

// The column and the editor side by side in a scroll area, as the details
// pane holds them, over documents of a real library store.
struct MergeColumnForm
{
    // The host is gone when the constructor returns, while column and editor are used afterwards,
    // so the host must not own them.
    MergeColumnForm()
    {
        const MergeColumnHost host(&scroll);
        column = host.column;
        editor = host.editor;
    }

    // False when the window is not exposed in time; the tests stop there, since they compare
    // laid-out positions.
    bool show()
    {
        scroll.show();
        return QTest::qWaitForWindowExposed(&scroll, TestTime::scaled(5000));
    }

    // A journal article with the values, two attached files and the
    // column in merge mode, laid out.
    Document::Pointer showArticle(const QHash<Document::Field, QVariant> &values = {})
    {
        const Document::Pointer document
                = addLibraryPaper(collections.library, Document::JournalArticle, values);
        document->setFiles({writtenDocumentFile(QDir(files.path()), "a.pdf", "first file"),
                            writtenDocumentFile(QDir(files.path()), "b.pdf", "second file")});
        // Merge mode is on before the document arrives, and pending events run before the refresh:
        // the boxes are placed from the rows' positions, which need the layout to be done.
        column->setDocumentEditorDeduplicationVisible(true);
        editor->setDocument(document);
        QCoreApplication::processEvents();
        column->refreshCheckboxes();
        return document;
    }

    // Where the widget's top edge lies in the scroll area's contents.
    int top(QWidget *widget) const { return widget->mapTo(scroll.widget(), QPoint(0, 0)).y(); }

    // isVisibleTo() tells whether a box would show if the column did, so the column's own
    // visibility does not matter. Going through the child widgets instead of the column's lists
    // also finds a box those lists have dropped.
    QList<QCheckBox *> visibleBoxes() const
    {
        QList<QCheckBox *> boxes;
        for (QCheckBox *box : column->findChildren<QCheckBox *>()) {
            if (box->isVisibleTo(column))
                boxes.append(box);
        }
        return boxes;
    }

    // Members are destroyed from the bottom up: the scroll area goes first, then the temporary
    // files and the library its widgets draw on.
    CollectionsFixture collections;
    QTemporaryDir files;
    QScrollArea scroll;
    DocumentEditorDeduplication *column;
    DocumentEditor *editor;
};

// Builds the table that field ticks are set from. The flag becomes the third argument of
// MergedField, and the other two stay empty. A field named twice keeps the later flag, since
// insert() replaces.
QHash<DocumentEnums::Field, DocumentsMerger::MergedField>
mergeColumnSettled(const QList<QPair<DocumentEnums::Field, bool>> &fields)
{
    QHash<DocumentEnums::Field, DocumentsMerger::MergedField> table;
    for (const auto &field : fields)
        table.insert(field.first, DocumentsMerger::MergedField({}, QVariant(), field.second));
    return table;
}

} // namespace

class DocumentEditorDeduplicationTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so it precedes the making of any document.
    void initTestCase() { Document::initClass(); }

    void boxesStandBesideTheShownRows()
    {
        MergeColumnForm form;
        QVERIFY(form.show());
        const Document::Pointer document = form.showArticle(
                {{Document::AuthorsField, QVariant::fromValue(QList<QStringList> {{"Ann", "Lee"}})},
                 {Document::PublicationField, "Journal of Deltas"},
                 {Document::YearField, 2019}});
        const QList<DocumentEditorDeduplication::DocumentFieldPosition> fields
                = form.editor->documentFieldsPositions();
        QCOMPARE(fields.size(), 12);
        QCOMPARE(form.column->placedFieldCheckboxes().size(), 12);
        QCOMPARE(form.column->placedFileCheckboxes().size(), 2);
        QCOMPARE(form.visibleBoxes().size(), 14);
        for (const auto &position : fields) {
            QCheckBox *box = form.column->fieldCheckbox(position.field);
            QVERIFY(box);
            QCOMPARE(box->x(), 1);
            // A box sits 2 pixels below the y the editor reports: a row at 40 has its box at 42.
            // The check after it measures the same gap between the real widgets, so the reported
            // position is tested too.
            QCOMPARE(box->y(), position.y + 2);
            // The editor's rows and the column share their top edge.
            QWidget *row = position.field == Document::TitleField
                    ? form.editor->fieldEditor(Document::TitleField)
                    : form.editor->fieldLabel(position.field);
            QCOMPARE(form.top(box), form.top(row) + 2);
        }
        for (const DocumentFile &file : document->files()) {
            QCheckBox *box = form.column->fileCheckbox(file.hash());
            QVERIFY(box);
            QCOMPARE(box->x(), 1);
        }

        // A row the editor hides gets no box.
        form.editor->setFieldVisible(Document::YearField, false);
        // One hidden row takes one box away: 12 field boxes become 11 and, with the two for files,
        // 14 visible ones become 13.
        form.column->refreshCheckboxes();
        QVERIFY(!form.column->fieldCheckbox(Document::YearField));
        QCOMPARE(form.column->placedFieldCheckboxes().size(), 11);
        QCOMPARE(form.visibleBoxes().size(), 13);
    }

    void resizingKeepsCheckedFieldBoxes()
    {
        MergeColumnForm form;
        QVERIFY(form.show());
        const Document::Pointer document = form.showArticle({{Document::YearField, 2019}});
        const QString firstFile = document->files().first().hash();
        form.column->setCheckboxes(mergeColumnSettled({{Document::TitleField, true},
                                                       {Document::PublicationField, false}}),
                                   {firstFile});
        QVERIFY(form.column->fieldCheckbox(Document::TitleField)->isChecked());
        QVERIFY(form.column->fileCheckbox(firstFile)->isChecked());
        const int titleY = form.column->fieldCheckbox(Document::TitleField)->y();
        const int fileY = form.column->fileCheckbox(firstFile)->y();

        // A row leaves the form and the editor is resized: every row below
        // it moves up, and the boxes follow.
        form.editor->setFieldVisible(Document::YearField, false);
        form.scroll.resize(form.scroll.width() + 40, form.scroll.height());
        // The move comes through the event loop, so the condition is polled. The box is looked up
        // anew at each try and tested for null first, as it may be missing while the column is
        // being rearranged.
        QTRY_VERIFY(form.column->fileCheckbox(firstFile)
                    && form.column->fileCheckbox(firstFile)->y() < fileY);
        for (const auto &position : form.editor->documentFieldsPositions()) {
            QCheckBox *box = form.column->fieldCheckbox(position.field);
            QVERIFY(box);
            QCOMPARE(box->y(), position.y + 2);
            QCOMPARE(box->isChecked(), position.field == Document::TitleField);
        }
        QVERIFY(form.column->fieldCheckbox(Document::TitleField)->y() <= titleY);
        // File boxes wait for the view to tick them again.
        QCheckBox *moved = form.column->fileCheckbox(firstFile);
        QVERIFY(!moved->isChecked());
        form.column->setCheckboxesFiles({firstFile});
        QVERIFY(moved->isChecked());
        QVERIFY(!form.column->fileCheckbox(document->files().last().hash())->isChecked());

        // A table without the title leaves its box alone.
        form.column->setCheckboxesFields(mergeColumnSettled({{Document::PublicationField, true}}));
        QVERIFY(form.column->fieldCheckbox(Document::TitleField)->isChecked());
        QVERIFY(form.column->fieldCheckbox(Document::PublicationField)->isChecked());
        // False in the table is not the same as absence from it: publication is cleared, while the
        // title, not named, stays ticked.
        form.column->setCheckboxesFields(mergeColumnSettled({{Document::PublicationField, false}}));
        QVERIFY(form.column->fieldCheckbox(Document::TitleField)->isChecked());
        QVERIFY(!form.column->fieldCheckbox(Document::PublicationField)->isChecked());
    }

    void editsAndClicksAreReported()
    {
        MergeColumnForm form;
        QVERIFY(form.show());
        const Document::Pointer document = form.showArticle();
        QWidget *titleEdit = form.editor->fieldEditor(Document::TitleField);
        // Focus and pending events come before the spies, so signals sent while the form settles
        // are not counted.
        titleEdit->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QSignalSpy fields(form.column, &DocumentEditorDeduplication::fieldValueChanged);
        QSignalSpy files(form.column, &DocumentEditorDeduplication::fileCheckboxClicked);
        QCheckBox *title = form.column->fieldCheckbox(Document::TitleField);
        QVERIFY(title && !title->isChecked());

        // Ctrl+A selects what the title holds, so the typed text replaces it and the saved value
        // can be compared as a whole.
        QTest::keyClick(titleEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(titleEdit, QStringLiteral("River deltas"));
        // Leaving the field ends the edit.
        form.editor->fieldEditor(Document::YearField)->setFocus(Qt::MouseFocusReason);
        // A finished edit gives one report, not one per key: twelve characters are typed and the
        // count is 1. The arguments are the field, its tick and the source of the value.
        QTRY_COMPARE(fields.count(), 1);
        QCOMPARE(fields.first().at(0).value<Document::Field>(), Document::TitleField);
        QCOMPARE(fields.first().at(1).toBool(), true);
        QCOMPARE(fields.first().at(2).value<Document::FieldSource>(), Document::ManualSource);
        QVERIFY(title->isChecked());
        // Saved before the report.
        QCOMPARE(document->fieldValue<QString>(Document::TitleField), QStringLiteral("River deltas"));

        // The first click cannot take the edit back.
        QTest::mouseClick(title, Qt::LeftButton);
        // The tick stays and no signal follows, so the count remains 1. The second click clears
        // the box and reports false with MergeSelectedSource, which sets a click apart from an
        // edit.
        QVERIFY(title->isChecked());
        QCOMPARE(fields.count(), 1);
        QTest::mouseClick(title, Qt::LeftButton);
        QVERIFY(!title->isChecked());
        QCOMPARE(fields.count(), 2);
        QCOMPARE(fields.last().at(0).value<Document::Field>(), Document::TitleField);
        QCOMPARE(fields.last().at(1).toBool(), false);
        QCOMPARE(fields.last().at(2).value<Document::FieldSource>(),
                 Document::MergeSelectedSource);

        const QString hash = document->files().last().hash();
        // File boxes report through their own signal with hash and state; the field count must
        // stay at 2.
        QTest::mouseClick(form.column->fileCheckbox(hash), Qt::LeftButton);
        QCOMPARE(files.count(), 1);
        QCOMPARE(files.first().at(0).toString(), hash);
        QCOMPARE(files.first().at(1).toBool(), true);
        QCOMPARE(fields.count(), 2);
    }

    void allBoxesChecked()
    {
        MergeColumnForm form;
        QVERIFY(form.show());
        // No box placed: nothing conflicts.
        QVERIFY(form.column->allCheckboxesChecked());
        const Document::Pointer document = form.showArticle();
        QHash<DocumentEnums::Field, DocumentsMerger::MergedField> all;
        for (const auto &position : form.editor->documentFieldsPositions())
            all.insert(position.field, DocumentsMerger::MergedField({}, QVariant(), true));
        QStringList hashes;
        for (const DocumentFile &file : document->files())
            hashes.append(file.hash());
        form.column->setCheckboxes(all, hashes);
        QVERIFY(form.column->allCheckboxesChecked());
        // The list replaces the file ticks instead of adding to them: mid(1) drops the first of
        // two hashes, its box is cleared, and one open box is enough for false.
        form.column->setCheckboxesFiles(hashes.mid(1));
        QVERIFY(!form.column->allCheckboxesChecked());
    }

    void mergeModeGivesBackTheAdditionalFields()
    {
        MergeColumnForm form;
        QVERIFY(form.show());
        form.editor->setAdditionalFields({Document::AdvisorField});
        form.column->setDocumentEditorDeduplicationVisible(true);
        form.column->setAdditionalFields({Document::CastField, Document::CountryField});
        QCOMPARE(form.editor->additionalFields().size(), 2);
        // Entering merge mode twice must not save the editor's list again: it now holds the two
        // merge fields, and saving those would lose the advisor field that has to come back at the
        // end.
        form.column->setDocumentEditorDeduplicationVisible(true);
        form.column->setAdditionalFields({Document::CountryField});
        form.column->setDocumentEditorDeduplicationVisible(false);
        QCOMPARE(form.editor->additionalFields(), QList<Document::Field> {Document::AdvisorField});
        QVERIFY(form.column->isHidden());

        // Hidden, the column places none of the boxes it made in merge mode.
        form.showArticle();
        // Without boxes at this point, the empty lists below would prove nothing.
        QVERIFY(!form.column->placedFieldCheckboxes().isEmpty());
        form.column->setDocumentEditorDeduplicationVisible(false);
        form.editor->setDocument(
                addLibraryPaper(form.collections.library, Document::JournalArticle));
        // Both calls that could place boxes are made by hand for the new document; with the column
        // hidden, neither may fill the lists.
        form.column->setupCheckboxesPositions();
        form.column->refreshCheckboxes();
        QVERIFY(form.column->placedFieldCheckboxes().isEmpty());
        QVERIFY(form.column->placedFileCheckboxes().isEmpty());
        QVERIFY(form.column->allCheckboxesChecked());
    }
};

CORVANTA_TEST_CLASS(DocumentEditorDeduplicationTest)
#include "tst_DocumentEditorDeduplication.moc"
