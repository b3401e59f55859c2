/*
 * Fills a temporary library store with documents, clicks entries of the menu that hangs from a
 * "Copy As" action, and compares what the clipboard then holds. init() puts a marker text on the
 * clipboard before a test, so finding the marker again shows that a command copied nothing. Tests
 * add their documents to the library's group 0 before handing them to the menu, and some attach
 * the model or the abbreviations store only halfway, to compare the same click with and without
 * it. The setting, the data store and the bundled lists directory are global state, which
 * cleanup() puts back.
 */
#include "common/TestRegistry.h"

#include "ui/MenuClicks.h"
#include "data/DocumentsModel.h"
#include "data/Group.h"
#include "data/TestLibraryStore.h"
#include "libCorvanta/FileSystemUtils.h"
#include "localData/AbbreviationsStore.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Settings.h"
#include "ui/menus/CopyDocumentAsMenu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

// The "Copy As" sub-menu over documents of a real library store, its
// entries clicked, the clipboard read back.
class CopyDocumentAsMenuTest : public QObject
{
    Q_OBJECT

    static Document::Pointer libraryDocument(const QString &title, const QString &family, int year,
                                             const QString &key = QString())
    {
        // An empty family, a year of 0 or an empty key leaves that field unset. The LaTeX test
        // depends on this to get one document with neither author nor year, and another with no
        // citation key.
        Document::Pointer document = Document::create();
        document->setType(DocumentEnums::JournalArticle);
        document->setFieldValue(DocumentEnums::TitleField, title);
        if (!family.isEmpty())
            document->setFieldValue(DocumentEnums::AuthorsField,
                                    QList<QStringList> {{QStringLiteral("Ana"), family}});
        if (year > 0)
            document->setFieldValue(DocumentEnums::YearField, year);
        // The journal is the same for all documents built here. The BibTeX test writes an
        // abbreviation for exactly this name, so changing it here means changing it there too.
        document->setFieldValue(DocumentEnums::PublicationField, QStringLiteral("Marine Geology"));
        if (!key.isEmpty())
            document->setFieldValue(DocumentEnums::CitationKeyField, key);
        return document;
    }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    static QString keyOf(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::CitationKeyField);
    }

    // A member rather than a local, so the directory is still on disk when cleanup() points
    // AbbreviationsStore away from it. QTemporaryDir deletes the directory when it is replaced or
    // when the test object goes.
    QScopedPointer<QTemporaryDir> m_bundledLists;

private slots:
    void initTestCase() { Document::initClass(); }

    void init()
    {
        // With the setting on, "File Info" is among the entries, which the file info test needs.
        // The test of the debug setting overrides it before it builds its menu.
        Settings::global()->setValue(Settings::Debug_CopyFileInfoMenuItem, true);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void cleanup()
    {
        // Qt Test runs this after a failed test as well. That matters because QCOMPARE and QVERIFY
        // return from the test function at once, so resets written at the end of a test would be
        // skipped.
        Settings::global()->remove(Settings::Debug_CopyFileInfoMenuItem);
        // The BibTeX test installs a pointer that does not own its library, and that library is a
        // local variable of the test. Dropping the pointer here keeps later tests from reaching a
        // library that is gone.
        IDatabaseService::instance()->setDataStore(QSharedPointer<DataStore>());
        AbbreviationsStore::setBundledListsDirectory(QString());
    }

    void entriesFollowTheDebugSetting_data()
    {
        QTest::addColumn<bool>("fileInfo");
        QTest::addColumn<QStringList>("entries");
        const QStringList three {"Formatted Citation", "LaTeX Citation Command", "BibTeX Entry"};
        // "File Info" is expected last, after the three permanent entries; entries are compared in
        // order.
        QTest::newRow("debug") << true << three + QStringList {"File Info"};
        QTest::newRow("normal") << false << three;
    }

    void entriesFollowTheDebugSetting()
    {
        QFETCH(bool, fileInfo);
        QFETCH(QStringList, entries);
        // Must come before the menu is constructed below. init() has already stored true, so
        // without this line the "normal" row would run with the debug entry on.
        Settings::global()->setValue(Settings::Debug_CopyFileInfoMenuItem, fileInfo);
        QAction copyAs(QStringLiteral("Copy As"), nullptr);
        CopyDocumentAsMenu menu(&copyAs, nullptr);
        QVERIFY(copyAs.menu());
        QCOMPARE(MenuClicks::entryTexts(copyAs.menu()), entries);
        QCOMPARE(MenuClicks::entry(copyAs.menu(), QStringLiteral("LaTeX Citation Command"))
                         ->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_K));
        QCOMPARE(MenuClicks::entry(copyAs.menu(), QStringLiteral("Formatted Citation"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
        QCOMPARE(menu.action(), &copyAs);
    }

    void formattedCitationHandsOverTheModelsData()
    {
        TestLibraryStore library;
        const Document::Pointer first
                = libraryDocument(QStringLiteral("Vents"), QStringLiteral("Stone"), 2004);
        const Document::Pointer second
                = libraryDocument(QStringLiteral("Seeps"), QStringLiteral("Okafor"), 2020);
        library->groupFromId(0)->addDocuments({first, second});
        DocumentsModel model(library.store.data());

        QAction copyAs(QStringLiteral("Copy As"), nullptr);
        CopyDocumentAsMenu menu(&copyAs, nullptr);
        // The order is the reverse of the one used for adding to the library. The comparison at
        // the end therefore shows that the copied list follows the order given to setDocuments(),
        // not the library's.
        menu.setDocuments({second, first});
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("Formatted Citation")));
        QCOMPARE(clipboardText(), QStringLiteral("before")); // no model, nothing copied

        menu.setDocumentsModel(&model);
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("Formatted Citation")));
        // The clipboard owns this object, so it is read straight away and not kept. The format is
        // checked first, so that a failure tells missing data apart from a wrong list.
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(DocumentsModel::mimeFormatTemporaryDocumentList()));
        QCOMPARE(DocumentsModel::documentListFromMimeData(data),
                 (QList<Document::Pointer> {second, first}));
    }

    void latexCitationKeepsTheKeysItCanMake()
    {
        TestLibraryStore library;
        const Document::Pointer keyed
                = libraryDocument(QStringLiteral("Vents"), QStringLiteral("Stone"), 2004,
                                  QStringLiteral("Stone2004"));
        const Document::Pointer unkeyed
                = libraryDocument(QStringLiteral("Seeps"), QStringLiteral("Okafor"), 2020);
        // No author and no editor: no key can be made for it.
        const Document::Pointer nameless = libraryDocument(QStringLiteral("Anonymous"), {}, 0);
        library->groupFromId(0)->addDocuments({keyed, unkeyed, nameless});
        DocumentsModel model(library.store.data());

        QAction copyAs(QStringLiteral("Copy As"), nullptr);
        CopyDocumentAsMenu menu(&copyAs, nullptr);
        // Without a model the command does nothing.
        menu.setDocuments({keyed, unkeyed, nameless});
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("LaTeX Citation Command")));
        QCOMPARE(clipboardText(), QStringLiteral("before"));

        menu.setDocumentsModel(&model);
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("LaTeX Citation Command")));
        // "Stone2004" was set by hand, "Okafor2020" is made from the family name and the year, and
        // the nameless document is left out without an empty slot or a stray comma.
        QCOMPARE(clipboardText(), QStringLiteral("\\cite{Stone2004,Okafor2020}"));
        // The same document object is read again: the copy command changed the document itself,
        // not just the text it produced.
        QCOMPARE(keyOf(unkeyed), QStringLiteral("Okafor2020"));
        QVERIFY(keyOf(nameless).isEmpty());

        // The generated key was stored: the next copy says the same.
        QGuiApplication::clipboard()->setText(QStringLiteral("between"));
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("LaTeX Citation Command")));
        QCOMPARE(clipboardText(), QStringLiteral("\\cite{Stone2004,Okafor2020}"));

        // And it reached the library file.
        const QString uuid = unkeyed->fieldValue<QString>(DocumentEnums::UuidField);
        // Empties the menu's selection before the store is reopened, so the menu no longer refers
        // to documents loaded from the earlier one. The last click in this test also relies on the
        // empty selection.
        menu.setDocuments({});
        library.reopen();
        // A new lookup by UUID, because the old pointer would show the key whether or not it had
        // been saved.
        const Document::Pointer reread = library->documentFromUuid(uuid);
        QVERIFY(reread);
        QCOMPARE(keyOf(reread), QStringLiteral("Okafor2020"));

        // No documents: the clipboard is left alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        // The menu gets a model over the reopened store. With a model present, it is the empty
        // selection alone that makes the click below copy nothing.
        DocumentsModel reopenedModel(library.store.data());
        menu.setDocumentsModel(&reopenedModel);
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("LaTeX Citation Command")));
        QCOMPARE(clipboardText(), QStringLiteral("untouched"));
    }

    void bibtexAbbreviatesOnlyWithAnAbbreviationsStore()
    {
        TestLibraryStore library;
        const Document::Pointer article
                = libraryDocument(QStringLiteral("Seeps"), QStringLiteral("Okafor"), 2020);
        library->groupFromId(0)->addDocuments({article});
        // The library asks for abbreviations; the exporter reads that from
        // the open library's settings.
        library->settings()->setValue(Settings::Bibtex_UsePublicationAbbreviations, true);
        // The deleter does nothing because the test's library keeps ownership of the store. A
        // normal shared pointer would delete it a second time.
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(library.store.data(), [](DataStore *) {}));
        m_bundledLists.reset(new QTemporaryDir);
        AbbreviationsStore::setBundledListsDirectory(m_bundledLists->path());
        // One line of the list holds the full journal name, a tab and the abbreviation. The file
        // is written before the AbbreviationsStore object further down is created.
        QVERIFY(FileSystemUtils::createFileWithText(
                m_bundledLists->filePath(QStringLiteral("Default.txt")),
                QStringLiteral("Marine Geology\tMar. Geol.\n")));

        QAction copyAs(QStringLiteral("Copy As"), nullptr);
        CopyDocumentAsMenu menu(&copyAs, nullptr);
        menu.setDocuments({article});
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("BibTeX Entry")));
        // The library setting already asks for abbreviations here, yet the full name is expected,
        // because the menu has no abbreviations store so far.
        const QString full = clipboardText();
        QVERIFY2(full.startsWith(QLatin1String("@article{Okafor2020,\n")), qPrintable(full));
        // The line break in front and the comma behind pin down the whole line, so a journal name
        // with extra text would not pass. On failure the complete entry is printed.
        QVERIFY2(full.contains(QLatin1String("\njournal = {Marine Geology},\n")), qPrintable(full));
        QVERIFY2(full.endsWith(QLatin1String("\n}\n")), qPrintable(full));
        // The key made for the entry is stored in the document.
        QCOMPARE(keyOf(article), QStringLiteral("Okafor2020"));

        // Menu, document and setting stay as they were, so the changed journal line can come only
        // from the store attached here.
        AbbreviationsStore abbreviations(nullptr);
        menu.setAbbreviationsStore(&abbreviations);
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("BibTeX Entry")));
        const QString abbreviated = clipboardText();
        QVERIFY2(abbreviated.contains(QLatin1String("\njournal = {Mar. Geol.},\n")),
                 qPrintable(abbreviated));
    }

    void fileInfoListsEachHashOnceSorted()
    {
        TestLibraryStore library;
        // The names tell where each hash belongs in the sorted result. The first document has c
        // and b, the second b and a; the expected text is a, b, c on separate lines, with the
        // shared b listed once.
        const QString shared(40, QLatin1Char('b'));
        const QString own(40, QLatin1Char('a'));
        const QString last(40, QLatin1Char('c'));
        const Document::Pointer first
                = libraryDocument(QStringLiteral("One"), QStringLiteral("Lopes"), 2019);
        const Document::Pointer second
                = libraryDocument(QStringLiteral("Two"), QStringLiteral("Ruiz"), 2021);
        library->groupFromId(0)->addDocuments({first, second});
        first->setFiles({DocumentFile(last, QUrl::fromLocalFile(QStringLiteral("/tmp/c.pdf"))),
                         DocumentFile(shared, QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf")))});
        second->setFiles({DocumentFile(shared, QUrl::fromLocalFile(QStringLiteral("/tmp/b.pdf"))),
                          DocumentFile(own, QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")))});

        QAction copyAs(QStringLiteral("Copy As"), nullptr);
        CopyDocumentAsMenu menu(&copyAs, nullptr);
        menu.setDocuments({first, second});
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("File Info")));
        QCOMPARE(clipboardText(), QStringList({own, shared, last}).join(QLatin1Char('\n')));

        // Nothing selected: an empty text.
        menu.setDocuments({});
        QVERIFY(MenuClicks::clickEntry(copyAs.menu(), QStringLiteral("File Info")));
        // The clipboard held three hashes before this click, so an empty text means it was
        // overwritten. The LaTeX command differs: with no documents it leaves the old text in
        // place.
        QCOMPARE(clipboardText(), QString());
    }
};

CORVANTA_TEST_CLASS(CopyDocumentAsMenuTest)
#include "tst_CopyDocumentAsMenu.moc"
