#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowImportFixture.h"

#include "data/Folder.h"
#include "data/RemoteDataStore.h"
#include "data/SharedGroup.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/lists/DocumentsView.h"

#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// Imports one after the other, each followed by an edit in the details pane
// as a user makes it right after the import has highlighted its document.
class MainWindowImportSelectionTest : public QObject
{
    Q_OBJECT

    static QString titleOf(const Document::Pointer &document)
    {
        return document ? document->fieldValue<QString>(DocumentEnums::TitleField) : QString();
    }

    // Papers no duplicate search takes for one another.
    static QStringList titles()
    {
        return {"Tidal gardens",       "Basalt weathering", "Glacier retreat", "Urban heat islands",
                "Coral spawning",      "Prairie fires",     "Mangrove roots",  "Desert varnish",
                "Kelp forests",        "Peat bogs",         "Alpine lichens",  "River deltas",
                "Sand dune migration", "Cave microbes",     "Volcanic soils",  "Salt marsh birds",
                "Tundra thaw",         "Estuary fish",      "Cloud forests",   "Karst springs"};
    }
    static QStringList authors()
    {
        return {"Abbot, Ada",  "Brook, Ben",  "Crane, Cleo", "Dale, Dov", "Eyre, Eda",
                "Frost, Finn", "Gale, Gus",   "Hale, Hana",  "Ives, Ian", "Joss, Jo",
                "Kerr, Kai",   "Lund, Lea",   "Moor, Max",   "Nash, Nia", "Orr, Oto",
                "Pike, Pia",   "Quill, Quin", "Rook, Ria",   "Sand, Sol", "Thorn, Tam"};
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void everyEditAfterAnImportLandsInTheSelectedDocument_data()
    {
        QTest::addColumn<QString>("collection");
        // After which import a sync runs to its end before the next one; -1
        // for none but the one the window starts by itself after a moment,
        // which a slow run meets somewhere among the imports.
        QTest::addColumn<int>("syncedAfter");
        QTest::newRow("library") << "All Documents" << -1;
        QTest::newRow("folder") << "Reading" << -1;
        QTest::newRow("group") << "Lab" << -1;
        QTest::newRow("group, synced between imports") << "Lab" << 9;
    }

    // After each import the pane shows the document the list highlights
    // within one turn of the event loop, and the abstract typed there goes
    // into that document and no other.
    void everyEditAfterAnImportLandsInTheSelectedDocument()
    {
        QFETCH(QString, collection);
        QFETCH(int, syncedAfter);
        const int imports = 20;
        MainWindowImportFixture f;
        f.fixture.addFolder(f.fixture.personal(), QStringLiteral("Reading"));
        f.fixture.addSharedGroup(QStringLiteral("Lab"));
        for (int i = 0; i < 5; ++i)
            f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Held %1").arg(i));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(collection));
        DocumentsView *view = window->documentsView();
        auto *pane = window->findChild<DetailsNotesPane *>(QStringLiteral("detailsNotesPane"));
        QVERIFY(pane);
        DocumentEditor *editor = pane->documentEditor();

        QStringList shownAfterImports;
        for (int i = 0; i < imports; ++i) {
            const QString title = titles().at(i);
            const QByteArray record = "TY  - JOUR\nTI  - " + title.toUtf8() + "\nAU  - "
                    + authors().at(i).toUtf8() + "\nPY  - " + QByteArray::number(1990 + i)
                    + "\nER  - \n";
            const QString path = f.writeFile(QStringLiteral("paper-%1.ris").arg(i), record);
            window->importUrls({QUrl::fromLocalFile(path)}, QStringLiteral("DragAndDrop"));
            QVERIFY2(MainWindowImportFixture::runUntilImportReported(window, false),
                     qPrintable(title));
            // The list highlights the new document ...
            QVERIFY2(TestTime::waitFor(
                             [&] {
                                 const QList<Document::Pointer> selected
                                         = view->selectedDocuments();
                                 return selected.size() == 1 && titleOf(selected.first()) == title;
                             },
                             10000),
                     qPrintable(title + QStringLiteral(" selected: ") + [&] {
                         QStringList titles;
                         for (const Document::Pointer &d : view->selectedDocuments())
                             titles.append(titleOf(d));
                         return titles.join(QStringLiteral(", "));
                     }() + QStringLiteral("; rows %1").arg(view->rowCount())));
            // ... and the pane follows in the next turn.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            shownAfterImports.append(titleOf(editor->document()));

            // The user types where the pane shows, whatever it shows.
            auto *abstract
                    = qobject_cast<QTextEdit *>(editor->fieldEditor(Document::AbstractField));
            QVERIFY(abstract);
            abstract->setFocus(Qt::MouseFocusReason);
            abstract->moveCursor(QTextCursor::End);
            QTest::keyClicks(abstract, QStringLiteral("Typed after import %1").arg(i));
            QVERIFY(f.waitForImports());
            if (i == syncedAfter) {
                auto *store = qobject_cast<RemoteDataStore *>(window->dataStore());
                QVERIFY(store);
                const int rows = view->rowCount();
                QSignalSpy finished(store, &RemoteDataStore::syncFinished);
                window->synchronize();
                QVERIFY(finished.wait(TestTime::scaled(60000)));
                QVERIFY(TestTime::waitFor([store] { return !store->isSyncing(); }, 60000));
                // The sync leaves the collection's list as it was.
                QCoreApplication::processEvents();
                QCOMPARE(view->rowCount(), rows);
            }
        }
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/after-imports-%1.png").arg(collection));
        // Settles the last edit.
        window->propertiesContextMapper()->saveChanges();

        QCOMPARE(shownAfterImports.join(QStringLiteral(", ")),
                 titles().mid(0, imports).join(QStringLiteral(", ")));
        f.fixture.close();
        for (int i = 0; i < imports; ++i) {
            const QString abstract
                    = f.fixture.library
                              .one(QStringLiteral("SELECT IFNULL(abstract, '') FROM Documents "
                                                  "WHERE title = '%1'")
                                           .arg(titles().at(i)))
                              .toString();
            QCOMPARE(abstract, QStringLiteral("Typed after import %1").arg(i));
        }
        QCOMPARE(f.fixture.library
                         .one(QStringLiteral("SELECT count(*) FROM Documents WHERE title LIKE "
                                             "'Held %' AND IFNULL(abstract, '') != ''"))
                         .toInt(),
                 0);
    }

    // An import's documents stay selected while the list sorts them again
    // as their values change (each answer of the sync that follows an
    // import does so): the same documents are selected, the details pane
    // shows them all along and is not built again for every new order,
    // which for thousands of documents held the window each time.
    void theImportedDocumentsSortedAgainLeaveThePaneAsItIs()
    {
        const int count = 40;
        MainWindowImportFixture f;
        for (int i = 0; i < 5; ++i)
            f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Held %1").arg(i));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        DocumentsView *view = window->documentsView();
        PropertiesContextMapper *mapper = window->propertiesContextMapper();
        view->setSortField(DocumentEnums::YearField, Qt::AscendingOrder);

        QByteArray records;
        for (int i = 0; i < count; ++i)
            records += "TY  - JOUR\nTI  - Sorted paper " + QByteArray::number(i) + "\nAU  - "
                    + authors().at(i % authors().size()).toUtf8() + "\nPY  - "
                    + QByteArray::number(1950 + i) + "\nER  - \n\n";
        window->importUrls(
                {QUrl::fromLocalFile(f.writeFile(QStringLiteral("sorted.ris"), records))},
                QStringLiteral("DragAndDrop"));
        QVERIFY(f.waitForImports());
        const auto importedSelected = [&](const QList<Document::Pointer> &documents) {
            if (documents.size() != count)
                return false;
            for (const Document::Pointer &document : documents) {
                if (!titleOf(document).startsWith(QLatin1String("Sorted paper ")))
                    return false;
            }
            return true;
        };
        QVERIFY(TestTime::waitFor([&] {
            return importedSelected(view->selectedDocuments())
                    && importedSelected(mapper->documents(0));
        }));
        QTest::qWait(TestTime::scaled(200));
        const QList<Document::Pointer> imported = view->selectedDocuments();
        QCOMPARE(titleOf(imported.first()), QStringLiteral("Sorted paper 0"));

        QSignalSpy announced(view, &DocumentsView::documentSelectionChanged);
        QSignalSpy shown(mapper, &PropertiesContextMapper::activeDocumentsChanged);
        // The years turned round, one document at a time: the first imported
        // goes last.
        for (int i = 0; i < count; ++i)
            imported.at(i)->setFieldValue(DocumentEnums::YearField, 2100 - i);
        QVERIFY(TestTime::waitFor([&] {
            const QList<Document::Pointer> now = view->selectedDocuments();
            return !now.isEmpty() && titleOf(now.first()) == QStringLiteral("Sorted paper 39");
        }));
        QTest::qWait(TestTime::scaled(200));

        QVERIFY(importedSelected(view->selectedDocuments()));
        QVERIFY(importedSelected(mapper->documents(0)));
        QCOMPARE(announced.count(), 0);
        QCOMPARE(shown.count(), 0);
    }
};

CORVANTA_TEST_CLASS(MainWindowImportSelectionTest)
#include "tst_MainWindowImportSelection.moc"
