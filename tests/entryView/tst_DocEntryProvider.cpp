/*
 * Tests the provider that feeds documents to the entry table, and the cell and header delegates it
 * uses. The provider tests put documents into a store, from where they pass through the documents
 * model and a sort/filter proxy to the provider and on to a table. Some tests start the shown
 * table and wait for its rows, while others call the provider directly and read the proxy's sort
 * column to see whether it sorted. Paint configurations are written to the documents folder, and
 * that has to happen before the provider is made. The delegate tests at the end need neither store
 * nor provider.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "data/DocumentFile.h"
#include "data/DocumentMapper.h"
#include "data/DocumentsModel.h"
#include "data/Group.h"
#include "entryView/BasicCellDelegate.h"
#include "entryView/BasicHeaderDelegate.h"
#include "entryView/ButtonCellDelegate.h"
#include "entryView/CheckboxCellDelegate.h"
#include "entryView/DocEntryProvider.h"
#include "entryView/EntryController.h"
#include "entryView/EntryModel.h"
#include "entryView/EntryQuery.h"
#include "entryView/EntryView.h"
#include "shared/settings/Locations.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

namespace {

// The paint configuration where the program's resource lookup finds it;
// removed again when the test ends.
class PaintConfigFile
{
public:
    // Create it before the DocumentList that should use it. A file already at that path is
    // overwritten.
    explicit PaintConfigFile(const QByteArray &content)
        : m_path(Locations::documentsLocation() + QLatin1Char('/')
                 + QLatin1String(PAINT_CONFIG_FILE_NAME))
    {
        // Being local, the file is closed when the constructor ends, so the content is on disk
        // before a provider looks for it.
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    // Runs on an early return from a failed check too, so the configuration does not leak into the
    // next test.
    ~PaintConfigFile() { QFile::remove(m_path); }

private:
    QString m_path;
};

// Makes a document that is not in a store yet. The date matters because a started list shows the
// newest document first, so it decides the row.
Document::Pointer listDocument(const QString &title, const QDateTime &added)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::TitleField, title);
    document->setFieldValue(DocumentEnums::AddedField, added);
    return document;
}

// A shown entry table over the provider, the real documents model of a
// store and a sort/filter proxy standing in for the search filter.
struct DocumentList
{
    DocumentList()
    {
        model.reset(new DocumentsModel(library.store.data()));
        filter.setSourceModel(model.data());
        filter.setSortRole(DocumentsModel::SortRole);
        // The provider belongs to the window, as does the controller below; the destructor depends
        // on this.
        provider = new DocEntryProvider(model.data(), &filter, &window);
        window.resize(700, 400);
        controller = new EntryController(&window);
        controller->view()->setGeometry(0, 0, 700, 400);
        // As a window does: the table listens before the store's rows arrive.
        controller->setProvider(provider);
        window.show();
    }
    // The controller has to go first. Left to the window, the children would be deleted in the
    // order they were added, the provider before the controller that was set up on it.
    ~DocumentList() { delete controller; }

    bool start()
    {
        if (!QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)))
            return false;
        // Rows reach the table through the event loop, so this waits. The target is the filter's
        // own count, which makes an empty store work as well: 0 equals 0 at once.
        const bool ok = TestTime::waitFor(
                [this] { return controller->model()->rowCount() == filter.rowCount(); });
        if (!ok)
            qWarning() << "rows" << controller->model()->rowCount() << filter.rowCount();
        return ok;
    }

    // The rectangle is in viewport coordinates, and empty for an index that does not exist.
    QRect cell(int row, int column) const
    {
        return controller->view()->visualRect(controller->model()->index(row, column));
    }
    // Finds the visible widget of type W whose centre lies in the cell, or null. Widget geometry
    // is relative to the parent, so the match works for direct children of the viewport. Widgets
    // are placed while cells are painted, so callers wait for the first one with QTRY_VERIFY.
    template<class W>
    W *widgetIn(int row, int column) const
    {
        const QRect rect = cell(row, column);
        for (W *widget : controller->view()->findChildren<W *>()) {
            // A hidden widget may still have the geometry of a cell it served earlier, so it must
            // not count.
            if (widget->isVisible() && rect.contains(widget->geometry().center()))
                return widget;
        }
        return nullptr;
    }

    // Members are destroyed in reverse order: window, filter, model, then library. Each one uses
    // something declared above it, so keep this order.
    TestLibraryStore library;
    QScopedPointer<DocumentsModel> model;
    QSortFilterProxyModel filter;
    QWidget window;
    DocEntryProvider *provider = nullptr;
    EntryController *controller = nullptr;
};

} // namespace

// Every test builds its own DocumentList and with it a new store, so documents do not carry over
// from one test to the next.
class DocEntryProviderTest : public QObject
{
    Q_OBJECT

private slots:
    void columnsAreFixed()
    {
        DocumentList list;
        const QVector<EntryColumnInfo> columns = list.provider->getAllAvailableColumns();
        QStringList ids;
        QList<int> flags;
        for (const EntryColumnInfo &column : columns) {
            ids << column.id;
            flags << column.flags;
            QCOMPARE(column.headerDelegateName, QStringLiteral("basicHeader"));
        }
        // The other tests address columns by these positions: 0 is the favourite box, 3 authors, 4
        // title and 7 the added date.
        QCOMPARE(ids,
                 QStringList({"fav", "read", "pdf", "authors", "title", "year", "publishedIn",
                              "added", "lastRead"}));
        QCOMPARE(flags, QList<int>({15, 15, 15, 18, 22, 18, 18, 82, 18}));
        QCOMPARE(columns.at(0).cellDelegateName, QStringLiteral("checkboxCell"));
        QCOMPARE(columns.at(2).cellDelegateName, QStringLiteral("buttonCell"));
        QCOMPARE(columns.at(4).cellDelegateName, QStringLiteral("basicCell"));
        QCOMPARE(columns.at(4).title, QStringLiteral("Title"));
        QVERIFY(columns.at(0).title.isEmpty());
        QCOMPARE(list.provider->columnForField(DocumentEnums::AddedField), 7);
        // A field without a column gives -1.
        QCOMPARE(list.provider->columnForField(DocumentEnums::UuidField), -1);
    }

    void paintConfigurationSetsSizesMarginsAndAlignment_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QSize>("authorsSize");
        QTest::addColumn<bool>("authorsRight");

        // The expected margin is one less than the configured one, with 0 as the floor: 5 gives 4,
        // while 1 and 0 both give 0. Without a width in the configuration, the authors column is
        // expected to be 24 wide.
        QTest::newRow("margin 5") << QByteArray(R"({"text-cell-internal-margin": 5})") << 4
                                  << QSize(24, 30) << false;
        QTest::newRow("margin 0") << QByteArray(R"({"text-cell-internal-margin": 0})") << 0
                                  << QSize(24, 30) << false;
        QTest::newRow("margin 1") << QByteArray(R"({"text-cell-internal-margin": 1})") << 0
                                  << QSize(24, 30) << false;
        // The column's own width of 120 replaces the 24, the height stays 30, and "Right" counts
        // despite its capital letter.
        QTest::newRow("no margin, right aligned")
                << QByteArray(R"({"authors": {"align": "Right", "width": 120}})") << 0
                << QSize(120, 30) << true;
        // The configured default of 50 applies because authors has no width of its own. Centring
        // must not be reported as right alignment.
        QTest::newRow("default width")
                << QByteArray(R"({"default-column-width": 50, "authors": {"align": "center"}})")
                << 0 << QSize(50, 30) << false;
    }

    void paintConfigurationSetsSizesMarginsAndAlignment()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, margin);
        QFETCH(QSize, authorsSize);
        QFETCH(bool, authorsRight);

        // Declared before the list, so the file is there when the provider is made and is removed
        // only after the list is gone.
        PaintConfigFile file(config);
        DocumentList list;
        const QVector<EntryColumnInfo> columns = list.provider->getAllAvailableColumns();
        QCOMPARE(columns.at(3).sizeHint, authorsSize);
        for (int column = 0; column < columns.size(); ++column) {
            // The cast is unchecked and relies on "basicCell" producing a BasicCellDelegate for
            // whichever column is asked.
            auto *cell = static_cast<BasicCellDelegate *>(
                    list.provider->createCellDelegate(QStringLiteral("basicCell"), column));
            QVERIFY(cell);
            QCOMPARE(cell->margins(), QMargins(margin, margin, margin, margin));
            auto *header = static_cast<BasicHeaderDelegate *>(
                    list.provider->createHeaderDelegate(QStringLiteral("basicHeader"), column));
            QVERIFY(header);
            // Only authors, column 3, is configured in the data, so its alignment must not spill
            // over to another column.
            QCOMPARE(header->alignRight(), column == 3 && authorsRight);
            QCOMPARE(cell->alignRight(), column == 3 && authorsRight);
        }
        // Delegate names are case sensitive: a capital B gives no delegate.
        QVERIFY(!list.provider->createCellDelegate(QStringLiteral("BasicCell"), 3));
    }

    // Every section's title is drawn by the configured header delegates,
    // the sorted one (which also shows the sort arrow) included.
    void configuredHeadersDrawEveryTitle()
    {
        // An empty object is still a valid configuration, so the configured delegates are used,
        // unlike with the broken ones further down.
        PaintConfigFile file(QByteArray("{}"));
        DocumentList list;
        QVERIFY(list.start());
        QHeaderView *header = list.controller->view()->horizontalHeader();
        // Waits until the table shows its initial sort, by the added date, so that the arrow is in
        // the picture.
        QTRY_COMPARE(header->sortIndicatorSection(), 7);
        const QImage image = header->grab().toImage();
        // Sampled near the lower left corner of the sorted section, clear of the title, as the
        // lightness to compare with.
        const QColor background
                = image.pixelColor(header->sectionViewportPosition(7) + 4, image.height() - 3);
        for (int section : {3, 4, 7}) {
            const int left = header->sectionViewportPosition(section);
            // Only the left half is scanned, less two pixels at the left, top and bottom, so that
            // section borders are not taken for text.
            const int width = header->sectionSize(section) / 2;
            // Guards the scan below: in a very narrow section there would be hardly any pixels to
            // look at.
            QVERIFY2(width > 10, qPrintable(QString::number(section)));
            int inked = 0;
            for (int x = left + 2; x < left + width; ++x) {
                for (int y = 2; y < image.height() - 2; ++y) {
                    const QColor pixel = image.pixelColor(x, y);
                    // The difference counts in both directions, so light text on dark passes too.
                    // With a background lightness of 240, a pixel must be below 160 to count.
                    if (qAbs(pixel.lightness() - background.lightness()) > 80)
                        ++inked;
                }
            }
            QVERIFY2(inked > 10,
                     qPrintable(
                             QStringLiteral("section %1: %2 dark pixels").arg(section).arg(inked)));
        }
    }

    // The program's own configuration: every column has its width, the
    // three columns without a title show an icon in their headers.
    void shippedConfigurationGivesWidthsAndHeaderIcons()
    {
        // No PaintConfigFile here, so the lookup ends at the configuration that comes with the
        // program.
        DocumentList list;
        const QVector<EntryColumnInfo> columns = list.provider->getAllAvailableColumns();
        for (int column = 0; column < columns.size(); ++column) {
            QVERIFY2(columns.at(column).sizeHint.width() > 0, qPrintable(columns.at(column).id));
            auto *header = static_cast<BasicHeaderDelegate *>(
                    list.provider->createHeaderDelegate(QStringLiteral("basicHeader"), column));
            QVERIFY(header);
            // Checks both directions: a column without a title must have an icon, and a column
            // with a title must not have one.
            QCOMPARE(!header->icon().isNull(), columns.at(column).title.isEmpty());
        }
        QVERIFY(columns.at(4).sizeHint.width() > columns.at(0).sizeHint.width());
    }

    void brokenConfigurationLeavesStandardPainting_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::newRow("broken") << QByteArray("{\"authors\": ");
        // Well-formed JSON, but an array at the top level where an object is needed.
        QTest::newRow("not an object") << QByteArray("[1, 2]");
    }

    // A configuration in the documents folder goes before the program's.
    void brokenConfigurationLeavesStandardPainting()
    {
        QFETCH(QByteArray, config);
        PaintConfigFile file(config);
        DocumentList list;
        for (const EntryColumnInfo &column : list.provider->getAllAvailableColumns())
            QCOMPARE(column.sizeHint, QSize(-1, -1));
        // Without delegates the table paints these columns itself, so null is the right answer
        // here and not an error.
        QVERIFY(!list.provider->createHeaderDelegate(QStringLiteral("basicHeader"), 3));
        QVERIFY(!list.provider->createCellDelegate(QStringLiteral("basicCell"), 3));

        list.library->groupFromId(0)->addDocuments(
                {listDocument(QStringLiteral("Alone"), QDateTime::currentDateTime())});
        // The event loop does not run in this test, so the provider is told to look at the count
        // again. Entries must be served even when the configuration is unusable.
        list.provider->refreshEntryCount();
        QCOMPARE(list.provider->getEntry(0).data(4), QStringLiteral("Alone"));
    }

    // The filter's sort column is the probe here. sort(-1) clears it, and if it is still -1 after
    // a call, the provider did not sort.
    void grownCountResortsOnlyWhileVisible()
    {
        DocumentList list;
        const QDateTime now = QDateTime::currentDateTime();
        list.library->groupFromId(0)->addDocuments(
                {listDocument(QStringLiteral("B"), now.addDays(-2))});

        EntryQuery query;
        query.setViewVisible(true);
        // Column 4 is the title as the table counts columns. The model numbers its columns on its
        // own, so the check below asks the model for the title's position.
        query.setSortInfo(4, true);
        list.provider->processQuery(&query);
        QCOMPARE(list.filter.sortColumn(), list.model->columnForField(DocumentEnums::TitleField));
        list.provider->getEntry(0);
        QVERIFY(list.provider->getEntry(0).isValid());

        // The same sort again does not sort the filter again.
        list.filter.sort(-1);
        list.provider->processQuery(&query);
        QCOMPARE(list.filter.sortColumn(), -1);

        // A grown count sorts and invalidates every entry.
        list.library->groupFromId(0)->addDocuments(
                {listDocument(QStringLiteral("A"), now.addDays(-1))});
        QSignalSpy changed(list.provider, &EntryProvider::entriesChanged);
        list.provider->refreshEntryCount();
        QCOMPARE(list.filter.sortColumn(), list.model->columnForField(DocumentEnums::TitleField));
        // First row and number of rows: both entries are invalidated, because A now stands where B
        // was.
        QCOMPARE(changed.last(), QVariantList({0, 2}));
        // A was added later, so it can be in row 0 only through the ascending sort by title.
        QCOMPARE(list.provider->getEntry(0).data(4), QStringLiteral("A"));

        // Nothing changed: nothing emitted.
        changed.clear();
        list.provider->refreshEntryCount();
        QCOMPARE(changed.count(), 0);

        // Hidden: not sorted.
        query.setViewVisible(false);
        // The provider learns from this query that the view is hidden, so it has to come before
        // the next document is added.
        list.provider->processQuery(&query);
        list.filter.sort(-1);
        list.library->groupFromId(0)->addDocuments({listDocument(QStringLiteral("C"), now)});
        list.provider->refreshEntryCount();
        QCOMPARE(list.filter.sortColumn(), -1);
    }

    // The view hidden, as when another view of the window takes over the
    // list they share, with no query delivered since it showed: a change
    // of the list no longer sorts it by the hidden view's column. Shown
    // again, it sorts the list as before.
    void aHiddenViewNoLongerSortsTheSharedList()
    {
        DocumentList list;
        const QDateTime now = QDateTime::currentDateTime();
        list.library->groupFromId(0)->addDocuments(
                {listDocument(QStringLiteral("B"), now.addDays(-2))});
        QVERIFY(list.start());
        // Called by hand, so that the sort can be checked at once without waiting for the event
        // loop.
        list.controller->sortColumnChanged(4, true);
        list.controller->queryModified();
        const int titleColumn = list.model->columnForField(DocumentEnums::TitleField);
        QCOMPARE(list.filter.sortColumn(), titleColumn);

        // No query follows the hiding, so the provider has to notice it without one. That is the
        // difference from the previous test, where a query carried the news.
        list.controller->view()->hide();
        list.filter.sort(-1);
        list.library->groupFromId(0)->addDocuments(
                {listDocument(QStringLiteral("A"), now.addDays(-1))});
        list.provider->refreshEntryContents();
        QCOMPARE(list.filter.sortColumn(), -1);

        list.controller->view()->show();
        // No new sort is requested, so the provider must have kept the title column while the view
        // was hidden.
        list.provider->refreshEntryContents();
        QCOMPARE(list.filter.sortColumn(), titleColumn);
    }

    // Rows of a real store in a shown table: entries, boxes and buttons.
    void rowsOfTheStoreInTheShownTable()
    {
        DocumentList list;
        const QDateTime now = QDateTime::currentDateTime();
        Document::Pointer withFile = listDocument(QStringLiteral("With file"), now);
        withFile->setFiles({DocumentFile(QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
                                         QUrl::fromLocalFile(QStringLiteral("/tmp/paper.pdf")))});
        // One day older than the other document, which puts it in row 1 under the initial sort.
        Document::Pointer plain = listDocument(QStringLiteral("Plain"), now.addDays(-1));
        list.library->groupFromId(0)->addDocuments({withFile, plain});
        QVERIFY(list.start());
        QCOMPARE(list.controller->model()->rowCount(), 2);

        // Out of range on either side: the same invalid entry.
        QVERIFY(!list.provider->getEntry(-1).isValid());
        // Compares addresses, not contents. With two rows, row 2 is the first one past the end.
        QCOMPARE(&list.provider->getEntry(-1), &list.provider->getEntry(2));

        // Newest first: the document with a file is row 0.
        const int pdf = list.provider->columnForField(DocumentEnums::AttachmentIconField);
        QCOMPARE(list.provider->documentForRow(0), withFile);
        QTRY_VERIFY(list.widgetIn<QPushButton>(0, pdf));
        // Has meaning only after the wait above: once row 0 has its button the table has been
        // painted, so a button in row 1 would be there as well.
        QVERIFY(!list.widgetIn<QPushButton>(1, pdf));

        // The attachment button opens its document's file; other columns nothing.
        QSignalSpy opened(list.provider, &DocEntryProvider::openFile);
        QTest::mouseClick(list.widgetIn<QPushButton>(0, pdf), Qt::LeftButton);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.first().at(0).value<Document::Pointer>(), withFile);
        // Column 3 is authors. The call goes straight to the provider, since that column has no
        // button to click.
        list.provider->delegateButtonPushed(0, 3);
        QCOMPARE(opened.count(), 1);

        // A click on the favourite box reaches the document and the file.
        const int fav = list.provider->columnForField(DocumentEnums::FavouriteField);
        QTRY_VERIFY(list.widgetIn<QCheckBox>(1, fav));
        QTest::mouseClick(list.widgetIn<QCheckBox>(1, fav), Qt::LeftButton);
        QTRY_VERIFY(plain->fieldValue<bool>(DocumentEnums::FavouriteField));
        // Reads the database itself, to prove that the click went further than the document in
        // memory. The flag is stored as text, so the comparison is with "true".
        QTRY_COMPARE(list.library
                             .one(QStringLiteral("SELECT %1 FROM Documents WHERE id = %2")
                                          .arg(DocumentMapper::fieldColumnName(
                                                  DocumentEnums::FavouriteField))
                                          .arg(list.library->idFromDocument(plain)))
                             .toString(),
                     QStringLiteral("true"));

        // Written entries: only an exact "yes" sets a box, and the views learn
        // of it through the change signal rather than the return value.
        const auto entryWithFavourite = [&](const QString &value) {
            // Starts from the current texts of row 0 and changes only the favourite, so the other
            // columns are written back with what they already hold.
            QStringList texts = list.provider->getEntry(0).data();
            texts[fav] = value;
            Entry entry;
            entry.init(texts, QIcon(), 0);
            return entry;
        };
        QVERIFY(!list.provider->setEntry(0, entryWithFavourite(QStringLiteral("yes"))));
        QVERIFY(withFile->fieldValue<bool>(DocumentEnums::FavouriteField));
        // The box was set just before, so this shows that "Yes" clears it and is not merely
        // ignored. The checkbox delegate is more lenient when it displays a value and accepts any
        // case.
        QVERIFY(!list.provider->setEntry(0, entryWithFavourite(QStringLiteral("Yes"))));
        QVERIFY(!withFile->fieldValue<bool>(DocumentEnums::FavouriteField));
    }

    void dropsAndDrags()
    {
        DocumentList list;
        Document::Pointer document
                = listDocument(QStringLiteral("Paper"), QDateTime::currentDateTime());
        list.library->groupFromId(0)->addDocuments({document});
        list.provider->refreshEntryCount();

        QMimeData text;
        // The link is given as plain text and not as a URL list, so the provider has to find it in
        // the text.
        text.setText(QStringLiteral("https://example.org/paper.pdf"));
        // Row and column -1 with an invalid index is how Qt reports a drop that is not on an item.
        QVERIFY(list.provider->canDropMimeData(&text, Qt::CopyAction, -1, -1, QModelIndex()));
        QSignalSpy dropped(list.provider, &DocEntryProvider::urlsDropped);
        QVERIFY(list.provider->dropMimeData(&text, Qt::CopyAction, -1, -1, QModelIndex()));
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.first().at(0).value<QList<QUrl>>(),
                 QList<QUrl>({QUrl(QStringLiteral("https://example.org/paper.pdf"))}));
        QCOMPARE(dropped.first().at(1).toString(), QStringLiteral("FolderDocumentsFilter"));

        QMimeData nothing;
        nothing.setText(QStringLiteral("no link here"));
        QVERIFY(!list.provider->dropMimeData(&nothing, Qt::CopyAction, -1, -1, QModelIndex()));
        // The same text was accepted with a copy action, so the refusal comes from the action
        // alone.
        QVERIFY(!list.provider->dropMimeData(&text, Qt::IgnoreAction, -1, -1, QModelIndex()));
        // Neither refused drop may emit the signal.
        QCOMPARE(dropped.count(), 1);

        // Row 0 is given twice and row 7 does not exist, yet the data must hold the one document
        // once. The caller owns the result, hence the scoped pointer.
        QScopedPointer<QMimeData> dragged(list.provider->mimeData({0, 0, 7}));
        QVERIFY(dragged);
        QCOMPARE(DocumentsModel::documentListFromMimeData(dragged.data()),
                 QList<Document::Pointer>({document}));
        // With no existing row among those given, the result is null and not an empty data object.
        QVERIFY(!list.provider->mimeData({7}));
    }
};

// Runs the delegates on their own, with a table view that is not shown and has no model. init has
// to come before the widget or the height is used. The delegate is declared after the view and so
// destroyed before it.
class DocumentListDelegatesTest : public QObject
{
    Q_OBJECT

private slots:
    void widgetCellIsCentred()
    {
        QTableView view;
        CheckboxCellDelegate delegate {QString(), QString()};
        delegate.init(view.viewport(), &view);
        QCOMPARE(delegate.widget()->size(), QSize(16, 16));
        QImage image(100, 24, QImage::Format_ARGB32);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        // Both corners are included, so this rectangle is 100 wide and 24 high.
        option.rect = QRect(QPoint(0, 0), QPoint(99, 23));
        delegate.paint(&painter, option, option.rect, EntryColumnInfo(), 0, 0, Entry());
        // QRect::center() rounds down: (0 + 99) / 2 is 49 and (0 + 23) / 2 is 11. Less half the
        // box, 8, that gives 41 and 3, one less than halving the free space would.
        QCOMPARE(delegate.widget()->pos(), QPoint(41, 3));
        QCOMPARE(delegate.height(), 24);
    }

    void textCellHeightIsTwoLines()
    {
        QTableView view;
        BasicCellDelegate delegate(false, QMargins(4, 4, 4, 4));
        delegate.init(view.viewport(), &view);
        const QFontMetrics metrics = view.fontMetrics();
        // Two lines, the leading between them, and the margins of 4 above and below, which make
        // the 8.
        QCOMPARE(delegate.height(), metrics.height() * 2 + metrics.leading() + 8);
        QVERIFY(!delegate.widget());
    }

    void boxIsCheckedForYesInAnyCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("checked");
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("YES") << "YES" << true;
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("empty") << "" << false;
        // A shortened form is not enough; the whole word is needed.
        QTest::newRow("other") << "y" << false;
    }

    void boxIsCheckedForYesInAnyCase()
    {
        QFETCH(QString, text);
        QFETCH(bool, checked);
        QTableView view;
        CheckboxCellDelegate delegate {QString(), QString()};
        delegate.init(view.viewport(), &view);
        auto *box = static_cast<QCheckBox *>(delegate.widget());
        // Starts from the opposite state, so the unchecked cases also prove that the update
        // changed the box.
        box->setChecked(!checked);
        Entry entry;
        // The text is in column 1, the column passed to updateEntry below. A delegate that read
        // column 0 would miss it.
        entry.init({QString(), text}, QIcon(), 1);
        delegate.updateEntry(entry, 0, 1);
        QCOMPARE(box->isChecked(), checked);
    }

    void buttonWithUnloadableIconShowsTheRowIcon()
    {
        QTableView view;
        // The path cannot be loaded, so the button has no icon of its own and must take the one of
        // the entry.
        ButtonCellDelegate delegate(QStringLiteral("/nonexistent/icon.png"));
        delegate.init(view.viewport(), &view);
        auto *button = static_cast<QPushButton *>(delegate.widget());
        QVERIFY(!button->isFlat());

        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        Entry entry;
        entry.init({QString()}, QIcon(pixmap), 1);
        delegate.updateEntry(entry, 4, 2);
        QVERIFY(!button->icon().isNull());
        // isHidden is used because isVisible would be false in any case: the view is not shown.
        QVERIFY(!button->isHidden());
        QSignalSpy pushed(&delegate, &ButtonCellDelegate::buttonPushed);
        // Emitted directly, so no mouse event is needed on a button that is not on screen.
        emit button->released();
        // Row and column come from the last updateEntry call; the button itself does not know
        // them.
        QCOMPARE(pushed.first(), QVariantList({4, 2}));

        // The same delegate is used for row after row, so a default-constructed entry has to hide
        // the button left over from the row before.
        delegate.updateEntry(Entry(), 5, 2);
        QVERIFY(button->isHidden());
    }

    void headerSectionTakesItsColumnIdAsStyleClass()
    {
        QTableView view;
        BasicHeaderDelegate delegate(true, QString());
        delegate.init(view.viewport(), &view);
        EntryColumnInfo column;
        column.id = QStringLiteral("publishedIn");
        column.title = QStringLiteral("Published In");
        QImage image(100, 30, QImage::Format_ARGB32);
        QPainter painter(&image);
        QStyleOptionHeader option;
        option.rect = QRect(0, 0, 100, 30);
        delegate.paintSection(&painter, option, column, 6);
        // Painting sets the property on the header view itself and leaves it there, which is why
        // it can be read after the call.
        QCOMPARE(view.horizontalHeader()->property("class").toString(),
                 QStringLiteral("publishedIn"));
        QVERIFY(delegate.icon().isNull());
        QVERIFY(delegate.height() >= view.horizontalHeader()->fontMetrics().height());
    }
};

// Both classes use Q_OBJECT in a .cpp file, so the moc output has to be included here, after their
// definitions.
CORVANTA_TEST_CLASS(DocEntryProviderTest)
CORVANTA_TEST_CLASS(DocumentListDelegatesTest)
#include "tst_DocEntryProvider.moc"
