/*
 * Drives the document form through simulated mouse and keyboard input and checks both the values
 * it leaves in a document and what a reopened store reads back. The form is modal and blocks its
 * caller, so each test first queues its steps with whenShown, then calls createDocument or
 * editDocument, and asserts on the captured locals once that call returns. The steps run inside
 * the dialog's own event loop and must end with the dialog closed. Creation tests add the returned
 * document to the store themselves, while the editing tests add it before opening the form.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/Group.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/DocumentForm.h"
#include "ui/details/ExpandingTextEdit.h"
#include "ui/details/FileListEdit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

// Works the modal dialog as a user does once it is up: the steps run from
// the event loop of its exec().
struct DocumentFormUser
{
    // Looked up afresh on every call, since the dialog exists only while the form call is running.
    // Gives null when no modal widget is active or when it is of another type, which whenShown
    // relies on while polling.
    static DocumentForm *dialog()
    {
        return qobject_cast<DocumentForm *>(QApplication::activeModalWidget());
    }
    static QPushButton *button(QDialogButtonBox::StandardButton which)
    {
        // The box is found by type and object name, so the form must keep the name "buttonBox" for
        // these tests to work.
        return dialog()->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
    }
    static QTextEdit *title()
    {
        return qobject_cast<QTextEdit *>(dialog()->editor()->fieldEditor(Document::TitleField));
    }
    static void click(QWidget *widget)
    {
        // The event goes to exactly the widget passed in. A text edit receives its mouse input
        // through its viewport, which is why the title tests pass title->viewport() here.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }
    // Runs the steps once the dialog shows.
    static void whenShown(std::function<void()> steps)
    {
        // The zero timer fires only when an event loop runs, so this must be called before the
        // blocking form call. The steps are copied into the lambda because the parameter is gone
        // by then; the callers' locals captured by reference are still alive, as their function is
        // waiting in the form call.
        QTimer::singleShot(0, [steps]() {
            QTRY_VERIFY(dialog() && dialog()->isVisible());
            // A failing check inside the steps returns from the steps only, so control still comes
            // back here.
            steps();
            // A failed step must not leave the dialog waiting for a user.
            if (dialog())
                dialog()->reject();
        });
    }
};

// Qt Test runs each private slot as a test, and a slot with the _data suffix supplies the rows for
// the slot it is named after.
class DocumentFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // Clicking Save is not enough to get a document: the second row clicks it with an empty title
    // and expects none. If the dialog is still open after that click, the reject in whenShown ends
    // it.
    void newDocument_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("created");
        QTest::newRow("cancelled") << "A typed paper" << false << false;
        QTest::newRow("saved with an empty title") << "" << true << false;
        QTest::newRow("saved with a title") << "A typed paper" << true << true;
    }

    void newDocument()
    {
        // The names and types fetched must match the columns added in newDocument_data.
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(bool, created);
        TestLibraryStore store;
        // Starts as the opposite of the expected value, so the check below fails if the steps
        // never ran.
        bool saveEnabledAtFirst = true;
        QString windowTitle;
        DocumentFormUser::whenShown([&]() {
            windowTitle = DocumentFormUser::dialog()->windowTitle();
            saveEnabledAtFirst = DocumentFormUser::button(QDialogButtonBox::Save)->isEnabled();
            QTextEdit *title = DocumentFormUser::title();
            title->setFocus();
            // Clears whatever the field holds, so that the row with nothing typed really ends with
            // an empty title.
            title->selectAll();
            QTest::keyClick(title, Qt::Key_Backspace);
            QTest::keyClicks(title, typed);
            DocumentFormUser::click(DocumentFormUser::button(save ? QDialogButtonBox::Save
                                                                  : QDialogButtonBox::Cancel));
        });
        // Blocks until the dialog closes, and gives a null pointer when no document was made.
        const Document::Pointer document
                = DocumentForm::createDocument({}, nullptr, nullptr, nullptr, nullptr);
        QCOMPARE(windowTitle, QStringLiteral("New Document"));
        QVERIFY(!saveEnabledAtFirst);
        QCOMPARE(bool(document), created);
        if (!created)
            return;

        QCOMPARE(document->fieldValue<QString>(Document::TitleField), typed);
        QCOMPARE(document->type(), Document::JournalArticle);
        QVERIFY(document->fieldValue<bool>(Document::ConfirmedField));
        QCOMPARE(document->fieldValue<int>(Document::ImporterField), int(Document::ManualImporter));
        QCOMPARE(document->fieldValue<QDateTime>(Document::AddedField),
                 document->fieldValue<QDateTime>(Document::ModifiedField));

        // Taken before the reopen, because the stored copy is looked up by this value alone.
        const QString uuid = document->fieldValue<QString>(Document::UuidField);
        store->groupFromId(0)->addDocuments({document});
        store.reopen();
        const Document::Pointer stored = store->documentFromUuid(uuid);
        QVERIFY(stored);
        QCOMPARE(stored->fieldValue<QString>(Document::TitleField), typed);
        QCOMPARE(stored->type(), Document::JournalArticle);
        QVERIFY(stored->fieldValue<bool>(Document::ConfirmedField));
        QCOMPARE(stored->fieldValue<int>(Document::ImporterField), int(Document::ManualImporter));
        // Compared in whole seconds, unlike the exact comparison made before storing, so a
        // sub-second difference after the round trip does not matter.
        QCOMPARE(stored->fieldValue<QDateTime>(Document::AddedField).toSecsSinceEpoch(),
                 stored->fieldValue<QDateTime>(Document::ModifiedField).toSecsSinceEpoch());
    }

    // The new document's placeholder title is the field's hint: however the
    // user reaches the field, the first key replaces it.
    void newTitleTakesWhatIsTyped_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<QList<int>>("keysFirst");
        QTest::addColumn<QString>("typed");
        QTest::newRow("clicked in the middle")
                << true << QList<int>() << "Root growth of Pinus sylvestris under drought";
        QTest::newRow("clicked, then End") << true << QList<int> {Qt::Key_End} << "Suffix test";
        QTest::newRow("clicked, then Home") << true << QList<int> {Qt::Key_Home} << "Prefix test";
        QTest::newRow("tabbed into") << false << QList<int>() << "Keyboard title";
    }

    void newTitleTakesWhatIsTyped()
    {
        QFETCH(bool, byMouse);
        QFETCH(QList<int>, keysFirst);
        QFETCH(QString, typed);
        TestLibraryStore store;
        // The expected text is empty, so an empty start value would let the test pass without the
        // field ever being read.
        QString shownAtFirst = QStringLiteral("unread");
        QString hintAtFirst;
        QString shownTyped;
        DocumentFormUser::whenShown([&]() {
            auto *title = qobject_cast<ExpandingTextEdit *>(DocumentFormUser::title());
            QVERIFY(title);
            shownAtFirst = title->toPlainText();
            hintAtFirst = title->greyText();
            // Only the first row meets this condition, so one picture is saved, into the directory
            // the variable names. It is taken before any click or key, while the hint still shows.
            if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES") && byMouse
                && keysFirst.isEmpty())
                DocumentFormUser::dialog()->grab().save(
                        qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                        + QStringLiteral("/new-document-form.png"));
            if (byMouse)
                DocumentFormUser::click(title->viewport());
            else
                title->setFocus(Qt::TabFocusReason);
            // End and Home would expose a placeholder held as real text: typing after End would
            // then give "No TitleSuffix test" instead of "Suffix test".
            for (int key : keysFirst)
                QTest::keyClick(title, Qt::Key(key));
            QTest::keyClicks(title, typed);
            shownTyped = title->toPlainText();
            DocumentFormUser::click(DocumentFormUser::button(QDialogButtonBox::Save));
        });
        const Document::Pointer document
                = DocumentForm::createDocument({}, nullptr, nullptr, nullptr, nullptr);
        QCOMPARE(shownAtFirst, QString());
        QCOMPARE(hintAtFirst, QStringLiteral("No Title"));
        QCOMPARE(shownTyped, typed);
        QVERIFY(document);
        QCOMPARE(document->fieldValue<QString>(Document::TitleField), typed);
        const QString uuid = document->fieldValue<QString>(Document::UuidField);
        store->groupFromId(0)->addDocuments({document});
        store.reopen();
        QCOMPARE(store->documentFromUuid(uuid)->fieldValue<QString>(Document::TitleField), typed);
    }

    // Only the authors typed: the title the form showed as its hint is the
    // one stored, and the document is made.
    void untouchedTitleKeepsThePlaceholder()
    {
        TestLibraryStore store;
        DocumentFormUser::whenShown([&]() {
            QWidget *authors = DocumentFormUser::dialog()->editor()->fieldEditor(
                    Document::AuthorsField);
            DocumentFormUser::click(authors);
            QTest::keyClicks(authors, QStringLiteral("Doe, Jane"));
            DocumentFormUser::click(DocumentFormUser::button(QDialogButtonBox::Save));
        });
        const Document::Pointer document
                = DocumentForm::createDocument({}, nullptr, nullptr, nullptr, nullptr);
        QVERIFY(document);
        QCOMPARE(document->fieldValue<QString>(Document::TitleField), QStringLiteral("No Title"));
        const QString uuid = document->fieldValue<QString>(Document::UuidField);
        store->groupFromId(0)->addDocuments({document});
        store.reopen();
        const Document::Pointer stored = store->documentFromUuid(uuid);
        QCOMPARE(stored->fieldValue<QString>(Document::TitleField), QStringLiteral("No Title"));
        // "Doe, Jane" has to come back as one author; the comma must not split it into two
        // entries.
        QCOMPARE(stored->fieldValue<QList<QStringList>>(Document::AuthorsField).size(), 1);
    }

    // A title typed and then emptied is no title: nothing is made.
    void emptiedTitleMakesNoDocument()
    {
        DocumentFormUser::whenShown([&]() {
            QTextEdit *title = DocumentFormUser::title();
            DocumentFormUser::click(title->viewport());
            // Two letters and two backspaces leave the field empty but touched, unlike the
            // previous test, where the untouched field yields "No Title".
            QTest::keyClicks(title, QStringLiteral("Ab"));
            QTest::keyClick(title, Qt::Key_Backspace);
            QTest::keyClick(title, Qt::Key_Backspace);
            DocumentFormUser::click(DocumentFormUser::button(QDialogButtonBox::Save));
        });
        QVERIFY(!DocumentForm::createDocument({}, nullptr, nullptr, nullptr, nullptr));
    }

    // Follows one title through the form: "Stored" becomes "Stored one" and is written back, "
    // two" is typed and reset away, then " three" is added and written, giving "Stored one three".
    void editedValuesAreWrittenWhileOpen()
    {
        TestLibraryStore store;
        Document::Pointer document = Document::create();
        document->setType(Document::Book);
        document->setFieldValue(Document::TitleField, QStringLiteral("Stored"));
        // The document belongs to the store before the form opens, so the reopen at the end shows
        // whether the form's own writes reached storage.
        store->groupFromId(0)->addDocuments({document});

        bool resetEnabledAtFirst = true;
        QString afterWriteBack;
        QString afterReset;
        bool saveEnabledLater = false;
        DocumentFormUser::whenShown([&]() {
            resetEnabledAtFirst = DocumentFormUser::button(QDialogButtonBox::Reset)->isEnabled();
            QTextEdit *title = DocumentFormUser::title();
            title->setFocus();
            title->moveCursor(QTextCursor::End);
            QTest::keyClicks(title, QStringLiteral(" one"));
            saveEnabledLater = DocumentFormUser::button(QDialogButtonBox::Save)->isEnabled();
            // Keeps the event loop running so the form can write the edit back; the test needs
            // that to happen within 700 ms.
            QTest::qWait(700);
            afterWriteBack = document->fieldValue<QString>(Document::TitleField);
            // Typed and reset before the next write-back.
            QTest::keyClicks(title, QStringLiteral(" two"));
            // No wait comes before this click, so " two" is still unwritten. Reset is expected to
            // return to the last written title, "Stored one", not to the "Stored" the form opened
            // with.
            DocumentFormUser::click(DocumentFormUser::button(QDialogButtonBox::Reset));
            afterReset = title->toPlainText();
            // Puts the cursor at the end wherever the reset left it, so " three" is appended.
            title->moveCursor(QTextCursor::End);
            QTest::keyClicks(title, QStringLiteral(" three"));
            // The wait must come before Cancel, as it is the written-back value that has to
            // survive it.
            QTest::qWait(700);
            DocumentFormUser::click(DocumentFormUser::button(QDialogButtonBox::Cancel));
        });
        DocumentForm::editDocument(document, {}, nullptr, nullptr, nullptr);
        QVERIFY(!resetEnabledAtFirst);
        QVERIFY(saveEnabledLater);
        QCOMPARE(afterWriteBack, QStringLiteral("Stored one"));
        QCOMPARE(afterReset, QStringLiteral("Stored one"));
        // Cancel keeps what was written.
        QCOMPARE(document->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("Stored one three"));
        store.reopen();
        QCOMPARE(store->documentFromUuid(document->fieldValue<QString>(Document::UuidField))
                         ->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("Stored one three"));
    }

    void attachedFileOpensInTheSystemApplication()
    {
        TestLibraryStore store;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("attached.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        file.close();
        Document::Pointer document = Document::create();
        document->setFiles(
                {DocumentFile(QString(40, QLatin1Char('d')), QUrl::fromLocalFile(path))});
        store->groupFromId(0)->addDocuments({document});
        // Created before the form opens, so it is in place when the button is clicked.
        RecordingDesktopOpener opener({QStringLiteral("file")});
        DocumentFormUser::whenShown([&]() {
            FileListEdit *files = DocumentFormUser::dialog()->editor()->filesEdit();
            DocumentFormUser::click(files->openButton(0));
            // Polls, since the opening need not have been recorded by the time the click returns.
            QTRY_COMPARE(opener.opened.size(), 1);
            DocumentFormUser::click(DocumentFormUser::button(QDialogButtonBox::Cancel));
        });
        DocumentForm::editDocument(document, {}, nullptr, nullptr, nullptr);
        // Comparing the whole list also proves the file was opened just once by the time the form
        // closed.
        QCOMPARE(opener.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
    }
};

CORVANTA_TEST_CLASS(DocumentFormTest)
#include "tst_DocumentForm.moc"
