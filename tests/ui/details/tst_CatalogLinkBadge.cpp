/*
 * Drives a CatalogLinkBadge through its setters, the signals of its service and simulated mouse
 * clicks, then checks the tooltip, the entry it holds, its menu, the clipboard and the URLs it
 * hands to the desktop. Every test builds its own badge, so they share only the class setup and
 * application-wide state such as the clipboard. Tests that click first size and show the badge and
 * wait until its window is exposed. Opened links are read from a RecordingDesktopOpener that must
 * be alive during the click, and catalog answers come from a seeded cache, from signals emitted by
 * hand or from setting the entry directly.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/LibraryTestDatabase.h"

#include "data/CanonicalDocumentCache.h"
#include "data/CanonicalDocumentMapper.h"
#include "data/CanonicalDocumentService.h"
#include "localData/InMemoryEventLog.h"
#include "ui/details/CatalogLinkBadge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

class CatalogLinkBadgeTest : public QObject
{
    Q_OBJECT

    static Document::Pointer libraryDocument(ObjectId id, bool hidden = false)
    {
        // No UUID is assigned here, so tests read it back through uuidOf instead of assuming a
        // value.
        Document::Pointer document = Document::create();
        document->setId(id);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("A title"));
        if (hidden)
            document->setFieldValue(DocumentEnums::HideFromCorvantaWebIndexField, true);
        return document;
    }
    static CanonicalDocument catalogEntry(const QString &id, const QString &url)
    {
        CanonicalDocument entry(id);
        entry.setCatalogUrl(QUrl(url));
        return entry;
    }
    static QString uuidOf(const Document::Pointer &document)
    {
        // This value ties things to a document: it is the first argument of the service's result
        // signals and the userDocumentId item of an opened link.
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }
    // Answers the message box the badge is about to show, keeping its text.
    static void answerMessageBox(QString *text)
    {
        // Call this before the click that raises the box. The click does not return while the box
        // waits for an answer, so the zero-delay timer has to be queued already and fires from the
        // event loop running inside that click. The string must outlive the timer; it stays
        // unchanged if no box is visible by then.
        QTimer::singleShot(0, [text] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *box = qobject_cast<QMessageBox *>(widget)) {
                    if (box->isVisible()) {
                        *text = box->text();
                        // Accepting ends the wait, which lets the click that raised the box return
                        // to the test.
                        box->accept();
                    }
                }
            }
        });
    }

private slots:
    // Qt Test runs this once before the first test, so the class setup is done before any document
    // is created.
    void initTestCase() { Document::initClass(); }

    void hiddenDocumentSaysSoAndStillOpens()
    {
        RecordingDesktopOpener opener;
        CanonicalDocumentService service;
        CatalogLinkBadge badge;
        badge.setCanonicalDocumentService(&service);
        const Document::Pointer document = libraryDocument(3, true);
        badge.setUserDocument(document);
        // The same text is expected before and after an entry is set, so the hidden notice takes
        // precedence over the usual link tooltip.
        const QString hidden
                = QStringLiteral("This document has been hidden from the Corvanta Web catalog.");
        QCOMPARE(badge.toolTip(), hidden);

        // A presenter sets the entry itself.
        badge.setCanonicalDocument(catalogEntry(QStringLiteral("c-1"),
                                                QStringLiteral("https://www.corvanta.com/c/1")));
        QCOMPARE(badge.toolTip(), hidden);
        badge.resize(badge.sizeHint());
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badge, TestTime::scaled(5000)));
        QTest::mouseClick(&badge, Qt::LeftButton);
        // Hiding changes only what the tooltip says: one click still opens one page, with the
        // document's UUID attached.
        QCOMPARE(opener.opened.size(), 1);
        QCOMPARE(opener.opened.first().host(), QStringLiteral("www.corvanta.com"));
        QCOMPARE(QUrlQuery(opener.opened.first()).queryItemValue(QStringLiteral("userDocumentId")),
                 uuidOf(document));
    }

    void coreFieldEditsRepeatTheLookup()
    {
        LibraryTestDatabase library;
        // The order of these locals matters. They are destroyed in reverse, so the badge goes
        // before the service, the service before the cache, and the cache before the mapper and
        // database beneath it.
        CanonicalDocumentMapper mapper(library.db, nullptr);
        CanonicalDocumentCache cache(&mapper);
        CanonicalDocumentService service;
        service.setCanonicalDocumentCache(&cache);
        CatalogLinkBadge badge;
        badge.setCanonicalDocumentService(&service);
        // Both spies are attached before the document is set, because the answer is expected
        // during that call: the counts are checked without running the event loop.
        QSignalSpy failed(&service, &CanonicalDocumentService::canonicalDocumentSearchFailed);
        QSignalSpy found(&service, &CanonicalDocumentService::canonicalDocumentSearchResult);

        const Document::Pointer document = libraryDocument(7);
        // Seeding a failure makes the cache answer NOTFOUND by itself, which the CACHE source in
        // the signal confirms.
        cache.cacheFailedLookup(document);
        badge.setUserDocument(document);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(1).value<CanonicalDocumentService::Error>(),
                 CanonicalDocumentService::NOTFOUND);
        QCOMPARE(failed.at(0).at(2).value<CanonicalDocumentService::Source>(),
                 CanonicalDocumentService::CACHE);
        QCOMPARE(badge.toolTip(),
                 QStringLiteral("No matching article page was found for this document on "
                                "Corvanta Web"));

        document->setFieldValue(DocumentEnums::NoteField, QStringLiteral("Read again"));
        // The sum covers both outcomes. It stays at the 1 from the first lookup, so editing a note
        // started no new one, whether failed or successful.
        QCOMPARE(failed.count() + found.count(), 1);

        // The remembered failure is forgotten, so the stored link answers.
        cache.linkDocument(document,
                           catalogEntry(QStringLiteral("c-7"),
                                        QStringLiteral("https://www.corvanta.com/c/7")));
        // The failure is recorded again after the link, so the title edit has something to clear.
        // If it survived, the repeated lookup would fail a second time instead of finding c-7.
        cache.cacheFailedLookup(document);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("A better title"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(found.count(), 1);
        QCOMPARE(found.at(0).at(2).value<CanonicalDocumentService::Source>(),
                 CanonicalDocumentService::CACHE);
        QCOMPARE(badge.canonicalDocument().id(), QStringLiteral("c-7"));
        QCOMPARE(
                badge.toolTip(),
                QStringLiteral("Click to view the article page for this document on Corvanta Web"));
    }

    void answerForPreviousDocumentIsIgnored()
    {
        // This service gets no cache; the test stands in for the catalog by emitting the service's
        // signals itself.
        CanonicalDocumentService service;
        CatalogLinkBadge badge;
        badge.setCanonicalDocumentService(&service);
        const Document::Pointer first = libraryDocument(1);
        const Document::Pointer second = libraryDocument(2);
        badge.setUserDocument(first);
        badge.setUserDocument(second);

        // The catalog lookup answers late for the first document.
        emit service.canonicalDocumentSearchResult(
                uuidOf(first), catalogEntry(QStringLiteral("c-1"), QStringLiteral("https://x/1")),
                CanonicalDocumentService::LOOKUP);
        // The answer carries the first document's UUID while the second is current, so the badge
        // still holds an entry with an empty id.
        QVERIFY(badge.canonicalDocument().id().isEmpty());
        badge.setCanonicalDocument(
                catalogEntry(QStringLiteral("c-2"), QStringLiteral("https://x/2")));
        // With c-2 in place there is something to lose: a late failure for the first document must
        // not clear it.
        emit service.canonicalDocumentSearchFailed(uuidOf(first),
                                                   CanonicalDocumentService::NOTFOUND,
                                                   CanonicalDocumentService::LOOKUP);
        QCOMPARE(badge.canonicalDocument().id(), QStringLiteral("c-2"));

        // The matching case shows that the badge filters by UUID and is not simply deaf to the
        // signals: c-9 replaces c-2.
        emit service.canonicalDocumentSearchResult(
                uuidOf(second), catalogEntry(QStringLiteral("c-9"), QStringLiteral("https://x/9")),
                CanonicalDocumentService::LOOKUP);
        QCOMPARE(badge.canonicalDocument().id(), QStringLiteral("c-9"));
    }

    void stagingHostOpensAndCopiesLive()
    {
        CatalogLinkBadge badge;
        InMemoryEventLog log;
        badge.setEventLog(&log);
        const Document::Pointer document = libraryDocument(4);
        badge.setUserDocument(document);
        const QString stored = QStringLiteral("https://www.staging.corvanta.com/catalog/abc?x=1");
        badge.setCanonicalDocument(catalogEntry(QStringLiteral("c-4"), stored));
        // Only the host differs from the stored URL; the path /catalog/abc and the query x=1 are
        // kept.
        QCOMPARE(badge.catalogUrl(),
                 QUrl(QStringLiteral("https://www.corvanta.com/catalog/abc?x=1")));
        badge.resize(badge.sizeHint());
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badge, TestTime::scaled(5000)));

        {
            // The inner scope ends the recorder's life before the last click of this test, which
            // needs a real attempt to open the page.
            RecordingDesktopOpener opener;
            QTest::mouseClick(&badge, Qt::LeftButton);
            QCOMPARE(opener.opened.size(), 1);
            const QUrl opened = opener.opened.first();
            QCOMPARE(opened.host(), QStringLiteral("www.corvanta.com"));
            const QUrlQuery query(opened);
            // The link's own query item survives next to the added ones.
            QCOMPARE(query.queryItemValue(QStringLiteral("x")), QStringLiteral("1"));
            QCOMPARE(query.queryItemValue(QStringLiteral("utm_source")), QStringLiteral("dorazer"));
            QCOMPARE(query.queryItemValue(QStringLiteral("utm_campaign")),
                     QStringLiteral("open_catalog"));
            QCOMPARE(query.queryItemValue(QStringLiteral("userDocumentId")), uuidOf(document));
            QCOMPARE(log.eventsOfType(Event::ViewCatalog).size(), 1);
        }

        // Copying gives the live link without the tracking items.
        QTest::mouseClick(&badge, Qt::RightButton);
        // The menu does not block the click, so it can be picked up here as the active popup.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *copy = menu->actions().value(1);
        QCOMPARE(copy->text(), QStringLiteral("Copy Link"));
        QVERIFY(copy->isEnabled());
        // An action is not a widget, so the click goes to the menu at the centre of the action's
        // rectangle.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(copy).center());
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("https://www.corvanta.com/catalog/abc?x=1"));

        // The offscreen desktop opens nothing: the message quotes the stored URL.
        QString message;
        answerMessageBox(&message);
        QTest::mouseClick(&badge, Qt::LeftButton);
        QCOMPARE(message,
                 QStringLiteral("There was a problem opening %1 in your browser").arg(stored));
    }

    void withoutDocumentOnlyTrackingItems()
    {
        RecordingDesktopOpener opener;
        CatalogLinkBadge badge;
        InMemoryEventLog log;
        badge.setEventLog(&log);
        badge.setCanonicalDocument(catalogEntry(QStringLiteral("c-5"),
                                                QStringLiteral("https://www.corvanta.com/c/5")));
        badge.resize(badge.sizeHint());
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badge, TestTime::scaled(5000)));
        QTest::mouseClick(&badge, Qt::LeftButton);
        QCOMPARE(opener.opened.size(), 1);
        const QList<QPair<QString, QString>> items = QUrlQuery(opener.opened.first()).queryItems();
        // Exactly three items means no userDocumentId was added, since no document was set. The
        // indexes below also fix their order.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).first, QStringLiteral("utm_source"));
        QCOMPARE(items.at(1).first, QStringLiteral("utm_medium"));
        QCOMPARE(items.at(1).second, QCoreApplication::applicationVersion());
        QCOMPARE(items.at(2).first, QStringLiteral("utm_campaign"));
        // The page was opened, yet nothing is logged without a document; with one, the same click
        // logs a ViewCatalog event.
        QCOMPARE(log.count(), 0);
    }

    void onlyWebPagesAreOpened_data()
    {
        // The column name must match the variable given to QFETCH. Each row runs the test once
        // with a URL that is neither http nor https.
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("custom scheme") << "corvanta://library/delete";
    }

    void onlyWebPagesAreOpened()
    {
        QFETCH(QString, url);
        RecordingDesktopOpener opener;
        CatalogLinkBadge badge;
        badge.setCanonicalDocument(catalogEntry(QStringLiteral("c-6"), url));
        badge.resize(badge.sizeHint());
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badge, TestTime::scaled(5000)));
        QTest::mouseClick(&badge, Qt::LeftButton);
        // The entry is set and the click is delivered, so an empty record means the badge itself
        // held the URL back.
        QVERIFY(opener.opened.isEmpty());
    }

    void menuWithoutEntryIsDisabled()
    {
        CatalogLinkBadge badge;
        badge.setUserDocument(libraryDocument(8));
        badge.resize(badge.sizeHint());
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badge, TestTime::scaled(5000)));
        QTest::mouseClick(&badge, Qt::RightButton);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("View article on Corvanta Web"));
        // A document alone is not enough: both actions stay disabled until there is an entry to
        // link to.
        for (QAction *action : menu->actions())
            QVERIFY(!action->isEnabled());
        // An open popup would otherwise remain the active one and take later mouse input.
        menu->close();
    }

    void sizeHintFitsIconAndText()
    {
        CatalogLinkBadge badge;
        const QPixmap icon = CatalogLinkBadge::catalogIcon();
        QCOMPARE(icon.size(), QSize(22, 30));
        const QRect text = badge.fontMetrics().boundingRect(
                QStringLiteral("View research catalog entry for this paper"));
        // Width is text plus the 22 pixel icon plus 9; height is the taller of icon and text plus
        // 4. Text of 200 by 15 would give 231 by 34.
        QCOMPARE(badge.sizeHint(), QSize(text.width() + 22 + 9, qMax(30, text.height()) + 4));
        QCOMPARE(badge.minimumSizeHint(), badge.sizeHint());
    }
};

CORVANTA_TEST_CLASS(CatalogLinkBadgeTest)
#include "tst_CatalogLinkBadge.moc"
