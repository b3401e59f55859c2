/*
 * Checks the side bar entries that are not ordinary libraries: the services entry with its web
 * page child, a bare web view, a spacer and a group for catalog search results. Each is built
 * without a parent and asked for its labels, counts and what it accepts. Visibility is the state
 * that changes: the web page child follows a global setting through a queued notification, so that
 * test has to let events run, while the other setters take effect at once.
 */
#include "common/TestRegistry.h"

#include "data/CatalogSearchGroup.h"
#include "data/ServicesFilter.h"
#include "data/SpacerEntry.h"
#include "data/WebViewFilter.h"
#include "shared/settings/Settings.h"

#include <QSignalSpy>
#include <QtTest>

class SideBarEntriesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }
    // Runs after each test, even a failed one, so a setting left at true does not reach
    // servicesEntry(), which relies on the default.
    void cleanup() { Settings::global()->remove(Settings::Feature_WhatsNew); }

    void servicesEntry()
    {
        ServicesFilter services(nullptr);
        QCOMPARE(services.objectName(), QStringLiteral("ServicesFilter"));
        QCOMPARE(services.label(), QStringLiteral("Corvanta"));
        QCOMPARE(services.count(), -1);
        QCOMPARE(services.unreadCount(), -1);
        QVERIFY(services.canAddDocuments());
        QCOMPARE(services.documentRemovalType(), 3);

        // Dropping documents is allowed and changes nothing.
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Kept"));
        // A copy of the fields from before the calls. Comparing all of them afterwards catches a
        // change to any field, not just to the title.
        const QHash<DocumentEnums::Field, QVariant> before = document->fields();
        services.accept({document});
        services.stopAccepting({document});
        QVERIFY(!services.accepts(document));
        QCOMPARE(document->fields(), before);

        QCOMPARE(services.childFilters().size(), 1);
        WebViewFilter *whatsNew = services.whatsNewFilter();
        QCOMPARE(services.childFilters().first(), whatsNew);
        QCOMPARE(whatsNew->objectName(), QStringLiteral("WhatsNew"));
        QCOMPARE(whatsNew->label(), QStringLiteral("What's New"));
        QVERIFY(whatsNew->hideHeaderView());
        QVERIFY(whatsNew->views().isEmpty()); // the URL is not kept
        QVERIFY(whatsNew->isOmitted()); // the feature is off by default
    }

    void whatsNewFollowsTheSettingAtRunTime()
    {
        // Set before the entry is built, which shows that the initial visibility is read from the
        // setting and does not wait for a change.
        Settings::global()->setValue(Settings::Feature_WhatsNew, true);
        ServicesFilter services(nullptr);
        WebViewFilter *whatsNew = services.whatsNewFilter();
        QVERIFY(!whatsNew->isOmitted());

        // Created after construction, so it counts just the two changes that follow: to false and
        // back to true.
        QSignalSpy visibility(whatsNew, &Filter::visibilityChanged);
        Settings::global()->setValue(Settings::Feature_WhatsNew, false);
        // The change arrives queued.
        QVERIFY(!whatsNew->isOmitted());
        QTRY_VERIFY(whatsNew->isOmitted());
        // Sent only after the first change has arrived. Two changes in one go could pass without
        // the omitted state ever being observed.
        Settings::global()->setValue(Settings::Feature_WhatsNew, true);
        QTRY_VERIFY(!whatsNew->isOmitted());
        QCOMPARE(visibility.count(), 2);
    }

    void webViewOmittedFlag()
    {
        WebViewFilter page(QStringLiteral("Page"), QIcon(), QStringLiteral("Page"), nullptr);
        page.setViews({Filter::View(Filter::View::WebPage, QStringLiteral("Page"), QUrl())});
        // Neither the view set before nor this URL shows up in views(), which stays empty.
        page.setUrl(QUrl(QStringLiteral("https://example.invalid/")));
        QVERIFY(page.views().isEmpty());

        QSignalSpy visibility(&page, &Filter::visibilityChanged);
        QVERIFY(!page.isOmitted());
        page.setOmitted(true);
        page.setOmitted(true);
        QVERIFY(page.isOmitted());
        // The signal is sent for each call, even when the value is the same: two calls with true
        // give two signals.
        QCOMPARE(visibility.count(), 2);
        QVERIFY(!page.accepts(Document::create()));
    }

    void spacer()
    {
        SpacerEntry spacer(nullptr);
        QCOMPARE(spacer.objectName(), QStringLiteral("SpacerEntry"));
        QVERIFY(!spacer.canSelect());
        QCOMPARE(spacer.count(), -1);
        // Until a size is set, the hint is an invalid QSize, which Qt views take as no preference.
        QCOMPARE(spacer.sizeHint(), QSize(-1, -1));
        spacer.setSizeHint(QSize(200, 10));
        QCOMPARE(spacer.data(Qt::SizeHintRole).toSize(), QSize(200, 10));
        spacer.setLabel(QStringLiteral("gap"));
        QCOMPARE(spacer.data(Qt::DisplayRole).toString(), QStringLiteral("gap"));
    }

    void catalogSearchGroup()
    {
        CatalogSearchGroup group(QStringLiteral("Search results"),
                                 QStringLiteral(":/icons/none.png"), nullptr);
        QCOMPARE(group.objectName(), QStringLiteral("CatalogSearchGroup:Search results"));
        QCOMPARE(group.label(), QStringLiteral("Search results"));
        QCOMPARE(group.permissions(), Group::ReadOnly);
        QVERIFY(!group.canAddDocuments());
        QCOMPARE(group.documentRemovalType(), 0);
        QCOMPARE(group.extraColumns(),
                 QList<DocumentEnums::Field> {DocumentEnums::PresentInLibraryField});
        QVERIFY(group.prependExtraColumns());

        QSignalSpy visibility(&group, &Filter::visibilityChanged);
        QVERIFY(!group.isInvisible());
        // Unlike the omitted flag, this is read back through isInvisible(); one call gives one
        // signal.
        group.setInvisible(true);
        QVERIFY(group.isInvisible());
        QCOMPARE(visibility.count(), 1);
    }
};

CORVANTA_TEST_CLASS(SideBarEntriesTest)
#include "tst_SideBarEntries.moc"
