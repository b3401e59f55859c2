#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "data/TestLibraryStore.h"

#include "data/Group.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/DocumentForm.h"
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
    static DocumentForm *dialog()
    {
        return qobject_cast<DocumentForm *>(QApplication::activeModalWidget());
    }
    static QPushButton *button(QDialogButtonBox::StandardButton which)
    {
        return dialog()->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(which);
    }
    static QTextEdit *title()
    {
        return qobject_cast<QTextEdit *>(dialog()->editor()->fieldEditor(Document::TitleField));
    }
    static void click(QWidget *widget)
    {
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }
    // Runs the steps once the dialog shows.
    static void whenShown(std::function<void()> steps)
    {
        QTimer::singleShot(0, [steps]() {
            QTRY_VERIFY(dialog() && dialog()->isVisible());
            steps();
            // A failed step must not leave the dialog waiting for a user.
            if (dialog())
                dialog()->reject();
        });
    }
};

class DocumentFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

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
        QFETCH(QString, typed);
        QFETCH(bool, save);
        QFETCH(bool, created);
        TestLibraryStore store;
        bool saveEnabledAtFirst = true;
        QString windowTitle;
        DocumentFormUser::whenShown([&]() {
            windowTitle = DocumentFormUser::dialog()->windowTitle();
            saveEnabledAtFirst = DocumentFormUser::button(QDialogButtonBox::Save)->isEnabled();
            QTextEdit *title = DocumentFormUser::title();
            title->setFocus();
            title->selectAll();
            QTest::keyClick(title, Qt::Key_Backspace);
            QTest::keyClicks(title, typed);
            DocumentFormUser::click(DocumentFormUser::button(save ? QDialogButtonBox::Save
                                                                  : QDialogButtonBox::Cancel));
        });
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

        const QString uuid = document->fieldValue<QString>(Document::UuidField);
        store->groupFromId(0)->addDocuments({document});
        store.reopen();
        const Document::Pointer stored = store->documentFromUuid(uuid);
        QVERIFY(stored);
        QCOMPARE(stored->fieldValue<QString>(Document::TitleField), typed);
        QCOMPARE(stored->type(), Document::JournalArticle);
        QVERIFY(stored->fieldValue<bool>(Document::ConfirmedField));
        QCOMPARE(stored->fieldValue<int>(Document::ImporterField), int(Document::ManualImporter));
        QCOMPARE(stored->fieldValue<QDateTime>(Document::AddedField).toSecsSinceEpoch(),
                 stored->fieldValue<QDateTime>(Document::ModifiedField).toSecsSinceEpoch());
    }

    void editedValuesAreWrittenWhileOpen()
    {
        TestLibraryStore store;
        Document::Pointer document = Document::create();
        document->setType(Document::Book);
        document->setFieldValue(Document::TitleField, QStringLiteral("Stored"));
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
            QTest::qWait(700);
            afterWriteBack = document->fieldValue<QString>(Document::TitleField);
            // Typed and reset before the next write-back.
            QTest::keyClicks(title, QStringLiteral(" two"));
            DocumentFormUser::click(DocumentFormUser::button(QDialogButtonBox::Reset));
            afterReset = title->toPlainText();
            title->moveCursor(QTextCursor::End);
            QTest::keyClicks(title, QStringLiteral(" three"));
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
        RecordingDesktopOpener opener({QStringLiteral("file")});
        DocumentFormUser::whenShown([&]() {
            FileListEdit *files = DocumentFormUser::dialog()->editor()->filesEdit();
            DocumentFormUser::click(files->openButton(0));
            QTRY_COMPARE(opener.opened.size(), 1);
            DocumentFormUser::click(DocumentFormUser::button(QDialogButtonBox::Cancel));
        });
        DocumentForm::editDocument(document, {}, nullptr, nullptr, nullptr);
        QCOMPARE(opener.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
    }
};

CORVANTA_TEST_CLASS(DocumentFormTest)
#include "tst_DocumentForm.moc"
