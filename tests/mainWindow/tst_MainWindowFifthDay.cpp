#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowImportFixture.h"

#include "ui/groups/GroupCreateWidget.h"
#include "ui/chrome/StatusBar.h"

#include "data/RemoteDataStore.h"
#include "data/SharedGroup.h"
#include "services/database/IDatabaseService.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// A library worked through the window on a fifth day: a group made from
// the collections tree and from the Edit menu.
class MainWindowFifthDayTest : public QObject
{
    Q_OBJECT

    static GroupCreateWidget *shownGroupForm(MainWindow *window)
    {
        for (auto *form : window->findChildren<GroupCreateWidget *>()) {
            if (form->isVisible())
                return form;
        }
        return nullptr;
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void groupFormOpens_data()
    {
        QTest::addColumn<bool>("fromTheTree");
        QTest::newRow("the Create Group... row") << true;
        QTest::newRow("Ctrl+Shift+M") << false;
    }

    // The window's header strip is always shown: the form still opens, the
    // status line says what the entry is for, and the group made there is
    // on the service and, after the sync, in the tree, and in the tree of
    // the account's second machine after that one's sync.
    void groupFormOpens()
    {
        QFETCH(bool, fromTheTree);
        MainWindowImportFixture f;
        f.fixture.addDocument(f.fixture.personal(), QStringLiteral("Paper"));
        MainWindow *window = f.show();
        QVERIFY(window);
        QVERIFY(f.click(QStringLiteral("All Documents")));
        auto *status = f.fixture.find<StatusBar>("statusBar");
        QTRY_COMPARE(status->message(), QStringLiteral("1 document in collection (1 unread)"));
        if (fromTheTree) {
            QVERIFY(f.click(QStringLiteral("Create Group...")));
        } else {
            QApplication::setActiveWindow(window);
            QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QTRY_VERIFY(shownGroupForm(window));
        GroupCreateWidget *form = shownGroupForm(window);
        QTRY_VERIFY(f.presenter()->currentFilter()
                    && f.presenter()->currentFilter()->inherits("TemplateFilter"));
        QTRY_VERIFY(!status->message().isEmpty());
        // The queued reports of the selection do not take the form away.
        QTest::qWait(200);
        QCOMPARE(shownGroupForm(window), form);

        auto *name = form->findChild<QLineEdit *>(QStringLiteral("lineEditGroupName"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Reef survey"));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            window->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + "/main-window-group-form.png");
        auto *create = form->findChild<QPushButton *>(QStringLiteral("buttonCreate"));
        QTRY_VERIFY(create->isEnabled());
        QTest::mouseClick(create, Qt::LeftButton);
        auto *skip = form->findChild<QPushButton *>(QStringLiteral("buttonSkip"));
        QTRY_VERIFY_WITH_TIMEOUT(skip->isVisible(), TestTime::scaled(15000));
        QCOMPARE(f.fixture.service.groups.size(), 1);
        QCOMPARE(f.fixture.service.groups.first().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Reef survey"));
        QTest::mouseClick(skip, Qt::LeftButton);
        auto *tree = f.fixture.find<QTreeView>("foldersView");
        const auto inTree = [tree] {
            return MainWindowFixture::collectionIndex(tree->model(), QStringLiteral("Reef survey"),
                                                      QModelIndex())
                    .isValid();
        };
        QTRY_VERIFY_WITH_TIMEOUT(inTree(), TestTime::scaled(30000));
        QTRY_VERIFY_WITH_TIMEOUT(f.presenter()->currentFilter()
                                         && f.presenter()->currentFilter()->ascendToGroup()
                                         && f.presenter()->currentFilter()->ascendToGroup()->name()
                                                 == QLatin1String("Reef survey"),
                                 TestTime::scaled(10000));

        // The account's second machine: its own library folder, synced
        // against the same service, lists the group in its tree and store.
        const QString groupId = f.fixture.service.groups.first().value("id").toString();
        QTemporaryDir secondMachine;
        QVERIFY(secondMachine.isValid());
        const QPointer<MainWindow> first(window);
        QVERIFY(f.fixture.showOnAnotherMachine(secondMachine.path()));
        QVERIFY(!first);
        auto *secondTree = f.fixture.find<QTreeView>("foldersView");
        const auto inSecondTree = [secondTree] {
            return MainWindowFixture::collectionIndex(secondTree->model(),
                                                      QStringLiteral("Reef survey"), QModelIndex())
                    .isValid();
        };
        QTRY_VERIFY_WITH_TIMEOUT(inSecondTree(), TestTime::scaled(30000));
        const auto store = IDatabaseService::instance()->dataStore().objectCast<RemoteDataStore>();
        QVERIFY(store);
        // Still there once the whole sync has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!store->isSyncing(), TestTime::scaled(30000));
        QVERIFY(inSecondTree());
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            secondTree->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                    + "/main-window-group-on-second-machine.png");
        QVERIFY(!QDir(secondMachine.path()).entryList({QStringLiteral("*.sqlite")}).isEmpty());
        QStringList sharedNames;
        for (SharedGroup *group : store->sharedGroupsOnly()) {
            sharedNames << group->name();
            if (group->name() == QLatin1String("Reef survey"))
                QCOMPARE(group->remoteUuid(), groupId);
        }
        QCOMPARE(sharedNames, QStringList {QStringLiteral("Reef survey")});
        // Fetched, not made again.
        QCOMPARE(f.fixture.service.groups.size(), 1);
    }
};

CORVANTA_TEST_CLASS(MainWindowFifthDayTest)
#include "tst_MainWindowFifthDay.moc"
