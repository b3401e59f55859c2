/*
 * Checks that AbbreviationsModel shows the lists of an AbbreviationsStore as a table, edits them,
 * logs the edits and passes them on to citation formatting. Before each test init() writes two
 * list files and then builds a store and an event log, and each test puts its own model over that
 * pair. The CslStyles registry and the settings are shared by the process, so init() sets the
 * periods option again and cleanup() takes the store out of the registry.
 */
#include "common/TestRegistry.h"

#include "StyleFixtures.h"
#include "citationFormat/AbbreviationsModel.h"
#include "citationFormat/CslStyles.h"
#include "localData/AbbreviationsStore.h"
#include "localData/FakeEventLog.h"
#include "shared/settings/Settings.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace StyleFixtures;

namespace {

const QString geology = QStringLiteral("Marine Geology");
const QString physics = QStringLiteral("Journal of Applied Physics");

} // namespace

// Two user lists, no delivered ones.
class AbbreviationsModelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bundled;
    std::unique_ptr<AbbreviationsStore> m_store;
    std::unique_ptr<FakeEventLog> m_log;

    // Looks the row up by the name in column 0, so the tests do not depend on the order of the
    // publications. Gives -1 when the name is absent.
    int rowOf(const AbbreviationsModel &model, const QString &publication)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data().toString() == publication)
                return row;
        }
        return -1;
    }

private slots:
    // The temporary folder is empty, so the columns the tests count come from the two user lists
    // alone. cleanupTestCase() sets the directory back to an empty path.
    void initTestCase()
    {
        Document::initClass();
        AbbreviationsStore::setBundledListsDirectory(m_bundled.path());
    }

    void cleanupTestCase() { AbbreviationsStore::setBundledListsDirectory(QString()); }

    // The list files hold one publication a line, with a tab between name and abbreviation. They
    // are written before the store is made, so that it finds them. Alpha knows both publications
    // and Beta just one, so the table has an empty cell.
    void init()
    {
        const QString folder = AbbreviationsStore::userListsDirectory();
        QDir().mkpath(folder);
        write(folder, QStringLiteral("Alpha.txt"),
              (geology + QStringLiteral("\tMar. Geol.\n") + physics
               + QStringLiteral("\tJ. Appl. Phys.\n"))
                      .toUtf8());
        write(folder, QStringLiteral("Beta.txt"), (geology + QStringLiteral("\tMG\n")).toUtf8());
        Settings::global()->setValue(Settings::View_CitationStyleIncludePeriods, true);
        m_log = std::make_unique<FakeEventLog>();
        m_store = std::make_unique<AbbreviationsStore>(nullptr);
    }

    // The registry outlives the test and holds a plain pointer, so it has to let go of the store
    // before the store is destroyed. The files go last, so the next init() starts from an empty
    // folder.
    void cleanup()
    {
        CslStyles::instance()->setAbbreviationsStore(nullptr);
        m_store.reset();
        QDir(AbbreviationsStore::userListsDirectory()).removeRecursively();
    }

    // Column 0 holds the names and the lists follow, so two lists give 3 columns. The 2 rows are
    // the union of the names, since Marine Geology is in both files and appears once.
    void oneColumnPerList()
    {
        AbbreviationsModel model(m_store.get(), m_log.get());
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Journal Name"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Alpha"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Beta"));
        QVERIFY(!model.headerData(3, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QCOMPARE(model.listNameFromColumn(2), QStringLiteral("Beta"));

        const int row = rowOf(model, geology);
        QVERIFY(row >= 0);
        QCOMPARE(model.index(row, 2).data().toString(), QStringLiteral("MG"));
        // The name column is read-only, both in its flags and when setData() is called directly.
        QVERIFY(!model.flags(model.index(row, 0)).testFlag(Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(row, 1)).testFlag(Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(row, 0), QStringLiteral("X")));

        // A drag carries the first cell's text only.
        std::unique_ptr<QMimeData> mime(
                model.mimeData({model.index(row, 1), model.index(row, 2), model.index(row, 0)}));
        // First means first in the index list handed over, here column 1, and not the leftmost
        // column.
        QCOMPARE(mime->text(), QStringLiteral("Mar. Geol."));

        QVERIFY(model.createList(QStringLiteral("Gamma")));
        QCOMPARE(model.columnCount(), 4);
        QVERIFY(model.deleteList(QStringLiteral("Gamma")));
        QCOMPARE(model.columnCount(), 3);
    }

    // The periods option changes what DisplayRole gives and leaves the stored text alone, so
    // EditRole still has the periods and an edit does not lose them.
    void displayDropsPeriodsAndEditingKeepsThem()
    {
        AbbreviationsModel model(m_store.get(), m_log.get());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setIncludePeriods(false);
        QCOMPARE(changed.count(), 1);
        // One signal covers the whole table: its bottom right corner is the last of 2 rows and the
        // last of 3 columns.
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(1, 2));

        const QModelIndex cell = model.index(rowOf(model, physics), 1);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QStringLiteral("J Appl Phys"));
        QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("J. Appl. Phys."));

        m_log->clear();
        QVERIFY(model.setData(cell, QStringLiteral("J. App. Ph.")));
        QCOMPARE(m_log->count(), 1);
        const Event event = m_log->fetchEvent(0);
        QCOMPARE(event.type(), Event::PublicationAbbreviationChanged);
        QCOMPARE(event.get(Event::AbbreviationList).toString(), QStringLiteral("Alpha"));
        QCOMPARE(event.get(Event::PublicationName).toString(), physics);
        // The event keeps the old text as it was displayed, without periods, but the new text as
        // it was typed.
        QCOMPARE(event.get(Event::Original).toString(), QStringLiteral("J Appl Phys"));
        QCOMPARE(event.get(Event::Modified).toString(), QStringLiteral("J. App. Ph."));
        QCOMPARE(cell.data(Qt::EditRole).toString(), QStringLiteral("J. App. Ph."));
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), QStringLiteral("J App Ph"));
        // A write under another role than EditRole is refused and must not leave an event behind.
        QVERIFY(!model.setData(cell, QStringLiteral("x"), Qt::DisplayRole));
        QCOMPARE(m_log->count(), 1);
    }

    // Follows an edit the whole way: model to store, store to registry, registry to the next
    // formatted citation.
    void userAbbreviationReachesTheNextBibliography()
    {
        const CslStyles::Pointer registry = CslStyles::instance();
        QVERIFY(registry->setSelectedStyle(config(repository + QStringLiteral("ieee"))));
        m_store->setCurrentList(QStringLiteral("Alpha"));
        registry->setAbbreviationsStore(m_store.get());
        AbbreviationsModel model(m_store.get(), m_log.get());

        const Document::Pointer document
                = article(QStringLiteral("Deep sea vents"), QStringLiteral("Lopes"), 2019);
        CslStyles::applyStyleAndwait({document});
        QString citation = document->fieldValue<QString>(DocumentEnums::CitationField);
        QVERIFY2(citation.contains(QLatin1String("Mar. Geol.")), qPrintable(citation));

        // The edit re-selects the style; the next citation uses the entry.
        QSignalSpy styleChanged(registry.data(), &CslStyles::styleChanged);
        QVERIFY(model.setData(model.index(rowOf(model, geology), 1),
                              QStringLiteral("Mar. Geo. X")));
        QVERIFY(styleChanged.count() >= 1);
        // The old citation is cleared, so the text checked below can only come from the second
        // run.
        document->setFieldValue(DocumentEnums::CitationField, QString());
        CslStyles::applyStyleAndwait({document});
        citation = document->fieldValue<QString>(DocumentEnums::CitationField);
        QVERIFY2(citation.contains(QLatin1String("Mar. Geo. X")), qPrintable(citation));
    }
};

// A Q_OBJECT class declared in a source file needs its moc output included after it, in the same
// file.
CORVANTA_TEST_CLASS(AbbreviationsModelTest)
#include "tst_AbbreviationsModel.moc"
