/*
 * Tests the identifier lookups, the search and the merging of found records in the document
 * editor. A test builds its own DocumentEditorLookupForm, sets `record` or `hold`, shows the form
 * and hands a library document to the editor. A click on a lookup button sends a request to the
 * local service, whose intercept notes it in `sent` and answers from `record`; the editor then
 * merges the reply into its fields. Some tests skip the request and call mergeDocument() with a
 * record of their own. A merge changes the editor's fields, and the document itself is compared
 * after save().
 */
#include "common/StatefulWebService.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"
#include "ui/LibraryPaper.h"

#include "remote/MetadataLookupService.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/LookupWidget.h"
#include "ui/details/StringListEdit.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTextEdit>
#include <QUrlQuery>
#include <QtTest>

// The editor over a real library store, with the tests' web service
// answering the identifier lookups on 127.0.0.1. Each lookup path answers
// with the record the test set, or hangs while `hold` is set.
struct DocumentEditorLookupForm
{
    // Wires the service to this form and puts the editor into the scroll area. The intercept keeps
    // `this`, so a form has to stay where it was built.
    DocumentEditorLookupForm()
    {
        service.intercept = [this](const TestHttpServer::Request &request,
                                   TestHttpServer::Response *response) {
            // Declines paths outside the lookup ones, so they neither reach `sent` nor get an
            // answer made from `record`.
            if (!request.path().startsWith("/metadata/"))
                return false;
            // Cuts the query out of the request target: from "/metadata/x?doi=10.1/a" the part
            // after the mark is "doi=10.1/a". Without a mark indexOf gives -1, and mid(0) would
            // take the whole target.
            const int mark = request.target.indexOf('?');
            const QUrlQuery query(QString::fromUtf8(request.target.mid(mark + 1)));
            // Values are noted fully decoded, so tests can compare them with the plain text, slash
            // and all, however the request was percent-encoded. Noting comes before the answer is
            // chosen, so a lookup left hanging is recorded too.
            for (const auto &item : query.queryItems(QUrl::FullyDecoded))
                sent.append(item.first + QLatin1Char('=') + item.second);
            // `hold` wins over `record`, and an empty `record` means 404. Both are read when the
            // request arrives, so a test sets them before it clicks.
            if (hold) {
                response->hang = true;
            } else if (record.isEmpty()) {
                *response = ApiTestEnvironment::json(404, QVariantMap {{"message", "Not found"}});
            } else {
                *response = ApiTestEnvironment::json(200, record);
            }
            return true;
        };
        scroll.setWidgetResizable(true);
        // The scroll area takes ownership of the editor in setWidget() and deletes it; `editor` is
        // a plain pointer to it.
        editor = new DocumentEditor;
        scroll.setWidget(editor);
        scroll.resize(420, 900);
    }

    Document::Pointer add(const QHash<Document::Field, QVariant> &values = {})
    {
        return addLibraryPaper(collections.library, Document::JournalArticle, values);
    }

    bool show()
    {
        scroll.show();
        return QTest::qWaitForWindowExposed(&scroll, TestTime::scaled(5000));
    }

    // This getter and the two below return null when the field's widget is of another class. The
    // tests use the result unchecked, so the getter must match the field: text() for the title,
    // line() for the volume.
    QLineEdit *line(Document::Field field) const
    {
        return qobject_cast<QLineEdit *>(editor->fieldEditor(field));
    }
    QTextEdit *text(Document::Field field) const
    {
        return qobject_cast<QTextEdit *>(editor->fieldEditor(field));
    }
    LookupWidget *lookup(Document::Field field) const
    {
        return qobject_cast<LookupWidget *>(editor->lookupWidget(field));
    }
    // Sends a real mouse click to the middle of the button, so a disabled lookup stays
    // untriggered, as it would for a user.
    void clickLookup(Document::Field field) const
    {
        QAbstractButton *button = lookup(field)->lookupButton();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    }

    // Members are destroyed in reverse order: the scroll area goes first, with the editor in it,
    // and then the library and the service the editor was working with.
    StatefulWebService service;
    CollectionsFixture collections;
    QScrollArea scroll;
    DocumentEditor *editor;
    // The JSON object a lookup is answered with, status 200; left empty, the answer is 404.
    QVariantMap record;
    bool hold = false;
    // The query items received so far, as "name=value" in order of arrival, over all lookups of
    // this form.
    QStringList sent;
};

class DocumentEditorLookupTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // The second column is both what the field must show after the click and what the request must
    // carry.
    void identifierIsCleanedBeforeItIsSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sentAndKept");
        QTest::newRow("blanks and prefix") << "  DOI:10.1000/xyz  "
                                           << "10.1000/xyz";
        QTest::newRow("lower-case prefix") << "doi:10.1000/xyz"
                                           << "10.1000/xyz";
        QTest::newRow("mixed case") << "\tDoI:10.1000/xyz"
                                    << "10.1000/xyz";
        // Outer blanks and the prefix go, but a blank behind the colon stays: "DOI: 10.1000/xyz"
        // loses its first four characters and keeps the space in front of "10.1000/xyz".
        QTest::newRow("blank after the colon") << "DOI: 10.1000/xyz"
                                               << " 10.1000/xyz";
        QTest::newRow("plain") << "10.1000/xyz"
                               << "10.1000/xyz";
    }

    void identifierIsCleanedBeforeItIsSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sentAndKept);
        DocumentEditorLookupForm form;
        form.record = QVariantMap {{"title", "Found by DOI"}, {"type", "journal"}};
        QVERIFY(form.show());
        form.editor->setDocument(form.add());
        QLineEdit *doi = form.line(Document::DoiField);
        doi->setFocus();
        QTest::keyClicks(doi, typed);
        form.clickLookup(Document::DoiField);
        // Compared right after the click, with no wait: the cleaned text is in the field before
        // any reply can have been handled.
        QCOMPARE(doi->text(), sentAndKept);
        QTRY_COMPARE_WITH_TIMEOUT(form.lookup(Document::DoiField)->state(), LookupWidget::Succeeded,
                                  15000);
        // One entry proves that a single request went out; it is read after success, when that
        // request must have arrived.
        QCOMPARE(form.sent, QStringList {QStringLiteral("doi=") + sentAndKept});
        QCOMPARE(form.text(Document::TitleField)->toPlainText(), QStringLiteral("Found by DOI"));
        // Fields filled by a lookup count as an unsaved edit, just like typed ones.
        QVERIFY(form.editor->hasUnsavedChanges());
    }

    // The button follows the text key by key: "1" enables it, Backspace empties the line and
    // disables it, and a lone space is not enough to enable it again.
    void blankIdentifierDisablesItsLookup()
    {
        DocumentEditorLookupForm form;
        QVERIFY(form.show());
        form.editor->setDocument(form.add());
        LookupWidget *pmid = form.lookup(Document::PmidField);
        QVERIFY(!pmid->isEnabled());
        QLineEdit *line = form.line(Document::PmidField);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_1);
        QVERIFY(pmid->isEnabled());
        QTest::keyClick(line, Qt::Key_Backspace);
        QVERIFY(!pmid->isEnabled());
        QTest::keyClick(line, Qt::Key_Space);
        QVERIFY(!pmid->isEnabled());
    }

    void secondLookupDuringALookupDoesNothing()
    {
        DocumentEditorLookupForm form;
        // Set before the click, so the first lookup gets no answer and is still running when the
        // second button is clicked.
        form.hold = true;
        QVERIFY(form.show());
        form.editor->setDocument(
                form.add({{Document::DoiField, "10.1/a"}, {Document::ArxivIdField, "1706.03762"}}));
        form.clickLookup(Document::DoiField);
        QCOMPARE(form.lookup(Document::DoiField)->state(), LookupWidget::Retrieving);
        // Waits until the first request has reached the service. Otherwise it could arrive during
        // the check below and blur what the second click did.
        QTRY_COMPARE_WITH_TIMEOUT(form.sent.size(), 1, 15000);
        form.clickLookup(Document::ArxivIdField);
        // The absence of a request can't be polled for, so an unwanted second one gets 200 ms to
        // show up before the list is compared.
        QTest::qWait(200);
        QCOMPARE(form.lookup(Document::ArxivIdField)->state(), LookupWidget::Idle);
        QCOMPARE(form.sent, QStringList {QStringLiteral("doi=10.1/a")});
        // The held request would never be answered, so the lookup is ended here, before the form
        // goes away.
        form.editor->lookupService()->cancel();
    }

    // `record` stays empty here, so a lookup path has nothing to offer but 404.
    void searchThatFindsNothingChangesNothing()
    {
        DocumentEditorLookupForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add({{Document::VolumeField, "3"}});
        form.editor->setDocument(document);
        // The spies start after setDocument(), so signals sent while loading don't count.
        QSignalSpy failed(form.editor, &DocumentEditor::searchFailed);
        QSignalSpy succeeded(form.editor, &DocumentEditor::searchSucceeded);
        QSignalSpy automatic(form.editor, &DocumentEditor::automaticFieldChange);
        form.editor->search();
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 15000);
        QCOMPARE(succeeded.count(), 0);
        QCOMPARE(automatic.count(), 0);
        QVERIFY(!form.editor->hasUnsavedChanges());
        QCOMPARE(form.text(Document::TitleField)->toPlainText(), QStringLiteral("A paper"));
        QCOMPARE(form.line(Document::VolumeField)->text(), QStringLiteral("3"));
    }

    // The merged list follows the found record's names and order. "J." Smith gets the known "John"
    // back, as the initial fits it; "M. Q." Jones stays as found, since "Mary" lacks the second
    // initial; Karl New is added, and Ann Absent, missing from the record, is dropped.
    void mergeKeepsKnownGivenNames()
    {
        DocumentEditorLookupForm form;
        QVERIFY(form.show());
        const QList<QStringList> current
                = {{"John", "Smith"}, {"Mary", "Jones"}, {"Ann", "Absent"}};
        form.editor->setDocument(
                form.add({{Document::AuthorsField, QVariant::fromValue(current)}}));
        Document::Pointer result = Document::create();
        result->setFieldValue(Document::AuthorsField,
                              QVariant::fromValue(QList<QStringList> {
                                      {"J.", "Smith"}, {"M.", "Q.", "Jones"}, {"Karl", "New"}}));
        // Merges into the editor's fields, so the outcome is read with editorFieldValue() and
        // without a save().
        form.editor->mergeDocument(result, DocumentEditor::LookupReason);
        const QList<QStringList> merged
                = form.editor->editorFieldValue(Document::AuthorsField).value<QList<QStringList>>();
        QCOMPARE(merged,
                 (QList<QStringList> {{"John", "Smith"}, {"M.", "Q.", "Jones"}, {"Karl", "New"}}));
    }

    // Lists are joined and single values replaced, unless the found one is missing or "0". URLs
    // {a, b} and {b, c} give {a, b, c}, with b once; the volume "12" outlasts the "0".
    void mergeCombinesUrlsKeywordsAndKeepsEmptyValues()
    {
        DocumentEditorLookupForm form;
        QVERIFY(form.show());
        const QUrl a("https://a.example/"), b("https://b.example/"), c("https://c.example/");
        form.editor->setDocument(
                form.add({{Document::UrlsField, QVariant::fromValue(QList<QUrl> {a, b})},
                          {Document::AbstractField, "Our abstract"},
                          {Document::VolumeField, "12"}}));
        Document::Pointer result = Document::create();
        result->setUrls({b, c});
        // One string with commas in it, which has to come out as three keywords.
        result->setKeywords({QStringLiteral("one, two, three")});
        result->setFieldValue(Document::VolumeField, QStringLiteral("0"));
        result->setFieldValue(Document::TitleField, QStringLiteral("Their title"));
        QSignalSpy automatic(form.editor, &DocumentEditor::automaticFieldChange);
        form.editor->mergeDocument(result, DocumentEditor::LookupReason);
        form.editor->save();

        Document::Pointer document = form.editor->document();
        QCOMPARE(document->urls(), (QList<QUrl> {a, b, c}));
        QStringList keywords = document->keywords();
        // Sorted because the order of merged keywords is not part of the check; by alphabet
        // "three" comes before "two".
        keywords.sort();
        QCOMPARE(keywords, (QStringList {"one", "three", "two"}));
        QCOMPARE(document->fieldValue<QString>(Document::AbstractField),
                 QStringLiteral("Our abstract"));
        QCOMPARE(document->fieldValue<QString>(Document::VolumeField), QStringLiteral("12"));
        QCOMPARE(document->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("Their title"));
        // The signal's first argument is the field as a number. A field that kept its value must
        // not be announced as changed.
        QList<int> announced;
        for (const QList<QVariant> &signal : qAsConst(automatic))
            announced.append(signal.first().toInt());
        QVERIFY(!announced.contains(Document::AbstractField));
        QVERIFY(!announced.contains(Document::VolumeField));
    }

    void mergeKeepsTheUsersOwnFields()
    {
        DocumentEditorLookupForm form;
        QVERIFY(form.show());
        // The two files differ in their hash, forty times 'b' here and 'c' in the record below, so
        // comparing hashes tells which file was kept.
        const DocumentFile mine(QString(40, QLatin1Char('b')),
                                QUrl::fromLocalFile("/tmp/mine.pdf"));
        Document::Pointer document = form.add({{Document::NoteField, "My own note"}});
        document->setTags({QStringLiteral("to-read")});
        document->setFiles({mine});
        form.editor->setDocument(document);

        // The catalog's record comes over the service, with tags of its own.
        form.record = QVariantMap {{"title", "Catalog title"},
                                   {"type", "journal"},
                                   {"tags", QVariantList {"catalog-tag"}}};
        form.line(Document::DoiField)->setText(QStringLiteral("10.1/z"));
        // Never cleared, so the loop at the end covers both the lookup and the direct merge.
        QSignalSpy automatic(form.editor, &DocumentEditor::automaticFieldChange);
        form.clickLookup(Document::DoiField);
        QTRY_COMPARE_WITH_TIMEOUT(form.lookup(Document::DoiField)->state(), LookupWidget::Succeeded,
                                  15000);
        QCOMPARE(form.text(Document::TitleField)->toPlainText(), QStringLiteral("Catalog title"));
        form.editor->save();
        QCOMPARE(document->tags(), QStringList {QStringLiteral("to-read")});
        QCOMPARE(document->files().size(), 1);
        QVERIFY(!document->files().first().isUnlinked());
        QCOMPARE(document->fieldValue<QString>(Document::NoteField), QStringLiteral("My own note"));

        // A record that brings files, tags and a note of its own.
        Document::Pointer result = Document::create();
        result->setFieldValue(Document::TitleField, QStringLiteral("Another title"));
        result->setTags({QStringLiteral("their-tag")});
        result->setFiles({DocumentFile(QString(40, QLatin1Char('c')),
                                       QUrl::fromLocalFile("/tmp/theirs.pdf"))});
        result->setFieldValue(Document::NoteField, QStringLiteral("Their note"));
        form.editor->mergeDocument(result, DocumentEditor::LookupReason);
        form.editor->save();
        // The new title shows that the merge took effect; without it, the unchanged tags, files
        // and note would prove nothing.
        QCOMPARE(document->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("Another title"));
        QCOMPARE(document->tags(), QStringList {QStringLiteral("to-read")});
        QCOMPARE(document->files().size(), 1);
        QCOMPARE(document->files().first().hash(), mine.hash());
        QVERIFY(!document->files().first().isUnlinked());
        QCOMPARE(document->fieldValue<QString>(Document::NoteField), QStringLiteral("My own note"));
        for (const QList<QVariant> &signal : qAsConst(automatic)) {
            const int field = signal.first().toInt();
            QVERIFY(field != Document::TagsField && field != Document::FilesField
                    && field != Document::NoteField);
        }
    }
};

// The include below brings in the moc output, which a Q_OBJECT class defined in a .cpp file needs
// to link.
CORVANTA_TEST_CLASS(DocumentEditorLookupTest)
#include "tst_DocumentEditorLookup.moc"
