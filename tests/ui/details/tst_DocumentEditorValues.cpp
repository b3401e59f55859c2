/*
 * Tests how the document editor shows stored values, takes a user's typing and writes it back to
 * library documents. A test builds a DocumentEditorValuesForm, shows it, sets a document, and then
 * drives the widgets with keys, clicks or direct calls. An edit goes through three stages: typing
 * marks the editor modified, leaving the field ends the edit, and save() writes it to the
 * document. The tests therefore compare the widget's text, editorFieldValue() and the document at
 * the stage they are about. Where that is not enough, they also read the event log or the
 * library's database.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/CollectionsFixture.h"
#include "ui/LibraryPaper.h"

#include "data/FieldDescriptor.h"
#include "data/NameSpellings.h"
#include "shared/sqlite/SqlQuery.h"
#include "localData/InMemoryEventLog.h"
#include "shared/utils/SecureHash.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/FileListEdit.h"
#include "ui/details/PeopleEdit.h"
#include "ui/details/StringListEdit.h"
#include "ui/actions/SharedAction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QtTest>

#include <thread>

// The editor in a scroll area beside a line that can take the focus, over
// documents of a real library store.
struct DocumentEditorValuesForm
{
    // Puts the spare line above the scroll area in one window, so focus can move between the two.
    // The window's layout and the scroll area own these widgets, and the pointers kept here are
    // only for access.
    DocumentEditorValuesForm()
    {
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        auto *scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        editor = new DocumentEditor;
        scroll->setWidget(editor);
        layout->addWidget(scroll);
        window.resize(420, 900);
    }

    Document::Pointer add(Document::Type type, const QHash<Document::Field, QVariant> &values = {})
    {
        return addLibraryPaper(collections.library, type, values);
    }

    // Must succeed before a test types: fields of a window that isn't shown can't take the focus
    // that typeInto() and leaveField() wait for.
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000));
    }

    // Null when the field is edited by another kind of widget, as line() is below. Tests that
    // don't know the kind in advance take fieldEditor() and cast it themselves.
    QTextEdit *text(Document::Field field) const
    {
        return qobject_cast<QTextEdit *>(editor->fieldEditor(field));
    }
    QLineEdit *line(Document::Field field) const
    {
        return qobject_cast<QLineEdit *>(editor->fieldEditor(field));
    }

    // Puts the cursor at the end of a field and types there, as a user does.
    void typeInto(QWidget *widget, const QString &keys)
    {
        widget->setFocus(Qt::MouseFocusReason);
        // Focus may arrive only after some events have run, hence the wait. When it fails, the
        // macro returns from this helper alone, and the test that called it goes on to its next
        // line.
        QTRY_VERIFY(widget->hasFocus());
        // Both branches move the cursor without selecting anything, so the keys add to the text: "
        // again" typed into "A paper" gives "A paper again". A widget of any other class just gets
        // the keys.
        if (auto *textEdit = qobject_cast<QTextEdit *>(widget))
            textEdit->moveCursor(QTextCursor::End);
        else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
            lineEdit->end(false);
        QTest::keyClicks(widget, keys);
    }

    // Takes the focus out of the editor, which ends the edit in the field. The tests call it
    // before they save typed text or look at the event log.
    void leaveField()
    {
        other->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(other->hasFocus());
    }

    // Declared before the window, so it is destroyed after it: the editor is gone by the time the
    // library is torn down.
    CollectionsFixture collections;
    QWidget window;
    QLineEdit *other;
    DocumentEditor *editor;
};

class DocumentEditorValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Makes the viewer type known by the name the signal uses. A QSignalSpy can't record an
        // argument of an unregistered type, and openFileSavesFirstOpenExternallyDoesNot() reads it
        // from there.
        qRegisterMetaType<DocumentFileFetcher::ViewerType>("DocumentFileFetcher::ViewerType");
    }

    // Each row gives a stored value, the text the field must show for it, and the value the editor
    // must return. The last two differ from the first where zero or nothing is stored.
    void loadingShowsAndReadsBack_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("readBack");

        // A name is a list of parts with the family name last; a list of one part is an
        // organisation. The first is shown turned round, "Smith, John", and the second as it is.
        const QList<QStringList> people = {{"John", "Smith"}, {"ACME Corporation"}};
        QTest::newRow("person and organisation")
                << int(Document::AuthorsField) << QVariant::fromValue(people)
                << "Smith, John\nACME Corporation" << QVariant::fromValue(people);
        QTest::newRow("two tags") << int(Document::TagsField)
                                  << QVariant(QStringList {"alpha", "beta"}) << "alpha; beta"
                                  << QVariant(QStringList {"alpha", "beta"});
        // The month's name comes from the current locale, so the row holds whatever language the
        // tests run in.
        QTest::newRow("month 3") << int(Document::MonthField) << QVariant(3)
                                 << QLocale().monthName(3, QLocale::LongFormat) << QVariant(3);
        // Zero and no value at all look the same, an empty field, and both are read back as 0.
        QTest::newRow("month 0") << int(Document::MonthField) << QVariant(0) << "" << QVariant(0);
        QTest::newRow("no month") << int(Document::MonthField) << QVariant() << "" << QVariant(0);
        // A zero identifier is likewise shown as an empty field, not as the digit.
        QTest::newRow("PMID 0") << int(Document::PmidField) << QVariant(qulonglong(0)) << ""
                                << QVariant(0);
        QTest::newRow("PMID") << int(Document::PmidField) << QVariant(qulonglong(123456))
                              << "123456" << QVariant("123456");
    }

    void loadingShowsAndReadsBack()
    {
        QFETCH(int, field);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QVariant, readBack);
        const auto documentField = static_cast<Document::Field>(field);
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        // Set up before the document is loaded, because loading itself is what must not report a
        // modification.
        QSignalSpy modified(form.editor, &DocumentEditor::modifiedChanged);
        QHash<Document::Field, QVariant> values;
        // An invalid value stands for a field that was never set, so it is left out and not stored
        // as an empty value.
        if (stored.isValid())
            values.insert(documentField, stored);
        form.editor->setDocument(form.add(Document::MagazineArticle, values));

        QWidget *widget = form.editor->fieldEditor(documentField);
        const QString text = qobject_cast<QTextEdit *>(widget)
                ? qobject_cast<QTextEdit *>(widget)->toPlainText()
                : qobject_cast<QLineEdit *>(widget)->text();
        QCOMPARE(text, shown);
        const QVariant value = form.editor->editorFieldValue(documentField);
        // A list of names has no string form: toString() would give an empty string on both sides,
        // and the comparison would pass whatever the names were. The lists are therefore compared
        // as lists.
        if (readBack.userType() == qMetaTypeId<QList<QStringList>>())
            QCOMPARE(value.value<QList<QStringList>>(), readBack.value<QList<QStringList>>());
        else
            QCOMPARE(value.toString(), readBack.toString());
        // The two lines differ in how they are treated: the person is formatted automatically, and
        // the organisation is kept as it was entered.
        if (documentField == Document::AuthorsField) {
            auto *people = qobject_cast<PeopleEdit *>(widget);
            QCOMPARE(people->lineTypes(),
                     QList<PeopleEdit::FormatStatus>(
                             {PeopleEdit::AutoFormat, PeopleEdit::KeepAsEntered}));
        }

        // Showing is not editing.
        QVERIFY(!form.editor->hasUnsavedChanges());
        // The signal may be sent while loading, but only to say that nothing is modified.
        for (const QList<QVariant> &signal : qAsConst(modified))
            QCOMPARE(signal.first().toBool(), false);
    }

    void documentWithoutTypeShowsGenericFields()
    {
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        Document::Pointer document = Document::create();
        // An invalid value takes away whatever type the new document has; the next line makes sure
        // of it, as the rest means nothing for a document with a type.
        document->setFieldValue(Document::TypeField, QVariant());
        QVERIFY(!document->isTypeSet());
        // Added directly, because the form's add() can't do without a type.
        form.collections.library->addDocuments({document});
        form.editor->setDocument(document);
        auto *combo
                = form.editor->findChild<QComboBox *>(QStringLiteral("documentEditorTypeCombo"));
        // No entry is selected, so the missing type isn't passed off as the first one in the list.
        QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(form.editor->isFieldVisible(Document::SourceTypeField));
        QVERIFY(form.editor->isFieldVisible(Document::PublisherField));
        QVERIFY(!form.editor->isFieldVisible(Document::VolumeField));

        // Saving an untouched form leaves the type unset; a chosen type is stored.
        form.editor->save();
        QVERIFY(!document->isTypeSet());
        const int book = combo->findData(QVariant::fromValue(Document::Book));
        combo->setFocus();
        combo->setCurrentIndex(book);
        // setCurrentIndex() doesn't emit activated(), which Qt keeps for a choice made by the
        // user. Sending it by hand makes this count as such a choice.
        emit combo->activated(book);
        QVERIFY(form.editor->hasUnsavedChanges());
        form.editor->save();
        QCOMPARE(document->type(), Document::Book);
    }

    // modifiedChanged reports a change of state, not each key. "42" and " again" are many key
    // presses in two fields but give one signal; after save() sends false, the next key sends true
    // again.
    void typingMarksModifiedOncePerBurst()
    {
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::JournalArticle);
        form.editor->setDocument(document);
        QSignalSpy modified(form.editor, &DocumentEditor::modifiedChanged);
        form.typeInto(form.line(Document::VolumeField), QStringLiteral("42"));
        form.typeInto(form.text(Document::TitleField), QStringLiteral(" again"));
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.first().first().toBool(), true);

        // Typing has to be ended before the save, so that both typed fields are compared with
        // finished edits.
        form.leaveField();
        form.editor->save();
        QCOMPARE(modified.last().first().toBool(), false);
        QCOMPARE(document->fieldValue<QString>(Document::VolumeField), QStringLiteral("42"));
        QCOMPARE(document->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("A paper again"));
        // Starts the count afresh, so the one signal expected below belongs to the edit after the
        // save.
        modified.clear();
        form.typeInto(form.line(Document::IssueField), QStringLiteral("7"));
        QCOMPARE(modified.count(), 1);
        QCOMPARE(modified.first().first().toBool(), true);
    }

    // Runs of blanks, tabs and line breaks each become one space, and blanks at the ends go. This
    // is how the editor reads the field; the text in the widget may still look otherwise.
    void textIsReadBackSingleSpaced()
    {
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        form.editor->setDocument(form.add(Document::JournalArticle));
        form.text(Document::AbstractField)
                ->setPlainText(QStringLiteral("  Two   words\n and\tmore  "));
        QCOMPARE(form.editor->editorFieldValue(Document::AbstractField).toString(),
                 QStringLiteral("Two words and more"));
    }

    // The typed texts only need to be longer than the field allows, as the limit itself is looked
    // up in the test. If a limit is raised beyond a row's text, that row has to be made longer.
    void typingStopsAtTheFieldLength_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        // Turns the enums into the ints the columns were declared with; a value of another type
        // than its column would stop the test.
        const auto row = [](const char *name, Document::Type type, Document::Field field,
                            const QString &typed) {
            QTest::newRow(name) << int(type) << int(field) << typed;
        };
        row("edition", Document::Book, Document::EditionField,
            QStringLiteral("Nineteenth printing"));
        row("chapter", Document::BookSection, Document::ChapterField,
            QStringLiteral("Chapter twelve"));
        row("volume", Document::JournalArticle, Document::VolumeField,
            QStringLiteral("Volume 12, part 3"));
        row("year", Document::JournalArticle, Document::YearField, QStringLiteral("2001200220"));
        row("pages", Document::JournalArticle, Document::PagesField, QString(60, QLatin1Char('7')));
        row("title", Document::JournalArticle, Document::TitleField,
            QString(300, QLatin1Char('t')));
        row("a tag", Document::JournalArticle, Document::TagsField, QString(60, QLatin1Char('g')));
    }

    // What the user types stops at the field's stored length, so that what
    // the editor shows is what is kept, before and after leaving the field.
    void typingStopsAtTheFieldLength()
    {
        QFETCH(int, type);
        QFETCH(int, field);
        QFETCH(QString, typed);
        const auto key = Document::Field(field);
        const int maximum = FieldDescriptor::maxLength(key);
        // Guards the row itself: a text that fits would never reach the limit, and the test would
        // pass without testing it.
        QVERIFY(typed.size() > maximum);
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::Type(type));
        form.editor->setDocument(document);
        QWidget *editor = form.editor->fieldEditor(key);
        QVERIFY(editor);
        // The field is emptied first, since a new paper already has a title and typeInto() adds at
        // the end. Leftover text would use up part of the length and spoil the comparison.
        if (auto *text = qobject_cast<QTextEdit *>(editor)) {
            text->setFocus();
            text->selectAll();
            QTest::keyClick(text, Qt::Key_Backspace);
        } else {
            qobject_cast<QLineEdit *>(editor)->clear();
        }
        // Reads the text from either kind of widget, so the same check can run before and after
        // the save.
        const auto shown = [editor] {
            if (auto *text = qobject_cast<QTextEdit *>(editor))
                return text->toPlainText();
            return qobject_cast<QLineEdit *>(editor)->text();
        };
        form.typeInto(editor, typed);
        // The surplus keys are dropped at the end: what stays is the first `maximum` characters,
        // not the last ones.
        QCOMPARE(shown(), typed.left(maximum));
        // Saves a picture only when the variable names a directory, and then for the edition row
        // alone. The test's result doesn't depend on it.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES") && key == Document::EditionField)
            form.window.grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                    + "/editor-edition-limit.png");
        form.leaveField();
        form.editor->save();
        // Neither leaving the field nor saving may change the text again.
        QCOMPARE(shown(), typed.left(maximum));
        // Tags are stored as a list, so the text cut to its limit must be the one tag in it. The
        // other fields are compared as strings, which also suits a value stored as a number.
        if (key == Document::TagsField)
            QCOMPARE(document->tags(), QStringList {typed.left(maximum)});
        else
            QCOMPARE(document->fieldValue<QVariant>(key).toString(), typed.left(maximum));
    }

    // A value imported whole, longer than its field holds (a title of
    // 16 Mi characters): the field shows what it holds at once, as it did
    // after laying the whole value out, and the document keeps the value.
    void aLongImportedValueIsShownAsFarAsTheFieldHolds_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("title") << int(Document::TitleField);
        QTest::newRow("abstract") << int(Document::AbstractField);
    }

    void aLongImportedValueIsShownAsFarAsTheFieldHolds()
    {
        QFETCH(int, field);
        const auto key = Document::Field(field);
        // That makes 16,777,215 characters, one short of 16 Mi.
        const QString value(16 * 1024 * 1024 - 1, QLatin1Char('w'));
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::JournalArticle);
        // The document must accept the value whole, or a short text would be loaded and the time
        // below would say nothing.
        QVERIFY(document->setFieldValue(key, value));
        QElapsedTimer timer;
        timer.start();
        form.editor->setDocument(document);
        // Work the editor has left to the event loop, such as layout and painting, runs here and
        // so falls within the measured time.
        QCoreApplication::processEvents();
        const qint64 elapsed = timer.elapsed();
        auto *editor = qobject_cast<QTextEdit *>(form.editor->fieldEditor(key));
        QVERIFY(editor);
        // The field shows just the start of the value, up to its limit, while the next check finds
        // the document's own value at full length: showing it has not cut it.
        QCOMPARE(editor->toPlainText(), value.left(FieldDescriptor::maxLength(key)));
        QCOMPARE(document->fieldValue<QString>(key).size(), value.size());
        // Seconds when the whole value was laid out first; a wide margin.
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    }

    // A tag at its length takes no more letters, but the list goes on with
    // a separator and the next tag.
    void aFullTagLetsTheListGoOn()
    {
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::JournalArticle);
        form.editor->setDocument(document);
        QTextEdit *tags = form.text(Document::TagsField);
        const int maximum = FieldDescriptor::maxLength(Document::TagsField);
        const QString full(maximum, QLatin1Char('a'));
        // The two x's go beyond the limit and are swallowed. The semicolon is still taken, and the
        // letters of "reef" count towards a new tag, so the text reads as the full tag followed by
        // "; reef".
        form.typeInto(tags, full + QStringLiteral("xx; reef"));
        QCOMPARE(tags->toPlainText(), full + QStringLiteral("; reef"));
        form.leaveField();
        form.editor->save();
        QCOMPARE(document->tags(), (QStringList {full, QStringLiteral("reef")}));
    }

    void openFileSavesFirstOpenExternallyDoesNot()
    {
        DocumentEditorValuesForm form;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paper.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        // Closed before the hash is taken, so the bytes written are in the file when it is read.
        file.close();
        const DocumentFile attached(SecureHash(QCryptographicHash::Sha1).fileHash(path),
                                    QUrl::fromLocalFile(path));
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::JournalArticle);
        document->setFiles({attached});
        form.editor->setDocument(document);

        QString volumeWhenOpened;
        // Notes the document's volume at the moment of the request. Looking at it afterwards
        // couldn't tell whether the save came before the signal or after it.
        connect(form.editor, &DocumentEditor::fileOpenRequested, form.editor,
                [&](Document::Pointer opened, DocumentFile, DocumentFileFetcher::ViewerType) {
                    volumeWhenOpened = opened->fieldValue<QString>(Document::VolumeField);
                });
        // Its arguments are, in order, the document, the file and the viewer type; the checks
        // below read the file at 1 and the viewer at 2.
        QSignalSpy requests(form.editor, &DocumentEditor::fileOpenRequested);

        // Externally, through the row's context menu: nothing is saved.
        form.typeInto(form.line(Document::VolumeField), QStringLiteral("9"));
        QWidget *row = form.editor->filesEdit()->fileDisplay(0);
        QVERIFY(row);
        // Emits the signal a right click would cause, so the menu is built for this row without
        // depending on the platform's way of opening menus.
        emit row->customContextMenuRequested(QPoint(4, 4));
        QVERIFY(form.editor->fileContextMenu());
        // The menu has been built, which is all that's needed: the action is triggered directly,
        // with no popup left open over the window.
        form.editor->fileContextMenu()->close();
        form.editor->openFileExternallyAction()->trigger();
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.last().at(2).value<DocumentFileFetcher::ViewerType>(),
                 DocumentFileFetcher::ExternalViewer);
        // At the time of the request the document had no volume yet: the typed "9" was in the
        // editor only, and still is, as the next line checks.
        QCOMPARE(volumeWhenOpened, QString());
        QVERIFY(form.editor->hasUnsavedChanges());

        // In the built-in viewer, by a click on the row: saved first.
        QTest::mouseClick(form.editor->filesEdit()->openButton(0), Qt::LeftButton);
        // A second request, counted on top of the external one, since the spy isn't cleared in
        // between.
        QTRY_COMPARE(requests.count(), 2);
        QCOMPARE(requests.last().at(2).value<DocumentFileFetcher::ViewerType>(),
                 DocumentFileFetcher::InternalViewer);
        QCOMPARE(requests.last().at(1).value<DocumentFile>(), attached);
        // The "9" typed before the first opening was in the document by the time this request was
        // sent.
        QCOMPARE(volumeWhenOpened, QStringLiteral("9"));
        QVERIFY(!form.editor->hasUnsavedChanges());
    }

    // Setting the same log again must not connect it a second time, or one edit would be recorded
    // twice.
    void eventLogSetTwiceRecordsEachChangeOnce()
    {
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        InMemoryEventLog log;
        form.editor->setEventLog(&log);
        form.editor->setEventLog(&log);
        Document::Pointer document = form.add(Document::JournalArticle);
        form.editor->setDocument(document);
        form.typeInto(form.line(Document::VolumeField), QStringLiteral("5"));
        // The event is expected once the field has been left, and it covers the edit as a whole.
        form.leaveField();
        const QVector<Event> events = log.eventsOfType(Event::DocumentModified);
        QCOMPARE(events.size(), 1);
        // Field and reason are logged by name and not by number, so the check is on text.
        QCOMPARE(events.first().get(Event::Field).toString(), QStringLiteral("VolumeField"));
        QCOMPARE(events.first().get(Event::ChangeReason).toString(),
                 QStringLiteral("ManualReason"));
        QCOMPARE(events.first().get(Event::Modified).toString(), QStringLiteral("5"));
    }

    void changesFromAnotherThreadArriveOnTheGuiThread()
    {
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        Document::Pointer document = form.add(Document::JournalArticle);
        form.editor->setDocument(document);
        // The pointer is captured by value, so the worker holds its own reference to the document
        // while it writes.
        std::thread worker([document]() {
            document->setFieldValue(Document::VolumeField, QStringLiteral("77"));
        });
        // Once joined, the worker has surely made its change. join() runs no events on this
        // thread, so the empty field checked next shows that the update is waiting in the queue.
        worker.join();
        // Queued to the editor's thread, not written from the worker.
        QCOMPARE(form.line(Document::VolumeField)->text(), QString());
        // The macro runs the event loop while it waits, and that lets the queued update through.
        QTRY_COMPARE(form.line(Document::VolumeField)->text(), QStringLiteral("77"));
        // A change that comes from the document is no edit by the user and leaves nothing to save.
        QVERIFY(!form.editor->hasUnsavedChanges());
    }

    // Each row stores some names, types `keys` on the first or the last line, and gives the text
    // shown afterwards and the names saved.
    void untouchedNamesKeepTheirPartsAndText_data()
    {
        using People = QList<QStringList>;
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("atTheStart");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("saved");
        // An organisation of one part with a comma in it, which shows whether a line is read
        // again. If it is, the comma splits it: in the last row the words after it become separate
        // given names and "U.S. Department of Labor" the family name. An untouched line must stay
        // one part.
        const QString bureau
                = QStringLiteral("U.S. Department of Labor, Bureau of Labor Statistics");
        // Typing above moves the organisation from the first line to the second, where it must
        // keep its single part.
        QTest::newRow("a name added above an organisation with a comma")
                << QVariant::fromValue(People {{bureau}}) << true << "Smith, Ann"
                << "Smith, Ann\n" + bureau
                << QVariant::fromValue(People {{"Ann", "Smith"}, {bureau}});
        // "J. R." is one part with a blank in it; read again from the text it could come back as
        // two.
        QTest::newRow("a name added below")
                << QVariant::fromValue(People {{"J. R.", "Tolkien"}, {bureau}}) << false
                << "Smith, Ann"
                << "Tolkien, J. R.\n" + bureau + "\nSmith, Ann"
                << QVariant::fromValue(People {{"J. R.", "Tolkien"}, {bureau}, {"Ann", "Smith"}});
        // Its line type was for the first line: the organisation is not
        // turned round where a name above moved it down.
        QTest::newRow("an organisation moved down")
                << QVariant::fromValue(People {{"Smith", "Ann"}, {"World Health Organization"}})
                << true << "Leeward, Annabel"
                << "Leeward, Annabel\nAnn, Smith\nWorld Health Organization"
                << QVariant::fromValue(People {{"Annabel", "Leeward"},
                                               {"Smith", "Ann"},
                                               {"World Health Organization"}});
        // The name the user edits is read as typed.
        QTest::newRow("the edited name")
                << QVariant::fromValue(People {{"Ann", "Smith"}, {bureau}}) << false << " Office"
                << "Smith, Ann\n" + bureau + " Office"
                << QVariant::fromValue(People {{"Ann", "Smith"},
                                               {"Bureau", "of", "Labor", "Statistics", "Office",
                                                "U.S. Department of Labor"}});
    }

    // Only the name the user types in is read again: the others keep the
    // parts and the text they were stored with.
    void untouchedNamesKeepTheirPartsAndText()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, atTheStart);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(QVariant, saved);
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        // Makes this the active window, as focus and keys go to the active one.
        QApplication::setActiveWindow(&form.window);
        const Document::Pointer document
                = form.add(Document::JournalArticle, {{Document::AuthorsField, stored}});
        form.editor->setDocument(document);
        QTextEdit *authors = form.text(Document::AuthorsField);
        QVERIFY(authors);
        authors->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(authors->hasFocus());
        // Typing at the very start and then pressing Return pushes the first stored name down a
        // line without changing its text.
        if (atTheStart) {
            authors->moveCursor(QTextCursor::Start);
            QTest::keyClicks(authors, keys);
            QTest::keyClick(authors, Qt::Key_Return);
        } else {
            authors->moveCursor(QTextCursor::End);
            // Keys that begin with a blank carry on the last name, as " Office" does; any others
            // start a line of their own.
            if (!keys.startsWith(QLatin1Char(' ')))
                QTest::keyClick(authors, Qt::Key_Return);
            QTest::keyClicks(authors, keys);
        }
        form.leaveField();
        QCOMPARE(authors->toPlainText().trimmed(), shown);
        // The row's name goes into the file name with dashes for blanks, as in
        // "authors-the-edited-name.png".
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            form.window.grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                    + QStringLiteral("/authors-%1.png")
                                              .arg(QTest::currentDataTag())
                                              .replace(' ', '-'));
        form.editor->save();
        QCOMPARE(document->fieldValue<QVariant>(Document::AuthorsField).value<QList<QStringList>>(),
                 saved.value<QList<QStringList>>());
        // Shown again from what was saved.
        form.editor->setDocument(Document::Pointer());
        // The document was taken out and is now set anew, so the text compared is built from the
        // saved names and is not what was left in the widget.
        form.editor->setDocument(document);
        QCOMPARE(authors->toPlainText(), shown);
    }

    // Two lines of one text are two names, each with its own parts: which
    // of them the user deleted or moved decides which parts stay where,
    // in the record and in the library file.
    void eachLineOfOneTextKeepsItsOwnParts_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("count");
        // The line at each place afterwards: 'a' the first stored, 'b' the
        // second, '-' one read by the rules.
        QTest::addColumn<QString>("lines");
        // <: Shift+Down from the start of the first line (the line and its
        // break); x: Ctrl+X; d: Delete; e: Ctrl+End; v: Ctrl+V; r: Return;
        // h: the start of the text; j: Down; k: retype the line as it was.
        QTest::newRow("the first deleted") << "h<d" << 2 << "bc";
        // Traced from lines a, b, c: the first is cut with its break, leaving b, c; the cursor
        // goes to the end, Return opens a line, and a is pasted there, giving "bca".
        QTest::newRow("the first moved below the second") << "h<xerv" << 3 << "bca";
        // Down goes to the second line, which is cut and pasted at the start: "bac". The text
        // looks as it did before, so only the parts can show that the two lines changed places.
        QTest::newRow("the second moved above the first") << "hj<xhv" << 3 << "bac";
        // Retyping the same text in place keeps the line's parts.
        QTest::newRow("the first retyped") << "hk" << 3 << "abc";
    }

    void eachLineOfOneTextKeepsItsOwnParts()
    {
        QFETCH(QString, keys);
        QFETCH(int, count);
        QFETCH(QString, lines);
        using People = QList<QStringList>;
        const QStringList fontaine {"Jean", "La Fontaine"};
        // The first two names are equal in every part, so comparing names can't tell them apart;
        // the entries in `parts`, matched by position, can.
        const People stored {fontaine, fontaine, {"Ann", "Lee"}};
        // The first as particle and family name, the second (as the rules
        // read it) a family name of two words, the third spelled given name
        // first.
        const QVector<QVariantMap> parts {
                {{"family", "Fontaine"}, {"given", "Jean"}, {"non-dropping-particle", "La"}},
                QVariantMap(),
                {{"family", "Lee"}, {"given", "Ann"}, {"dropping-particle", "de"}}};
        // Turns a letter of the `lines` column into a position in `stored` and `parts`.
        const QMap<QChar, int> place {{'a', 0}, {'b', 1}, {'c', 2}};
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        QApplication::setActiveWindow(&form.window);
        NameSpellings spellings;
        spellings.setList(Document::AuthorsField, stored, parts);
        Document::Pointer document = Document::create();
        document->setType(Document::JournalArticle);
        document->setFieldValue(Document::TitleField, QStringLiteral("Fables"));
        document->setNameSpellings(spellings);
        document->setFieldValue(Document::AuthorsField, QVariant::fromValue(stored));
        form.collections.library->addDocuments({document});
        form.editor->setDocument(document);
        QTextEdit *authors = form.text(Document::AuthorsField);
        QVERIFY(authors);
        authors->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(authors->hasFocus());
        // Plays the row's keys one at a time. Each step works on the cursor, selection or
        // clipboard the step before it left, so their order within a row matters.
        for (const QChar key : keys) {
            switch (key.toLatin1()) {
            case 'h':
                authors->moveCursor(QTextCursor::Start);
                break;
            case '<':
                // Selects from the start of this line to the start of the next, break included.
                // Cutting it therefore removes a whole line and leaves no empty one behind.
                QTest::keyClick(authors, Qt::Key_Down, Qt::ShiftModifier);
                break;
            case 'j':
                QTest::keyClick(authors, Qt::Key_Down);
                break;
            case 'x':
                QTest::keyClick(authors, Qt::Key_X, Qt::ControlModifier);
                break;
            case 'd':
                QTest::keyClick(authors, Qt::Key_Delete);
                break;
            case 'e':
                QTest::keyClick(authors, Qt::Key_End, Qt::ControlModifier);
                break;
            case 'v':
                QTest::keyClick(authors, Qt::Key_V, Qt::ControlModifier);
                break;
            case 'r':
                QTest::keyClick(authors, Qt::Key_Return);
                break;
            case 'k':
                // Selects up to the end of the line but not its break, so the typed name replaces
                // the text and the following lines stay put.
                QTest::keyClick(authors, Qt::Key_End, Qt::ShiftModifier);
                QTest::keyClicks(authors, QStringLiteral("La Fontaine, Jean"));
                break;
            }
        }
        form.leaveField();
        form.editor->save();
        People expected;
        QVector<QVariantMap> expectedParts;
        // Builds the expected names and parts side by side: "bca" takes entries 1, 2 and 0 of both
        // lists.
        for (const QChar line : lines) {
            expected.append(stored.at(place.value(line)));
            expectedParts.append(parts.at(place.value(line)));
        }
        // Checks the row against itself: `count` must equal the number of letters in `lines`.
        QCOMPARE(expected.size(), count);
        QCOMPARE(document->fieldValue<QList<QStringList>>(Document::AuthorsField), expected);
        QVector<QVariantMap> spelled
                = document->nameSpellings().partsOfList(Document::AuthorsField, expected);
        // Brings the list to one entry for each name; entries added by resize() are empty maps,
        // which is what a name without special parts is expected to have.
        spelled.resize(count);
        QCOMPARE(spelled, expectedParts);
        // The library file holds each name's row with its own parts.
        const QString id = QString::number(form.collections.store->idFromDocument(document));
        QStringList rows;
        // Goes to the database directly, since the document in memory could be right while the
        // stored rows are not.
        SqlQuery query(form.collections.store.connection(), nullptr);
        // A null becomes an empty string, which parses to an empty map and so matches the second
        // name's empty parts. The rows are ordered by rowid because the checks below pair them
        // with the names by position.
        query.prepare("SELECT coalesce(nameParts, '') FROM DocumentContributors WHERE documentId="
                      + id + " ORDER BY rowid");
        query.exec();
        while (query.next())
            rows.append(query.value(0).toString());
        // Comes before the loop, which would otherwise read past the end if a row were missing.
        QCOMPARE(rows.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(QJsonDocument::fromJson(rows.at(i).toUtf8()).toVariant().toMap(),
                     expectedParts.at(i));
    }

    void onlyChangedFieldsAreWritten()
    {
        DocumentEditorValuesForm form;
        QVERIFY(form.show());
        // Both values would suffer from being read back: the abstract has a paragraph break, which
        // the editor reads as a single space, and the access date isn't a date. They survive only
        // if save() leaves untouched fields alone.
        const QString abstract = QStringLiteral("First paragraph.\n\nSecond paragraph.");
        const QString accessed = QStringLiteral("sometime last spring");
        Document::Pointer document = form.add(
                Document::WebPage,
                {{Document::AbstractField, abstract}, {Document::DateAccessedField, accessed}});
        form.editor->setDocument(document);
        QTextEdit *tags = form.text(Document::TagsField);
        // Tags are the one field edited here, so they are all that the first save may write.
        form.typeInto(tags, QStringLiteral("reading"));
        form.leaveField();
        form.editor->save();
        QCOMPARE(document->tags(), QStringList {QStringLiteral("reading")});
        QCOMPARE(document->fieldValue<QString>(Document::AbstractField), abstract);
        QCOMPARE(document->fieldValue<QString>(Document::DateAccessedField), accessed);

        // The edited field itself is written as the editor reads it.
        form.text(Document::AbstractField)->setPlainText(QStringLiteral("One\n\nparagraph"));
        // This time the abstract has been changed, so it is written in its single-spaced form and
        // the paragraph break is lost.
        form.editor->save();
        QCOMPARE(document->fieldValue<QString>(Document::AbstractField),
                 QStringLiteral("One paragraph"));
    }
};

// As with any Q_OBJECT class defined in a .cpp file, the moc output has to be included after it,
// which the last line does.
CORVANTA_TEST_CLASS(DocumentEditorValuesTest)
#include "tst_DocumentEditorValues.moc"
