/*
 * Exercises two lists with check boxes, one of documents and one of files to import, and the
 * handler that turns a web link into an import request. Both models are filled in one call and
 * then changed through check states; countChanged reports how many rows are checked. Documents
 * start unchecked unless a filter decides otherwise, while files start checked. The document model
 * also follows changes made to its documents on another thread and passes them to the views on its
 * own.
 */
#include "common/TestRegistry.h"

#include "data/HttpLinkHandler.h"
#include "data/ImportDocumentsModel.h"
#include "data/ImportFilesModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

// The titles are the row numbers, "0", "1" and so on, which lets the filter test below tell even
// rows from odd ones.
QList<Document::Pointer> checkListDocuments(int count)
{
    QList<Document::Pointer> documents;
    for (int i = 0; i < count; ++i) {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QString::number(i));
        documents.append(document);
    }
    return documents;
}

QList<int> checkStates(const QAbstractItemModel &model)
{
    QList<int> states;
    for (int row = 0; row < model.rowCount(); ++row)
        states.append(model.index(row, 0).data(Qt::CheckStateRole).toInt());
    return states;
}

} // namespace

class ImportCheckListsTest : public QObject
{
    Q_OBJECT

private slots:
    void documentsStartUncheckedAndToggle()
    {
        // The display role carries the document itself for the list's
        // painter, which the model tester would take for a broken text.
        // Both outlive the model, which reports on destruction.
        QList<int> resetsBeforeCount;
        int resets = 0;
        ImportDocumentsModel model;
        connect(&model, &QAbstractItemModel::modelReset, &model, [&] { ++resets; });
        QSignalSpy counted(&model, &ImportDocumentsModel::countChanged);
        // Notes how many resets had happened when the count was announced. The {1} expected below
        // means the views already had the new rows by then; {0} would mean the count came too
        // early.
        connect(&model, &ImportDocumentsModel::countChanged, &model,
                [&] { resetsBeforeCount.append(resets); });
        model.setDocuments(checkListDocuments(3));
        QCOMPARE(counted.count(), 1);
        // The signal carries the number of checked rows, not of documents: three documents, none
        // checked, gives 0.
        QCOMPARE(counted.first().first().toInt(), 0);
        QCOMPARE(resetsBeforeCount, QList<int>({1}));
        QCOMPARE(checkStates(model), QList<int>({Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));

        model.toggleImport(model.index(0, 0));
        model.toggleImport(model.index(0, 0));
        // The history holds the row number plus one, negative when the row was unchecked, so that
        // row 0 can carry a sign too: checking and unchecking it gives 1, -1.
        QCOMPARE(model.selectionHistory(), QList<int>({1, -1}));

        model.toggleImport(model.index(1, 0));
        // Row 1 is checked at this point and becomes PartiallyChecked, the state of an imported
        // row. It is fixed from then on: the toggle that follows adds nothing to the history after
        // the 2, and importAll and importNone pass over it.
        model.markAsImported();
        model.toggleImport(model.index(1, 0));
        QCOMPARE(model.selectionHistory(), QList<int>({1, -1, 2}));
        model.importAll();
        QCOMPARE(checkStates(model), QList<int>({Qt::Checked, Qt::PartiallyChecked, Qt::Checked}));
        model.importNone();
        QCOMPARE(checkStates(model),
                 QList<int>({Qt::Unchecked, Qt::PartiallyChecked, Qt::Unchecked}));
        // An imported row is not waiting for import, so it is missing here even though its state
        // is not Unchecked.
        QCOMPARE(model.documentsToImportIndexes(), QList<int>());
    }

    void changeOnAWorkerReachesTheViewsOnTheModelsThread()
    {
        ImportDocumentsModel model;
        const QList<Document::Pointer> documents = checkListDocuments(3);
        model.setDocuments(documents);
        QThread *changedOn = nullptr;
        QList<int> changedRows;
        // The direct connection runs the lambda on whichever thread emits the signal. An automatic
        // one would be queued to the model's thread and hide an emission from the worker.
        connect(
                &model, &QAbstractItemModel::dataChanged, &model,
                [&](const QModelIndex &from, const QModelIndex &to) {
                    changedOn = QThread::currentThread();
                    for (int row = from.row(); row <= to.row(); ++row)
                        changedRows.append(row);
                },
                Qt::DirectConnection);

        std::thread worker([&documents] {
            documents.at(1)->setFieldValue(DocumentEnums::TitleField, QStringLiteral("changed"));
        });
        // Joining runs no event loop, so an entry in changedRows right after it could only have
        // come straight from the worker.
        worker.join();
        // Nothing reached the views on the worker.
        QVERIFY(changedRows.isEmpty());
        // Waiting here runs the event loop, which delivers the change to the model's thread; only
        // the changed row is reported, not the whole list.
        QTRY_COMPARE(changedRows, QList<int>({1}));
        QCOMPARE(changedOn, model.thread());
    }

    void topNMarksAtMostTheRows()
    {
        ImportDocumentsModel model;
        const QList<Document::Pointer> documents = checkListDocuments(3);
        model.setDocuments(documents);
        // Ten of three marks all three rows rather than running past the end.
        model.setTopNDocumentsToImport(10);
        QCOMPARE(model.documentsToImport(), documents);
        QCOMPARE(model.documentsToImportIndexes(), QList<int>({0, 1, 2}));

        model.setDocuments(documents);
        model.setTopNDocumentsToImport(2);
        QCOMPARE(model.documentsToImportIndexes(), QList<int>({0, 1}));
    }

    void filterDecidesTheStartAndHeaderIsFixed()
    {
        struct EvenTitles : ImportDocumentsModel::ImportByDefaultFilter
        {
            // Of the titles "0", "1" and "2" the first and last are even, hence the count of 2
            // below.
            bool importByDefault(Document::Pointer document) override
            {
                return document->fieldValue<QString>(DocumentEnums::TitleField).toInt() % 2 == 0;
            }
        };
        ImportDocumentsModel model;
        // The filter has to be in place before the documents, as the first count announced already
        // reflects it.
        model.setImportByDefaultFilter(new EvenTitles);
        QSignalSpy counted(&model, &ImportDocumentsModel::countChanged);
        model.setDocuments(checkListDocuments(3));
        QCOMPARE(counted.first().first().toInt(), 2);
        QCOMPARE(model.documentsToImportCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Documents"));
        QCOMPARE(model.index(1, 0).data().value<Document::Pointer>(), model.documents().at(1));
        // The list is flat: an item has no rows below it.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    }

    void filesStartCheckedAndCountChanges()
    {
        QTemporaryDir dir;
        QList<QFileInfo> files;
        for (const QString &name : {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 1536 bytes are one and a half times 1024, so the size column has a fraction to show.
            file.write(QByteArray(1536, 'x'));
            // QFileInfo looks the size up when first asked, not here, where the bytes may still
            // sit in the buffer of the open file. The file is closed at the end of each pass.
            files.append(QFileInfo(file.fileName()));
        }
        ImportFilesModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy counted(&model, &ImportFilesModel::countChanged);
        model.setFiles(files);
        QCOMPARE(counted.last().first().toInt(), 2);
        QCOMPARE(model.filesToImportCount(), 2);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("a.pdf"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("1.5 KB"));
        // The size column gives the readable text for display and the plain number of bytes under
        // UserRole.
        QCOMPARE(model.index(0, 1).data(Qt::UserRole).toLongLong(), 1536);

        // Checking a checked file leaves the count.
        QVERIFY(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model.filesToImportCount(), 2);
        QVERIFY(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        // The count follows changes of state, not calls: the first unchecking takes it from 2 to
        // 1, the second leaves it there and setData still returns true.
        QVERIFY(model.setData(model.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(model.filesToImportCount(), 1);
        QCOMPARE(model.filesToImport(), QList<QFileInfo>({files.at(1)}));

        counted.clear();
        // Check states are accepted in column 0 under CheckStateRole only. The other column and
        // the other role are both refused, without a signal.
        QVERIFY(!model.setData(model.index(0, 1), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(!model.setData(model.index(0, 0), Qt::Checked, Qt::EditRole));
        QCOMPARE(counted.count(), 0);

        // A second fill replaces the first, and its count starts anew: 1 for the new file, not
        // added to the 1 left from before.
        model.setFiles({files.at(0)});
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.filesToImportCount(), 1);
    }

    void sizeTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        // One byte short of a megabyte keeps the unit KB, and 1023.999 rounds up to 1024.
        QTest::newRow("1048575") << qint64(1048575) << "1024 KB";
        // The first factor is a qint64 so that the whole product is computed in 64 bits; in plain
        // int it would overflow. TB is the largest unit, which is why 2048 TB below is not carried
        // further.
        QTest::newRow("2 TB") << qint64(2) * 1024 * 1024 * 1024 * 1024 << "2 TB";
        QTest::newRow("2048 TB") << qint64(2048) * 1024 * 1024 * 1024 * 1024 << "2048 TB";
    }

    void sizeTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ImportFilesModel::Entry::sizeToString(bytes), text);
    }
};

class HttpLinkHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyWebLinksAreTaken_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("result");
        QTest::newRow("https") << "https://example.org/paper" << 1;
        QTest::newRow("http") << "http://example.org/paper" << 1;
        QTest::newRow("ftp") << "ftp://example.org/paper.pdf" << -1;
        QTest::newRow("file") << "file:///tmp/paper.pdf" << -1;
        // Only the outer scheme counts, not the web link inside.
        QTest::newRow("own scheme") << "corvanta://open-url/https://example.org" << -1;
    }

    void onlyWebLinksAreTaken()
    {
        QFETCH(QString, link);
        QFETCH(int, result);
        HttpLinkHandler handler;
        QSignalSpy imported(&handler, &HttpLinkHandler::importFromUrls);
        QCOMPARE(int(handler.handle(link)), result);
        // A refused link must not start an import, so the absence of the signal is checked as well
        // as the result.
        if (result != 1) {
            QCOMPARE(imported.count(), 0);
            return;
        }
        QCOMPARE(imported.count(), 1);
        QCOMPARE(imported.first().at(0).value<QList<QUrl>>(), QList<QUrl>({QUrl(link)}));
        QCOMPARE(imported.first().at(1).toString(), QStringLiteral("CommandLine/Dock/Web"));
        QCOMPARE(imported.first().at(2).toBool(), true);
    }
};

// One registration per class; the moc include below serves both, as Q_OBJECT classes defined in a
// source file need their generated code in the same unit.
CORVANTA_TEST_CLASS(ImportCheckListsTest)
CORVANTA_TEST_CLASS(HttpLinkHandlerTest)
#include "tst_ImportCheckLists.moc"
