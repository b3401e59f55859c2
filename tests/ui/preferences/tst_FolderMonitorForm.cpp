/*
 * Clicks the tick boxes of the watched-folders page and compares the model's statuses, the
 * account's stored list and the importer's folders and monitors. A status map leads from a
 * folder's path to a number: 2 for a ticked folder, 0 for one excluded below it. Ticks stay in the
 * model until saveSettings() stores them and hands them to the importer. init() sets the data
 * folder and the watching switch before it creates the importer, and open() waits until the
 * folders are listed, since a click needs their rows.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "importExport/FolderManagerImport.h"
#include "libCorvanta/Uuid.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"
#include "importExport/watchFolders/FolderMonitor.h"
#include "importExport/watchFolders/MonitoredFolders.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/preferences/DirModelCheckable.h"
#include "ui/preferences/FolderMonitorForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// The watched-folders page driven as a user does, offscreen: clicks on the
// tick boxes of a temporary folder tree x/{a/{b,c},d}, the account's real
// monitor database in a temporary data folder and the real importer.
class FolderMonitorFormTest : public QObject
{
    Q_OBJECT

    QScopedPointer<QTemporaryDir> m_data;
    // A folder of its own, so the monitor database does not lie inside the watched tree.
    QScopedPointer<QTemporaryDir> m_tree;
    QScopedPointer<FolderManagerImport> m_importer;

    // at("x/a") has no final slash and key("x/a") has one. The page uses the second form, while
    // the importer's addCheckedFolder() writes the first.
    QString at(const QString &relative) const { return m_tree->filePath(relative); }
    // The page's key of a folder of the tree.
    QString key(const QString &relative) const { return at(relative) + QLatin1Char('/'); }

    // The tests see what the page saves only as long as this name is the one the page uses.
    static QString monitorName()
    {
        return Account::fromSettings().profileUuid() + QStringLiteral("-monitor");
    }
    // Opens the list anew on each call, so the result is what was stored and not a state held by
    // the page or the importer.
    QMap<QString, QVariant> stored() const
    {
        return MonitoredFolders(m_data->path(), Account::fromSettings(), monitorName())
                .folderStatusList();
    }
    void store(const QMap<QString, QVariant> &statuses) const
    {
        MonitoredFolders(m_data->path(), Account::fromSettings(), monitorName())
                .setFolderStatusList(statuses);
    }

    static QTreeView *tree(FolderMonitorForm &form)
    {
        return form.findChild<QTreeView *>(QStringLiteral("folderListView"));
    }
    static DirModelCheckable *model(FolderMonitorForm &form)
    {
        // Null if the view had another kind of model, such as a proxy around this one.
        return qobject_cast<DirModelCheckable *>(tree(form)->model());
    }

    // A shown and initialised page with the tree's folders listed.
    void open(FolderMonitorForm &form)
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form, TestTime::scaled(5000)));
        form.initialize();
        DirModelCheckable *dirs = model(form);
        // Folders are listed level by level and not at once, so each one is expanded and its rows
        // awaited before the next level is looked up. The empty entry stands for the temporary
        // folder itself; x/a comes last so that b and c get rows.
        for (const QString &folder : {QString(), QStringLiteral("x"), QStringLiteral("x/a")}) {
            const QModelIndex index = dirs->index(folder.isEmpty() ? m_tree->path() : at(folder));
            tree(form)->scrollTo(index);
            tree(form)->expand(index);
            QTRY_VERIFY(dirs->rowCount(index) > 0);
        }
    }

    QModelIndex index(FolderMonitorForm &form, const QString &relative) const
    {
        // Looked up by path on each call, as the rows move while folders load.
        return model(form)->index(at(relative));
    }

    // A click on the tick box of the folder's row.
    void click(FolderMonitorForm &form, const QString &relative)
    {
        QTreeView *view = tree(form);
        view->scrollTo(index(form, relative));
        // Apart from the last click, so two are never one double click; the
        // rows may also move meanwhile, as folders load and sort, so the
        // row is looked up again after.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        const QModelIndex folder = index(form, relative);
        view->scrollTo(folder);
        // The tick box is drawn by the style and is no widget, so the style has to be asked where
        // it lies. The option describes the row as it is painted: its rectangle, the parts that
        // take up room and the icon size. Leaving out a part could shift the computed box away
        // from the visible one.
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.rect = view->visualRect(folder);
        option.features |= QStyleOptionViewItem::HasCheckIndicator
                | QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        // A view without an icon size of its own reports an invalid one; 16 by 16 stands in for
        // it.
        option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator,
                                                        &option, view);
        QVERIFY(box.isValid());
        // If the rows have moved or the folder is out of sight, the test fails here and does not
        // tick a neighbour.
        QCOMPARE(view->indexAt(box.center()), folder);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }

    QVariant shown(FolderMonitorForm &form, const QString &relative, int role) const
    {
        return index(form, relative).data(role);
    }
    bool bold(FolderMonitorForm &form, const QString &relative) const
    {
        return shown(form, relative, Qt::FontRole).value<QFont>().bold();
    }
    bool greyed(FolderMonitorForm &form, const QString &relative) const
    {
        // A folder without a colour of its own gives an invalid variant and so a default brush,
        // which has no fill pattern and therefore does not match the palette's brush.
        return shown(form, relative, Qt::ForegroundRole).value<QBrush>()
                == QApplication::palette().brush(QPalette::Disabled, QPalette::WindowText);
    }
    // Reads the tick state and changes nothing; click() is what changes it.
    int tick(FolderMonitorForm &form, const QString &relative) const
    {
        return shown(form, relative, Qt::CheckStateRole).toInt();
    }

private slots:
    void initTestCase()
    {
        Account::setEmailSession(QStringLiteral("watcher@example.org"));
        // monitorName() builds the database name from this id, so it has to be set before the
        // first call to stored() or store().
        Account::setProfileUuidSession(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    }

    void cleanupTestCase() { Account::deleteSession(); }

    void init()
    {
        m_data.reset(new QTemporaryDir);
        m_tree.reset(new QTemporaryDir);
        // mkpath() creates the parents too, so three calls make the whole tree.
        QVERIFY(QDir(m_tree->path()).mkpath(QStringLiteral("x/a/b")));
        QVERIFY(QDir(m_tree->path()).mkpath(QStringLiteral("x/a/c")));
        QVERIFY(QDir(m_tree->path()).mkpath(QStringLiteral("x/d")));
        // Both settings are in place before the importer is created, so it does not start out with
        // another data folder or with watching off.
        Settings::global()->setValue(Settings::General_UserDataPath, m_data->path(),
                                     Settings::RunOnlyStorage);
        Settings::global()->setValue(Settings::FolderMonitoring_Enabled, true);
        m_importer.reset(new FolderManagerImport({}, nullptr, nullptr, nullptr));
    }

    void cleanup()
    {
        // The importer goes while the settings still point at this test's data folder. The
        // temporary folders themselves live until the next init() replaces them or the test object
        // ends.
        m_importer.reset();
        Settings::global()->remove(Settings::FolderMonitoring_Enabled);
        Settings::global()->setValue(Settings::General_UserDataPath, QString(),
                                     Settings::RunOnlyStorage);
    }

    void texts()
    {
        FolderMonitorForm form(m_importer.data());
        QCOMPARE(form.windowTitle(), QStringLiteral("Automatic import folders"));
        QCOMPARE(form.label(), QStringLiteral("Watched Folders"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("Tick the folders you want Corvanta to watch. Any new PDFs in "
                                "these folders will be imported into Corvanta automatically."));
        QVERIFY(form.findChild<QLabel *>(QStringLiteral("label"))->wordWrap());
        // The form is not shown in this test, so this is the size it is built with.
        QCOMPARE(form.size(), QSize(673, 389));
        // Watching is on: no notice, the tree takes ticks.
        QVERIFY(tree(form)->isEnabled());
        QVERIFY(!form.findChild<NotificationBar *>(QStringLiteral("notificationBar"))
                         ->currentNotification());
    }

    // However the notice closes, watching is switched on at once; ticks
    // still wait for saving.
    void theNoticeSwitchesWatchingOn_data()
    {
        QTest::addColumn<bool>("pressEnable");
        QTest::newRow("Enable") << true;
        QTest::newRow("dismissed") << false;
    }

    void theNoticeSwitchesWatchingOn()
    {
        QFETCH(bool, pressEnable);
        // Switched off before the page is built, as the page has to find it off to show the
        // notice. The same status then goes to the store and to the importer, as after an earlier
        // save.
        Settings::global()->setValue(Settings::FolderMonitoring_Enabled, false);
        store({{key("x/d"), 2}});
        m_importer->setCheckedFolders({{key("x/d"), 2}});
        FolderMonitorForm form(m_importer.data());
        open(form);
        auto *bar = form.findChild<NotificationBar *>(QStringLiteral("notificationBar"));
        QVERIFY(bar->currentNotification());
        QCOMPARE(bar->currentNotification()->text(),
                 QStringLiteral("Press 'Enable' on the right to enable folder monitoring"));
        // The button labelled "Enable" is the bar's close button under another text, so pressing
        // it and dismissing the notice both close it.
        auto *enable = bar->findChild<QPushButton *>(QStringLiteral("notificationBarCloseButton"));
        QCOMPARE(enable->text(), QStringLiteral("Enable"));
        QVERIFY(!tree(form)->isEnabled());
        click(form, QStringLiteral("x/a"));
        // The tree is disabled, so the click is lost and the map still holds x/d alone.
        QVERIFY(model(form)->checkedStatuses() == (QMap<QString, QVariant> {{key("x/d"), 2}}));
        QVERIFY(!m_importer->isStarted());

        if (pressEnable)
            QTest::mouseClick(enable, Qt::LeftButton);
        else
            bar->dismissNotification();
        QVERIFY(Settings::global()->storedValue(Settings::FolderMonitoring_Enabled).toBool());
        QVERIFY(tree(form)->isEnabled());
        QVERIFY(m_importer->isStarted());
        // One ticked folder, x/d, gives one monitor.
        QCOMPARE(m_importer->monitors().size(), 1);

        // The same click as before now counts in the model, while the store below still has only
        // x/d.
        click(form, QStringLiteral("x/a"));
        QVERIFY(form.isChanged());
        QCOMPARE(stored(), (QMap<QString, QVariant> {{key("x/d"), 2}}));
    }

    void tickingAFolder()
    {
        FolderMonitorForm form(m_importer.data());
        open(form);
        QSignalSpy changes(&form, &AbstractPreferencesWidget::formChanged);
        QVERIFY(!form.isChanged());
        click(form, QStringLiteral("x/a"));

        // Only the clicked folder enters the map. The state of the folders inside and above is
        // worked out from it and gets no entry.
        QCOMPARE(model(form)->checkedStatuses(), (QMap<QString, QVariant> {{key("x/a"), 2}}));
        QVERIFY(form.isChanged());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(tick(form, "x/a"), int(Qt::Checked));
        QVERIFY(bold(form, "x/a"));
        QVERIFY(!greyed(form, "x/a"));
        // Folders inside show as checked and bold because x/a covers them, and greyed because they
        // are not ticked themselves.
        for (const QString &inside : {QStringLiteral("x/a/b"), QStringLiteral("x/a/c")}) {
            QCOMPARE(tick(form, inside), int(Qt::Checked));
            QVERIFY(bold(form, inside));
            QVERIFY(greyed(form, inside));
        }
        // Every folder above, up to the root of the file system.
        for (QModelIndex above = index(form, "x"); above.isValid(); above = above.parent()) {
            QCOMPARE(above.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
            QVERIFY(above.data(Qt::FontRole).value<QFont>().bold());
        }
        // The sibling of the ticked folder is not affected.
        QCOMPARE(tick(form, "x/d"), int(Qt::Unchecked));
        QVERIFY(!bold(form, "x/d"));
    }

    void aTickInsideATickedFolderIsRefused()
    {
        FolderMonitorForm form(m_importer.data());
        open(form);
        click(form, QStringLiteral("x/a"));
        // The pattern leaves the path open, as the temporary folder has another name on each run.
        const QRegularExpression warning(
                QStringLiteral("^Cannot check .*b.* because a parent folder is already checked$"));
        // Has to come before the click. Each call covers a single message, and the test fails if
        // that message does not arrive, so the second attempt below needs a call of its own.
        QTest::ignoreMessage(QtWarningMsg, warning);
        click(form, QStringLiteral("x/a/b"));
        QCOMPARE(model(form)->checkedStatuses(), (QMap<QString, QVariant> {{key("x/a"), 2}}));
        QTest::ignoreMessage(QtWarningMsg, warning);
        // Unticking on the model itself, without the view, is refused as well and says so by
        // returning false.
        QVERIFY(!model(form)->setData(index(form, "x/a/b"), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(tick(form, "x/a/b"), int(Qt::Checked));
    }

    void ticksReplaceWhatLiesBelow_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("ticked");
        // Ticking x/a replaces the tick on x/a/b, which leaves x/a alone. A second click on x/a
        // leaves an empty map. In the last row x is partly checked because of x/a/b, and the click
        // ticks it fully instead of clearing it.
        QTest::newRow("inside, then the folder")
                << QStringList {"x/a/b", "x/a"} << QStringList {"x/a"};
        QTest::newRow("unticking removes the branch")
                << QStringList {"x/a", "x/a"} << QStringList();
        QTest::newRow("a partly ticked folder") << QStringList {"x/a/b", "x"} << QStringList {"x"};
    }

    void ticksReplaceWhatLiesBelow()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, ticked);
        FolderMonitorForm form(m_importer.data());
        open(form);
        for (const QString &folder : qAsConst(clicks))
            click(form, folder);
        QMap<QString, QVariant> expected;
        for (const QString &folder : qAsConst(ticked))
            expected.insert(key(folder), 2);
        QCOMPARE(model(form)->checkedStatuses(), expected);
    }

    void aRedundantTickIsDroppedOnLoad()
    {
        store({{key("x/a"), 2}, {key("x/a/b"), 2}});
        FolderMonitorForm form(m_importer.data());
        open(form);
        // The tick on x/a already covers x/a/b, so loading drops the inner entry. That is no
        // change by the user, and the form stays unchanged.
        QCOMPARE(model(form)->checkedStatuses(), (QMap<QString, QVariant> {{key("x/a"), 2}}));
        QVERIFY(!form.isChanged());
    }

    // The importer writes its keys without a final "/": they still show,
    // and a save keeps the excluded subfolders.
    void foldersAddedByTheImporterShowTicked()
    {
        // Passing false leaves the subfolders out: x gets 2 and its direct children x/a and x/d
        // get 0, while the deeper x/a/b and x/a/c get no entry.
        m_importer->addCheckedFolder(at("x"), false);
        QCOMPARE(stored(),
                 (QMap<QString, QVariant> {{at("x"), 2}, {at("x/a"), 0}, {at("x/d"), 0}}));
        FolderMonitorForm form(m_importer.data());
        open(form);
        const QMap<QString, QVariant> statuses {{key("x"), 2}, {key("x/a"), 0}, {key("x/d"), 0}};
        QCOMPARE(model(form)->checkedStatuses(), statuses);
        // x is ticked itself, yet shows as partly checked because folders inside it are excluded.
        QCOMPARE(tick(form, "x"), int(Qt::PartiallyChecked));
        QVERIFY(bold(form, "x"));
        QCOMPARE(tick(form, "x/a"), int(Qt::Unchecked));
        QCOMPARE(tick(form, "x/d"), int(Qt::Unchecked));
        QVERIFY(greyed(form, "x/a"));

        QVERIFY(form.saveSettings());
        // The save writes the keys back with the final slash, so the stored map now differs from
        // the importer's first one in its keys but not in its numbers.
        QCOMPARE(stored(), statuses);
        QCOMPARE(m_importer->checkedFolders(), statuses);
        QVERIFY(!m_importer->isMonitoredFolder(QDir(at("x/a"))));
        // One monitor on x serves the whole branch; the excluded x/a does not get or need one.
        QCOMPARE(m_importer->monitors().size(), 1);
        // absolutePath() drops a final slash, so the result compares with at() whichever form the
        // monitor keeps.
        QCOMPARE(QDir(m_importer->monitors().first()->directory()).absolutePath(), at("x"));
    }

    void savingStoresAndHandsOver()
    {
        FolderMonitorForm form(m_importer.data());
        open(form);
        // Both signals write into one list, which shows their order; two separate spies would only
        // give counts.
        QStringList signalsSeen;
        connect(&form, &AbstractPreferencesWidget::formChanged, this,
                [&] { signalsSeen << QStringLiteral("formChanged"); });
        connect(&form, &AbstractPreferencesWidget::settingsSaved, this,
                [&] { signalsSeen << QStringLiteral("settingsSaved"); });
        click(form, QStringLiteral("x/a"));
        click(form, QStringLiteral("x/d"));
        QVERIFY(form.isChanged());
        QVERIFY(stored().isEmpty());
        // Drops what the two clicks emitted, so the list below holds the signals of the save
        // alone.
        signalsSeen.clear();

        QVERIFY(form.saveSettings());
        const QMap<QString, QVariant> statuses {{key("x/a"), 2}, {key("x/d"), 2}};
        QCOMPARE(stored(), statuses);
        QCOMPARE(m_importer->checkedFolders(), statuses);
        QStringList roots;
        for (FolderMonitor *monitor : m_importer->monitors())
            roots << QDir(monitor->directory()).absolutePath();
        // Sorted, so the check does not depend on the order of the monitors.
        roots.sort();
        QCOMPARE(roots, (QStringList {at("x/a"), at("x/d")}));
        QVERIFY(!form.isChanged());
        QCOMPARE(signalsSeen, (QStringList {"formChanged", "settingsSaved"}));

        // Another page over the same account shows what was saved.
        FolderMonitorForm reopened(m_importer.data());
        open(reopened);
        QCOMPARE(model(reopened)->checkedStatuses(), statuses);
        QCOMPARE(tick(reopened, "x/a"), int(Qt::Checked));
        click(reopened, QStringLiteral("x/a"));
        QVERIFY(reopened.isChanged());
        // Loading throws the unsaved click away: x/a was unticked on the page only, and its tick
        // comes back from the store.
        reopened.loadSettings();
        QVERIFY(!reopened.isChanged());
        QCOMPARE(tick(reopened, "x/a"), int(Qt::Checked));
    }
};

// As this class too is defined in a source file, the moc output is included after it.
CORVANTA_TEST_CLASS(FolderMonitorFormTest)

#include "tst_FolderMonitorForm.moc"
