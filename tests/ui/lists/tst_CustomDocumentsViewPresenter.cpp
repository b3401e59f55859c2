#include "common/DocumentsViewSetup.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/CustomViewPresenterFixture.h"

#include "data/CatalogSearchGroup.h"
#include "data/ServicesFilter.h"
#include "ui/lists/CustomDocumentsViewPresenter.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentSimpleActionPanel.h"
#include "ui/lists/DocumentsTableView.h"

#include <QActionGroup>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// The smallest custom view: a group of its own under the services node,
// shown in the table mode; it notes the selections its hook sees.
class RelatedDocumentsTestPresenter : public CustomDocumentsViewPresenter
{
public:
    RelatedDocumentsTestPresenter(Data data, const QString &label)
        : CustomDocumentsViewPresenter(data)
        , catalogGroup(new CatalogSearchGroup(label, QString(), groupParentFilter()))
    {
        groupParentFilter()->addChildFilter(catalogGroup);
        initGroup(catalogGroup);
    }

    QList<QList<Document::Pointer>> hooked;
    QList<AddedMethod> methods;
    CatalogSearchGroup *catalogGroup;

protected:
    void open() override { openView(DocumentsView::TableView); }
    void close(Filter *filter) override { closeView(filter); }
    void onDocumentsSelected(const QList<Document::Pointer> &selected) override
    {
        hooked.append(selected);
        CustomDocumentsViewPresenter::onDocumentsSelected(selected);
    }
    void onDocumentsAddedToLibrary(const QHash<Document::Pointer, Document::Pointer> &map,
                                   Filter *filter, AddedMethod method) override
    {
        methods.append(method);
        CustomDocumentsViewPresenter::onDocumentsAddedToLibrary(map, filter, method);
    }
};

class CustomDocumentsViewPresenterTest : public QObject
{
    Q_OBJECT

private slots:
    void actionPanelTexts_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("notInLibrary");
        QTest::addColumn<bool>("allHaveFiles");
        QTest::addColumn<bool>("noneHaveFiles");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("button");

        QTest::newRow("two of three, both with PDFs")
                << 3 << 2 << true << false << "2 of 3 documents are not in your library"
                << "Save PDF";
        QTest::newRow("one with and one without a file")
                << 2 << 2 << false << false << "These documents are not in your library"
                << "Save";
        QTest::newRow("neither with a file")
                << 2 << 2 << false << true << "These documents are not in your library"
                << "Save References";
        QTest::newRow("one without files")
                << 1 << 1 << false << true << "This document is not in your library"
                << "Save Reference";
        QTest::newRow("one with a PDF")
                << 1 << 1 << true << false << "This document is not in your library"
                << "Save PDF";
        // Nothing to save: the flags stay as they start.
        QTest::newRow("all saved") << 2 << 0 << true << true << "Saved to library" << QString();
    }

    // The panel tells how many selected documents are not in the library
    // and offers the button that fits their files; with nothing left to
    // save the button goes.
    void actionPanelTexts()
    {
        QFETCH(int, selected);
        QFETCH(int, notInLibrary);
        QFETCH(bool, allHaveFiles);
        QFETCH(bool, noneHaveFiles);
        QFETCH(QString, text);
        QFETCH(QString, button);

        DocumentSimpleActionPanel panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel, TestTime::scaled(5000)));
        QLabel *label = panel.findChild<QLabel *>(QStringLiteral("actionLabel"));
        QPushButton *action = panel.findChild<QPushButton *>(QStringLiteral("actionButton"));
        QVERIFY(label);
        QVERIFY(action);
        // A panel that offered a save before.
        fillDocumentActionPanel(&panel, 1, 1, true, false);
        QVERIFY(action->isVisible());

        fillDocumentActionPanel(&panel, selected, notInLibrary, allHaveFiles, noneHaveFiles);
        QCOMPARE(label->text(), text);
        QCOMPARE(action->isVisible(), !button.isEmpty());
        QCOMPARE(action->text(), button);
    }
    // Over a real store: the panel counts only the selected documents that
    // are not in the library and offers the button their files call for;
    // its button copies them into the library, which reaches the disk.
    void actionPanelOverStore()
    {
        CustomViewPresenterFixture f;
        RelatedDocumentsTestPresenter presenter(f.data(), QStringLiteral("Related"));
        f.wireSelection(&presenter);
        QVERIFY(f.show());

        auto withFile = [](const QString &title, QChar hash) {
            Document::Pointer document = CollectionsFixture::document(title);
            document->setFiles({DocumentFile(QString(40, hash),
                                             QUrl::fromLocalFile(QStringLiteral("/tmp/x.pdf")))});
            return document;
        };
        const Document::Pointer first = withFile(QStringLiteral("First hit"), QLatin1Char('a'));
        const Document::Pointer second = withFile(QStringLiteral("Second hit"), QLatin1Char('b'));
        const Document::Pointer owned = CollectionsFixture::document(QStringLiteral("Owned hit"));
        owned->setFieldValue(DocumentEnums::PresentInLibraryField, true);
        const Document::Pointer bare = CollectionsFixture::document(QStringLiteral("Bare hit"));
        const Document::Pointer plain = CollectionsFixture::document(QStringLiteral("Plain hit"));
        presenter.acceptDocuments({first, second, owned, bare, plain});

        DocumentSimpleActionPanel *panel = f.pane.simpleActionPanel();
        QLabel *label = panel->findChild<QLabel *>(QStringLiteral("actionLabel"));
        QPushButton *button = panel->findChild<QPushButton *>(QStringLiteral("actionButton"));
        QVERIFY(label && button);

        // A selection while the view is closed changes nothing.
        presenter.setDocumentsSelected({first});
        QVERIFY(panel->isHidden());
        QVERIFY(presenter.hooked.isEmpty());

        f.openGroup(presenter.catalogGroup);
        QTRY_VERIFY(presenter.isActive());
        QTRY_COMPARE(f.documentsView.rowCount(), 5);

        auto select = [&f](const QStringList &titles) {
            f.documentsView.clearSelection();
            for (const QString &title : titles) {
                const int row = f.rowOf(title);
                QVERIFY(row >= 0);
                f.clickRow(row, Qt::ControlModifier);
            }
        };

        select({QStringLiteral("First hit"), QStringLiteral("Second hit"),
                QStringLiteral("Owned hit")});
        QVERIFY(!panel->isHidden());
        QCOMPARE(label->text(), QStringLiteral("2 of 3 documents are not in your library"));
        QCOMPARE(button->text(), QStringLiteral("Save PDF"));

        select({QStringLiteral("First hit"), QStringLiteral("Bare hit")});
        QCOMPARE(button->text(), QStringLiteral("Save"));

        select({QStringLiteral("Bare hit"), QStringLiteral("Plain hit")});
        QCOMPARE(button->text(), QStringLiteral("Save References"));

        select({QStringLiteral("Bare hit")});
        QCOMPARE(label->text(), QStringLiteral("This document is not in your library"));
        QCOMPARE(button->text(), QStringLiteral("Save Reference"));

        // An empty selection hides the panel and still reaches the hook.
        f.documentsView.clearSelection();
        QVERIFY(panel->isHidden());
        QVERIFY(!presenter.hooked.isEmpty());
        QVERIFY(presenter.hooked.last().isEmpty());

        using CopyMap = QHash<Document::Pointer, Document::Pointer>;
        QList<CopyMap> copies;
        QObject::connect(&presenter, &CustomDocumentsViewPresenter::attachmentCopyRequested,
                         [&copies](const CopyMap &files) { copies.append(files); });
        select({QStringLiteral("First hit"), QStringLiteral("Second hit"),
                QStringLiteral("Owned hit")});
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(label->text(), QStringLiteral("Saved to library"));
        QVERIFY(button->isHidden());
        QVERIFY(first->fieldValue<bool>(DocumentEnums::PresentInLibraryField));
        QVERIFY(second->fieldValue<bool>(DocumentEnums::PresentInLibraryField));
        QCOMPARE(copies.count(), 1);
        QCOMPARE(copies.first().keys().toSet(), (QSet<Document::Pointer> {first, second}));
        // The copies are library documents of their own, on disk.
        QCOMPARE(f.collections.store
                         .one(QStringLiteral("SELECT COUNT(*) FROM Documents WHERE title IN "
                                             "('First hit', 'Second hit', 'Owned hit')"))
                         .toInt(),
                 2);
        // Saving again copies nothing more.
        presenter.addDocumentsToLibrary({first, second, owned}, CustomDocumentsViewPresenter::Panel);
        QCOMPARE(copies.count(), 1);
    }

    // Opening saves the documents view's state and closing without a target
    // puts it back and reselects the collection saved before, or the whole
    // library when none was saved.
    void closingWithoutTargetReselects()
    {
        CustomViewPresenterFixture f;
        Folder *folder = f.collections.addFolder(f.collections.library, QStringLiteral("Reading"));
        RelatedDocumentsTestPresenter presenter(f.data(), QStringLiteral("Related"));
        QVERIFY(f.show());
        QSignalSpy enabled(&presenter, &CustomDocumentsViewPresenter::enableSearchAndFilter);

        f.clickFilter(folder);
        QTRY_COMPARE(f.folderPresenter()->currentFilter(), folder);
        presenter.saveSelectedFilter(folder);
        f.openGroup(presenter.catalogGroup);
        QTRY_VERIFY(presenter.isActive());
        QCOMPARE(f.documentsView.viewMode(), DocumentsView::TableView);
        QVERIFY(f.documentsView.isReadOnlyMode());
        QVERIFY(!f.viewAs.isEnabled());
        QCOMPARE(enabled.count(), 1);
        QCOMPARE(enabled.first().first().toBool(), false);

        presenter.closeView(nullptr);
        QVERIFY(!presenter.isActive());
        QTRY_COMPARE(f.folderPresenter()->currentFilter(), folder);
        QCOMPARE(f.documentsView.viewMode(), DocumentsView::CitationsView);
        QVERIFY(!f.documentsView.isReadOnlyMode());
        QVERIFY(f.viewAs.isEnabled());
        QCOMPARE(enabled.last().first().toBool(), true);
        QCOMPARE(f.documents.sourceModel(), f.collections.documents.data());

        // Nothing saved this time: back to the whole library.
        f.openGroup(presenter.catalogGroup);
        QTRY_VERIFY(presenter.isActive());
        presenter.closeView(nullptr);
        QTRY_COMPARE(f.folderPresenter()->currentFilter(), f.model.allDocumentsFilter());
    }

    // Choosing another collection closes the view on it: the tree keeps it
    // and the read-only mode comes from its group.
    void closingOnAnotherCollection()
    {
        CustomViewPresenterFixture f;
        f.collections.joinSharedGroup();
        f.collections.shared->setPermissions(Group::ReadOnly);
        Folder *folder = f.collections.addFolder(f.collections.library, QStringLiteral("Reading"));
        RelatedDocumentsTestPresenter presenter(f.data(), QStringLiteral("Related"));
        QVERIFY(f.show());
        presenter.saveSelectedFilter(folder);

        f.openGroup(presenter.catalogGroup);
        QTRY_VERIFY(presenter.isActive());
        f.clickFilter(f.collections.shared.data());
        QTRY_VERIFY(!presenter.isActive());
        QTest::qWait(20);
        QCOMPARE(f.folderPresenter()->currentFilter(), f.collections.shared.data());
        QVERIFY(f.documentsView.isReadOnlyMode());
        QCOMPARE(f.documentsView.viewMode(), DocumentsView::CitationsView);
    }

    // A second custom view opening closes the first on the second's group.
    void secondViewClosesFirst()
    {
        CustomViewPresenterFixture f;
        RelatedDocumentsTestPresenter related(f.data(), QStringLiteral("Related"));
        RelatedDocumentsTestPresenter search(f.data(), QStringLiteral("Search"));
        // As the window wires every pair of custom views.
        QObject::connect(&related, SIGNAL(opened(Group *)), &search,
                         SLOT(anotherCustomDocumentsViewOpened(Group *)));
        QObject::connect(&search, SIGNAL(opened(Group *)), &related,
                         SLOT(anotherCustomDocumentsViewOpened(Group *)));
        search.acceptDocuments({CollectionsFixture::document(QStringLiteral("Found"))});
        QVERIFY(f.show());

        f.openGroup(related.catalogGroup);
        QTRY_VERIFY(related.isActive());
        f.openGroup(search.catalogGroup);
        QTRY_VERIFY(search.isActive());
        QVERIFY(!related.isActive());
        QTest::qWait(20);
        // Closing on the second view's group reselects nothing; that view
        // shows its list read-only.
        QVERIFY(!f.folderPresenter()->currentFilter());
        QVERIFY(f.documentsView.isReadOnlyMode());
        QCOMPARE(f.documentsView.viewMode(), DocumentsView::TableView);
        QTRY_COMPARE(f.documentsView.rowCount(), 1);
        QCOMPARE(f.documentsView.documentForRow(0)->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Found"));
    }
    // A drop of library documents onto a folder reaches the same signal as
    // a drop of the view's rows, with nothing copied: it marks nothing. A
    // row's own add action copies just that row.
    void libraryDropsAreNotTakenForTheView()
    {
        CustomViewPresenterFixture f;
        Folder *folder = f.collections.addFolder(f.collections.library, QStringLiteral("Reading"));
        const Document::Pointer owned = CollectionsFixture::document(QStringLiteral("Owned"));
        f.collections.library->addDocuments({owned});
        RelatedDocumentsTestPresenter presenter(f.data(), QStringLiteral("Related"));
        const Document::Pointer other = CollectionsFixture::document(QStringLiteral("Other"));
        const Document::Pointer added = CollectionsFixture::document(QStringLiteral("Added"));
        presenter.acceptDocuments({other, added});
        QVERIFY(f.show());
        f.openGroup(presenter.catalogGroup);
        QTRY_COMPARE(f.documentsView.rowCount(), 2);

        emit f.documentsView.addDocument(added);
        QTRY_COMPARE(presenter.methods,
                     QList<CustomDocumentsViewPresenter::AddedMethod> {
                             CustomDocumentsViewPresenter::Action});
        QVERIFY(added->fieldValue<bool>(DocumentEnums::PresentInLibraryField));
        QCOMPARE(f.collections.store
                         .one(QStringLiteral("SELECT COUNT(*) FROM Documents WHERE title IN "
                                             "('Other', 'Added')"))
                         .toInt(),
                 1);

        QScopedPointer<QMimeData> library(f.collections.dragData({owned}));
        QVERIFY(f.model.dropMimeData(library.data(), Qt::CopyAction, -1, -1,
                                     f.model.index(folder)));
        // The signal comes within the drop, before the tree moves on.
        QCOMPARE(presenter.methods.size(), 1);
        QVERIFY(!other->fieldValue<bool>(DocumentEnums::PresentInLibraryField));
    }
};

CORVANTA_TEST_CLASS(CustomDocumentsViewPresenterTest)
#include "tst_CustomDocumentsViewPresenter.moc"
