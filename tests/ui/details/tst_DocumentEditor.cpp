/*
 * Exercises DocumentEditor as the details pane uses it: setDocument() fills the form, clicks, key
 * presses or setters change it, and the note tests write it back with save(). DocumentEditorForm
 * holds the editor, its scroll area and a library store together, while DocumentEditorExtraFields
 * pins the user-chosen fields of a type for the length of a test. Many checks concern visibility
 * and positions, and these need the window shown first, since isVisible() is false inside a window
 * that is not shown. Whether the form counts as edited is read from modifiedChanged and
 * hasUnsavedChanges().
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"
#include "ui/LibraryPaper.h"
#include "ui/StylingPlatformScope.h"

#include "data/FieldDescriptor.h"
#include "shared/text/NoteFormatter.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/FileListEdit.h"
#include "ui/details/LookupWidget.h"
#include "ui/details/RichNoteEdit.h"
#include "ui/widgets/CustomLabelCheckBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTextEdit>
#include <QtTest>

// The type's extra fields as a test sets them, restored afterwards: they
// live in the global settings, which every test of the run shares.
class DocumentEditorExtraFields
{
public:
    // The current list is read before it is replaced, otherwise there would be nothing to restore.
    // Passing an empty list leaves the type with its own fields alone.
    DocumentEditorExtraFields(Document::Type type, const QList<Document::Field> &fields)
        : m_type(type)
    {
        for (const FieldDescriptor &descriptor : FieldDescriptor::userFieldsForType(type))
            m_previous.append(descriptor.field());
        FieldDescriptor::setUserFieldsForType(type, fields);
    }
    // Runs also when a failed check returns early from the test, so the shared settings are put
    // back in that case too.
    ~DocumentEditorExtraFields() { FieldDescriptor::setUserFieldsForType(m_type, m_previous); }

private:
    Document::Type m_type;
    QList<Document::Field> m_previous;
};

// The editor in a scroll area as the details pane holds it, over documents
// of a real library store.
struct DocumentEditorForm
{
    // The scroll area takes ownership of the editor in setWidget(), so nothing here deletes it.
    // The resizable flag lets the editor follow the width of the viewport, and the fixed size
    // gives the layout tests the same room each time.
    DocumentEditorForm()
    {
        scroll.setWidgetResizable(true);
        editor = new DocumentEditor;
        scroll.setWidget(editor);
        scroll.resize(420, 900);
    }

    // Without values the document is empty, so its type alone decides which fields the form shows.
    Document::Pointer add(Document::Type type, const QHash<Document::Field, QVariant> &values = {})
    {
        return addLibraryPaper(collections.library, type, values);
    }

    // Returns false when the window is not exposed in time, so callers wrap it in QVERIFY;
    // visibility and focus checks would mean nothing after that.
    bool show()
    {
        scroll.show();
        return QTest::qWaitForWindowExposed(&scroll, TestTime::scaled(5000));
    }

    // The enum key is spelled as it appears in the editor's object names: CityField becomes
    // "CityField", found in documentEditorCityFieldHeaderLabel.
    static QString key(Document::Field field)
    {
        return QString::fromLatin1(QMetaEnum::fromType<DocumentEnums::Field>().valueToKey(field));
    }

    // The fields whose header labels a layout holds, in layout order.
    static QList<Document::Field> headedFields(QLayout *layout)
    {
        QList<Document::Field> fields;
        const QMetaEnum keys = QMetaEnum::fromType<DocumentEnums::Field>();
        for (int i = 0; i < layout->count(); ++i) {
            // Spacers and nested layouts are items too, and widget() is null for them.
            QWidget *widget = layout->itemAt(i)->widget();
            if (!widget)
                continue;
            QString name = widget->objectName();
            if (!name.endsWith(QLatin1String("HeaderLabel")))
                continue;
            // Cuts off the 14 letters of documentEditor and the 11 of HeaderLabel. For
            // documentEditorCityFieldHeaderLabel, 34 letters long, this takes 9 from position 14
            // and leaves CityField.
            name = name.mid(14, name.size() - 14 - 11);
            // keyToValue() gives -1 for an unknown key; it stays in the list and makes the
            // caller's comparison fail instead of being dropped silently.
            fields.append(static_cast<Document::Field>(keys.keyToValue(name.toLatin1())));
        }
        return fields;
    }

    // Declared before the scroll area and so destroyed after it: the editor is gone before the
    // store that holds its documents.
    CollectionsFixture collections;
    QScrollArea scroll;
    // Owned by the scroll area and valid as long as this form is.
    DocumentEditor *editor;
};

// Each test creates its own editor, because the current document and the fields added with
// setAdditionalFields() stay with an editor once set.
class DocumentEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void formHoldsTheFixedAndTheGeneratedFields()
    {
        DocumentEditorForm form;
        DocumentEditor *editor = form.editor;

        const QList<Document::Field> gridFields
                = {Document::AuthorsField, Document::PublicationField, Document::YearField,
                   Document::VolumeField,  Document::IssueField,       Document::PagesField,
                   Document::ArxivIdField, Document::DoiField,         Document::IsbnField,
                   Document::IssnField,    Document::PmidField};
        // Labels in the grid end in Label, while headings that stand above their editor end in
        // HeaderLabel. Looking up the exact name therefore also checks which kind a field got.
        for (Document::Field field : gridFields) {
            QLabel *label = editor->findChild<QLabel *>(
                    QStringLiteral("documentEditor%1Label").arg(DocumentEditorForm::key(field)));
            QVERIFY2(label, qPrintable(DocumentEditorForm::key(field)));
            QCOMPARE(editor->fieldLabel(field), label);
            QVERIFY(editor->fieldEditor(field));
        }
        const QList<Document::Field> headed
                = {Document::AbstractField, Document::TagsField, Document::KeywordsField,
                   Document::UrlsField, Document::FilesField};
        for (Document::Field field : headed) {
            QVERIFY(editor->findChild<QLabel *>(QStringLiteral("documentEditor%1HeaderLabel")
                                                        .arg(DocumentEditorForm::key(field))));
        }
        // Headings that belong to no field share one object name, so they have to be told apart by
        // their text.
        const QList<QLabel *> fieldless = editor->findChildren<QLabel *>(
                QStringLiteral("documentEditorNullFieldHeaderLabel"));
        QCOMPARE(fieldless.size(), 2);
        QStringList fieldlessTexts = {fieldless.at(0)->text(), fieldless.at(1)->text()};
        // Sorted so that the comparison does not depend on the order in which the children were
        // created.
        fieldlessTexts.sort();
        QCOMPARE(fieldlessTexts, QStringList({"Catalog IDs", "Other Settings"}));
        QVERIFY(editor->findChild<QComboBox *>(QStringLiteral("documentEditorTypeCombo")));
        QVERIFY(editor->findChild<CustomLabelCheckBox *>(
                QStringLiteral("documentEditorDontIndexCheckBox")));

        // The order counts: it is compared with the layout from top to bottom further down.
        const QList<Document::Field> generated = {Document::AdvisorField,
                                                  Document::ArticleColumnField,
                                                  Document::ApplicationNumberField,
                                                  Document::CastField,
                                                  Document::ChapterField,
                                                  Document::CitationKeyField,
                                                  Document::CityField,
                                                  Document::CodeField,
                                                  Document::CodeNumberField,
                                                  Document::CodeSectionField,
                                                  Document::CodeVolumeField,
                                                  Document::CommitteeField,
                                                  Document::CounselField,
                                                  Document::CountryField,
                                                  Document::DateAccessedField,
                                                  Document::DayField,
                                                  Document::DepartmentField,
                                                  Document::EditionField,
                                                  Document::EditorsField,
                                                  Document::GenreField,
                                                  Document::InstitutionField,
                                                  Document::InternationalAuthorField,
                                                  Document::InternationalNumberField,
                                                  Document::InternationalTitleField,
                                                  Document::InternationalUserTypeField,
                                                  Document::LanguageField,
                                                  Document::LastUpdateField,
                                                  Document::LegalStatusField,
                                                  Document::LengthField,
                                                  Document::MediumField,
                                                  Document::MonthField,
                                                  Document::OriginalPublicationField,
                                                  Document::OwnerField,
                                                  Document::ProducersField,
                                                  Document::PublicLawNumberField,
                                                  Document::PublisherField,
                                                  Document::ReprintEditionField,
                                                  Document::ReviewedArticleField,
                                                  Document::RevisionNumberField,
                                                  Document::SectionsField,
                                                  Document::SeriesEditorField,
                                                  Document::SeriesField,
                                                  Document::SeriesNumberField,
                                                  Document::SessionField,
                                                  Document::ShortTitleField,
                                                  Document::SourceTypeField,
                                                  Document::TranslatorsField,
                                                  Document::UserTypeField};
        // noteEditorIsAddedOnceAtTheEnd() relies on this number: it expects 49 headings with the
        // note and the last of these at index 47.
        QCOMPARE(generated.size(), 48);
        QLabel *first = editor->fieldLabel(Document::AdvisorField);
        QVERIFY(first);
        // The generated fields share one layout, so the label of the first leads to all of them.
        QBoxLayout *generatedLayout = editor->findLayout(first);
        QVERIFY(generatedLayout);
        QCOMPARE(DocumentEditorForm::headedFields(generatedLayout), generated);
        // Each heading has its editor directly below it, the spacer above.
        for (Document::Field field : generated) {
            QLabel *label = editor->fieldLabel(field);
            // Three items belong together. With the heading at index i, its spacer is at i - 1 and
            // its editor at i + 1. Hiding a field takes the spacer out of the layout, so this
            // holds while the fields are shown.
            const int index = generatedLayout->indexOf(label);
            QCOMPARE(generatedLayout->itemAt(index + 1)->widget(), editor->fieldEditor(field));
            QCOMPARE(generatedLayout->itemAt(index - 1)->spacerItem(), editor->headerSpacer(field));
            QCOMPARE(label->objectName(),
                     QStringLiteral("documentEditor%1HeaderLabel")
                             .arg(DocumentEditorForm::key(field)));
        }
        // Both kinds of generated editor are sampled: a single line for the city, a text box for
        // the editors.
        QVERIFY(qobject_cast<QLineEdit *>(editor->fieldEditor(Document::CityField)));
        QVERIFY(qobject_cast<QTextEdit *>(editor->fieldEditor(Document::EditorsField)));

        // Kinds that cannot have an editor add nothing.
        const int widgets = editor->findChildren<QWidget *>().size();
        editor->setAdditionalFields({Document::FilesField, Document::AddedField});
        QCOMPARE(editor->findChildren<QWidget *>().size(), widgets);
        // Refused fields are not remembered either, so they cannot turn up later as additional
        // ones.
        QVERIFY(editor->additionalFields().isEmpty());
    }

    void noteEditorIsAddedOnceAtTheEnd()
    {
        DocumentEditorForm form;
        QVERIFY(form.show());
        DocumentEditor *editor = form.editor;
        // Found before the note is added; the same layout must hold the note afterwards.
        QBoxLayout *generated = editor->findLayout(editor->fieldLabel(Document::AdvisorField));
        editor->setAdditionalFields({Document::NoteField});
        auto *note = qobject_cast<RichNoteEdit *>(editor->fieldEditor(Document::NoteField));
        QVERIFY(note);
        QCOMPARE(editor->additionalFields(), QList<Document::Field> {Document::NoteField});
        QCOMPARE(editor->fieldLabel(Document::NoteField)->objectName(),
                 QStringLiteral("documentEditorNoteFieldHeaderLabel"));
        const QList<Document::Field> headed = DocumentEditorForm::headedFields(generated);
        // The 48 generated headings plus the note: index 47 is still the last generated one and
        // index 48 the note.
        QCOMPARE(headed.size(), 49);
        QCOMPARE(headed.at(47), Document::UserTypeField);
        QCOMPARE(headed.last(), Document::NoteField);
        // The note's editor is the very last item, with no spacer or stretch after it.
        QCOMPARE(generated->itemAt(generated->count() - 1)->widget(), note);

        // Again: nothing new.
        const int widgets = editor->findChildren<QWidget *>().size();
        editor->setAdditionalFields({Document::NoteField});
        QCOMPARE(editor->findChildren<QWidget *>().size(), widgets);
        // The same object must come back. A replaced editor could keep the widget count equal and
        // still lose what it held.
        QCOMPARE(editor->fieldEditor(Document::NoteField), note);

        // It shows and takes the document's note.
        Document::Pointer document
                = form.add(Document::JournalArticle, {{Document::NoteField, "Read this first"}});
        editor->setDocument(document);
        QVERIFY(note->isVisible());
        QCOMPARE(note->noteMarkup(), QStringLiteral("Read this first"));
        // Created after setDocument(), so that it sees nothing but the typing.
        QSignalSpy modified(editor, &DocumentEditor::modifiedChanged);
        auto *text = note->findChild<QTextEdit *>();
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral(" again"));
        // Six characters are typed but the form turns modified once; later keys find it modified
        // already.
        QCOMPARE(modified.count(), 1);
        editor->save();
        QCOMPARE(document->fieldValue<QString>(Document::NoteField),
                 QStringLiteral("Read this first again"));
    }

    // A long note only the HTML parser reads shows once it is converted:
    // the showing is not an edit of the user's; typing afterwards is.
    void longNoteShowsWithoutModifyingTheForm()
    {
        DocumentEditorForm form;
        QVERIFY(form.show());
        DocumentEditor *editor = form.editor;
        editor->setAdditionalFields({Document::NoteField});
        auto *note = qobject_cast<RichNoteEdit *>(editor->fieldEditor(Document::NoteField));
        QVERIFY(note);
        // One repetition is 11 characters, so 100 of them and the div tags make 1111, and 15 such
        // blocks give 16665 characters.
        const QString markup = QStringLiteral("<div>%1</div>")
                                       .arg(QStringLiteral("<i>x</i> y ").repeated(100))
                                       .repeated(15);
        // What the formatter makes of the markup. One document stores this form and the other the
        // raw markup, so both ways of loading are covered.
        const QString stored = NoteFormatter::format(markup);
        Document::Pointer document = form.add(Document::JournalArticle);
        document->setFieldValue(Document::NoteField, stored);
        Document::Pointer raw = form.add(Document::JournalArticle);
        raw->setFieldValue(Document::NoteField, markup);
        // Makes sure that storing did not convert the markup; otherwise the first half of the test
        // would not start from raw HTML.
        QCOMPARE(raw->fieldValue<QString>(Document::NoteField), markup);
        QSignalSpy modified(editor, &DocumentEditor::modifiedChanged);
        // The signal also reports the form becoming unmodified, which may come with a change of
        // document. Counting just the changes to true leaves those out.
        const auto madeModified = [&] {
            return std::count_if(modified.cbegin(), modified.cend(),
                                 [](const QList<QVariant> &change) { return change.at(0).toBool(); });
        };

        editor->setDocument(raw);
        auto *text = note->findChild<QTextEdit *>();
        // The note appears some time after setDocument() returns, so its text has to be polled
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(!text->toPlainText().isEmpty(), TestTime::scaled(10000));
        QCOMPARE(madeModified(), 0);
        QVERIFY(!editor->hasUnsavedChanges());
        // The editor hands out the formatted version although the document holds the raw one, and
        // this difference must not count as an edit.
        QCOMPARE(note->noteMarkup(), stored);

        // Another document's note typed into once it shows.
        editor->setDocument(document);
        text->setFocus();
        // The text stays read-only until the note is in place; keys sent earlier would not be
        // taken.
        QTRY_VERIFY_WITH_TIMEOUT(!text->isReadOnly(), TestTime::scaled(10000));
        text->moveCursor(QTextCursor::End);
        QTest::keyClicks(text, QStringLiteral(" z"));
        // The spy has covered both documents: showing them added nothing and the typing added one.
        QCOMPARE(madeModified(), 1);
        editor->save();
        QCOMPARE(document->fieldValue<QString>(Document::NoteField), stored + QStringLiteral(" z"));
    }

    void volumeRowFollowsTypeAndContent_data()
    {
        QTest::addColumn<int>("type");
        // Row names come from the type's own name, so a failure report says which type it was.
        const QList<Document::Type> types
                = {Document::JournalArticle, Document::Book,    Document::Case,
                   Document::Thesis,         Document::WebPage, Document::Generic};
        for (Document::Type type : types)
            QTest::newRow(DocumentEnums::typeName(type).toLatin1()) << int(type);
    }

    void volumeRowFollowsTypeAndContent()
    {
        QFETCH(int, type);
        const auto documentType = static_cast<Document::Type>(type);
        // A volume field chosen by the user would show the row for a type that does not have it by
        // itself. The list must be emptied before the loop below reads the type's fields.
        DocumentEditorExtraFields noExtras(documentType, {});
        bool typeHasVolume = false;
        // The expectation is taken from the field descriptors and not written out per type, so it
        // follows when a type gains or loses its volume.
        for (const FieldDescriptor &descriptor : FieldDescriptor::allFieldsForType(documentType))
            typeHasVolume = typeHasVolume || descriptor.field() == Document::VolumeField;

        DocumentEditorForm form;
        QVERIFY(form.show());
        form.editor->setDocument(form.add(documentType));
        QLabel *label = form.editor->fieldLabel(Document::VolumeField);
        QWidget *edit = form.editor->fieldEditor(Document::VolumeField);
        QCOMPARE(edit->isVisible(), typeHasVolume);
        QCOMPARE(label->isVisible(), typeHasVolume);

        // Content wins over the type: a stored volume shows the row even where the type has none,
        // so that the value is not hidden from the user.
        form.editor->setDocument(
                form.add(documentType, {{Document::VolumeField, QStringLiteral("12")}}));
        QVERIFY(edit->isVisible());
        QVERIFY(label->isVisible());
        QCOMPARE(static_cast<QLineEdit *>(edit)->text(), QStringLiteral("12"));
    }

    void catalogIdsHeadingFollowsTheIdentifierFields_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("identifier");
        QTest::newRow("journal article, DOI")
                << int(Document::JournalArticle) << int(Document::DoiField);
        QTest::newRow("book, ISBN") << int(Document::Book) << int(Document::IsbnField);
        QTest::newRow("report, PMID") << int(Document::Report) << int(Document::PmidField);
    }

    void catalogIdsHeadingFollowsTheIdentifierFields()
    {
        QFETCH(int, type);
        const auto documentType = static_cast<Document::Type>(type);
        QFETCH(int, identifier);
        const auto field = static_cast<Document::Field>(identifier);
        DocumentEditorExtraFields noExtras(documentType, {});
        DocumentEditorForm form;
        QVERIFY(form.show());
        DocumentEditor *editor = form.editor;
        QLabel *heading = editor->catalogIdsLabel();
        QSpacerItem *spacer = editor->catalogIdsSpacer();
        QBoxLayout *layout = editor->findLayout(heading);
        QVERIFY(layout);

        editor->setDocument(form.add(documentType));
        QVERIFY(!heading->isVisible());
        // The spacer is removed from the layout, not merely left beside a hidden heading, where it
        // would still take up height.
        QCOMPARE(layout->indexOf(spacer), -1);
        for (Document::Field id : {Document::ArxivIdField, Document::DoiField, Document::IsbnField,
                                   Document::IssnField, Document::PmidField})
            QVERIFY(!editor->isFieldVisible(id));

        // The PMID is stored as a number and the other identifiers as text. The ISBN row uses the
        // same string as the DOI row: what counts is that the field is not empty, not that the
        // value is well formed.
        const QVariant value = field == Document::PmidField ? QVariant(qulonglong(123456))
                                                            : QVariant(QStringLiteral("10.1/x"));
        editor->setDocument(form.add(documentType, {{field, value}}));
        QVERIFY(heading->isVisible());
        QVERIFY(editor->isFieldVisible(field));
        // The spacer returns directly above its heading; put back elsewhere it would open a gap in
        // the wrong place.
        QCOMPARE(layout->indexOf(spacer), layout->indexOf(heading) - 1);

        // And gone again, with no second spacer left behind.
        editor->setDocument(form.add(documentType));
        QVERIFY(!heading->isVisible());
        QCOMPARE(layout->indexOf(spacer), -1);
    }

    void hiddenGeneratedFieldLeavesNoGap()
    {
        DocumentEditorExtraFields noExtras(Document::Thesis, {});
        DocumentEditorForm form;
        QVERIFY(form.show());
        DocumentEditor *editor = form.editor;
        // A thesis shows the department and the institution, with the
        // editions, editors and genres between them hidden.
        editor->setDocument(form.add(Document::Thesis));
        QVERIFY(editor->isFieldVisible(Document::DepartmentField));
        QVERIFY(editor->isFieldVisible(Document::InstitutionField));
        QVERIFY(!editor->isFieldVisible(Document::EditionField));
        QBoxLayout *layout = editor->findLayout(editor->fieldLabel(Document::EditionField));
        // A box layout skips hidden widgets but not spacer items. Each hidden heading's spacer
        // therefore has to leave the layout, or its height would remain as a gap.
        QCOMPARE(layout->indexOf(editor->headerSpacer(Document::EditionField)), -1);
        // Positions are valid once the layout has run, which may be after setDocument() returns.
        QTRY_VERIFY(editor->fieldLabel(Document::InstitutionField)->y() > 0);
        QWidget *above = editor->fieldEditor(Document::DepartmentField);
        // The gap runs from the bottom edge of the upper editor to the top of the lower heading.
        // With an editor at 100 that is 24 high, a spacer of 12 and a spacing of 6, the heading
        // must be at 142. The spacing counts once, as QBoxLayout adds none around a spacer item.
        QLabel *below = editor->fieldLabel(Document::InstitutionField);
        // One heading's room and the layout's spacing: no room is left for
        // the hidden headings between them.
        QCOMPARE(below->y() - (above->y() + above->height()),
                 editor->headerSpacer(Document::InstitutionField)->sizeHint().height()
                         + layout->spacing());

        // Shown again, the spacer is back directly above its heading.
        editor->setDocument(form.add(Document::Thesis, {{Document::EditionField, "2nd"}}));
        QVERIFY(editor->isFieldVisible(Document::EditionField));
        QCOMPARE(layout->indexOf(editor->headerSpacer(Document::EditionField)),
                 layout->indexOf(editor->fieldLabel(Document::EditionField)) - 1);
    }

    void singleDocumentFieldsSwitch()
    {
        DocumentEditorForm form;
        QVERIFY(form.show());
        DocumentEditor *editor = form.editor;
        QVERIFY(editor->singleDocumentFieldsEnabled());
        // Fields that make sense for one document at a time. Authors are left out on purpose and
        // are checked to stay visible below.
        const QList<Document::Field> single
                = {Document::TitleField,   Document::AbstractField, Document::KeywordsField,
                   Document::ArxivIdField, Document::DoiField,      Document::IsbnField,
                   Document::IssnField,    Document::PmidField,     Document::FilesField};
        // Collects what has to appear and disappear together for a field: its editor, its label
        // except for the title, and a lookup widget where the field has one.
        auto shownWidgets = [editor](Document::Field field) {
            QList<QWidget *> widgets = {editor->fieldEditor(field)};
            if (field != Document::TitleField)
                widgets.append(editor->fieldLabel(field));
            if (editor->lookupWidget(field))
                widgets.append(editor->lookupWidget(field));
            return widgets;
        };
        for (Document::Field field : single) {
            for (QWidget *widget : shownWidgets(field))
                QVERIFY(widget->isVisible());
        }
        QVERIFY(editor->catalogLinkBadge()->isVisibleTo(editor));

        editor->setSingleDocumentFieldsEnabled(false);
        QVERIFY(!editor->singleDocumentFieldsEnabled());
        for (Document::Field field : single) {
            for (QWidget *widget : shownWidgets(field))
                QVERIFY2(!widget->isVisible(), qPrintable(widget->objectName()));
        }
        QVERIFY(!editor->catalogLinkBadge()->isVisibleTo(editor));
        QCOMPARE(editor->lookupWidget(Document::DoiField)->isVisible(), false);
        QVERIFY(editor->isFieldVisible(Document::AuthorsField));

        // The same value again touches nothing, not even a field shown since.
        editor->setFieldVisible(Document::TitleField, true);
        // The title was just made visible by hand. If the setter applied an unchanged value again,
        // it would hide the title and the next check would fail.
        editor->setSingleDocumentFieldsEnabled(false);
        QVERIFY(editor->fieldEditor(Document::TitleField)->isVisible());

        // Turning the switch on shows all of the listed fields again, whatever state each was in
        // before.
        editor->setSingleDocumentFieldsEnabled(true);
        for (Document::Field field : single) {
            for (QWidget *widget : shownWidgets(field))
                QVERIFY(widget->isVisible());
        }
        QVERIFY(editor->catalogLinkBadge()->isVisibleTo(editor));
    }

    void readOnlyTypeComboSnapsBack()
    {
        DocumentEditorForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::JournalArticle);
        // Set before the document goes into the editor, so the form is read-only from the moment
        // it is filled.
        document->setReadOnlyIfNoGroup(true, QStringLiteral("Shared read-only"));
        DocumentEditor *editor = form.editor;
        editor->setDocument(document);
        QVERIFY(editor->isDocReadOnly());
        QSignalSpy modified(editor, &DocumentEditor::modifiedChanged);

        auto *combo = editor->findChild<QComboBox *>(QStringLiteral("documentEditorTypeCombo"));
        QVERIFY(!combo->isEnabled());
        const int book = combo->findData(QVariant::fromValue(Document::Book));
        // findData() gives -1 for a missing entry, and selecting that would clear the combo
        // instead of choosing another type.
        QVERIFY(book >= 0);
        // Being disabled stops the user but not calls from code. setCurrentIndex() does not emit
        // activated(), the signal for a user's choice, so it is emitted by hand to reach the
        // editor's handler.
        combo->setCurrentIndex(book);
        emit combo->activated(book);
        // The editor must put the document's own type back into the combo, keep it as its current
        // type and report no change.
        QCOMPARE(combo->currentData().value<Document::Type>(), Document::JournalArticle);
        QCOMPARE(editor->documentType(), Document::JournalArticle);
        QVERIFY(!editor->hasUnsavedChanges());
        QCOMPARE(modified.count(), 0);
    }

    void readOnlyCheckBoxKeepsTheDocumentsTick_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("read-only, ticked") << true << true;
        QTest::newRow("read-only, unticked") << true << false;
        QTest::newRow("editable, ticked") << false << true;
    }

    void readOnlyCheckBoxKeepsTheDocumentsTick()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, ticked);
        DocumentEditorForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::JournalArticle,
                                              {{Document::HideFromCorvantaWebIndexField, ticked}});
        // Called in all rows; with false the document stays editable, so the rows differ just in
        // their data.
        document->setReadOnlyIfNoGroup(readOnly, QString());
        form.editor->setDocument(document);
        auto *box = form.editor->findChild<CustomLabelCheckBox *>(
                QStringLiteral("documentEditorDontIndexCheckBox"));
        QVERIFY(box->isVisible());
        // The tick is checked at three levels: the composite widget, the check box inside it and
        // the value the editor would save.
        QCOMPARE(box->isChecked(), ticked);
        QCOMPARE(box->checkBox()->isChecked(), ticked);
        QCOMPARE(form.editor->editorFieldValue(Document::HideFromCorvantaWebIndexField).toBool(),
                 ticked);

        // The user clicks the box and its text.
        QTest::mouseClick(box->checkBox(), Qt::LeftButton, Qt::NoModifier,
                          box->checkBox()->rect().center());
        // A read-only document keeps its tick. In the editable row the box goes from ticked to
        // unticked and the form has unsaved changes.
        QCOMPARE(box->checkBox()->isChecked(), readOnly ? ticked : !ticked);
        QCOMPARE(form.editor->hasUnsavedChanges(), !readOnly);
        if (readOnly) {
            // The text and the space bar are two more ways to toggle a check box, and both must be
            // without effect as well.
            QTest::mouseClick(box->label(), Qt::LeftButton, Qt::NoModifier,
                              box->label()->rect().center());
            box->checkBox()->setFocus();
            QTest::keyClick(box->checkBox(), Qt::Key_Space);
            QCOMPARE(box->checkBox()->isChecked(), ticked);
            QVERIFY(!form.editor->hasUnsavedChanges());
        }
    }

    // Either reason alone disables the box: the document is published, or it lies in a public
    // folder.
    void exclusionBoxFollowsPrivacyAndFolderAccess_data()
    {
        QTest::addColumn<bool>("published");
        QTest::addColumn<bool>("publicFolder");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("private document") << false << false << true;
        QTest::newRow("published document") << true << false << false;
        QTest::newRow("in a public folder") << false << true << false;
    }

    void exclusionBoxFollowsPrivacyAndFolderAccess()
    {
        QFETCH(bool, published);
        QFETCH(bool, publicFolder);
        QFETCH(bool, enabled);
        DocumentEditorForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::Book);
        if (published)
            document->setFieldValue(Document::PrivacyField, int(DocumentEnums::PublishedDocument));
        // The folder is created in all rows and differs just in its access, so being in a folder
        // cannot by itself be what disables the box.
        Folder *folder = form.collections.addFolder(form.collections.library, "Shared");
        folder->setAccessType(publicFolder ? SyncedFilter::PublicAccess
                                           : SyncedFilter::PrivateAccess);
        folder->addDocument(document);
        form.editor->setDocument(document);
        QWidget *box = form.editor->fieldEditor(Document::HideFromCorvantaWebIndexField);
        QVERIFY(box->isVisible());
        QCOMPARE(box->isEnabled(), enabled);

        // Leaving the public folder enables it again.
        if (publicFolder) {
            // The document is not set again: the open form has to notice the change of folders by
            // itself.
            document->removeFromFolder(folder);
            QVERIFY(box->isEnabled());
        }
    }

    void tabFollowsTheVisualOrder()
    {
        DocumentEditorForm form;
        QVERIFY(form.show());
        // Editors and a URL are filled in so that both rows are there to be reached with Tab.
        Document::Pointer document = form.add(
                Document::Book,
                {{Document::EditorsField, QVariant::fromValue(QList<QStringList> {{"Ann", "Lee"}})},
                 {Document::UrlsField,
                  QVariant::fromValue(QList<QUrl> {QUrl("https://example.org/a")})}});
        DocumentEditor *editor = form.editor;
        editor->setDocument(document);
        QWidget *title = editor->fieldEditor(Document::TitleField);
        title->setFocus(Qt::TabFocusReason);
        // Focus arrives once the window is active, which can take a moment. The key presses below
        // go to whatever widget has the focus.
        QTRY_VERIFY(title->hasFocus());

        // Tab from the title through the form: each stop lies lower, or on
        // the same row further right, and the generated fields come before
        // the URLs as they are laid out.
        QList<QWidget *> stops = {title};
        // Ends when the focus leaves the form or comes round to a widget already visited; the
        // limit of 40 stops it if neither happens.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            if (!focused || !editor->isAncestorOf(focused) || stops.contains(focused))
                break;
            stops.append(focused);
        }
        // Guards the checks below: a walk that ended after a few stops would pass the order check
        // while proving little.
        QVERIFY(stops.size() > 10);
        for (int i = 1; i < stops.size(); ++i) {
            // The stops sit in different parent widgets, so their corners are mapped to the editor
            // to make them comparable.
            const QPoint previous = stops.at(i - 1)->mapTo(editor, QPoint(0, 0));
            const QPoint current = stops.at(i)->mapTo(editor, QPoint(0, 0));
            // From (10, 40) the next stop may be (200, 40) or (10, 70), but not (5, 40) or (10,
            // 20).
            QVERIFY2(current.y() > previous.y()
                             || (current.y() == previous.y() && current.x() > previous.x()),
                     qPrintable(stops.at(i)->objectName()));
        }
        const int keywords = stops.indexOf(editor->fieldEditor(Document::KeywordsField));
        const int editors = stops.indexOf(editor->fieldEditor(Document::EditorsField));
        // In the URL list the focus goes to the line edit inside it and not to the list widget, so
        // the line edit is what appears among the stops.
        QWidget *urlLine = editor->fieldEditor(Document::UrlsField)->findChild<QLineEdit *>();
        const int urls = stops.indexOf(urlLine);
        // indexOf() gives -1 for a widget that was not reached. Requiring more than 0 here rules
        // that out, and the two comparisons that follow then rule it out for the editors and the
        // URLs.
        QVERIFY(keywords > 0);
        QVERIFY(editors > keywords);
        QVERIFY(urls > editors);
    }

    void stylingSetsTheFonts_data()
    {
        QTest::addColumn<int>("styling");
        // Points by which the form's font is smaller than the application's.
        QTest::addColumn<qreal>("smaller");
        QTest::newRow("macOS") << int(Platform::Mac) << qreal(2);
        QTest::newRow("Linux") << int(Platform::Linux) << qreal(0);
    }

    void stylingSetsTheFonts()
    {
        QFETCH(int, styling);
        QFETCH(qreal, smaller);
        // Set up before the editor so that its construction already sees the chosen styling.
        StylingPlatformScope scope {Platform::OperatingSystem(styling)};
        DocumentEditor editor;
        const qreal application = QApplication::font().pointSizeF();
        // With an application font of 13 points the macOS row expects 11 for the form and 15.4 for
        // the title, the Linux row 13 and 18.2.
        const qreal expected = application - smaller;
        QCOMPARE(editor.font().pointSizeF(), expected);
        // One generated editor and one grid label stand for the rest: the form's font has to reach
        // both kinds of field.
        QCOMPARE(editor.fieldEditor(Document::CityField)->font().pointSizeF(), expected);
        QCOMPARE(editor.fieldLabel(Document::YearField)->font().pointSizeF(), expected);
        const QFont title = editor.fieldEditor(Document::TitleField)->font();
        // The factor applies to the form's reduced size and not to the application font. QCOMPARE
        // compares floating point values with a tolerance, so rounding does not matter.
        QCOMPARE(title.pointSizeF(), expected * 1.4);
        QVERIFY(title.bold());
    }
};

CORVANTA_TEST_CLASS(DocumentEditorTest)
#include "tst_DocumentEditor.moc"
