/*
 * Drives the tree of duplicate sets from uuid clusters through to the removal of their rows. A
 * fixture stores documents in a library, and setDuplicates turns clusters of their uuids into
 * top-level rows, one per set, each with a merge preview and the set's documents as child rows.
 * The model observes the documents it shows, so a deletion or a pending mark made elsewhere takes
 * rows away, and a set left with one document goes as a whole. Recorders and an item model tester
 * watch the signals while this happens. Marks of what is not a duplicate have to be given before
 * the clusters they filter.
 */
#include "common/TestRegistry.h"
#include "data/DeduplicationTreeModel.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/Group.h"
#include "data/TestLibraryStore.h"
#include "data/WrittenDocumentFile.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using TreeMarks = QList<QPair<int, QList<int>>>; // document, not a duplicate of these

// A real library, the real finder and the model over them.
struct TreeFixture
{
    // Members are destroyed in reverse order, so the model goes first, while the store and the
    // finder it was given still exist.
    TestLibraryStore library;
    QSharedPointer<DuplicateDocumentsFinder> finder {DuplicateDocumentsFinder::buildDefault()};
    std::unique_ptr<DeduplicationTreeModel> model {new DeduplicationTreeModel};

    TreeFixture()
    {
        model->setLocalDataStore(library.store.data());
        model->setDuplicateDocumentsFinder(finder);
    }

    // Stores the documents in group 0 and looks them up again by uuid, so the tests compare with
    // the pointers the library hands out. The result keeps the order of the specs, which lets a
    // test address a document by its position.
    QList<Document::Pointer> add(const QList<QHash<DocumentEnums::Field, QVariant>> &specs)
    {
        QList<Document::Pointer> documents;
        for (const auto &fields : specs) {
            const Document::Pointer document = Document::create();
            // A QHash has no fixed order, so a spec must not hold fields whose result depends on
            // which is set first.
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                document->setFieldValue(it.key(), it.value());
            documents.append(document);
        }
        library->groupFromId(0)->addDocuments(documents);
        QList<Document::Pointer> stored;
        for (const Document::Pointer &document : qAsConst(documents))
            stored.append(library->documentFromUuid(uuid(document)));
        return stored;
    }

    // Documents that differ in nothing but their uuid, which makes them plain duplicates of each
    // other.
    QList<Document::Pointer> titled(int count, const QString &title)
    {
        QList<QHash<DocumentEnums::Field, QVariant>> specs;
        for (int i = 0; i < count; ++i)
            specs.append({{DocumentEnums::TitleField, title}});
        return add(specs);
    }

    static QString uuid(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

    static QStringList uuids(const QList<Document::Pointer> &documents)
    {
        QStringList list;
        for (const Document::Pointer &document : documents)
            list.append(uuid(document));
        return list;
    }

    // The documents of every set, in row order.
    QList<QList<Document::Pointer>> sets() const
    {
        QList<QList<Document::Pointer>> result;
        for (int row = 0; row < model->rowCount(); ++row)
            result.append(model->documentsOfChildren(model->index(row, 0)));
        return result;
    }
};

// Row removals as (parent row or -1 for the root, row).
struct TreeRemovals
{
    // The connections below capture this recorder and last as long as the model. The recorder
    // therefore has to stay in place, uncopied, for as long as the model may still remove rows.
    QList<QPair<int, int>> rows;
    QList<Document::Pointer> documents;

    explicit TreeRemovals(DeduplicationTreeModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, model,
                         [this](const QModelIndex &parent, int first, int) {
                             // The last row of the range is dropped, so a removal of several rows
                             // at once would show up as its first row alone.
                             rows.append({parent.isValid() ? parent.row() : -1, first});
                         });
        QObject::connect(model, &DeduplicationTreeModel::documentRemovedFromModel, model,
                         [this](const Document::Pointer &document) { documents.append(document); });
    }
};

} // namespace

class DeduplicationTreeModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void setsFromClusters_data()
    {
        QTest::addColumn<TreeMarks>("marks");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QList<int>>("rows"); // document rows per set
        // Document 2 is marked against both others and drops out; 0 and 1 remain as one set of
        // two.
        QTest::newRow("one not a duplicate of both others")
                << TreeMarks {{2, {0, 1}}} << false << QList<int> {2};
        // The marks cover all three pairs, 0-1, 0-2 and 1-2, so no two documents are left to form
        // a set.
        QTest::newRow("reduced to one")
                << TreeMarks {{0, {1, 2}}, {1, {2}}} << false << QList<int>();
        // The same mark as in the first row, but a manual cluster skips the filter and keeps its
        // three documents.
        QTest::newRow("manual cluster unfiltered")
                << TreeMarks {{2, {0, 1}}} << true << QList<int> {3};
    }

    void setsFromClusters()
    {
        QFETCH(TreeMarks, marks);
        QFETCH(bool, manual);
        QFETCH(QList<int>, rows);
        TreeFixture fixture;
        const QList<Document::Pointer> documents = fixture.titled(3, "Growth of river deltas");
        for (const auto &mark : marks) {
            QStringList others;
            for (const int index : mark.second)
                others.append(TreeFixture::uuid(documents.at(index)));
            fixture.model->notADuplicateUsed(TreeFixture::uuid(documents.at(mark.first)), others);
        }
        // Attached before the first set arrives, so the tester also checks the model's structure
        // across the reset that brings it in.
        QAbstractItemModelTester tester(fixture.model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(fixture.model.get(), &QAbstractItemModel::modelReset);
        fixture.model->setDuplicates({TreeFixture::uuids(documents)}, manual);
        // One call gives one reset, also when filtering leaves no set to show.
        QCOMPARE(reset.count(), 1);
        QList<int> counts;
        for (const auto &set : fixture.sets())
            counts.append(set.size());
        // The list holds one size per set, so this compares the number of sets as well as their
        // sizes.
        QCOMPARE(counts, rows);
    }

    void callsAddSetsAfterEachOther()
    {
        TreeFixture fixture;
        const QList<Document::Pointer> rivers = fixture.titled(2, "Growth of river deltas");
        const QList<Document::Pointer> moths = fixture.titled(2, "Night flight of moths");
        fixture.model->setDuplicates({TreeFixture::uuids(rivers)}, false);
        // A second call adds to what is shown instead of replacing it, and the documents keep the
        // order of their uuids in the cluster.
        fixture.model->setDuplicates({TreeFixture::uuids(moths)}, false);
        QCOMPARE(fixture.sets(), (QList<QList<Document::Pointer>> {rivers, moths}));
    }

    void previewCarriesTheProposal()
    {
        QTemporaryDir dir;
        // page.html and copy.html have the same bytes and so the same hash, which is what makes
        // one of them redundant in the merge.
        const DocumentFile html = writtenDocumentFile(dir.path(), "page.html", "<html>page</html>");
        const DocumentFile htmlCopy
                = writtenDocumentFile(dir.path(), "copy.html", "<html>page</html>");
        const DocumentFile pdf = writtenDocumentFile(dir.path(), "paper.pdf", "%PDF-1.4 paper");
        TreeFixture fixture;
        const QList<Document::Pointer> documents = fixture.add(
                {{{DocumentEnums::TitleField, "Growth of river deltas"},
                  {DocumentEnums::KeywordsField, QStringList {"b, a"}},
                  {DocumentEnums::AuthorsField,
                   QVariant::fromValue(QList<QStringList> {{"Roe", "Jane"}, {"Doe", "John"}})}},
                 {{DocumentEnums::TitleField, "Growth of river deltas"},
                  {DocumentEnums::KeywordsField, QStringList {"a;b;"}}}});
        // The files go onto the stored documents, before setDuplicates builds the preview from
        // them.
        documents.at(0)->setFiles({html});
        documents.at(1)->setFiles({htmlCopy, pdf});
        fixture.model->setDuplicates({TreeFixture::uuids(documents)}, false);
        QCOMPARE(fixture.model->rowCount(), 1);

        const QModelIndex set = fixture.model->index(0, 0);
        // The index of a top-level row stands for the set and leads to its preview, while the rows
        // below it lead to the documents.
        const Document::Pointer preview = DeduplicationTreeModel::document(set);
        QVERIFY(preview);
        // The preview is a proposal with a uuid of its own; building it must not add anything to
        // the library.
        QVERIFY(!fixture.library->documentFromUuid(TreeFixture::uuid(preview)));
        QVERIFY(preview->fieldValue<bool>(DocumentEnums::ConfirmedField));
        QCOMPARE(preview->fieldValue<QString>(DocumentEnums::TitleField),
                 QStringLiteral("Growth of river deltas"));
        // "b, a" splits into b and a, and "a;b;" into a, b and an empty text after the last
        // semicolon. Sorted and without repeats that gives "", a, b.
        QCOMPARE(preview->keywords(), (QStringList {"", "a", "b"}));
        QVERIFY(fixture.model->getMergedFields(preview).contains(DocumentEnums::TitleField));

        // One file per hash, the PDF first.
        const QList<DocumentFile> files = preview->files();
        // Three files with two different hashes leave two, and the PDF moves ahead of the HTML
        // page although it came last.
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0).hash(), pdf.hash());
        QCOMPARE(files.at(1).hash(), html.hash());

        const auto information = set.data(Qt::UserRole + 2).value<DeduplicationItem::Information>();
        QCOMPARE(information.document, preview);
        // The parts of a name are joined by a blank and the people by a comma. The authors come
        // from the first document, as the second has none.
        QCOMPARE(information.fieldSources.value(DocumentEnums::AuthorsField).value.toString(),
                 QStringLiteral("Roe Jane,Doe John"));
        QCOMPARE(information.fieldSources.value(DocumentEnums::TitleField).source,
                 DocumentEnums::MergeSuggestedSource);
        QCOMPARE(information.fileHashes, (QStringList {pdf.hash(), html.hash()}));
        // Empty here although the model has merged fields for this preview; those are asked for
        // through getMergedFields.
        QVERIFY(information.mergedFields.isEmpty());
    }

    void helpers()
    {
        QCOMPARE(DeduplicationTreeModel::cleanTagsKeywords({"b, a", "a;b;"}),
                 (QStringList {"", "a", "b"}));
        // The mean of 0.905 and 0.8 is 0.8525, given as 85 percent. An empty list gives 0 instead
        // of a division by zero.
        QCOMPARE(DeduplicationTreeModel::averageSimilarity({0.905f, 0.8f}), 85);
        QCOMPARE(DeduplicationTreeModel::averageSimilarity({}), 0);
        QHash<DocumentEnums::Field, DocumentsMerger::MergedField> suggestion;
        // The second person has a single name part, which must not leave a blank behind it in the
        // joined text.
        suggestion.insert(
                DocumentEnums::EditorsField,
                {{}, QVariant::fromValue(QList<QStringList> {{"Roe", "Jane"}, {"Doe"}}), true});
        QCOMPARE(DeduplicationTreeModel::prepareSources(suggestion)
                         .value(DocumentEnums::EditorsField)
                         .value.toString(),
                 QStringLiteral("Roe Jane,Doe"));
    }

    void removingARowOfATwoDocumentSet()
    {
        TreeFixture fixture;
        const QList<Document::Pointer> documents = fixture.titled(2, "Growth of river deltas");
        fixture.model->setDuplicates({TreeFixture::uuids(documents)}, false);
        QAbstractItemModelTester tester(fixture.model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Held here so that the preview can still be compared after its set has left the model.
        const Document::Pointer preview
                = DeduplicationTreeModel::document(fixture.model->index(0, 0));
        QVERIFY(fixture.model->observes(documents.at(0).data()));
        TreeRemovals removals(fixture.model.get());

        fixture.model->deleteModelIndex(fixture.model->index(0, 0, fixture.model->index(0, 0)));
        QCOMPARE(fixture.model->rowCount(), 0);
        // The first document row goes, the other moves up to row 0 and goes too, and then the
        // emptied set leaves the root. Children have to go before their parent.
        QCOMPARE(removals.rows, (QList<QPair<int, int>> {{0, 0}, {0, 0}, {-1, 0}}));
        QCOMPARE(removals.documents,
                 (QList<Document::Pointer> {documents.at(0), documents.at(1), preview}));
        // Once no set shows a document any more, the model must have taken back its registration
        // as an observer.
        QVERIFY(!fixture.model->observes(documents.at(0).data()));
        QVERIFY(!fixture.model->observes(documents.at(1).data()));
    }

    void documentInTwoSetsLeavesBoth_data()
    {
        QTest::addColumn<int>("change"); // 0 deleted, 1 marked pending, 2 mark cleared, 3 title
        QTest::addColumn<int>("sets");
        QTest::newRow("deleted") << 0 << 0;
        QTest::newRow("marked pending deletion") << 1 << 0;
        QTest::newRow("mark set false") << 2 << 2;
        QTest::newRow("other field") << 3 << 2;
    }

    void documentInTwoSetsLeavesBoth()
    {
        QFETCH(int, change);
        QFETCH(int, sets);
        TreeFixture fixture;
        const QList<Document::Pointer> documents = fixture.titled(3, "Growth of river deltas");
        const Document::Pointer shared = documents.at(0);
        // One document in two sets of two, at the end of the first pair in one case and at the
        // start in the other. The manual flag keeps the clusters unfiltered.
        fixture.model->setDuplicates({TreeFixture::uuids({shared, documents.at(1)}),
                                      TreeFixture::uuids({documents.at(2), shared})},
                                     true);
        QAbstractItemModelTester tester(fixture.model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        TreeRemovals removals(fixture.model.get());
        switch (change) {
        case 0:
            // Neither this change nor the ones below go through the model; it has to hear of them
            // by itself.
            fixture.library->groupFromId(0)->removeDocument(shared);
            break;
        case 1:
            shared->setFieldValue(DocumentEnums::DeletionPendingField, true);
            break;
        case 2:
            shared->setFieldValue(DocumentEnums::DeletionPendingField, false);
            break;
        default:
            shared->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Renamed"));
        }
        QCOMPARE(fixture.model->rowCount(), sets);
        if (sets == 0) {
            // Without the shared document each set has one left and goes too. That reports two
            // documents and a preview per set, six in all, with the shared one counted twice.
            QCOMPARE(removals.documents.count(shared), 2);
            QCOMPARE(removals.documents.size(), 6);
        } else {
            // Clearing the mark or renaming the document is no reason to drop rows, so not a
            // single removal may have been announced.
            QVERIFY(removals.rows.isEmpty());
        }
    }

    void notADuplicateInOneSetKeepsTheDocumentInTheOther()
    {
        TreeFixture fixture;
        const QList<Document::Pointer> documents = fixture.titled(4, "Growth of river deltas");
        const Document::Pointer shared = documents.at(0);
        fixture.model->setDuplicates(
                {TreeFixture::uuids({documents.at(1), shared}),
                 TreeFixture::uuids({shared, documents.at(2), documents.at(3)})},
                true);
        // The first set goes with its second-last row; its other row is the
        // shared document, which stays in the second set.
        fixture.model->deleteModelIndex(fixture.model->index(0, 0, fixture.model->index(0, 0)));
        QCOMPARE(fixture.sets(),
                 (QList<QList<Document::Pointer>> {{shared, documents.at(2), documents.at(3)}}));
        // Leaving one set must not end the observation while another still shows the document. The
        // mark set next would otherwise go unnoticed.
        QVERIFY(fixture.model->observes(shared.data()));
        // The second set had three documents, so it survives this loss with two.
        shared->setFieldValue(DocumentEnums::DeletionPendingField, true);
        QCOMPARE(fixture.sets(),
                 (QList<QList<Document::Pointer>> {{documents.at(2), documents.at(3)}}));
    }

    void destroyedModelObservesNothing()
    {
        TreeFixture fixture;
        const QList<Document::Pointer> documents = fixture.titled(2, "Growth of river deltas");
        fixture.model->setDuplicates({TreeFixture::uuids(documents)}, false);
        QVERIFY(fixture.model->observes(documents.at(1).data()));
        QSignalSpy removed(fixture.model.get(), &DeduplicationTreeModel::documentRemovedFromModel);
        // This is the reset of the unique_ptr, which deletes the model; the library and the finder
        // live on.
        fixture.model.reset();
        // A registration left behind would call into the freed model here.
        documents.at(1)->setFieldValue(DocumentEnums::DeletionPendingField, true);
        fixture.library->groupFromId(0)->removeDocument(documents.at(0));
        // The spy was attached before the deletion, so this also shows that the destructor
        // announced no removals.
        QCOMPARE(removed.count(), 0);
    }

    void roles()
    {
        TreeFixture fixture;
        const QList<Document::Pointer> documents
                = fixture.add({{{DocumentEnums::TitleField, "Growth of river deltas"},
                                {DocumentEnums::YearField, 2001},
                                {DocumentEnums::ImporterField,
                                 QVariant::fromValue(DocumentEnums::ManualImporter)}},
                               {{DocumentEnums::TitleField, "Growth of river deltas"},
                                {DocumentEnums::YearField, 2002},
                                {DocumentEnums::ImporterField,
                                 QVariant::fromValue(DocumentEnums::PdfImporter)}}});
        fixture.model->setDuplicates({TreeFixture::uuids(documents)}, false);
        DeduplicationTreeModel &model = *fixture.model;
        const QModelIndex set = model.index(0, DeduplicationTreeModel::ConfidenceColumn);
        // The preview takes the hand-made document's year: the other row differs.
        const QModelIndex row
                = model.index(1, DeduplicationTreeModel::ConfidenceColumn, model.index(0, 0));
        const int similarity = row.data().toInt();
        QVERIFY(similarity > 0 && similarity < 100);
        // The sort key is the distance from 100: a similarity of 80 would sort as 20.
        QCOMPARE(row.data(Qt::UserRole).toInt(), 100 - similarity);
        QCOMPARE(set.data(Qt::UserRole).toInt(), 100 - set.data().toInt());
        QCOMPARE(row.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Similarity of this document to merge preview"));
        QCOMPARE(set.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Similarity of documents in this group"));
        QCOMPARE(model.index(0, DeduplicationTreeModel::TitleColumn, model.index(0, 0))
                         .data()
                         .toString(),
                 QStringLiteral("Growth of river deltas"));
        // The model answers the same for both orientations, and column 0 has no heading.
        for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
            QCOMPARE(model.headerData(2, orientation).toString(), QStringLiteral("Authors"));
            QCOMPARE(model.headerData(3, orientation).toString(), QStringLiteral("Title"));
            QCOMPARE(model.headerData(4, orientation).toString(), QStringLiteral("Confidence"));
            QCOMPARE(model.headerData(0, orientation).toString(), QString());
        }
        QVERIFY(!model.setData(row, 5, Qt::EditRole));

        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setSortRole(Qt::UserRole);
        proxy.sort(DeduplicationTreeModel::ConfidenceColumn, Qt::DescendingOrder);
        const QModelIndex proxySet = proxy.index(0, 0);
        for (int i = 0; i < proxy.rowCount(proxySet); ++i) {
            const QModelIndex proxyRow = proxy.index(i, 0, proxySet);
            // document() has to work on an index of a proxy as well as on one of the model, since
            // a sorted view hands out the former.
            QCOMPARE(DeduplicationTreeModel::document(proxyRow),
                     DeduplicationTreeModel::document(proxy.mapToSource(proxyRow)));
        }
        // Ascending confidence sort key, descending order: the least similar first.
        QCOMPARE(DeduplicationTreeModel::document(proxy.index(0, 0, proxySet)), documents.at(1));
    }

    void modelStaysConsistentWhileSetsComeAndGo()
    {
        TreeFixture fixture;
        const QList<Document::Pointer> rivers = fixture.titled(3, "Growth of river deltas");
        const QList<Document::Pointer> moths = fixture.titled(2, "Night flight of moths");
        QAbstractItemModelTester tester(fixture.model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The clusters become rows in the order given: the rivers are row 0 and the moths row 1.
        fixture.model->setDuplicates({TreeFixture::uuids(rivers), TreeFixture::uuids(moths)},
                                     false);
        const Document::Pointer preview
                = DeduplicationTreeModel::document(fixture.model->index(1, 0));
        // A set appended with documents that are already shown becomes a third row; it is not
        // joined with the existing one.
        fixture.model->appendDuplicate(preview, moths, fixture.model->getMergedFields(preview));
        QCOMPARE(fixture.model->rowCount(), 3);
        // The moth is in two sets of two, and both fall below two documents, so the rivers alone
        // remain.
        fixture.model->removeDocument(moths.at(0));
        QCOMPARE(fixture.model->rowCount(), 1);
        // Given the index of a set instead of a document row, the call removes the whole set at
        // once.
        fixture.model->deleteModelIndex(fixture.model->index(0, 0));
        QCOMPARE(fixture.model->rowCount(), 0);
        QSignalSpy undone(fixture.model.get(), &DeduplicationTreeModel::undoTriggered);
        // The signal does not depend on rows being shown: the model is empty by now.
        fixture.model->undoneUsed(2);
        QCOMPARE(undone.count(), 1);
    }
};

CORVANTA_TEST_CLASS(DeduplicationTreeModelTest)

#include "tst_DeduplicationTreeModel.moc"
