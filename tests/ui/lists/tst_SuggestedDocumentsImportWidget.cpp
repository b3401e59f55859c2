/*
 * Drives the suggestion list with synthetic clicks and a context-menu event, then reads the
 * outcome back from the model's check states, the widget's index lists and the strings its rows
 * paint. The static helpers build documents, find the table by object name and work the mouse; the
 * slots compare what results. Tests that click call fill() first, because row and menu positions
 * come from a window that is on screen. Each slot builds its own widget, so no state passes from
 * one test to another.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/PaintedTextRecorder.h"
#include "data/Document.h"
#include "ui/lists/SuggestedDocumentsImportWidget.h"
#include "ui/lists/SuggestedDocumentsTableView.h"
#include "ui/widgets/SearchLineEdit.h"
#include "ui/widgets/ThrobberWidget.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>

// The suggested-documents list as a user works it, offscreen: clicks on its
// rows, its context menu, and what its rows paint.
class SuggestedDocumentsImportWidgetTest : public QObject
{
    Q_OBJECT

    static Document::Pointer paper(const QString &title, const QList<QStringList> &authors = {},
                                   const QString &publication = QString(), int year = 0)
    {
        // Empty authors, an empty publication and year 0 leave their fields unset, so a row can be
        // tested with those parts missing.
        Document::Pointer document = Document::create();
        document->setFieldValue(Document::TitleField, title);
        if (!authors.isEmpty())
            document->setFieldValue(Document::AuthorsField, QVariant::fromValue(authors));
        if (!publication.isEmpty())
            document->setFieldValue(Document::PublicationField, publication);
        if (year)
            document->setFieldValue(Document::YearField, year);
        return document;
    }

    static SuggestedDocumentsTableView *table(QWidget *widget)
    {
        return widget->findChild<SuggestedDocumentsTableView *>(
                QStringLiteral("documentsTableView"));
    }

    static QList<int> states(QWidget *widget)
    {
        // One Qt::CheckState per row as an int, top to bottom: 0 unchecked, 1 partially checked, 2
        // checked. An imported row reads as 1.
        QList<int> result;
        QAbstractItemModel *model = table(widget)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            result << model->index(row, 0).data(Qt::CheckStateRole).toInt();
        return result;
    }

    // Three papers, the first already imported.
    static void fill(SuggestedDocumentsImportWidget *widget)
    {
        widget->setDocuments({paper("First"), paper("Second"), paper("Third")});
        // The order matters: the count of 1 picks the first paper, and markAsImported() then turns
        // that pick into the partially checked row 0 the tests start from.
        widget->setTopNDocumentsToImport(1);
        widget->markAsImported();
        widget->resize(600, 400);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget, TestTime::scaled(5000)));
    }

    static void clickRow(SuggestedDocumentsTableView *view, int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(row, 0)).center());
        // Outlasts the double-click interval by 20 ms, so that a second click on the same row
        // counts as a click of its own.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
    }

    static void chooseFromContextMenu(SuggestedDocumentsTableView *view, const QString &text)
    {
        const QPoint position = view->visualRect(view->model()->index(1, 0)).center();
        // The event takes the position twice: in viewport coordinates, since it is sent to the
        // viewport, and in screen coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, position,
                                view->viewport()->mapToGlobal(position));
        // sendEvent() returns only after the handler has, so the steps below need a menu that
        // opens without running its own event loop.
        QApplication::sendEvent(view->viewport(), &event);
        auto *menu = view->findChild<QMenu *>(QStringLiteral("suggestedDocumentsContextMenu"));
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QStringList texts;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            texts << action->text();
            if (action->text() == text)
                chosen = action;
        }
        // Checks the entries and their order. Callers pass one of these two labels, so chosen is
        // set once this holds.
        QCOMPARE(texts, QStringList({"Select All", "Deselect All"}));
        // A real click at the entry's place, in menu coordinates, rather than triggering the
        // action directly. The geometry is asked for only once the menu is visible.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(chosen).center());
        QTRY_VERIFY(!menu->isVisible());
    }

private slots:
    void formCarriesItsParts()
    {
        SuggestedDocumentsImportWidget widget;
        auto *top = widget.findChild<QLabel *>(QStringLiteral("topLabel"));
        QVERIFY(top);
        QCOMPARE(top->text(), QStringLiteral("text goes here"));
        QCOMPARE(top->property("adoptWidgetStyle"), QVariant(false));
        auto *message = widget.findChild<QLabel *>(QStringLiteral("messageLabel"));
        // The widget is never shown here, so isVisible() would be false for every child;
        // isHidden() tells the parts hidden on purpose from the rest.
        QVERIFY(message && message->isHidden());
        QVERIFY(message->wordWrap());
        auto *throbber = widget.findChild<ThrobberWidget *>(QStringLiteral("throbberWidget"));
        QVERIFY(throbber && throbber->isHidden());
        auto *search = widget.findChild<SearchLineEdit *>(QStringLiteral("searchLine"));
        QVERIFY(search && search->isHidden());
        QVERIFY(!widget.isSearchLineEnabled());
        auto *layout = widget.findChild<QVBoxLayout *>(QStringLiteral("verticalLayout"));
        QVERIFY(layout);
        QCOMPARE(layout->spacing(), 20);
        QCOMPARE(layout->contentsMargins(), QMargins(10, 0, 10, 10));
        SuggestedDocumentsTableView *view = table(&widget);
        QVERIFY(view);
        QVERIFY(view->alternatingRowColors());
        QCOMPARE(view->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(!view->showGrid());
        QVERIFY(view->verticalHeader()->isHidden());
        QCOMPARE(view->verticalHeader()->defaultSectionSize(), 40);
        QVERIFY(view->horizontalHeader()->stretchLastSection());
    }

    // A click toggles a row; a row already imported never changes.
    void clicksToggleRows()
    {
        SuggestedDocumentsImportWidget widget;
        fill(&widget);
        SuggestedDocumentsTableView *view = table(&widget);
        QCOMPARE(states(&widget), QList<int>({Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked}));
        clickRow(view, 1);
        QTRY_COMPARE(states(&widget),
                     QList<int>({Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked}));
        // Row indexes count from 0, and the imported row 0 is not among those to import.
        QCOMPARE(widget.documentsToImportIndexes(), QList<int> {1});
        clickRow(view, 1);
        QTRY_COMPARE(states(&widget),
                     QList<int>({Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked}));
        clickRow(view, 0);
        // The expected states already hold before this click, so a retrying compare would pass at
        // once; the fixed wait gives a late change time to show.
        QTest::qWait(50);
        QCOMPARE(states(&widget), QList<int>({Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked}));
        // The history counts rows from 1, with a minus for unchecking: row 1 checked then
        // unchecked gives 2, -2. Neither the pick made in fill() nor the click on the imported row
        // adds an entry.
        QCOMPARE(widget.selectionHistory(), QList<int>({2, -2}));
    }

    void contextMenuSelectsAllOrNone()
    {
        SuggestedDocumentsImportWidget widget;
        fill(&widget);
        SuggestedDocumentsTableView *view = table(&widget);
        chooseFromContextMenu(view, QStringLiteral("Select All"));
        // The imported row stays partially checked through both commands.
        QTRY_COMPARE(states(&widget), QList<int>({Qt::PartiallyChecked, Qt::Checked, Qt::Checked}));
        chooseFromContextMenu(view, QStringLiteral("Deselect All"));
        QTRY_COMPARE(states(&widget),
                     QList<int>({Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked}));
    }

    void rowsShowAuthorsPublicationAndYear_data()
    {
        QTest::addColumn<QStringList>("authorNames");
        QTest::addColumn<QString>("publication");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("line");
        QTest::newRow("all") << QStringList {"Ada Lovelace", "Alan Turing"} << "Nature" << 1999
                             << "Lovelace, Ada; Turing, Alan - Nature (1999)";
        // Three authors are named and the fourth becomes "et al."; with no publication and year 0,
        // the dash and the brackets go too.
        QTest::newRow("four authors")
                << QStringList {"Ada Lovelace", "Alan Turing", "Grace Hopper", "Edsger Dijkstra"}
                << "" << 0 << "Lovelace, Ada; Turing, Alan; Hopper, Grace et al.";
        // Without authors the line still begins with the separator.
        QTest::newRow("no authors") << QStringList() << "Science" << 2020 << " - Science (2020)";
    }

    void rowsShowAuthorsPublicationAndYear()
    {
        QFETCH(QStringList, authorNames);
        QFETCH(QString, publication);
        QFETCH(int, year);
        QFETCH(QString, line);
        QList<QStringList> authors;
        // "Ada Lovelace" becomes {"Ada", "Lovelace"}, which the row paints as "Lovelace, Ada".
        for (const QString &name : authorNames)
            authors << name.split(QLatin1Char(' '));
        SuggestedDocumentsImportWidget widget;
        widget.setDocuments({paper(QStringLiteral("A long title"), authors, publication, year)});
        widget.resize(800, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));

        SuggestedDocumentsTableView *view = table(&widget);
        PaintedTextRecorder recorder(view->viewport()->size());
        view->viewport()->render(&recorder);
        QVERIFY2(recorder.strings().contains(QStringLiteral("A long title")),
                 qPrintable(recorder.strings().join('|')));
        // The list is searched for a whole entry, so the line must be painted as one string and
        // not shortened to fit.
        QVERIFY2(recorder.strings().contains(line), qPrintable(recorder.strings().join('|')));
    }
};

CORVANTA_TEST_CLASS(SuggestedDocumentsImportWidgetTest)
#include "tst_SuggestedDocumentsImportWidget.moc"
