/*
 * Drives the conflict dialog over a synced library whose documents were changed both locally and
 * on a test web service. Tests that need conflicts build a ConflictDialogLibrary, call download()
 * to record them, and then open the dialog on that library's resolver. They press buttons by their
 * visible text, read labels and editors by object name, and check the result in the library's
 * titles and conflict count. The order in which the resolver lists documents is not assumed, so
 * tests read from the dialog which document it shows. Message boxes block the code that opens
 * them, so a timer-driven helper answers them.
 */
#include "common/TestTime.h"
#include "data/sync/SyncedLibrary.h"

#include "data/MergeDataMapper.h"
#include "data/sync/RemoteDataStoreDocumentConflictResolver.h"
#include "ui/deduplication/DocumentConflictResolutionDialog.h"
#include "ui/details/DocumentEditor.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

// A synced library with documents that the tests' web service changed while
// the user changed them too: the download left their conflicts recorded,
// and the store's own resolver hands them to the dialog.
struct ConflictDialogLibrary
{
    // Server documents "d1"... titled "Base n", downloaded, then retitled
    // here ("Local n") and on the server ("Server n").
    explicit ConflictDialogLibrary(int count, const QVariantMap &serverChanges = {},
                                   const QVariantMap &baseFields = {})
    {
        // The documents go to the service first so that both sides start from the same downloaded
        // base; without that, later edits would not count as two changes to one value.
        for (int i = 1; i <= count; ++i) {
            QVariantMap record
                    = SyncedLibrary::serverDocument(id(i), QStringLiteral("Base %1").arg(i));
            // The extra fields are inserted last, so they replace any default with the same key.
            record.insert(baseFields);
            library.service.putDocument(record);
        }
        // A constructor cannot fail a test. If this first download does not finish as expected,
        // nothing is retitled on either side, and the test notices through its own later checks.
        if (library.download() != SyncedLibrary::allDone(3))
            return;
        // Local documents are looked up by server id, so this loop can only run once the download
        // has created them. The local title is left waiting, not uploaded, when the server's copy
        // changes.
        for (int i = 1; i <= count; ++i) {
            document(i)->setFieldValue(DocumentEnums::TitleField,
                                       QStringLiteral("Local %1").arg(i));
            QVariantMap changes = serverChanges;
            // Inserted after copying serverChanges, so the numbered title wins even if the caller
            // passed a title. Document 2 therefore always ends as "Local 2" against "Server 2".
            changes.insert("title", QStringLiteral("Server %1").arg(i));
            library.service.changeDocument(id(i), changes);
        }
    }

    // Runs the download that finds the conflicts; true when it did.
    bool download()
    {
        // The abort is the expected ending here: the job reports the conflicts and then stops. The
        // whole list is compared, so an extra report or another order also gives false.
        const QStringList reports = library.run(SynchronizeJob::GetNewAndModifiedDocuments);
        return reports == QStringList {"conflicts", "abort:unresolved document metadata conflicts"};
    }

    // Numbering starts at 1 and matches the titles, so "d2" is the document first called "Base 2".
    static QString id(int i) { return QStringLiteral("d%1").arg(i); }
    Document::Pointer document(int i) const { return library.byRemote(id(i)); }
    QString title(int i) const { return library.title(id(i)); }
    int conflicts() const
    {
        // Asked of the store on each call, so it reflects what the dialog has written so far.
        return library.store->mergeDataMapper()->countDocumentsWithConflicts();
    }

    SyncedLibrary::Library library;
    // Declared after library because its initializer uses the store; members are also destroyed in
    // reverse order, so the resolver goes before the store it points to.
    RemoteDataStoreDocumentConflictResolver resolver {library.store.data(),
                                                      library.store->mergeDataMapper(), nullptr};
};

// The dialog as the main window opens it, over the store's event log.
struct ConflictDialogUi
{
    // The dialog gets pointers to the event log and the resolver, so the ConflictDialogLibrary
    // must be declared before this object in a test and outlive it.
    explicit ConflictDialogUi(ConflictDialogLibrary &conflicted)
        : dialog(conflicted.library.store->eventLog(), nullptr)
    {
        dialog.setResolver(&conflicted.resolver);
        dialog.show();
    }

    // Both type and object name must match, otherwise the result is null. The object names in the
    // form are thus part of what the tests depend on.
    template<class T>
    T *child(const char *name) const
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }
    QString text(const char *label) const { return child<QLabel>(label)->text(); }
    QPushButton *button(const QString &text) const
    {
        // Matches the full text. Since captions such as "Keep remaining 3 in Local" contain a
        // number, finding the button also checks that number.
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    bool click(const QString &text) const
    {
        QPushButton *target = button(text);
        // A missing or disabled button gives false instead of a click without effect, so
        // QVERIFY(ui.click(...)) also proves that the user could press it.
        if (!target || !target->isEnabled())
            return false;
        QTest::mouseClick(target, Qt::LeftButton);
        return true;
    }
    DocumentEditor *editor(const char *name) const { return child<DocumentEditor>(name); }
    QString shownTitle(const char *editorName) const
    {
        // Read as plain text so that it can be compared with stored titles. This is what the
        // editor holds now, including typing not yet saved.
        return qobject_cast<QTextEdit *>(editor(editorName)->fieldEditor(DocumentEnums::TitleField))
                ->toPlainText();
    }

    DocumentConflictResolutionDialog dialog;
};

// Answers the next message box with the given button, keeping its texts.
class ConflictDialogBoxAnswer
{
public:
    explicit ConflictDialogBoxAnswer(QMessageBox::StandardButton answer)
    {
        // The code that opens the box waits in a nested event loop and cannot click for itself,
        // but timers still fire in that loop. Until a message box is the active modal widget, a
        // tick does nothing and the next one tries again.
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Everything is copied before the click, because the box may be gone once it has been
            // answered.
            ++count;
            text = box->text();
            informativeText = box->informativeText();
            defaultButton = box->standardButton(box->defaultButton());
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        // Polling starts at construction, so the object must exist before the action that opens
        // the box.
        m_timer.start(10);
    }

    // Stays 0 if no box appeared and goes above 1 if the question was asked again, so tests
    // compare it with exactly 1.
    int count = 0;
    QString text;
    QString informativeText;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

private:
    // Destroying the timer ends the polling, so the lifetime of this object limits which boxes it
    // answers.
    QTimer m_timer;
};

// Qt Test runs the private slots in order. A slot with the suffix _data fills the table for the
// slot of the same name, which then runs once per row.
class DocumentConflictResolutionDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots, so Document is initialized before a library creates any.
    void initTestCase() { Document::initClass(); }

    void formAndFirstOfThreeDocuments()
    {
        // Three is the smallest count that has a first, a middle and a last position, which the
        // button checks below rely on.
        ConflictDialogLibrary conflicted(3);
        QVERIFY(conflicted.download());
        QCOMPARE(conflicted.conflicts(), 3);
        ConflictDialogUi ui(conflicted);

        QCOMPARE(ui.dialog.objectName(), QStringLiteral("DocumentConflictResolutionDialogClass"));
        QCOMPARE(ui.dialog.windowTitle(), QStringLiteral("Document Conflicts"));
        QCOMPARE(ui.text("clientVersionLabel"), QStringLiteral("Your Local version:"));
        QCOMPARE(ui.text("serverVersionLayout"), QStringLiteral("Corvanta Cloud version:"));
        QCOMPARE(ui.child<QScrollArea>("scrollArea")->widget(), ui.editor("clientDocumentDetails"));
        QCOMPARE(ui.child<QScrollArea>("scrollArea_2")->widget(),
                 ui.editor("serverDocumentDetails"));
        // isHidden() is true only if the badge itself was hidden; !isVisible() would also hold if
        // merely a parent were not shown.
        QVERIFY(ui.editor("clientDocumentDetails")->catalogLinkBadge()->isHidden());

        QCOMPARE(ui.text("documentSelectorLabel"),
                 QStringLiteral("Currently viewing document 1 of 3 with conflicts"));
        QVERIFY(!ui.child<QPushButton>("previousDocumentButton")->isEnabled());
        QVERIFY(ui.child<QPushButton>("nextDocumentButton")->isEnabled());
        QVERIFY(ui.button("Keep remaining 3 in Local"));
        QVERIFY(ui.button("Keep remaining 3 from Cloud"));
        // Walking the list shows each document, its two copies side by side;
        // the ends disable their button.
        QStringList walked;
        // Three documents need only two clicks on Next, so the last pass must not click: the
        // button is disabled by then. For "Local 2" on the left, the right side must read "Server
        // 2".
        for (int step = 0; step < 3; ++step) {
            const QString local = ui.shownTitle("clientDocumentDetails");
            QVERIFY(local.startsWith("Local "));
            QCOMPARE(ui.shownTitle("serverDocumentDetails"),
                     QString(local).replace("Local", "Server"));
            walked.append(local);
            if (step < 2)
                QVERIFY(ui.click("Next"));
        }
        // Sorting removes the resolver's order from the comparison, which then shows that each
        // document came up exactly once.
        walked.sort();
        QCOMPARE(walked, (QStringList {"Local 1", "Local 2", "Local 3"}));
        QCOMPARE(ui.text("documentSelectorLabel"),
                 QStringLiteral("Currently viewing document 3 of 3 with conflicts"));
        QVERIFY(!ui.child<QPushButton>("nextDocumentButton")->isEnabled());
        QVERIFY(ui.click("Previous"));
        QCOMPARE(ui.text("documentSelectorLabel"),
                 QStringLiteral("Currently viewing document 2 of 3 with conflicts"));
        QVERIFY(ui.child<QPushButton>("previousDocumentButton")->isEnabled());
        // Walking back and forth only views documents; no conflict may be resolved by it.
        QCOMPARE(conflicted.conflicts(), 3);
    }

    void titleLine_data()
    {
        QTest::addColumn<QList<QStringList>>("authors");
        QTest::addColumn<QVariantMap>("serverChanges");
        QTest::addColumn<QString>("expected");
        // Paired with a local year of 2020 set in the test, so the year differs on both sides and
        // joins the title in the conflict.
        const QVariantMap year {{"year", 2021}};
        QTest::newRow("title and year, one author")
                << QList<QStringList> {{"Marie", "Curie"}} << year
                << "Conflict in Title and Year fields of article 'Local 1' by 'Curie'";
        // Each inner list is first name, then last name. Only the first author's last name is
        // shown, with "et al." standing for the rest.
        QTest::newRow("two authors")
                << QList<QStringList> {{"Marie", "Curie"}, {"Pierre", "Curie"}} << QVariantMap()
                << "Conflict in Title fields of article 'Local 1' by 'Curie et al.'";
        QTest::newRow("no author") << QList<QStringList>() << QVariantMap()
                                   << "Conflict in Title fields of article 'Local 1' by 'Unknown'";
    }

    void titleLine()
    {
        QFETCH(QList<QStringList>, authors);
        QFETCH(QVariantMap, serverChanges);
        QFETCH(QString, expected);
        ConflictDialogLibrary conflicted(1, serverChanges);
        const Document::Pointer document = conflicted.document(1);
        QCOMPARE(document->type(), DocumentEnums::JournalArticle);
        // These edits must come before download(), which compares the local values with the
        // server's. The authors change only here and not on the server, so they appear as the name
        // in the line but not among the conflicting fields.
        if (!authors.isEmpty())
            document->setFieldValue(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
        if (!serverChanges.isEmpty())
            document->setFieldValue(DocumentEnums::YearField, 2020);
        QVERIFY(conflicted.download());
        ConflictDialogUi ui(conflicted);
        QCOMPARE(ui.text("documentTitleLabel"), expected);
    }

    void fieldListJoinsCaptions()
    {
        using F = DocumentEnums::Field;
        // Captions are fetched instead of spelled out, so this test checks only how they are
        // joined, not their wording.
        const auto caption = [](F field) {
            return FieldDescriptor::fieldCaption(field, DocumentEnums::JournalArticle);
        };
        const auto list = [](const QList<F> &fields) {
            return DocumentConflictResolutionDialog::fieldListToString(
                    fields, DocumentEnums::JournalArticle);
        };
        // No fields give an empty string and one field stands alone. With three, a comma separates
        // the first two and "and" precedes the last; the two-field form "Title and Year" is
        // covered by titleLine.
        QCOMPARE(list({}), QString());
        QCOMPARE(list({F::TitleField}), caption(F::TitleField));
        QCOMPARE(list({F::TitleField, F::YearField, F::VolumeField}),
                 caption(F::TitleField) + ", " + caption(F::YearField) + " and "
                         + caption(F::VolumeField));
    }

    void anEditedCloudTitleReachesTheLibrary()
    {
        // With two documents, one can be resolved while the other shows that it was left
        // untouched.
        ConflictDialogLibrary conflicted(2);
        QVERIFY(conflicted.download());
        ConflictDialogUi ui(conflicted);
        // Focus and key events need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&ui.dialog, TestTime::scaled(5000)));

        QWidget *title = ui.editor("serverDocumentDetails")->fieldEditor(DocumentEnums::TitleField);
        title->setFocus(Qt::MouseFocusReason);
        // Select all first, so that typing replaces the server's title instead of adding to it.
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        // The document shown first, whichever the resolver lists first.
        const int shown = ui.shownTitle("serverDocumentDetails").back().digitValue();
        // The numbers are 1 and 2, so if 2 is shown the other is 3 - 2 = 1. The digit is read
        // before typing, since the new title no longer ends in one.
        const int other = 3 - shown;
        QTest::keyClicks(title, QStringLiteral("Server %1, revised").arg(shown));
        QVERIFY(ui.click("Keep Cloud"));

        // Keeping the cloud side stores what its editor holds, edits included, not the copy that
        // was downloaded. The other document keeps its local title and its conflict.
        QCOMPARE(conflicted.title(shown), QStringLiteral("Server %1, revised").arg(shown));
        QCOMPARE(conflicted.title(other), QStringLiteral("Local %1").arg(other));
        QCOMPARE(conflicted.conflicts(), 1);
        // On to the one left, the dialog still open.
        QVERIFY(ui.dialog.isVisible());
        // Moving on to a following document leaves the total at 2, while the button counts only
        // what is still unresolved, here 1.
        QCOMPARE(ui.text("documentSelectorLabel"),
                 QStringLiteral("Currently viewing document 2 of 2 with conflicts"));
        QVERIFY(ui.button("Keep remaining 1 in Local"));

        // Kept in the library file and sent with the next upload.
        QCOMPARE(conflicted.library.run(SynchronizeJob::ModifyDocuments), QStringList {"done"});
        QCOMPARE(conflicted.library.onServer(ConflictDialogLibrary::id(shown))
                         .value("title")
                         .toString(),
                 QStringLiteral("Server %1, revised").arg(shown));
        // Pending changes are committed before the library is opened again, so the title read
        // afterwards comes from the file and not from memory.
        conflicted.library.store->commitAutoTransaction();
        conflicted.library.open();
        QCOMPARE(conflicted.title(shown), QStringLiteral("Server %1, revised").arg(shown));
    }

    void keepingTheLastListedShowsTheFirstRemaining()
    {
        ConflictDialogLibrary conflicted(3);
        QVERIFY(conflicted.download());
        ConflictDialogUi ui(conflicted);
        QVERIFY(ui.click("Next"));
        QVERIFY(ui.click("Next"));
        // Read before the click, because keeping a side moves the dialog on to another document.
        const QString last = ui.shownTitle("serverDocumentDetails");
        QVERIFY(ui.click("Keep Cloud"));

        // The number of the last listed document is unknown, so all titles are collected: exactly
        // one may be a server title, and it must be the one that was shown.
        QStringList titles;
        for (int i = 1; i <= 3; ++i)
            titles.append(conflicted.title(i));
        QVERIFY(titles.contains(last));
        QCOMPARE(titles.filter("Server").size(), 1);
        // These are the store's own ids, not the "d1" ids of the server. The list is kept from
        // here on, so its two entries still name the documents after they are resolved.
        const QList<int> remaining = conflicted.resolver.documentsWithConflicts();
        QCOMPARE(remaining.size(), 2);
        const auto localTitle = [&](int id) {
            return conflicted.library.store->documentFromId(id)->fieldValue<QString>(
                    DocumentEnums::TitleField);
        };
        // Nothing follows the third document, so the dialog returns to the start and counts again:
        // 1 of 2 instead of 3 of 3.
        QCOMPARE(ui.text("documentSelectorLabel"),
                 QStringLiteral("Currently viewing document 1 of 2 with conflicts"));
        QCOMPARE(ui.shownTitle("clientDocumentDetails"), localTitle(remaining.first()));
        QVERIFY(!ui.child<QPushButton>("previousDocumentButton")->isEnabled());
        QVERIFY(ui.button("Keep remaining 2 from Cloud"));

        // Resolves remaining.at(0) with the local side and moves to remaining.at(1), which the
        // next click resolves from the cloud. The final title checks rely on this order.
        QVERIFY(ui.click("Keep Local"));
        QCOMPARE(ui.text("documentSelectorLabel"),
                 QStringLiteral("Currently viewing document 2 of 2 with conflicts"));
        QVERIFY(ui.dialog.isVisible());
        // The last resolution closes the dialog as accepted.
        QVERIFY(ui.click("Keep Cloud"));
        QVERIFY(!ui.dialog.isVisible());
        QCOMPARE(ui.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(conflicted.conflicts(), 0);
        QVERIFY(localTitle(remaining.at(0)).startsWith("Local"));
        QVERIFY(localTitle(remaining.at(1)).startsWith("Server"));
    }

    // Keeping a side keeps its emptied fields empty too, instead of leaving
    // the other side's value in place.
    void aFieldEmptiedOnTheServerStaysEmptyWhenCloudIsKept()
    {
        // The abstract takes three values: "Base text" as downloaded, "Mine" locally and empty on
        // the server. Emptying a field is thus a change that conflicts like any other.
        ConflictDialogLibrary conflicted(1, {{"abstract", ""}}, {{"abstract", "Base text"}});
        // Proves that the base value really arrived; otherwise the empty server value would not be
        // a change.
        QCOMPARE(conflicted.document(1)->fieldValue<QString>(DocumentEnums::AbstractField),
                 QStringLiteral("Base text"));
        conflicted.document(1)->setFieldValue(DocumentEnums::AbstractField, QStringLiteral("Mine"));
        QVERIFY(conflicted.download());
        ConflictDialogUi ui(conflicted);
        QVERIFY(ui.click("Keep Cloud"));
        QCOMPARE(conflicted.conflicts(), 0);
        QCOMPARE(conflicted.title(1), QStringLiteral("Server 1"));
        // Neither "Mine" nor "Base text" may survive. QString() compares equal to any empty
        // string.
        QCOMPARE(conflicted.document(1)->fieldValue<QString>(DocumentEnums::AbstractField),
                 QString());
    }

    // The window's close button and Escape ask the same question.
    void closingWithUnresolvedDocumentsAsks_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("Escape") << true;
    }

    void closingWithUnresolvedDocumentsAsks()
    {
        QFETCH(bool, escape);
        ConflictDialogLibrary conflicted(2);
        QVERIFY(conflicted.download());
        ConflictDialogUi ui(conflicted);
        QVERIFY(QTest::qWaitForWindowExposed(&ui.dialog, TestTime::scaled(5000)));
        {
            // The inner scope ends this helper's polling before the one that answers Yes is
            // created; otherwise both would compete for the second box.
            ConflictDialogBoxAnswer answer(QMessageBox::No);
            // Either call returns only after the box has been answered, so the recorded texts can
            // be checked right away.
            if (escape)
                QTest::keyClick(&ui.dialog, Qt::Key_Escape);
            else
                ui.dialog.close();
            QCOMPARE(answer.count, 1);
            QCOMPARE(answer.text,
                     QStringLiteral("Closing the conflicts dialog will automatically keep<br/>"
                                    "the local versions of your 2 remaining unresolved files."));
            QCOMPARE(answer.informativeText, QStringLiteral("Do you want to continue?"));
            QCOMPARE(answer.defaultButton, QMessageBox::Yes);
        }
        // Answering No must leave both the window and the conflicts as they were.
        QVERIFY(ui.dialog.isVisible());
        QCOMPARE(conflicted.conflicts(), 2);

        ConflictDialogBoxAnswer answer(QMessageBox::Yes);
        if (escape)
            QTest::keyClick(&ui.dialog, Qt::Key_Escape);
        else
            ui.dialog.close();
        QCOMPARE(answer.count, 1);
        QVERIFY(!ui.dialog.isVisible());
        // Yes resolves the rest by keeping the local versions, so the conflicts are gone and not
        // merely postponed.
        QCOMPARE(conflicted.conflicts(), 0);
        QCOMPARE(conflicted.title(1), QStringLiteral("Local 1"));
        QCOMPARE(conflicted.title(2), QStringLiteral("Local 2"));
    }

    // Run modally as the main window runs it: the slot returns when the
    // dialog closes and the resolver is forgotten.
    void keepingAllFromCloudInTheModalRun()
    {
        ConflictDialogLibrary conflicted(2);
        QVERIFY(conflicted.download());
        // Built directly because ConflictDialogUi would already set the resolver and show the
        // window, which resolveConflicts() is to do here.
        DocumentConflictResolutionDialog dialog(conflicted.library.store->eventLog(), nullptr);
        QString shown;
        // Queued now, but runs only in the dialog's event loop once resolveConflicts() blocks. The
        // locals captured by reference are still alive then, as this function is waiting.
        QTimer::singleShot(0, &dialog, [&] {
            shown = dialog.findChild<QLabel *>("documentSelectorLabel")->text();
            for (QPushButton *button : dialog.findChildren<QPushButton *>())
                if (button->text() == QLatin1String("Keep remaining 2 from Cloud"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        // A dialog left open fails the test instead of hanging it.
        QTimer::singleShot(20000, &dialog, &QDialog::reject);
        // Returns when the dialog has closed, so the checks below see the final state.
        dialog.resolveConflicts(&conflicted.resolver);
        QCOMPARE(shown, QStringLiteral("Currently viewing document 1 of 2 with conflicts"));
        // Accepted tells a real resolution from the timeout, which would reject the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.resolver(), nullptr);
        QCOMPARE(conflicted.conflicts(), 0);
        QCOMPARE(conflicted.title(1), QStringLiteral("Server 1"));
        QCOMPARE(conflicted.title(2), QStringLiteral("Server 2"));
    }
};

CORVANTA_TEST_CLASS(DocumentConflictResolutionDialogTest)
#include "tst_DocumentConflictResolutionDialog.moc"
