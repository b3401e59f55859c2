/*
 * Runs the dialog that settles sticky notes changed both locally and on the server, and checks
 * which version survives. Conflicts makes three such pairs in a real library and hands them to the
 * resolver; run() opens the dialog modally and plays the clicks inside its event loop. Afterwards
 * the tests read the notes back through the resolver, and two of them reopen the library to see
 * what was stored. Notes are addressed by their index in the resolver's order, which need not be
 * the order they were made in.
 */
#include "common/TestRegistry.h"

#include "ui/NotesLibrary.h"

#include "data/sync/AnnotationSyncConflictResolver.h"
#include "ui/details/NoteEditor.h"
#include "ui/deduplication/StickyNoteConflictResolutionDialog.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// The local time is the older and both lie in the past, so a note's time tells whether it comes
// from one of the versions or was set during the test.
const QDateTime conflictLocalTime(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
const QDateTime conflictServerTime(QDate(2021, 6, 1), QTime(12, 30), Qt::UTC);

} // namespace

// Three sticky notes of one stored document, changed here and on the
// server; the dialog is run as the main window runs it, with clicks.
class StickyNoteConflictResolutionDialogTest : public QObject
{
    Q_OBJECT

    struct Conflicts
    {
        // For i = 1 the local note reads "local 1" in green, and its server version "server 1" in
        // blue on page 2. Both carry the same uuid, the key of the conflict. Text, colour, page
        // and time all differ, so a test can tell which of them were taken over.
        Conflicts()
        {
            hash = library.writePdf(QStringLiteral("paper"));
            document = library.document(library.library(), "Conflicted", {hash});
            QHash<QString, StickyNoteConflictResolver::ConflictData> data;
            for (int i = 1; i <= 3; ++i) {
                const Annotation::Pointer local = library.note(document, hash, i, 100 * i,
                                                               QStringLiteral("local %1").arg(i));
                local->setColor(Annotation::defaultColorValue(Annotation::GreenColor));
                local->setModificationTime(conflictLocalTime);
                const PdfNote::Pointer server = PdfNote::create(
                        PdfPoint(i + 1, QPointF(36, 50)), hash, QStringLiteral("Server Ann"),
                        QDateTime(), conflictServerTime, local->uuid(),
                        QStringLiteral("server %1").arg(i),
                        Annotation::defaultColorValue(Annotation::BlueColor), Annotation::Linked);
                numbers.insert(local->uuid(), i);
                // The cast is unchecked, so library.note() has to return a PdfNote.
                data.insert(
                        local->uuid(),
                        {PdfNote::Pointer(static_cast<PdfNote *>(local.data())), server, document});
            }
            resolver.reset(new AnnotationSyncConflictResolver(data));
            // Taken before anything is resolved, so an index names the same note throughout a
            // test.
            uuids = resolver->conflictingUuids();
        }

        // The number a note was made with; the dialog takes the resolver's order.
        int n(int index) const { return numbers.value(uuids.at(index)); }
        QString localText(int index) const { return QStringLiteral("local %1").arg(n(index)); }
        QString serverText(int index) const { return QStringLiteral("server %1").arg(n(index)); }
        // The server put each note one page further down.
        quint16 serverPage(int index) const { return quint16(n(index) + 1); }

        // The tests also call this after a conflict is resolved, to read the outcome.
        Annotation::Pointer local(int index) const
        {
            return resolver->conflictData(uuids.at(index)).localNote;
        }
        // The note as the next run reads it from the library file.
        Annotation::Pointer reread(int index) { return library.service()->fetch(uuids.at(index)); }

        // Declared first and so destroyed last, after the resolver and the document.
        NotesLibrary library;
        QString hash;
        Document::Pointer document;
        QScopedPointer<AnnotationSyncConflictResolver> resolver;
        QStringList uuids;
        QHash<QString, int> numbers;
    };

    // Runs the dialog modally and the steps inside it; a dialog the steps
    // left open is closed afterwards, and stillOpen tells so.
    static void run(StickyNoteConflictResolutionDialog *dialog,
                    StickyNoteConflictResolver *resolver, const std::function<void()> &steps,
                    bool *stillOpen = nullptr)
    {
        // The steps are queued first because resolve() does not return while the dialog is open;
        // the timer fires in the dialog's event loop. A failed check leaves just the steps, so the
        // closing below is still reached. Code 2 is neither Rejected (0) nor Accepted (1), so a
        // test expecting Accepted fails if its steps did not end the dialog.
        QTimer::singleShot(0, dialog, [dialog, steps, stillOpen] {
            steps();
            // Read before the forced close, which would make it false in every case.
            if (stillOpen)
                *stillOpen = dialog->isVisible();
            if (dialog->isVisible())
                dialog->done(2);
        });
        dialog->resolve(resolver);
    }

    // The dialog must have a label of this object name, as the result is used without a null
    // check.
    static QString label(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QLabel *>(QLatin1String(name))->text();
    }
    // Compares the start of the text, so "Keep Local" does not find "Keep remaining 3 in Local".
    // Null when nothing fits, which lets the tests check the number in a caption by looking for
    // the button.
    static QPushButton *button(QWidget *dialog, const QString &textStart)
    {
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text().startsWith(textStart))
                return button;
        }
        return nullptr;
    }
    // Child order puts the local note's position before the server's.
    static QStringList positions(QWidget *dialog)
    {
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->text().startsWith(QLatin1String("Position:")))
                texts.append(label->text());
        }
        return texts;
    }
    // The first editor shows the local note and the second the server's; the tests rely on that
    // order.
    static QList<NoteEditor *> editors(QWidget *dialog)
    {
        return dialog->findChildren<NoteEditor *>();
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void walksThroughTheNotesOneByOne()
    {
        Conflicts conflicts;
        StickyNoteConflictResolutionDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("StickyNoteConflictResolutionDialog"));
        const QDateTime before = QDateTime::currentDateTimeUtc();
        run(&dialog, conflicts.resolver.data(), [&] {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Annotation Conflicts"));
            QCOMPARE(label(&dialog, "m_selectorLabel"),
                     QStringLiteral("Sticky note 1 of 3 with conflicts"));
            QCOMPARE(label(&dialog, "m_documentLabel"), QStringLiteral("Document: Conflicted"));
            QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("m_previous"))->isEnabled());
            QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_next"))->isEnabled());
            QVERIFY(button(&dialog, QStringLiteral("Keep remaining 3 in Local")));
            QVERIFY(button(&dialog, QStringLiteral("Keep remaining 3 from Cloud")));
            QCOMPARE(editors(&dialog).at(0)->note(), conflicts.local(0)->note());

            // A choice settles the note and moves on to the next one, and the captions then count
            // 3 - 1 = 2 left.
            QTest::mouseClick(button(&dialog, QStringLiteral("Keep Local")), Qt::LeftButton);
            QCOMPARE(label(&dialog, "m_selectorLabel"),
                     QStringLiteral("Sticky note 2 of 3 with conflicts"));
            QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("m_previous"))->isEnabled());
            QVERIFY(button(&dialog, QStringLiteral("Keep remaining 2 in Local")));
            QVERIFY(button(&dialog, QStringLiteral("Keep remaining 2 from Cloud")));

            // The third note from the cloud, then back to the second: the
            // last one left ends the dialog although it is not the last.
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_next")),
                              Qt::LeftButton);
            QTest::mouseClick(button(&dialog, QStringLiteral("Keep Cloud")), Qt::LeftButton);
            // The second note is still open, so settling the third must not end the dialog.
            QVERIFY(dialog.isVisible());
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_previous")),
                              Qt::LeftButton);
            QCOMPARE(label(&dialog, "m_selectorLabel"),
                     QStringLiteral("Sticky note 2 of 3 with conflicts"));
            QTest::mouseClick(button(&dialog, QStringLiteral("Keep Local")), Qt::LeftButton);
        });
        // Accepted shows that the last choice ended the dialog, and not the forced close in run().
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(conflicts.resolver->unresolvedConflicts(), 0);
        const QDateTime after = QDateTime::currentDateTimeUtc();

        for (int i : {0, 1}) {
            const Annotation::Pointer kept = conflicts.local(i);
            QCOMPARE(kept->note(), conflicts.localText(i));
            QCOMPARE(kept->color(false), Annotation::defaultColorValue(Annotation::GreenColor));
            // Keeping the local version stamps the note with the time of the choice, not its old
            // local time. The second on either side leaves room for rounding.
            QVERIFY(kept->modificationTime() >= before.addSecs(-1)
                    && kept->modificationTime() <= after.addSecs(1));
        }
        // Keep Cloud takes text, colour, place and the server's time.
        const Annotation::Pointer fromCloud = conflicts.local(2);
        QCOMPARE(fromCloud->note(), conflicts.serverText(2));
        QCOMPARE(fromCloud->color(false), Annotation::defaultColorValue(Annotation::BlueColor));
        QCOMPARE(fromCloud->position().pageNumber(), conflicts.serverPage(2));
        QCOMPARE(fromCloud->modificationTime(), conflictServerTime);

        // After reopening, the notes are fetched from the library again, so these checks show that
        // the choices were stored and not merely set on the notes in memory.
        conflicts.library.reopen();
        QCOMPARE(conflicts.reread(0)->note(), conflicts.localText(0));
        QCOMPARE(conflicts.reread(1)->note(), conflicts.localText(1));
        const Annotation::Pointer stored = conflicts.reread(2);
        QCOMPARE(stored->note(), conflicts.serverText(2));
        QCOMPARE(stored->color(false), Annotation::defaultColorValue(Annotation::BlueColor));
        QCOMPARE(stored->position().pageNumber(), conflicts.serverPage(2));
        QCOMPARE(stored->modificationTime(), conflictServerTime);
    }

    void keepAllFromCloudTakesOnlyTheUnresolved()
    {
        Conflicts conflicts;
        StickyNoteConflictResolutionDialog dialog;
        run(&dialog, conflicts.resolver.data(), [&] {
            // This note is settled as local first, so the bulk button has two left and must pass
            // over it; all 3 count as resolved in the end.
            QTest::mouseClick(button(&dialog, QStringLiteral("Keep Local")), Qt::LeftButton);
            QTest::mouseClick(button(&dialog, QStringLiteral("Keep remaining 2 from Cloud")),
                              Qt::LeftButton);
        });
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(conflicts.resolver->resolvedConflicts().count(), 3);

        QCOMPARE(conflicts.local(0)->note(), conflicts.localText(0));
        for (int i : {1, 2}) {
            const Annotation::Pointer note = conflicts.local(i);
            QCOMPARE(note->note(), conflicts.serverText(i));
            QCOMPARE(note->position().pageNumber(), conflicts.serverPage(i));
            // Unlike Keep Cloud: the local colour stays, the time is now.
            QCOMPARE(note->color(false), Annotation::defaultColorValue(Annotation::GreenColor));
            QVERIFY(note->modificationTime() > conflictServerTime);
        }
        conflicts.library.reopen();
        QCOMPARE(conflicts.reread(0)->note(), conflicts.localText(0));
        QCOMPARE(conflicts.reread(1)->note(), conflicts.serverText(1));
        QCOMPARE(conflicts.reread(2)->note(), conflicts.serverText(2));
        QCOMPARE(conflicts.reread(2)->color(false),
                 Annotation::defaultColorValue(Annotation::GreenColor));
    }

    void showsPositionsAndAuthors()
    {
        Conflicts conflicts;
        // The last note shown lies at (72, 144) on page 3.
        conflicts.local(2)->setPosition(PdfPoint(3, QPointF(72, 144)));
        StickyNoteConflictResolutionDialog dialog;
        run(&dialog, conflicts.resolver.data(), [&] {
            // A local note without author shows the signed-in user's name.
            QCOMPARE(editors(&dialog).at(0)->author(), QStringLiteral("me"));
            QCOMPARE(editors(&dialog).at(1)->author(), QStringLiteral("Server Ann"));
            QCOMPARE(editors(&dialog).at(0)->note(), conflicts.localText(0));
            QCOMPARE(editors(&dialog).at(1)->note(), conflicts.serverText(0));
            QVERIFY(editors(&dialog).at(0)->isReadOnly() && editors(&dialog).at(1)->isReadOnly());
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_next")),
                              Qt::LeftButton);
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_next")),
                              Qt::LeftButton);
            // Next passes over open conflicts and is disabled at the last note. Nothing is settled
            // in these steps, so run() closes the dialog.
            QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("m_next"))->isEnabled());
            // 36 pt is 1.27 cm: two significant digits.
            QCOMPARE(positions(&dialog),
                     QStringList({QStringLiteral("Position: 2.5 from left and 5.1 from bottom of "
                                                 "page 3"),
                                  QStringLiteral("Position: 1.3 from left and 1.8 from bottom of "
                                                 "page %1")
                                          .arg(conflicts.serverPage(2))}));
        });
    }

    // QtTest calls the test below once per row: confirm is the answer given to the question,
    // escape the way of closing.
    void closingKeepsTheLocalVersionsAfterAsking_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("escape");
        QTest::newRow("yes") << true << false;
        QTest::newRow("no") << false << false;
        // Escape asks the same question as the close button.
        QTest::newRow("Escape, yes") << true << true;
        QTest::newRow("Escape, no") << false << true;
    }

    void closingKeepsTheLocalVersionsAfterAsking()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, escape);
        Conflicts conflicts;
        StickyNoteConflictResolutionDialog dialog;
        QString question;
        bool stillOpen = false;
        run(
                &dialog, conflicts.resolver.data(),
                [&] {
                    // One note settled leaves two, the number the question has to name.
                    QTest::mouseClick(button(&dialog, QStringLiteral("Keep Cloud")),
                                      Qt::LeftButton);
                    // Queued before closing, because the question blocks inside keyClick() or
                    // close() and has to be answered from its own event loop. If no message box is
                    // up, the text stays empty and the comparison below fails.
                    QTimer::singleShot(0, &dialog, [&] {
                        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                        if (!box)
                            return;
                        question = box->text() + QLatin1Char('|') + box->informativeText();
                        box->button(confirm ? QMessageBox::Yes : QMessageBox::No)->click();
                    });
                    if (escape)
                        QTest::keyClick(&dialog, Qt::Key_Escape);
                    else
                        dialog.close();
                },
                &stillOpen);
        QCOMPARE(
                question,
                QStringLiteral("Closing the conflicts dialog will automatically keep<br/>the local "
                               "versions of your 2 remaining unresolved files.|Do you want to "
                               "continue?"));
        // Yes closes the dialog and settles both notes as local, leaving 0 open. No keeps it
        // visible with 2 open; run() then ends it with done(), which must settle nothing.
        QCOMPARE(stillOpen, !confirm);
        QCOMPARE(conflicts.resolver->unresolvedConflicts(), confirm ? 0 : 2);
        // The earlier cloud choice stands whichever answer is given, and the second note has its
        // local text in both cases.
        QCOMPARE(conflicts.local(0)->note(), conflicts.serverText(0));
        QCOMPARE(conflicts.local(1)->note(), conflicts.localText(1));
    }

    void noConflictShowsNothing()
    {
        NotesLibrary library;
        AnnotationSyncConflictResolver resolver({});
        StickyNoteConflictResolutionDialog dialog;
        // Called without run(): no steps are queued that could close a dialog, so resolve() has to
        // return by itself. Rejected is the result a QDialog starts with.
        dialog.resolve(&resolver);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
};

CORVANTA_TEST_CLASS(StickyNoteConflictResolutionDialogTest)
#include "tst_StickyNoteConflictResolutionDialog.moc"
