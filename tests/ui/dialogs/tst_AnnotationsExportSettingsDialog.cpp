/*
 * Runs the annotation export dialog from end to end: PDFs and a library file in a temporary
 * folder, clicks and key presses on the dialog, and the written copies read back through poppler.
 * A test first builds the library, its documents and their annotations, then hands the documents
 * to LoadAnnotationsExportSettings and presses "Export". The export itself starts once the profile
 * service has answered, so results are awaited through the event loop. The current page of the
 * stacked widget tells how far a run has come: export page, progress page, close page. Message
 * boxes are answered from a timer, because they block the code that raised them.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "data/AnnotationService.h"
#include "data/Document.h"
#include "data/DocumentFile.h"
#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "localData/EventLog.h"
#include "localData/PdfHighlight.h"
#include "localData/PdfNote.h"
#include "pdfnet/PopplerReadBack.h"
#include "pdfnet/TestPdfWriter.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "ui/dialogs/AnnotationsExportSettingsDialog.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

namespace {

// Gives the SHA-1 of the content as 40 hex digits, the form in which DocumentFile and the
// annotations name a file. A file that cannot be opened gives an empty array, which differs from
// the hash of an empty file.
QByteArray exportDialogFileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

// Every word of every page and the text of every annotation of a PDF.
QStringList exportDialogTextsOf(const QString &path, int *pageCount = nullptr)
{
    QStringList texts;
    auto document = PopplerReadBack::open(path);
    if (!document)
        return texts;
    // Stays untouched when the file does not open, so a caller that starts from 0 can tell a
    // failed read from a real page count.
    if (pageCount)
        *pageCount = document->numPages();
    for (int number = 1; number <= document->numPages(); ++number) {
        auto page = PopplerReadBack::page(document.get(), number);
        for (const auto &word : PopplerReadBack::words(page.get()))
            texts << word.text;
        // Poppler leaves the annotations to the caller, who deletes them below while the page
        // still exists. Their contents are split at spaces so that they match like page words:
        // contains() compares whole entries, and "Source1" does not match "Source10".
        const QList<Poppler::Annotation *> annotations = page->annotations();
        for (Poppler::Annotation *annotation : annotations)
            texts << annotation->contents().split(QLatin1Char(' '));
        qDeleteAll(annotations);
    }
    return texts;
}

// Adds up the annotations of one type over all pages. A file that does not open also counts as 0,
// so a caller expecting 0 should first make sure that the file has pages.
int exportDialogAnnotationCount(const QString &path, Poppler::Annotation::SubType type)
{
    int count = 0;
    auto document = PopplerReadBack::open(path);
    for (int number = 1; document && number <= document->numPages(); ++number) {
        auto page = PopplerReadBack::page(document.get(), number);
        const auto annotations = PopplerReadBack::annotations(page.get(), type);
        count += annotations.size();
        // Done after the size is taken, since the list holds dangling pointers from here on.
        qDeleteAll(annotations);
    }
    return count;
}

} // namespace

// A real library file in a temporary folder that the database holder has
// open, PDFs written here, notes and highlights kept by the library, and the
// signed-in user "me" through the profile substitute.
class ExportDialogLibrary
{
public:
    // Sets up the profile service, then the store, then the database holder; the destructor takes
    // them down in the opposite order.
    ExportDialogLibrary()
        : profiles(new ProfileServiceSubstitute(QStringLiteral("me")))
    {
        // The tests keep using the plain pointer to choose the next answer and to count requests.
        IProfileService::setOverwritten(IProfileService::Pointer(profiles));
        profiles->selfProfile = CorvantaWebProfile::create();
        profiles->selfProfile->setId(QStringLiteral("me"));
        profiles->selfProfile->setFirstName(QStringLiteral("Ada"));
        profiles->selfProfile->setLastName(QStringLiteral("Lovelace"));
        // By default a request is answered with the profile above; a test can change this at any
        // time before it presses "Export".
        profiles->selfAnswer = ProfileServiceSubstitute::AnswerSelfProfile;
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        // The PDFs are written into this folder, so it has to exist before the first writePdf.
        QDir(m_dir.path()).mkpath(QStringLiteral("files"));
        // Opened here and not in the initializer list, because the folder and the account are
        // declared after the store and would not be constructed yet.
        store.reset(new RemoteDataStore(m_dir.filePath(QStringLiteral("library")), m_account));
        // The log records from the start of a run on.
        store->eventLog()->recordEvent(Event(Event::StartApplication));
        IDatabaseService::instance()->setDatabase(StoreDatabase::of(store.data()));
    }

    ~ExportDialogLibrary()
    {
        // The holder lets go of the database first, so it never refers to a store that is already
        // closed.
        IDatabaseService::instance()->setDatabase({});
        // Has to be explicit: the temporary folder is declared after the store, so it would
        // otherwise be removed while the library file in it is still open.
        store.reset();
        IProfileService::setOverwritten({});
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Two Letter pages with the words "Source1" and "Source2"; returns the
    // file's path under "files". Locked: changes forbidden, no password.
    QString writePdf(const QString &name, bool locked = false, const QByteArray &salt = {})
    {
        // The salt goes behind the page number in the drawn text: salt "2" gives "Source12" on
        // page 1 and "Source22" on page 2. It keeps the contents, and with them the hashes, of
        // several files apart, because files with equal hashes count as duplicates in the dialog.
        TestPdfWriter writer;
        const int font = writer.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        for (int page = 1; page <= 2; ++page) {
            writer.addPage("/MediaBox [0 0 612 792] /Resources << /Font << /F1 "
                                   + TestPdfWriter::ref(font) + " >> >>",
                           "BT /F1 12 Tf 72 700 Td (Source" + QByteArray::number(page) + salt
                                   + ") Tj ET");
        }
        const QString target = path(QStringLiteral("files/") + name);
        if (!locked) {
            writer.save(target);
            return target;
        }
        // The unlocked file goes outside "files", so that folder holds just the locked one.
        const QString plain = path(QStringLiteral("plain-") + name);
        writer.save(plain);
        QProcess qpdf;
        // The arguments are an empty user password, so the file opens without asking, the owner
        // password, the key length in bits and the ban on changes. The "--" ends the encryption
        // options, and the input and output paths follow.
        qpdf.start(QStringLiteral("qpdf"),
                   {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"),
                    QStringLiteral("256"), QStringLiteral("--modify=none"), QStringLiteral("--"),
                    plain, target});
        // Waits up to 30 seconds. A missing qpdf, a timeout and an exit code other than 0, which
        // includes warnings, all give an empty path that the caller has to check.
        if (!qpdf.waitForFinished(30000) || qpdf.exitCode() != 0)
            return QString();
        return target;
    }

    // Files of different content named prefix0.pdf, prefix1.pdf, ...
    QStringList writePdfs(const QString &prefix, int count)
    {
        QStringList paths;
        // The index is also the salt: for the prefix "f", f0.pdf reads "Source10" and "Source20",
        // f1.pdf "Source11" and "Source21".
        for (int index = 0; index < count; ++index)
            paths << writePdf(prefix + QString::number(index) + QStringLiteral(".pdf"), false,
                              QByteArray::number(index));
        return paths;
    }

    // Hashes the file as it is at the time of the call. Annotations find their file by this hash,
    // so the content must not change between adding the file to a document and adding its notes.
    static DocumentFile file(const QString &filePath)
    {
        return DocumentFile(QString::fromLatin1(exportDialogFileHash(filePath)),
                            QUrl::fromLocalFile(filePath));
    }

    Document::Pointer document(const QString &title, const QStringList &filePaths)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, title);
        QList<DocumentFile> files;
        for (const QString &filePath : filePaths)
            files.append(file(filePath));
        document->setFiles(files);
        store->groupFromId(0)->addDocuments({document});
        return document;
    }

    void note(const Document::Pointer &document, const QString &filePath, int page,
              const QString &text)
    {
        // The file hash and the page place the note. The profile id set below is the one of the
        // signed-in user from the constructor.
        Annotation::Pointer note(PdfNote::create(PdfPoint(page, QPointF(300, 500)),
                                                 file(filePath).hash(), QString(), QDateTime(),
                                                 QDateTime(), QString(), text, QColor(),
                                                 Annotation::Linked)
                                         .data());
        note->setProfileUuid(QStringLiteral("me"));
        store->annotationService()->addAnnotation(document, note);
    }

    void highlight(const Document::Pointer &document, const QString &filePath, int page,
                   const QString &text)
    {
        // The negative height runs from y 714 down to 698, over the words that writePdf draws at x
        // 72 and y 700. The author "Hilda" is a word that rowOptions later looks for in the copy.
        Annotation::Pointer highlight(
                PdfHighlight::create({PdfRect(page, QPointF(72, 714), QSizeF(100, -16))},
                                     file(filePath).hash(), QStringLiteral("Hilda"), QDateTime(),
                                     Annotation::Linked, QString(), QColor())
                        .data());
        highlight->setNote(text);
        highlight->setProfileUuid(QStringLiteral("me"));
        store->annotationService()->addAnnotation(document, highlight);
    }

    EventLog *eventLog() { return store->eventLog(); }

    ProfileServiceSubstitute *profiles;
    QScopedPointer<RemoteDataStore> store;

private:
    class StoreDatabase : public RemoteDataStore
    {
    public:
        static SqliteDatabase::Pointer of(LocalDataStore *store)
        {
            return static_cast<StoreDatabase *>(store)->m_database;
        }
    };

    QTemporaryDir m_dir;
    Account m_account;
};

// Answers the message boxes that come up, in order, with the scripted
// buttons (No once the script has run out), keeping each box's title and text.
class ExportDialogBoxes
{
public:
    explicit ExportDialogBoxes(const QList<QMessageBox::StandardButton> &answers = {})
        : m_answers(answers)
    {
        // A modal box runs its own event loop inside the call that opened it, so the test cannot
        // go on to press a button. The timer also fires in that inner loop and answers from there.
        // An object of this class therefore has to exist before a box comes up.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Other modal widgets are left alone, and a box still on screen after its click is not
            // answered a second time, which would use up the next scripted answer.
            if (!box || box == m_last)
                return;
            // Everything is recorded before the click, because the click closes the box.
            m_last = box;
            titles << box->windowTitle();
            texts << box->text();
            // A script of one answer thus leaves No for every later box, and no script at all
            // means No from the start.
            const QMessageBox::StandardButton answer
                    = m_answers.isEmpty() ? QMessageBox::No : m_answers.takeFirst();
            // A box without the scripted button gets its first button pressed instead, so its
            // event loop still ends and the test does not hang.
            QAbstractButton *button = box->button(answer);
            if (!button)
                button = box->buttons().first();
            QTest::mouseClick(button, Qt::LeftButton);
        });
        m_timer.start(10);
    }

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
    QList<QMessageBox::StandardButton> m_answers;
    // Turns null when the box is deleted, so a new box at the same address is not mistaken for the
    // one already answered.
    QPointer<QMessageBox> m_last;
};

// Every test creates its library before its dialog, so the dialog goes first at the end of the
// test, while the store, the event log and the profile service still exist.
class AnnotationsExportSettingsDialogTest : public QObject
{
    Q_OBJECT

private:
    using Dialog = AnnotationsExportSettingsDialog;

    static QTreeWidget *tree(Dialog &dialog)
    {
        return dialog.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
    }
    // Finds a button by its exact text, so "Export" does not match "Open Export Folder". Returns
    // null when no button has that text.
    static QPushButton *button(Dialog &dialog, const QString &text)
    {
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    static QWidget *currentPage(Dialog &dialog)
    {
        return dialog.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"))->currentWidget();
    }
    static QString summary(Dialog &dialog)
    {
        return dialog.findChild<QLabel *>(QStringLiteral("summaryLabel"))->text();
    }
    // Empties the field with the keyboard before typing, so a path already in it does not mix with
    // the new one. An empty folder types nothing and leaves the field empty.
    static void typeFolder(Dialog &dialog, const QString &folder)
    {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("exportPathLineEdit"));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, folder);
    }
    // Clicks the check box of a cell, as the user unticks an option.
    static void clickCheckBox(Dialog &dialog, int row, int column)
    {
        QTreeWidget *view = tree(dialog);
        const QModelIndex index = view->model()->index(row, column);
        // The style works out where the check box lies from the same kind of option that a
        // delegate fills for painting. Without the indicator feature it would reserve no place for
        // a box.
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.features |= QStyleOptionViewItem::HasDisplay;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                        &option, view);
        // The rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the view around it. The row has to be scrolled into sight for its rectangle to be valid.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    }
    static bool isEnabledRow(QTreeWidgetItem *item) { return item->flags() & Qt::ItemIsEnabled; }

    // Types the folder, presses "Export" and waits for the close page.
    static void exportTo(Dialog &dialog, const QString &folder)
    {
        // With the folder in place no question about creating it comes up, and mkpath also
        // succeeds when it already exists. A failed check in here returns from this helper only,
        // so the calling test continues.
        QVERIFY(QDir().mkpath(folder));
        typeFolder(dialog, folder);
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        // Runs the event loop while it waits; the profile answer and the export need that to get
        // anywhere.
        QTRY_COMPARE(currentPage(dialog)->objectName(), QStringLiteral("stackedClosePage"));
    }

private slots:
    void initTestCase() { Document::initClass(); }

    // Two identical attachments of one document: the second row is a
    // disabled duplicate, marked once the Summary column shows, never written.
    void duplicateFileOfOneDocument()
    {
        ExportDialogLibrary library;
        const QString first = library.writePdf(QStringLiteral("first.pdf"));
        const QString copy = library.path(QStringLiteral("files/copy.pdf"));
        // A plain copy has the same content and so the same hash, which is what makes it a
        // duplicate under another name.
        QVERIFY(QFile::copy(first, copy));
        const Document::Pointer document = library.document(QStringLiteral("Twice"), {first, copy});
        library.note(document, first, 1, QStringLiteral("Alpha"));

        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        QTreeWidget *view = tree(dialog);
        QCOMPARE(view->topLevelItemCount(), 2);
        QTreeWidgetItem *duplicate = view->topLevelItem(1);
        QCOMPARE(duplicate->text(Dialog::FileNameColumn), QStringLiteral("copy.pdf"));
        QVERIFY(isEnabledRow(view->topLevelItem(0)));
        QVERIFY(!isEnabledRow(duplicate));
        QVERIFY(!duplicate->isSelected());
        // The text is there from the start, and the hidden column merely keeps it out of sight
        // until the export begins.
        QCOMPARE(duplicate->text(Dialog::SummaryColumn), QStringLiteral("Duplicate PDF file."));
        QVERIFY(view->isColumnHidden(Dialog::SummaryColumn));

        exportTo(dialog, library.path(QStringLiteral("out")));
        QVERIFY(!view->isColumnHidden(Dialog::SummaryColumn));
        QCOMPARE(duplicate->text(Dialog::SummaryColumn), QStringLiteral("Duplicate PDF file."));
        QCOMPARE(QDir(library.path(QStringLiteral("out"))).entryList(QDir::Files),
                 QStringList {QStringLiteral("first-annotated.pdf")});
        // The total counts different files, not rows: two rows with the same file give "1 out of
        // 1". The blank at the end belongs to the text.
        QCOMPARE(summary(dialog),
                 QStringLiteral("1 out of 1 unique PDF file exported successfully. "));
    }

    // The same file on two documents is exported for the one given first,
    // and the real event log records that document and the file.
    void sharedFileGoesWithFirstDocument()
    {
        ExportDialogLibrary library;
        const QString shared = library.writePdf(QStringLiteral("shared.pdf"));
        const Document::Pointer older = library.document(QStringLiteral("Older"), {shared});
        const Document::Pointer newer = library.document(QStringLiteral("Newer"), {shared});
        // The note is added through the older document, although the copy is exported for the
        // newer one. Both documents hold the same file hash, and the checks on the content page
        // below depend on the note being found for either.
        library.note(older, shared, 1, QStringLiteral("Alpha"));

        Dialog dialog;
        // The newer document comes first here, so the test tells the order of the selection from
        // the order in which the documents were made.
        dialog.LoadAnnotationsExportSettings({newer, older}, library.eventLog());
        dialog.show();
        QCOMPARE(tree(dialog)->topLevelItemCount(), 2);
        QVERIFY(!isEnabledRow(tree(dialog)->topLevelItem(1)));
        exportTo(dialog, library.path(QStringLiteral("out")));

        const QVector<Event> events = library.eventLog()->eventsOfType(Event::ExportAnnotatedPDF);
        QCOMPARE(events.size(), 1);
        const QString newerUuid = newer->fieldValue<QString>(DocumentEnums::UuidField);
        // Two empty strings would compare equal below, so the id has to be known to exist.
        QVERIFY(!newerUuid.isEmpty());
        QCOMPARE(events.first().get(Event::DocumentId).toString(), newerUuid);
        QCOMPARE(events.first().get(Event::FileHash).toString(),
                 ExportDialogLibrary::file(shared).hash());
        // The note content page carries the title of the document exported.
        const QStringList texts
                = exportDialogTextsOf(library.path(QStringLiteral("out/shared-annotated.pdf")));
        QVERIFY(texts.contains(QStringLiteral("Newer")));
        QVERIFY(!texts.contains(QStringLiteral("Older")));
    }

    // The cells of a row: permissions, counts, folders and column widths.
    void tableCells()
    {
        ExportDialogLibrary library;
        const QString locked = library.writePdf(QStringLiteral("locked.pdf"), true);
        QVERIFY2(!locked.isEmpty(), "qpdf could not lock the file");
        // Gives a name of 94 characters, too wide for the file name column, with the suffix in
        // upper case.
        const QString longName = library.writePdf(
                QString(90, QLatin1Char('n')) + QStringLiteral(".PDF"), false, "x");
        const Document::Pointer document
                = library.document(QStringLiteral("Cells"), {locked, longName});
        library.note(document, locked, 1, QStringLiteral("Alpha"));
        library.note(document, locked, 2, QStringLiteral("Beta"));
        library.highlight(document, locked, 1, QStringLiteral("Gamma"));

        Dialog dialog;
        // No event log is needed to fill the table, and this test never exports.
        dialog.LoadAnnotationsExportSettings({document}, nullptr);
        dialog.show();
        QTreeWidget *view = tree(dialog);
        QCOMPARE(view->topLevelItemCount(), 2);

        QTreeWidgetItem *lockedRow = view->topLevelItem(0);
        QCOMPARE(lockedRow->text(Dialog::PdfColumn), QStringLiteral("N/A"));
        // An invalid check state means that the cell has no check box at all, which is different
        // from an unticked one.
        QVERIFY(!lockedRow->data(Dialog::PdfColumn, Qt::CheckStateRole).isValid());
        QCOMPARE(lockedRow->toolTip(Dialog::PdfColumn),
                 QStringLiteral("Notes cannot be embedded because the author has disallowed "
                                "modification of this PDF file."));
        // The ban on changes takes away only the embedding in the PDF; notes and highlights of the
        // locked file are still offered.
        QCOMPARE(lockedRow->checkState(Dialog::NotesColumn), Qt::Checked);
        QCOMPARE(lockedRow->checkState(Dialog::HighlightsColumn), Qt::Checked);
        QCOMPARE(lockedRow->text(Dialog::NotesCountColumn), QStringLiteral("2"));
        QCOMPARE(lockedRow->text(Dialog::HighlightsCountColumn), QStringLiteral("1"));
        QCOMPARE(lockedRow->text(Dialog::FilePathColumn), library.path(QStringLiteral("files")));

        // An upper-case suffix is a PDF too; a file without annotations has
        // neither box.
        QTreeWidgetItem *plainRow = view->topLevelItem(1);
        QCOMPARE(plainRow->checkState(Dialog::PdfColumn), Qt::Checked);
        QCOMPARE(plainRow->text(Dialog::NotesColumn), QStringLiteral("N/A"));
        QCOMPARE(plainRow->toolTip(Dialog::NotesColumn),
                 QStringLiteral("No sticky notes found to be exported"));
        QVERIFY(!plainRow->data(Dialog::NotesColumn, Qt::CheckStateRole).isValid());
        QCOMPARE(plainRow->text(Dialog::HighlightsColumn), QStringLiteral("N/A"));
        QCOMPARE(plainRow->text(Dialog::NotesCountColumn), QStringLiteral("0"));
        QCOMPARE(plainRow->toolTip(Dialog::FileNameColumn), plainRow->text(Dialog::FileNameColumn));

        // Makes sure that the name really needs more than 200 pixels; otherwise the next check
        // would not show that the width is capped.
        QVERIFY(view->fontMetrics().horizontalAdvance(plainRow->text(Dialog::FileNameColumn))
                > 200);
        QCOMPARE(view->columnWidth(Dialog::FileNameColumn), 200);
    }

    // Nothing to offer: no row and no "Export".
    void selectionWithoutPdfs()
    {
        ExportDialogLibrary library;
        // Two different reasons for leaving a file out: this one exists but is no PDF, the other
        // is named as a PDF but does not exist.
        const QString text = library.path(QStringLiteral("files/notes.txt"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text");
        file.close();
        const QString missing = library.path(QStringLiteral("files/missing.pdf"));
        const Document::Pointer document = library.document(QStringLiteral("Text"), {text});
        Document::Pointer gone = Document::create();
        // A missing file cannot be hashed, so its hash is made up with the 40 characters of a
        // SHA-1 in hex.
        gone->setFiles({DocumentFile(QString(40, QLatin1Char('b')), QUrl::fromLocalFile(missing))});

        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document, gone}, library.eventLog());
        dialog.show();
        QCOMPARE(tree(dialog)->topLevelItemCount(), 0);
        QVERIFY(!button(dialog, QStringLiteral("Export"))->isEnabled());
    }

    void folderQuestions_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("wording");
        // The second value is the part of the question that changes with the number of files; the
        // rest of the sentence is the same in both rows.
        QTest::newRow("one file") << 1 << QStringLiteral("export the file to");
        QTest::newRow("two files") << 2 << QStringLiteral("export the files to");
    }

    // A missing folder is asked about in the singular or plural; No leaves
    // it missing, Yes makes the whole path and the export runs.
    void folderQuestions()
    {
        QFETCH(int, files);
        QFETCH(QString, wording);
        ExportDialogLibrary library;
        const QStringList paths = library.writePdfs(QStringLiteral("p"), files);
        const Document::Pointer document = library.document(QStringLiteral("Folder"), paths);

        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        // None of the three levels exists yet, so Yes has to create the parents as well.
        const QString target = library.path(QStringLiteral("a/b/c"));
        typeFolder(dialog, target);
        {
            // The inner scope ends this object before the next one is made. Two living timers
            // would both try to answer the second question.
            ExportDialogBoxes boxes({QMessageBox::No});
            QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
            // Checked right after the click without waiting, since the question is asked and
            // answered while the click is being handled.
            QCOMPARE(boxes.titles, QStringList {QStringLiteral("PDF Export")});
            QCOMPARE(boxes.texts.first(),
                     QStringLiteral("The folder %1 does not exist. Do you want to create it and "
                                    "%2 the folder?")
                             .arg(target, wording));
            // Looks at the topmost level, so a partly created path would be noticed too.
            QVERIFY(!QFileInfo::exists(library.path(QStringLiteral("a"))));
            QCOMPARE(currentPage(dialog)->objectName(), QStringLiteral("stackedExportPage"));
        }
        ExportDialogBoxes boxes({QMessageBox::Yes});
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        QTRY_COMPARE(currentPage(dialog)->objectName(), QStringLiteral("stackedClosePage"));
        // The second press asks the folder question again and nothing else.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(QDir(target).entryList(QDir::Files).size(), files);
    }

    void emptyFolderFieldWarns()
    {
        ExportDialogLibrary library;
        const Document::Pointer document = library.document(
                QStringLiteral("Empty"), {library.writePdf(QStringLiteral("e.pdf"))});
        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        typeFolder(dialog, QString());
        // Without a script the answer is No, and if the warning does not offer that button its
        // first button is pressed.
        ExportDialogBoxes boxes;
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        QCOMPARE(boxes.titles, QStringList {QStringLiteral("PDF Export")});
        QCOMPARE(boxes.texts, QStringList {QStringLiteral("Please choose a folder.")});
        // The folder is checked before the profile is asked for, so a refused press sends no
        // request.
        QCOMPARE(library.profiles->selfRequests, 0);
        QCOMPARE(currentPage(dialog)->objectName(), QStringLiteral("stackedExportPage"));
    }

    void rowOptions_data()
    {
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("notes");
        QTest::addColumn<bool>("highlights");
        QTest::addColumn<QString>("message");
        // The library holds two notes and one highlight, so all boxes give 3 out of 3. The total
        // covers ticked kinds only: with the notes unticked it is 1 out of 1 and not 1 out of 3.
        // Without any annotations the PDF sentence stands alone and keeps its blank at the end.
        QTest::newRow("all") << true << true << true
                             << QStringLiteral("The PDF file was exported successfully. 3 "
                                               "annotations out of 3 annotations exported "
                                               "successfully.");
        QTest::newRow("highlights only")
                << false << false << true
                << QStringLiteral("1 annotation out of 1 annotation exported successfully.");
        QTest::newRow("notes only")
                << false << true << false
                << QStringLiteral("2 annotations out of 2 annotations exported successfully.");
        QTest::newRow("pdf and highlights")
                << true << false << true
                << QStringLiteral("The PDF file was exported successfully. 1 annotation out of "
                                  "1 annotation exported successfully.");
        QTest::newRow("pdf only") << true << false << false
                                  << QStringLiteral("The PDF file was exported successfully. ");
    }

    // The boxes a row keeps ticked decide what the written copy holds,
    // read back with poppler, and what its Summary cell says.
    void rowOptions()
    {
        QFETCH(bool, pdf);
        QFETCH(bool, notes);
        QFETCH(bool, highlights);
        QFETCH(QString, message);
        ExportDialogLibrary library;
        const QString source = library.writePdf(QStringLiteral("paper.pdf"));
        const Document::Pointer document = library.document(QStringLiteral("Options"), {source});
        library.note(document, source, 1, QStringLiteral("Alpha"));
        library.note(document, source, 2, QStringLiteral("Beta"));
        library.highlight(document, source, 1, QStringLiteral("Gamma"));

        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        QTreeWidgetItem *row = tree(dialog)->topLevelItem(0);
        const QList<QPair<int, bool>> boxes = {{Dialog::PdfColumn, pdf},
                                               {Dialog::NotesColumn, notes},
                                               {Dialog::HighlightsColumn, highlights}};
        // Every box starts ticked, so only the unwanted ones get a click. Checking the state right
        // away shows that the click hit the box of the intended column.
        for (const auto &box : boxes) {
            if (!box.second)
                clickCheckBox(dialog, 0, box.first);
            QCOMPARE(row->checkState(box.first), box.second ? Qt::Checked : Qt::Unchecked);
        }
        exportTo(dialog, library.path(QStringLiteral("out")));
        QCOMPARE(row->text(Dialog::SummaryColumn), message);

        const QString written = library.path(QStringLiteral("out/paper-annotated.pdf"));
        int pages = 0;
        const QStringList texts = exportDialogTextsOf(written, &pages);
        // An unreadable copy would give no texts and no annotations, which could pass for a copy
        // with everything left out.
        QVERIFY(pages > 0);
        // "Source1" is drawn on the first source page, so it is in the copy exactly when the PDF
        // was included.
        QCOMPARE(texts.contains(QStringLiteral("Source1")), pdf);
        QCOMPARE(texts.contains(QStringLiteral("Alpha")), notes);
        QCOMPARE(texts.contains(QStringLiteral("Beta")), notes);
        // A highlight is listed under its author's name.
        QCOMPARE(texts.contains(QStringLiteral("Hilda")), highlights);
        // The highlight mark lies on a source page, so without the PDF there is no page to draw it
        // on, even when highlights are exported.
        QCOMPARE(exportDialogAnnotationCount(written, Poppler::Annotation::AHighlight),
                 pdf && highlights ? 1 : 0);
        // Content pages list the entries only when notes or highlights go.
        QCOMPARE(pages - (pdf ? 2 : 0) > 0, notes || highlights);
        QCOMPARE(texts.contains(QStringLiteral("Annotations")), notes || highlights);
        if (pdf && (notes || highlights)) {
            // Each entry also as a note annotation of the copy.
            QCOMPARE(exportDialogAnnotationCount(written, Poppler::Annotation::AText),
                     (notes ? 2 : 0) + (highlights ? 1 : 0));
        }
    }

    // Nothing ticked anywhere: nothing written, every row says so.
    void nothingTicked()
    {
        ExportDialogLibrary library;
        const QString one = library.writePdf(QStringLiteral("one.pdf"), false, "1");
        const QString two = library.writePdf(QStringLiteral("two.pdf"), false, "2");
        const Document::Pointer document = library.document(QStringLiteral("None"), {one, two});
        library.note(document, one, 1, QStringLiteral("Alpha"));

        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        clickCheckBox(dialog, 0, Dialog::PdfColumn);
        clickCheckBox(dialog, 0, Dialog::NotesColumn);
        // The second file has no annotations and so no other box, while the first has a note but
        // no highlight and needs two clicks.
        clickCheckBox(dialog, 1, Dialog::PdfColumn);
        // The run still goes through to the close page, although it has nothing to write.
        exportTo(dialog, library.path(QStringLiteral("out")));
        for (int index = 0; index < 2; ++index) {
            QTreeWidgetItem *row = tree(dialog)->topLevelItem(index);
            QCOMPARE(row->text(Dialog::SummaryColumn), QStringLiteral("Nothing to be exported."));
            QVERIFY(!isEnabledRow(row));
        }
        QCOMPARE(summary(dialog), QStringLiteral("No files were exported. "));
        QVERIFY(!button(dialog, QStringLiteral("Open Export Folder"))->isEnabled());
        QVERIFY(QDir(library.path(QStringLiteral("out"))).entryList(QDir::Files).isEmpty());
        // Only files really written are logged as exported.
        QVERIFY(library.eventLog()->eventsOfType(Event::ExportAnnotatedPDF).isEmpty());
    }

    // The copy's name keeps every suffix but the last; the source is only
    // read; "Open Export Folder" hands the folder to the desktop.
    void outputNameAndUntouchedSource()
    {
        ExportDialogLibrary library;
        const QString source = library.writePdf(QStringLiteral("paper.final.pdf"));
        const QByteArray before = exportDialogFileHash(source);
        const Document::Pointer document = library.document(QStringLiteral("Final"), {source});
        library.note(document, source, 1, QStringLiteral("Alpha"));

        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        const QString out = library.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        exportTo(dialog, out);
        // Only the last ".pdf" is cut off before "-annotated.pdf" is added, so the dot in
        // "paper.final" survives.
        QCOMPARE(QDir(out).entryList(QDir::Files),
                 QStringList {QStringLiteral("paper.final-annotated.pdf")});
        QCOMPARE(summary(dialog),
                 QStringLiteral("1 out of 1 unique PDF file exported successfully. "));
        QCOMPARE(exportDialogFileHash(source), before);

        // Created before the click, so that the request to open the folder is recorded here.
        RecordingDesktopOpener opener({QStringLiteral("file")});
        QPushButton *open = button(dialog, QStringLiteral("Open Export Folder"));
        QVERIFY(open->isEnabled());
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(opener.opened, QList<QUrl> {QUrl::fromLocalFile(out)});
    }

    // A second run into the same folder: the first existing file is asked
    // about; Yes to All answers the rest, Cancel writes nothing.
    void overwriteQuestions()
    {
        ExportDialogLibrary library;
        const QStringList sources = library.writePdfs(QStringLiteral("f"), 3);
        const Document::Pointer document = library.document(QStringLiteral("Again"), sources);
        const QString out = library.path(QStringLiteral("out"));
        {
            // A separate scope ends the first dialog before its output is marked and exported
            // over.
            Dialog first;
            first.LoadAnnotationsExportSettings({document}, library.eventLog());
            first.show();
            exportTo(first, out);
            QCOMPARE(QDir(out).entryList(QDir::Files).size(), 3);
        }
        // Marks, so an overwrite shows.
        const auto markOutputs = [&] {
            for (const QString &name : QDir(out).entryList(QDir::Files)) {
                QFile file(QDir(out).filePath(name));
                // Opening for writing cuts the file to nothing, so it holds exactly "old"
                // afterwards.
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write("old");
            }
        };
        markOutputs();
        {
            Dialog cancelled;
            cancelled.LoadAnnotationsExportSettings({document}, library.eventLog());
            cancelled.show();
            ExportDialogBoxes boxes({QMessageBox::Cancel});
            exportTo(cancelled, out);
            // All three files exist, but a single question is recorded: Cancel ends the run at the
            // first one and does not go on to the next.
            QCOMPARE(boxes.titles, QStringList {QStringLiteral("File already exists")});
            QCOMPARE(boxes.texts.first(),
                     QStringLiteral("The file to be exported already exists (%1). Do you want to "
                                    "overwrite this file?")
                             .arg(QDir(out).filePath(QStringLiteral("f0-annotated.pdf"))));
            QCOMPARE(summary(cancelled), QStringLiteral("No files were exported. "));
            // Compares every output with the hash of "old", so a single overwritten file would be
            // noticed.
            for (const QString &name : QDir(out).entryList(QDir::Files))
                QCOMPARE(exportDialogFileHash(QDir(out).filePath(name)),
                         QCryptographicHash::hash("old", QCryptographicHash::Sha1).toHex());
        }
        Dialog again;
        again.LoadAnnotationsExportSettings({document}, library.eventLog());
        again.show();
        ExportDialogBoxes boxes({QMessageBox::YesToAll});
        exportTo(again, out);
        // One answer covers three existing files; without its lasting effect there would be three
        // questions, the later ones answered with No.
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(summary(again),
                 QStringLiteral("3 out of 3 unique PDF files exported successfully. "));
        for (int index = 0; index < 3; ++index) {
            QTreeWidgetItem *row = tree(again)->topLevelItem(index);
            // Only the beginning is compared, because the result of the export follows in the same
            // cell.
            QVERIFY(row->text(Dialog::SummaryColumn)
                            .startsWith(QStringLiteral(
                                    "The file to be exported already exists. (overwritten). ")));
            const QString written
                    = QDir(out).filePath(QStringLiteral("f%1-annotated.pdf").arg(index));
            // The index is the salt of the source, so f2-annotated.pdf must contain "Source12".
            // This also shows that each copy was made from its own source.
            QVERIFY(exportDialogTextsOf(written).contains(QStringLiteral("Source1%1").arg(index)));
        }
    }

    // A file the writer cannot read fails on its own row; the next rows run.
    void writerFailureKeepsGoing()
    {
        ExportDialogLibrary library;
        const QStringList sources = library.writePdfs(QStringLiteral("w"), 3);
        const Document::Pointer document = library.document(QStringLiteral("Broken"), sources);
        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        // Damaged after the table was filled.
        QFile broken(sources.at(1));
        // The row was accepted while the file was still a valid PDF, so the damage comes to light
        // only when the copy is written.
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a pdf");
        broken.close();

        exportTo(dialog, library.path(QStringLiteral("out")));
        QTreeWidgetItem *failed = tree(dialog)->topLevelItem(1);
        QCOMPARE(failed->text(Dialog::SummaryColumn),
                 QStringLiteral("An error occurred. The file has not been exported."));
        QCOMPARE(failed->toolTip(Dialog::SummaryColumn), failed->text(Dialog::SummaryColumn));
        QVERIFY(!isEnabledRow(failed));
        // The file after the damaged one, which is written only if the run goes on past the
        // failure.
        QVERIFY(QFileInfo::exists(library.path(QStringLiteral("out/w2-annotated.pdf"))));
        QCOMPARE(summary(dialog),
                 QStringLiteral("2 out of 3 unique PDF files exported successfully. "));
        // The two successful rows are logged and the failed one is not.
        QCOMPARE(library.eventLog()->eventsOfType(Event::ExportAnnotatedPDF).size(), 2);
    }

    // Closing the window while rows are written stops before the next row;
    // what was written stays.
    void closingStopsTheRun()
    {
        ExportDialogLibrary library;
        const QStringList sources = library.writePdfs(QStringLiteral("c"), 3);
        const Document::Pointer document = library.document(QStringLiteral("Close"), sources);
        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        auto *progress = dialog.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        // The value 1 comes after the first row. The close is put off to the event loop and not
        // done inside the signal, so it arrives between two rows as a user's click would.
        connect(progress, &QProgressBar::valueChanged, &dialog, [&dialog](int value) {
            // The title bar's close control, seen while the run processes events.
            if (value == 1)
                QTimer::singleShot(0, &dialog, [&dialog] { dialog.windowHandle()->close(); });
        });
        // The steps of exportTo are repeated here without its last one, because a stopped run
        // never reaches the close page.
        QVERIFY(QDir().mkpath(library.path(QStringLiteral("out"))));
        typeFolder(dialog, library.path(QStringLiteral("out")));
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        QTRY_VERIFY(!dialog.isVisible());
        // Gives a run that had not stopped some time to write another file, which the next check
        // would find.
        QTest::qWait(50);
        QCOMPARE(QDir(library.path(QStringLiteral("out"))).entryList(QDir::Files),
                 QStringList {QStringLiteral("c0-annotated.pdf")});
        QCOMPARE(progress->value(), 1);
        // No summary and no change of page: the stopped run skips its closing steps.
        QVERIFY(summary(dialog).isEmpty());
        QCOMPARE(currentPage(dialog)->objectName(), QStringLiteral("stackedProgressBarPage"));
    }

    // The profile answer: a null profile is ignored and the dialog keeps
    // waiting; a failure lets "Export" start over.
    void profileAnswers()
    {
        ExportDialogLibrary library;
        const Document::Pointer document = library.document(
                QStringLiteral("Profile"), {library.writePdf(QStringLiteral("p.pdf"))});
        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        const QString out = library.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));

        // Changed after the dialog was loaded and still in time, because the profile is asked for
        // when "Export" is pressed.
        library.profiles->selfAnswer = ProfileServiceSubstitute::FailSelfProfile;
        typeFolder(dialog, out);
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        // A fixed wait, since the page is expected to stay the same and there is no change to wait
        // for.
        QTest::qWait(50);
        QCOMPARE(currentPage(dialog)->objectName(), QStringLiteral("stackedExportPage"));
        // The first press has already locked the folder field and shown the Summary column. Only
        // the button stays usable, so a new attempt goes to the same folder.
        QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("exportPathLineEdit"))->isEnabled());
        QVERIFY(!tree(dialog)->isColumnHidden(Dialog::SummaryColumn));
        QVERIFY(button(dialog, QStringLiteral("Export"))->isEnabled());

        // A null profile, now and as a late answer: still waiting.
        const CorvantaWebProfile::Pointer self = library.profiles->selfProfile;
        // The real profile was kept in a copy just above, because the late answer still needs it.
        library.profiles->selfProfile.reset();
        library.profiles->selfAnswer = ProfileServiceSubstitute::AnswerSelfProfile;
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(currentPage(dialog)->objectName(), QStringLiteral("stackedExportPage"));
        QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());

        // The signal is emitted by hand to play the late answer. It belongs to the second press,
        // so no further press is needed.
        emit library.profiles->gotSelfProfile(self);
        // The export itself runs on a worker: slow on a busy machine.
        QTRY_COMPARE_WITH_TIMEOUT(currentPage(dialog)->objectName(),
                                  QStringLiteral("stackedClosePage"), 30000);
        // One request for the press that failed and one for the press that got the null profile.
        QCOMPARE(library.profiles->selfRequests, 2);
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 1);
    }

    // A failure answering an earlier press that the dialog takes only after
    // "Export" was pressed again leaves the new request waiting for its answer.
    void lateFailureOfAnEarlierPressIsIgnored()
    {
        ExportDialogLibrary library;
        const Document::Pointer document = library.document(
                QStringLiteral("Late"), {library.writePdf(QStringLiteral("late.pdf"))});
        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        const QString out = library.path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        typeFolder(dialog, out);

        library.profiles->selfAnswer = ProfileServiceSubstitute::FailSelfProfile;
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        // The service fails; its answer waits in the dialog's queue.
        QCoreApplication::sendPostedEvents(library.profiles, QEvent::MetaCall);
        // The second request gets no answer from the service, so nothing but the old failure and
        // the signal emitted below can move the dialog.
        library.profiles->selfAnswer = ProfileServiceSubstitute::NoSelfAnswer;
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        // Delivers the waiting failure of the first press only now, when the second request is
        // already under way. Limiting the call to this receiver and event type keeps the order of
        // events under control.
        QCoreApplication::sendPostedEvents(&dialog, QEvent::MetaCall);
        QCOMPARE(library.profiles->selfRequests, 2);

        // Starts the export only if the old failure did not end the wait for the second request.
        emit library.profiles->gotSelfProfile(library.profiles->selfProfile);
        QTRY_COMPARE_WITH_TIMEOUT(currentPage(dialog)->objectName(),
                                  QStringLiteral("stackedClosePage"), 30000);
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 1);
    }

    // Pressing "Export" twice while the profile is pending runs once.
    void secondPressWhilePendingRunsOnce()
    {
        ExportDialogLibrary library;
        const QStringList sources = library.writePdfs(QStringLiteral("t"), 2);
        const Document::Pointer document = library.document(QStringLiteral("Twice"), sources);
        Dialog dialog;
        dialog.LoadAnnotationsExportSettings({document}, library.eventLog());
        dialog.show();
        QVERIFY(QDir().mkpath(library.path(QStringLiteral("out"))));
        typeFolder(dialog, library.path(QStringLiteral("out")));
        // Both clicks come before the test waits in the event loop, so the second one meets a
        // profile request that is still open.
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        QTest::mouseClick(button(dialog, QStringLiteral("Export")), Qt::LeftButton);
        // A second run would find the files of the first one and ask about overwriting them. This
        // object would answer and record that question, so the test fails on the text and does not
        // hang.
        ExportDialogBoxes boxes;
        QTRY_COMPARE(currentPage(dialog)->objectName(), QStringLiteral("stackedClosePage"));
        // Leaves time for a second run to show itself after the first has reached the close page.
        QTest::qWait(100);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('\n'))));
        // Two files exported once give two events; a second run that wrote them again would give
        // four.
        QCOMPARE(library.eventLog()->eventsOfType(Event::ExportAnnotatedPDF).size(), 2);
        QCOMPARE(summary(dialog),
                 QStringLiteral("2 out of 2 unique PDF files exported successfully. "));
    }
};

CORVANTA_TEST_CLASS(AnnotationsExportSettingsDialogTest)
#include "tst_AnnotationsExportSettingsDialog.moc"
