/*
 * Opens the deduplication dialog on hand-made pairs of documents and checks the row order, the
 * initial choice in a row, what a press does to it and the resulting map from imported to existing
 * documents. pair() makes the input, while Shown keeps the dialog open and reaches the widgets set
 * on its table's cells. Clicks go to those widgets, and the outcome is read back from their check
 * boxes and from importedDocumentToDeduplicatedDocument(). The threshold test skips the dialog and
 * asks the model directly.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "PluginServerFixture.h"
#include "wordProcessorIntegration/DeduplicateDialog.h"
#include "wordProcessorIntegration/DuplicateDocumentModel.h"

#include <QCheckBox>
#include <QLabel>
#include <QTableView>

class DeduplicateDialogTest : public QObject
{
    Q_OBJECT

private:
    // The suffixes "cited" and "kept" let a test tell from a cell's text which document of the
    // pair it shows. With withExisting false, existingDocument keeps its default value, which
    // stands for a pair without a match.
    static DuplicateDocumentPair pair(const QString &title, float similarity,
                                      bool withExisting = true)
    {
        DuplicateDocumentPair pair;
        pair.importedDocument = PluginServerFixture::document(title + QStringLiteral(" cited"));
        if (withExisting)
            pair.existingDocument = PluginServerFixture::document(title + QStringLiteral(" kept"));
        pair.similarity = similarity;
        return pair;
    }

    struct Shown
    {
        explicit Shown(const QList<DuplicateDocumentPair> &pairs)
            : dialog(pairs, QStringLiteral("Info"), QStringLiteral("New"), QStringLiteral("Old"))
        {
            dialog.show();
            // The dialog owns the table; this is a borrowed pointer found by object name. If no
            // child has that name it stays null and cell() cannot be used.
            table = dialog.findChild<QTableView *>(QStringLiteral("tableView"));
        }

        // Returns null where the table has no widget set for the index, as in column 1 of a pair
        // without a library document.
        QWidget *cell(int row, int column) const
        {
            return table->indexWidget(table->model()->index(row, column));
        }
        QCheckBox *box(int row, int column) const
        {
            QWidget *editor = cell(row, column);
            return editor ? editor->findChild<QCheckBox *>() : nullptr;
        }
        // Only for cells that hold a widget with a label, since neither lookup is checked here.
        QString cellText(int row, int column) const
        {
            return cell(row, column)->findChild<QLabel *>()->text();
        }
        bool chosen(int row, int column) const { return box(row, column)->isChecked(); }

        DeduplicateDialog dialog;
        QTableView *table = nullptr;
    };

private slots:
    void mostSimilarFirstWithItsChoice()
    {
        PluginServerFixture lib;
        // Passed in ascending order, so Ninety in row 0 shows that the dialog sorts. At 0.9 the
        // row starts on the existing document, at 0.7 on the imported one.
        Shown shown({pair(QStringLiteral("Seventy"), 0.7f), pair(QStringLiteral("Ninety"), 0.9f)});
        QVERIFY(QTest::qWaitForWindowExposed(&shown.dialog, TestTime::scaled(5000)));
        QCOMPARE(shown.table->model()->rowCount(), 2);
        QVERIFY(shown.cellText(0, 0).contains(QStringLiteral("Ninety cited")));
        QVERIFY(shown.cellText(1, 0).contains(QStringLiteral("Seventy cited")));
        QVERIFY(shown.chosen(0, DuplicateDocumentModel::EXISTING_COLUMN));
        QVERIFY(!shown.chosen(0, DuplicateDocumentModel::IMPORTED_COLUMN));
        QVERIFY(shown.chosen(1, DuplicateDocumentModel::IMPORTED_COLUMN));
        QVERIFY(!shown.chosen(1, DuplicateDocumentModel::EXISTING_COLUMN));
        QCOMPARE(shown.table->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("New"));
        QCOMPARE(shown.table->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Old"));
    }

    void thresholdKeepsTheCitedDocument_data()
    {
        QTest::addColumn<float>("similarity");
        QTest::addColumn<int>("column");
        // The bound itself still keeps the imported document. 0.8f is slightly larger than the
        // double 0.8, so comparing the float with a double constant would put this row on the
        // wrong side.
        QTest::newRow("0.8 exactly") << 0.8f << int(DuplicateDocumentModel::IMPORTED_COLUMN);
        QTest::newRow("just above") << 0.81f << int(DuplicateDocumentModel::EXISTING_COLUMN);
    }

    void thresholdKeepsTheCitedDocument()
    {
        QFETCH(float, similarity);
        QFETCH(int, column);
        DuplicateDocumentModel model({pair(QStringLiteral("A"), similarity)}, {}, {});
        QCOMPARE(model.selectedColumn(0), column);
    }

    void pairWithoutLibraryDocumentCannotBeSwitched()
    {
        PluginServerFixture lib;
        const DuplicateDocumentPair lone = pair(QStringLiteral("Lone"), 0.0f, false);
        Shown shown({lone});
        QVERIFY(QTest::qWaitForWindowExposed(&shown.dialog, TestTime::scaled(5000)));
        QVERIFY(!shown.cell(0, 1));
        QVERIFY(shown.table->model()->index(0, 1).data().toString().contains(
                QStringLiteral("<i>No similar documents found</i>")));
        QVERIFY(shown.chosen(0, 0));
        // A press normally swaps the choice, but this row has nothing to swap to, so neither the
        // box nor the cell's free area may change it.
        QTest::mouseClick(shown.box(0, 0), Qt::LeftButton);
        QVERIFY(shown.chosen(0, 0));
        QTest::mouseClick(shown.cell(0, 0), Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(shown.chosen(0, 0));
        QVERIFY(shown.dialog.importedDocumentToDeduplicatedDocument().isEmpty());
    }

    void pressSwapsTheRow_data()
    {
        QTest::addColumn<bool>("onCheckBox");
        QTest::newRow("check box") << true;
        QTest::newRow("free area of the cell") << false;
    }

    void pressSwapsTheRow()
    {
        QFETCH(bool, onCheckBox);
        PluginServerFixture lib;
        const DuplicateDocumentPair low = pair(QStringLiteral("Low"), 0.5f);
        const DuplicateDocumentPair high = pair(QStringLiteral("High"), 0.95f);
        const DuplicateDocumentPair other = pair(QStringLiteral("Other"), 0.6f);
        Shown shown({low, high, other});
        QVERIFY(QTest::qWaitForWindowExposed(&shown.dialog, TestTime::scaled(5000)));
        auto press = [&](int row, int column) {
            if (onCheckBox)
                QTest::mouseClick(shown.box(row, column), Qt::LeftButton);
            else
                QTest::mouseClick(shown.cell(row, column), Qt::LeftButton, {}, QPoint(2, 2));
        };

        // Rows: High (library chosen), Other, Low.
        press(2, DuplicateDocumentModel::EXISTING_COLUMN);
        QVERIFY(shown.chosen(2, 1));
        QVERIFY(!shown.chosen(2, 0));
        press(0, DuplicateDocumentModel::IMPORTED_COLUMN);
        QVERIFY(shown.chosen(0, 0));
        QVERIFY(!shown.chosen(0, 1));
        // The map holds only rows set to the existing document: Low was just switched to it, High
        // was switched away, and Other at 0.6 started on the imported one.
        QHash<Document::Pointer, Document::Pointer> expected {
                {low.importedDocument, low.existingDocument}};
        QCOMPARE(shown.dialog.importedDocumentToDeduplicatedDocument(), expected);

        // Pressing the chosen cell again hands the choice to the other one.
        press(2, DuplicateDocumentModel::EXISTING_COLUMN);
        QVERIFY(shown.chosen(2, 0));
        QVERIFY(shown.dialog.importedDocumentToDeduplicatedDocument().isEmpty());
    }

    void documentTextsAreEscaped()
    {
        PluginServerFixture lib;
        DuplicateDocumentPair unsafe;
        unsafe.importedDocument = PluginServerFixture::document(
                QStringLiteral("<img src=x> & more"), QStringLiteral("<b>Bold</b>"));
        Shown shown({unsafe});
        const QString text = shown.cellText(0, 0);
        QVERIFY2(text.contains(QStringLiteral("&lt;img src=x&gt; &amp; more")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt;")), qPrintable(text));
        // Finding the escaped title does not exclude a second, raw copy in the same label; this
        // check does.
        QVERIFY(!text.contains(QStringLiteral("<img")));
    }
};

CORVANTA_TEST_CLASS(DeduplicateDialogTest)
#include "tst_DeduplicateDialog.moc"
