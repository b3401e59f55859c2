/*
 * Checks MoreCslStyles, a list model that turns paged search results into rows, with one row per
 * match before its page has arrived. The tests feed it made-up pages from page() and read the
 * records back through row(). Ids built by foundId tie a row to its style file and to the download
 * signal it should cause. Installed state comes from the shared CslStyles::instance(), which is
 * why user styles are cleared before the first test and after each one. The later tests write
 * request records through setData, first directly and then by way of a delegate's button.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "StyleFixtures.h"
#include "ui/dialogs/CitationStyleDelegate.h"
#include "citationFormat/EditDelegateWidget.h"
#include "citationFormat/MoreCslStyles.h"

#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace StyleFixtures;

namespace {

// The id depends on the number alone, so a test can work out which style belongs in a row: row n
// of a search holds foundId(n).
QString foundId(int n)
{
    return fixtureId(QStringLiteral("found-%1").arg(n));
}

// One page of a search for the query: styles numbered from the offset.
StyleRepositoryClient::SearchResults page(const QString &query, int offset, int count, int total,
                                          const QString &titlePrefix = QStringLiteral("Found"))
{
    // offset and count describe this page, total the whole search. They are not checked against
    // each other, so a test can build a page that runs past the total.
    StyleRepositoryClient::SearchResults results;
    results.query = query;
    results.offset = offset;
    results.total = total;
    for (int n = offset; n < offset + count; ++n)
        results.styles.append(CslStyleMetadata(foundId(n),
                                               QStringLiteral("%1 %2").arg(titlePrefix).arg(n),
                                               QStringLiteral("summary"), QStringLiteral("Ann Lee"),
                                               QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)));
    return results;
}

// Returns a copy of the record, so a test has to call it again to see a later change. An index
// outside the model yields a default-made record.
CslStyles::StyleInformation row(const MoreCslStyles &model, int n)
{
    return model.index(n).data(styleInformationRole).value<CslStyles::StyleInformation>();
}

} // namespace

class MoreCslStylesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Styles left behind by an earlier run would mark rows as installed, so they go before the
        // first test.
        clearUserStyles();
    }

    // Qt Test calls this after each test function, a failed one included.
    void cleanup() { clearUserStyles(); }

    void firstPageMakesARowPerMatch()
    {
        MoreCslStyles model;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Only 20 of the 120 matches are delivered, yet the model takes its row count from the
        // total.
        model.setStylesInformation(page(QStringLiteral("geo"), 0, 20, 120));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 120);

        const CslStyles::StyleInformation first = row(model, 0);
        QCOMPARE(first.metadata.id(), foundId(0));
        QCOMPARE(first.metadata.summary(), QStringLiteral("summary"));
        QCOMPARE(first.metadata.authors(), QStringLiteral("Ann Lee"));
        // The origin differs by page: 0 for row 0 here and 1 for row 20 below, the first row of
        // the second page (20 / 20 = 1).
        QCOMPARE(first.origin, 0);
        QVERIFY(first.fetched && first.visible && first.updateAvailable && first.downloadable);
        QCOMPARE(first.status, CslStyles::NormalStatus);
        QCOMPARE(model.index(19).data(Qt::DisplayRole).toString(), QStringLiteral("Found 19"));
        QCOMPARE(model.index(19).data(Qt::UserRole).toString(), foundId(19));

        // Row 20 exists but its page has not come in, so it has no id or title and all its flags
        // are off.
        const CslStyles::StyleInformation placeholder = row(model, 20);
        QVERIFY(placeholder.metadata.id().isEmpty());
        QVERIFY(placeholder.metadata.title().isEmpty());
        QCOMPARE(placeholder.origin, 1);
        QVERIFY(!placeholder.fetched && !placeholder.visible && !placeholder.updateAvailable
                && !placeholder.downloadable);

        // Rows run from 0 to 119, so 120 is the first index without data.
        QVERIFY(!model.index(120).data(styleInformationRole).isValid());
        // A view opens the delegate's editor only on an editable item, and the install button
        // lives in that editor.
        QVERIFY(model.flags(model.index(0)).testFlag(Qt::ItemIsEditable));
    }

    void laterPagesFillTheirRowsOnce()
    {
        MoreCslStyles model;
        model.setStylesInformation(page(QStringLiteral("geo"), 0, 20, 120));
        model.setStylesInformation(page(QStringLiteral("geo"), 20, 20, 120));
        QCOMPARE(model.rowCount(), 120);
        // Offset 20 with 20 styles fills rows 20 to 39; row 40 is still a placeholder.
        QCOMPARE(row(model, 20).metadata.id(), foundId(20));
        QCOMPARE(row(model, 39).metadata.id(), foundId(39));
        QVERIFY(!row(model, 40).fetched);

        // The same page again, with other titles: the rows stay as first filled.
        model.setStylesInformation(
                page(QStringLiteral("geo"), 20, 20, 120, QStringLiteral("Again")));
        QCOMPARE(row(model, 20).metadata.title(), QStringLiteral("Found 20"));

        // The last page runs past the rows: the rest is ignored; a page
        // beyond the rows fills nothing.
        model.setStylesInformation(page(QStringLiteral("geo"), 110, 20, 120));
        // The page holds styles 110 to 129. Those up to 119 have a row, the other ten are dropped,
        // and the model does not grow.
        QCOMPARE(model.rowCount(), 120);
        QCOMPARE(row(model, 119).metadata.id(), foundId(119));
        model.setStylesInformation(page(QStringLiteral("geo"), 500, 20, 120));
        QCOMPARE(model.rowCount(), 120);
    }

    void newQueryStartsAfresh()
    {
        MoreCslStyles model;
        model.setStylesInformation(page(QStringLiteral("geo"), 0, 20, 120));
        model.setStylesInformation(page(QStringLiteral("bio"), 0, 5, 5, QStringLiteral("Bio")));
        // The change of query, not the offset, makes the model drop its 120 rows and start again
        // with 5.
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(row(model, 0).metadata.title(), QStringLiteral("Bio 0"));

        // Even with the same total, a new query replaces the filled rows.
        model.setStylesInformation(page(QStringLiteral("eco"), 0, 5, 5, QStringLiteral("Eco")));
        // The row count is 5 for both queries and would not show a missed reset, so the title is
        // compared.
        QCOMPARE(row(model, 0).metadata.title(), QStringLiteral("Eco 0"));
    }

    void installedStylesAreMarkedUntilDeleted()
    {
        const Style installed {foundId(3), QStringLiteral("Found 3")};
        // The file must be on disk and the registry reread before the page arrives, so that row 3
        // is recognised as installed when it is filled.
        writeUserStyle(QStringLiteral("found-3.csl"), installed);
        CslStyles::instance()->readLocalStyles();

        MoreCslStyles model;
        model.setStylesInformation(page(QStringLiteral("geo"), 0, 10, 10));
        CslStyles::StyleInformation marked = row(model, 3);
        QCOMPARE(marked.status, CslStyles::InstalledStatus);
        // An installed style offers neither an update nor a download; both flags come back once it
        // is deleted.
        QVERIFY(!marked.updateAvailable && !marked.downloadable);
        QCOMPARE(row(model, 4).status, CslStyles::NormalStatus);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Only the record in the model changes here, without a dataChanged signal. The refresh of
        // the rows is left to citationStylesStatusChanged.
        model.styleDeleted(installed.id);
        QCOMPARE(changed.count(), 0);
        marked = row(model, 3);
        QCOMPARE(marked.status, CslStyles::NormalStatus);
        QVERIFY(marked.updateAvailable && marked.downloadable);

        // The registry's reload marks it again and refreshes every row.
        model.citationStylesStatusChanged();
        // The style file was not removed and the registry was not reread, so the style still
        // counts as installed there and the mark returns.
        QCOMPARE(row(model, 3).status, CslStyles::InstalledStatus);
        QCOMPARE(changed.count(), 1);
        // One signal covers the whole range, from row 0 to row 9 of the ten rows.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(9));
    }

    // Either flag alone is enough to start a download; with neither set, writing the record starts
    // none.
    void writtenRequestsAskForADownloadOnly_data()
    {
        QTest::addColumn<bool>("useRequested");
        QTest::addColumn<bool>("updateRequested");
        QTest::addColumn<bool>("download");
        QTest::newRow("use") << true << false << true;
        QTest::newRow("update") << false << true << true;
        QTest::newRow("neither") << false << false << false;
    }

    void writtenRequestsAskForADownloadOnly()
    {
        QFETCH(bool, useRequested);
        QFETCH(bool, updateRequested);
        QFETCH(bool, download);

        MoreCslStyles model;
        model.setStylesInformation(page(QStringLiteral("geo"), 0, 3, 3));
        // The spies are set up after the page is loaded, so they count only what setData causes.
        QSignalSpy downloads(&model, &MoreCslStyles::downloadFileId);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // The record is a changed copy of row 1. Writing it back serves as a request to the model,
        // not as new content for the row.
        CslStyles::StyleInformation request = row(model, 1);
        request.status = CslStyles::SelectedStatus;
        request.useRequested = useRequested;
        request.updateRequested = updateRequested;
        // setData reports success in all three cases, also when there is nothing to download.
        QVERIFY(model.setData(model.index(1), QVariant::fromValue(request), styleInformationRole));

        QCOMPARE(downloads.count(), download ? 1 : 0);
        if (download) {
            QCOMPARE(downloads.at(0).at(0).toString(), foundId(1));
            // A request to use the style still asks for the download alone, not for the style to
            // be selected afterwards.
            QCOMPARE(downloads.at(0).at(1).value<CslStyles::ActionPostDownload>(),
                     CslStyles::DownloadOnly);
        }
        // The row is announced as changed even though its stored record stays the same.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1));
        // The record is not kept.
        QCOMPARE(row(model, 1).status, CslStyles::NormalStatus);
        // Selected status and the use flag were written, but the row reads back as it was before.
        QVERIFY(!row(model, 1).useRequested);
    }

    // Takes the same path as the test above, but from the user's side: the button in the
    // delegate's editor leads to the request, and the model answers with downloadFileId.
    void installButtonOfAFoundStyleAsksForItsDownload()
    {
        MoreCslStyles model;
        model.setStylesInformation(page(QStringLiteral("geo"), 0, 3, 3));
        QListView view;
        CitationStyleDelegate delegate(&view);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.show();
        // The mouse click needs a window that is really on screen, so the test waits for it with a
        // scaled time limit.
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestTime::scaled(5000)));
        QSignalSpy downloads(&model, &MoreCslStyles::downloadFileId);

        view.edit(model.index(2));
        // The editor that edit() opens is a descendant of the view, which is how it can be found
        // without asking the delegate.
        auto *editor = view.findChild<EditDelegateWidget *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        auto *button = editor->findChild<QPushButton *>(QStringLiteral("useThisStyle"));
        QCOMPARE(button->text(), QStringLiteral("Install"));
        QTest::mouseClick(button, Qt::LeftButton);

        // Polls instead of checking once, so a request that reaches the model through the event
        // loop is still counted.
        QTRY_COMPARE(downloads.count(), 1);
        QCOMPARE(downloads.at(0).at(0).toString(), foundId(2));
        QCOMPARE(downloads.at(0).at(1).value<CslStyles::ActionPostDownload>(),
                 CslStyles::DownloadOnly);
        // The click only asks for the download: the row is not marked as installed until the
        // registry knows the style.
        QCOMPARE(row(model, 2).status, CslStyles::NormalStatus);
    }
};

CORVANTA_TEST_CLASS(MoreCslStylesTest)
#include "tst_MoreCslStyles.moc"
