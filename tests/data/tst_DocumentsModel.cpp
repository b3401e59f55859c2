#include "common/TestRegistry.h"

#include "data/DocumentsModel.h"
#include "data/FakeDataStore.h"
#include "data/SimpleGroup.h"

#include <QtTest>

class DocumentsModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
    }

    void followsTheStoreAndFindsByUuid()
    {
        FakeDataStore store;
        SimpleGroup first;
        store.addGroupForTests(&first);
        const Document::Pointer a = Document::create(QStringLiteral("{a}"));
        first.addDocument(a);

        DocumentsModel model(&store);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), int(DocumentEnums::LastField));
        QCOMPARE(DocumentsModel::document(model.index(0, 0)), a);
        QCOMPARE(model.documentFromUuid(QStringLiteral("{a}")), a);
        QVERIFY(!model.documentFromUuid(QStringLiteral("a")));

        const Document::Pointer b = Document::create(QStringLiteral("{b}"));
        first.addDocument(b);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.documentFromUuid(QStringLiteral("{b}")), b);

        b->setFieldValue(DocumentEnums::UuidField, QStringLiteral("{b2}"));
        QVERIFY(!model.documentFromUuid(QStringLiteral("{b}")));
        QCOMPARE(model.documentFromUuid(QStringLiteral("{b2}")), b);

        first.removeDocument(a);
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(!model.documentFromUuid(QStringLiteral("{a}")));

        SimpleGroup second;
        const Document::Pointer c = Document::create(QStringLiteral("{c}"));
        second.addDocument(c);
        store.addGroupForTests(&second);
        QCOMPARE(model.documentFromUuid(QStringLiteral("{c}")), c);
        QCOMPARE(model.rowCount(), 2);
    }
};

CORVANTA_TEST_CLASS(DocumentsModelTest)
#include "tst_DocumentsModel.moc"
