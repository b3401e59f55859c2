/*
 * Opens the dialog on files of known sizes and checks the wording, the layout, the sorting and the
 * decision it reports. The dialog is shown without blocking, so a test clicks and then looks at
 * the result in plain sequence. What the user decided is read from a spy on the import signal,
 * which carries the files and the "do not ask again" flag. That signal also separates a refusal
 * from closing the window, as both end with the same dialog result.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/ItemCheckBoxClick.h"

#include "ui/dialogs/ImportFolderPdfsDialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// The offer of a folder's other PDFs, driven offscreen with clicks on its
// buttons and on the check boxes of its file table, over files in a
// temporary folder.
class ImportFolderPdfsDialogTest : public QObject
{
    Q_OBJECT

    template<typename Widget>
    static Widget *part(QWidget *dialog, const char *name)
    {
        // A missing name is printed before the null goes back, so the log tells which part of the
        // dialog was asked for.
        auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
        if (!widget)
            qWarning("No widget %s", name);
        return widget;
    }
    static QPushButton *importButton(QWidget *dialog)
    {
        return part<QPushButton>(dialog, "importButton");
    }
    static QTableView *table(QWidget *dialog) { return part<QTableView>(dialog, "filesTableView"); }

    // Files of the given sizes named file0.pdf, file1.pdf, ...
    QList<QFileInfo> writeFiles(const QList<int> &sizes)
    {
        QList<QFileInfo> files;
        for (int index = 0; index < sizes.size(); ++index) {
            // The names repeat from call to call. A later test writes over the files of an earlier
            // one, and opening for writing cuts them to the new size.
            const QString path = m_dir.filePath(QStringLiteral("file%1.pdf").arg(index));
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // Filler bytes, not a real PDF: these tests look at names and sizes.
            file.write(QByteArray(sizes.at(index), 'x'));
            // QFileInfo caches what it reads, so its size should not be asked for here, while the
            // file is still open and may hold unwritten bytes. It closes at the end of this round.
            files.append(QFileInfo(path));
        }
        return files;
    }

    // Clicks and geometry checks need a window that is really on screen. A failing QVERIFY leaves
    // just this helper; the test is marked as failed but goes on.
    static void show(QWidget *dialog)
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, TestTime::scaled(5000)));
    }

    static void clickCheckBox(QTableView *view, int row)
    {
        // The check boxes are in column 0. The row counts in the view's own order, which need not
        // be the order of the file list.
        clickItemCheckBox(view, view->model()->index(row, 0));
    }

    static QStringList names(const QList<QFileInfo> &files)
    {
        QStringList result;
        for (const QFileInfo &file : files)
            result << file.fileName();
        return result;
    }

private slots:
    // Lets QSignalSpy record the file list as a QVariant. It runs before each test, and
    // registering the same name again changes nothing.
    void init() { qRegisterMetaType<QList<QFileInfo>>("QList<QFileInfo>"); }

    void questionAndButtonCountTheFiles_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("button");
        QTest::newRow("one") << 1 << "Would you like to import 1 other PDF file from this folder?"
                             << "Import 1 File";
        QTest::newRow("three") << 3
                               << "Would you like to import 3 other PDF files from this folder?"
                               << "Import 3 Files";
    }

    void questionAndButtonCountTheFiles()
    {
        QFETCH(int, count);
        QFETCH(QString, question);
        QFETCH(QString, button);
        ImportFolderPdfsDialog dialog;
        // Makes count files of 100 bytes each: a count of 3 gives the sizes 100, 100, 100.
        dialog.setFilesList(writeFiles(QVector<int>(count, 100).toList()));
        show(&dialog);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Import additional PDFs from folder"));
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QCOMPARE(part<QLabel>(&dialog, "mainTextLabel")->text(), question);
        QCOMPARE(importButton(&dialog)->text(), button);
        QVERIFY(importButton(&dialog)->isEnabled());
        QVERIFY(importButton(&dialog)->isDefault());
        // The table waits behind its button.
        QVERIFY(!table(&dialog)->isVisible());
        QCOMPARE(part<QPushButton>(&dialog, "showHideFilesButton")->text(),
                 QStringLiteral("Show Files"));
        // The table is filled although it is still hidden.
        QCOMPARE(table(&dialog)->model()->rowCount(), count);
    }

    // Every box unticked leaves nothing to import; one ticked again is
    // what the decision carries.
    void tickedFilesDriveTheImportButton()
    {
        const QList<QFileInfo> files = writeFiles({10, 20, 30});
        ImportFolderPdfsDialog dialog;
        dialog.setFilesList(files);
        QSignalSpy decisions(&dialog, &ImportFolderPdfsDialog::import);
        show(&dialog);
        QTest::mouseClick(part<QPushButton>(&dialog, "showHideFilesButton"), Qt::LeftButton);
        // The boxes can be clicked once the table has been laid out and shown.
        QTRY_VERIFY(table(&dialog)->isVisible());

        QTableView *view = table(&dialog);
        // The files start out ticked, so one click on each row unticks them all.
        for (int row = 0; row < 3; ++row)
            clickCheckBox(view, row);
        // With nothing ticked the button drops the number from its text as well as being disabled.
        QCOMPARE(importButton(&dialog)->text(), QStringLiteral("Import Files"));
        QVERIFY(!importButton(&dialog)->isEnabled());

        clickCheckBox(view, 1);
        QCOMPARE(importButton(&dialog)->text(), QStringLiteral("Import 1 File"));
        QVERIFY(importButton(&dialog)->isEnabled());
        // The name is taken from the table, because row 1 need not hold file1.pdf.
        const QString ticked = view->model()->index(1, 0).data().toString();

        QTest::mouseClick(importButton(&dialog), Qt::LeftButton);
        QCOMPARE(decisions.count(), 1);
        QCOMPARE(names(decisions.at(0).at(0).value<QList<QFileInfo>>()), QStringList {ticked});
        // The second argument is the "do not ask again" flag, untouched here.
        QCOMPARE(decisions.at(0).at(1).toBool(), false);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }

    void refusingReportsNothingToImport_data()
    {
        QTest::addColumn<bool>("dontAskAgain");
        QTest::newRow("ask again") << false;
        QTest::newRow("do not ask again") << true;
    }

    void refusingReportsNothingToImport()
    {
        QFETCH(bool, dontAskAgain);
        ImportFolderPdfsDialog dialog;
        dialog.setFilesList(writeFiles({10, 20}));
        QSignalSpy decisions(&dialog, &ImportFolderPdfsDialog::import);
        show(&dialog);
        auto *box = part<QCheckBox>(&dialog, "dontAskAgainCheckBox");
        QCOMPARE(box->text(), QStringLiteral("Do not ask me about this folder again"));
        QVERIFY(!box->isChecked());
        // The box has to be set before the button below, since that click sends the decision along
        // with the flag.
        if (dontAskAgain)
            QTest::mouseClick(box, Qt::LeftButton);

        QTest::mouseClick(part<QPushButton>(&dialog, "notNowButton"), Qt::LeftButton);
        QCOMPARE(decisions.count(), 1);
        // A refusal is still a decision: the signal comes, with an empty list.
        QVERIFY(decisions.at(0).at(0).value<QList<QFileInfo>>().isEmpty());
        QCOMPARE(decisions.at(0).at(1).toBool(), dontAskAgain);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    // Closing the window is no decision.
    void escapeClosesWithoutDecision()
    {
        ImportFolderPdfsDialog dialog;
        dialog.setFilesList(writeFiles({10}));
        QSignalSpy decisions(&dialog, &ImportFolderPdfsDialog::import);
        show(&dialog);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The result is Rejected as after "not now", but no signal was sent, so the flag is not
        // reported either.
        QCOMPARE(decisions.count(), 0);
    }

    void windowFollowsTheTable()
    {
        ImportFolderPdfsDialog dialog;
        dialog.setFilesList(writeFiles({10, 20, 30}));
        show(&dialog);
        // Kept as the size the window must return to once the table is hidden again.
        const QSize hiddenSize = dialog.size();
        auto *toggle = part<QPushButton>(&dialog, "showHideFilesButton");
        // The table alone is at least 400 high, as checked below, so a lower window cannot be
        // keeping room for it.
        QVERIFY(hiddenSize.height() < 400);
        // Without the table the button stands under the question, past the
        // icon; with it, at the table's edge.
        const auto left
                = [&dialog](QWidget *widget) { return widget->mapTo(&dialog, QPoint()).x(); };
        auto *icon = part<QLabel>(&dialog, "iconLabel");
        // Works out the positions anew at each call, so it serves before and after the toggling.
        // With an icon at 10 that is 48 wide and a question at 70, the button's left edge must lie
        // from 58 to 70.
        const auto underTheQuestion = [&] {
            return left(toggle) >= left(icon) + icon->width()
                    && left(toggle) <= left(part<QLabel>(&dialog, "mainTextLabel"));
        };
        QVERIFY(underTheQuestion());

        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggle->text(), QStringLiteral("Hide Files"));
        // The layout may settle a little after the click, so the new size is waited for.
        QTRY_VERIFY(dialog.height() > hiddenSize.height());
        QTableView *view = table(&dialog);
        QVERIFY(view->isVisible());
        QVERIFY(view->width() >= 500);
        QVERIFY(view->height() >= 400);
        QTRY_COMPARE(left(toggle), left(view));
        // The whole table lies inside the window.
        QVERIFY(dialog.rect().contains(QRect(view->mapTo(&dialog, QPoint(0, 0)), view->size())));

        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(toggle->text(), QStringLiteral("Show Files"));
        // Exactly the old size: a window that kept some of the added height would fail here.
        QTRY_COMPARE(dialog.size(), hiddenSize);
        QVERIFY(!view->isVisible());
        QVERIFY(underTheQuestion());
    }

    // Sizes sort by their bytes: as text "2 KB" would come before "900 B".
    void sizesSortByNumber()
    {
        ImportFolderPdfsDialog dialog;
        // Shown as "900 B", "2 KB" and "10 B". Sorted as text they would run "10 B", "2 KB", "900
        // B".
        dialog.setFilesList(writeFiles({900, 2048, 10}));
        dialog.setFilesTableVisibility(true);
        show(&dialog);
        QTableView *view = table(&dialog);
        QHeaderView *header = view->horizontalHeader();
        // The middle of the size column's header: with a left edge at 200 and a width of 80 the
        // click lands at 240, well away from the edges that resize a column.
        const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
        // The header is a scroll area, so its mouse events go to the viewport and the position
        // counts from there.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, header->height() / 2));
        QStringList shown;
        for (int row = 0; row < 3; ++row)
            shown << view->model()->index(row, 1).data().toString();
        // Which direction the first click gives is left open; a descending list is turned round,
        // and the test checks the order by size alone.
        if (header->sortIndicatorOrder() == Qt::DescendingOrder)
            std::reverse(shown.begin(), shown.end());
        QCOMPARE(shown, QStringList({"10 B", "900 B", "2 KB"}));
    }

private:
    // One folder for all tests of the class; files stay in it between tests, but a dialog is given
    // just the list its test wrote.
    QTemporaryDir m_dir;
};

// As the class is declared in a .cpp file, its meta-object code is included right below.
CORVANTA_TEST_CLASS(ImportFolderPdfsDialogTest)
#include "tst_ImportFolderPdfsDialog.moc"
