/*
 * Checks the citation column of a documents model and the drag data built from its documents, with
 * a real citation style doing the formatting. Each test starts from three fresh articles in a
 * group of a fake store and builds its own model on that store. The tests keep pointers to the
 * same documents the model shows, so a citation the model formats can be read back from the
 * document's own field. The selected style belongs to the one CslStyles instance: it is set before
 * the first test, and the test that switches it puts it back for whatever runs later.
 */
#include "common/TestRegistry.h"

#include "StyleFixtures.h"
#include "citationFormat/CitationsDocumentsModel.h"
#include "citationFormat/CslStyles.h"
#include "data/FakeDataStore.h"
#include "data/SimpleGroup.h"

#include <QSignalSpy>
#include <QtTest>

using namespace StyleFixtures;

namespace {

// Reads the stored field and not the model's cell, so a check can tell what a document holds from
// what the model shows for it.
QString citationOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::CitationField);
}

} // namespace

// An in-memory library shown with IEEE citations, the real engine formatting.
class CitationsDocumentsModelTest : public QObject
{
    Q_OBJECT

    FakeDataStore *m_store = nullptr;
    SimpleGroup *m_group = nullptr;
    QList<Document::Pointer> m_documents;

private slots:
    void initTestCase()
    {
        Document::initClass();
        // The name is spelled without a space because Qt looks up signal argument types by their
        // normalised spelling.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        QVERIFY(CslStyles::instance()->setSelectedStyle(
                config(repository + QStringLiteral("ieee"))));
    }

    void init()
    {
        // Runs before every test function and data row, so a title or citation set by one test
        // never reaches the next.
        m_store = new FakeDataStore;
        m_group = new SimpleGroup;
        m_store->addGroupForTests(m_group);
        m_documents = {article(QStringLiteral("Deep sea vents"), QStringLiteral("Lopes"), 2019),
                       article(QStringLiteral("Cold seeps"), QStringLiteral("Okafor"), 2020),
                       article(QStringLiteral("Black smokers"), QStringLiteral("Ruiz"), 2021)};
        for (const Document::Pointer &document : qAsConst(m_documents))
            m_group->addDocument(document);
    }

    void cleanup()
    {
        // The store goes before the group it was given, and the group is deleted separately. A
        // test's model is a local variable, so it is already gone by now.
        m_documents.clear();
        delete m_store;
        delete m_group;
    }

    void draggedCitationsAreNumberedInDragOrder()
    {
        CitationsDocumentsModel model(m_store);
        QCOMPARE(model.mimeTypes().mid(0, 3),
                 (QStringList {"text/plain", "text/html", "text/uri-list"}));

        // The order 2, 0, 1 differs from the row order, so numbering by row would give the third
        // article [3] instead of [1] and fail below.
        const QList<Document::Pointer> dragged {m_documents.at(2), m_documents.at(0),
                                                m_documents.at(1)};
        const QString text = model.createMimeData(QStringLiteral("text/plain"), dragged).toString();
        // Each document was formatted alone and carries the number marker.
        for (const Document::Pointer &document : dragged)
            QVERIFY2(citationOf(document).contains(QLatin1String("citation-number")),
                     qPrintable(citationOf(document)));
        // In the joined text the marker has to be replaced by the real number, although the
        // documents keep it in their own citations.
        QVERIFY2(!text.contains(QLatin1String("citation-number")), qPrintable(text));
        const int ruiz = text.indexOf(QLatin1String("[1]"));
        const int lopes = text.indexOf(QLatin1String("[2]"));
        const int okafor = text.indexOf(QLatin1String("[3]"));
        // indexOf() gives -1 for a missing text, so the first test together with the chain also
        // proves that [2] and [3] were found.
        QVERIFY2(ruiz >= 0 && ruiz < lopes && lopes < okafor, qPrintable(text));
        QVERIFY(text.indexOf(QLatin1String("Ruiz")) > ruiz);
        QVERIFY(text.indexOf(QLatin1String("Ruiz")) < lopes);
        QVERIFY(text.indexOf(QLatin1String("Lopes")) > lopes);
        QVERIFY(text.indexOf(QLatin1String("Okafor")) > okafor);

        QVERIFY(!model.createMimeData(QStringLiteral("text/uri-list"), dragged).isValid());
    }

    void nonAsciiCharactersPerFlavour()
    {
        CitationsDocumentsModel model(m_store);
        // Built from its code, so the test does not depend on the encoding of the source file.
        const QString eAcute(QChar(233));
        m_documents.at(0)->setFieldValue(DocumentEnums::TitleField,
                                         QStringLiteral("Caf") + eAcute + QStringLiteral(" vents"));
        const QString html
                = model.createMimeData(QStringLiteral("text/html"), {m_documents.at(0)}).toString();
        // HTML carries the character as a numeric reference, while the plain text below keeps the
        // character itself and has no tags.
        QVERIFY2(html.contains(QLatin1String("Caf&#233; vents")), qPrintable(html));
        QVERIFY(!html.contains(eAcute));
        const QString plain
                = model.createMimeData(QStringLiteral("text/plain"), {m_documents.at(0)})
                          .toString();
        QVERIFY2(plain.contains(QStringLiteral("Caf") + eAcute + QStringLiteral(" vents")),
                 qPrintable(plain));
        QVERIFY(!plain.contains(QLatin1Char('<')));
    }

    void characterReferences_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        // The tilde is code 126, the last one kept as it is; the next row's 127 is the first to
        // become a reference.
        QTest::newRow("ascii") << "a~b"
                               << "a~b";
        QTest::newRow("delete") << QString(QChar(127)) << "&#127;";
        QTest::newRow("e-acute") << QString(QChar(233)) << "&#233;";
        // Outside the Basic Multilingual Plane: one reference per code unit.
        QTest::newRow("surrogates") << QString::fromUcs4(U"\U0001D11E") << "&#55348;&#56606;";
    }

    // In the surrogate row U+1D11E splits into 0xD834 and 0xDD1E, which are 55348 and 56606 in
    // decimal.
    void characterReferences()
    {
        QFETCH(QString, text);
        QFETCH(QString, converted);
        QCOMPARE(CitationsDocumentsModel::convertUnicodeToXmlEntities(text), converted);
    }

    void citationCellFormatsOnDemand()
    {
        CitationsDocumentsModel model(m_store);
        const QModelIndex cell = model.index(0, DocumentEnums::CitationField);
        const Document::Pointer document = DocumentsModel::document(cell);
        // The first read finds no citation and returns an empty text, but it also starts the
        // formatting. Without this read the wait below would have nothing to wait for.
        QCOMPARE(cell.data().toString(), QString());
        // Runs the event loop while waiting, for at most 60 seconds, since the citation arrives
        // after the read has returned.
        QTRY_VERIFY_WITH_TIMEOUT(!citationOf(document).isEmpty(), 60000);
        QCOMPARE(cell.data().toString(), citationOf(document));
        QCOMPARE(model.index(0, DocumentEnums::TitleField).data().toString(),
                 document->fieldValue<QString>(DocumentEnums::TitleField));
    }

    void styleChangeEmptiesTheCitationColumn()
    {
        CitationsDocumentsModel model(m_store);
        // Filled before the spy exists, so the signals caused by these changes are not recorded.
        for (const Document::Pointer &document : qAsConst(m_documents))
            document->setFieldValue(DocumentEnums::CitationField, QStringLiteral("old"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Accepts only a single signal that spans the first to the last row of the citation column
        // and no other column. One signal per row would not match, as there are three rows.
        const auto columnSignalled = [&changed, &model] {
            for (const QList<QVariant> &arguments : qAsConst(changed)) {
                const auto from = arguments.at(0).toModelIndex();
                const auto to = arguments.at(1).toModelIndex();
                if (from.row() == 0 && to.row() == model.rowCount() - 1
                    && from.column() == DocumentEnums::CitationField
                    && to.column() == DocumentEnums::CitationField)
                    return true;
            }
            return false;
        };

        QVERIFY(CslStyles::instance()->setSelectedStyle(
                config(repository + QStringLiteral("apa"))));
        QTRY_VERIFY(columnSignalled());
        for (const Document::Pointer &document : qAsConst(m_documents))
            QCOMPARE(citationOf(document), QString());
        // Later tests expect the style chosen in initTestCase().
        QVERIFY(CslStyles::instance()->setSelectedStyle(
                config(repository + QStringLiteral("ieee"))));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included in that same file, after the class.
CORVANTA_TEST_CLASS(CitationsDocumentsModelTest)
#include "tst_CitationsDocumentsModel.moc"
