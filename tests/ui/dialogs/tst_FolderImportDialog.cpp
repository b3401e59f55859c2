#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "shared/settings/Locations.h"
#include "ui/dialogs/FolderImportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTreeView>
#include <QtTest>

// The folder dialog driven as a user does, offscreen, over folders made
// inside the user's documents folder of the test's home.
class FolderImportDialogTest : public QObject
{
    Q_OBJECT

    static QTreeView *tree(FolderImportDialog &dialog)
    {
        return dialog.findChild<QTreeView *>(QStringLiteral("folderListView"));
    }
    static QCheckBox *subfolders(FolderImportDialog &dialog)
    {
        return dialog.findChild<QCheckBox *>(QStringLiteral("cbImportSubfolders"));
    }
    static void press(FolderImportDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(box->button(which), Qt::LeftButton);
    }
    static QString recurseKey() { return QStringLiteral("folderImportRecurse"); }

private slots:
    void init() { QSettings().remove(recurseKey()); }
    void cleanup() { QSettings().remove(recurseKey()); }

    void textsFollowTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::newRow("import") << int(FolderImportDialog::ImportMode) << "Add Folder"
                                << "Select the folder you would like to import:"
                                << "Also import from subfolders";
        QTest::newRow("watch") << int(FolderImportDialog::WatchMode) << "Watch Folders"
                               << "New documents in the selected folder will be added to "
                                  "Corvanta automatically."
                               << "Also watch subfolders";
    }

    void textsFollowTheMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QFETCH(QString, box);
        FolderImportDialog dialog(nullptr, FolderImportDialog::Mode(mode));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(), label);
        QCOMPARE(subfolders(dialog)->text(), box);
        // The watch text is longer: the layout widens the dialog for it.
        if (mode == FolderImportDialog::ImportMode)
            QCOMPARE(dialog.size(), QSize(673, 371));
        QVERIFY(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    }

    // Only folders: no files, no links (to folders either), names only;
    // the documents folder is current and open.
    void theTreeShowsFoldersOnly()
    {
        const QString documents = Locations::documentsLocation();
        QDir folder(documents);
        QVERIFY(folder.mkpath(QStringLiteral("Papers/2020")));
        QFile file(folder.filePath(QStringLiteral("paper.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("Papers")),
                            folder.filePath(QStringLiteral("Linked"))));

        FolderImportDialog dialog(nullptr, FolderImportDialog::ImportMode);
        dialog.show();
        QTreeView *view = tree(dialog);
        const auto *model = qobject_cast<QFileSystemModel *>(view->model());
        const QModelIndex current = view->currentIndex();
        QCOMPARE(QDir(model->filePath(current)).absolutePath(), QDir(documents).absolutePath());
        QVERIFY(view->isExpanded(current));
        // In view, also once the folders around it have loaded and sorted.
        QTRY_VERIFY(view->viewport()->rect().contains(view->visualRect(current)));
        QTRY_COMPARE(model->rowCount(current), 1);
        QCOMPARE(model->index(0, 0, current).data().toString(), QStringLiteral("Papers"));
        for (int column = 1; column <= 3; ++column)
            QVERIFY(view->isColumnHidden(column));

        QCOMPARE(dialog.selectedFolder(), model->filePath(current));
        view->setCurrentIndex(model->index(0, 0, current));
        QCOMPARE(dialog.selectedFolder(), folder.filePath(QStringLiteral("Papers")));

        QFile::remove(folder.filePath(QStringLiteral("Linked")));
        QFile::remove(file.fileName());
        QDir(folder.filePath(QStringLiteral("Papers"))).removeRecursively();
    }

    // The choice is shared by both modes and stored only on accepting.
    void theSubfolderChoiceIsRemembered()
    {
        {
            FolderImportDialog first(nullptr, FolderImportDialog::ImportMode);
            first.show();
            QVERIFY(subfolders(first)->isChecked());
            QVERIFY(first.importRecursive());
            QTest::mouseClick(subfolders(first), Qt::LeftButton);
            QVERIFY(!first.importRecursive());
            press(first, QDialogButtonBox::Ok);
            QCOMPARE(first.result(), int(QDialog::Accepted));
        }
        QCOMPARE(QSettings().value(recurseKey()), QVariant(false));
        for (const auto mode : {FolderImportDialog::ImportMode, FolderImportDialog::WatchMode}) {
            FolderImportDialog next(nullptr, mode);
            QVERIFY(!subfolders(next)->isChecked());
        }

        // Cancelling stores nothing.
        FolderImportDialog cancelled(nullptr, FolderImportDialog::WatchMode);
        cancelled.show();
        QTest::mouseClick(subfolders(cancelled), Qt::LeftButton);
        press(cancelled, QDialogButtonBox::Cancel);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        QCOMPARE(QSettings().value(recurseKey()), QVariant(false));
    }

    void cancellingFirstStoresNothing()
    {
        FolderImportDialog dialog(nullptr, FolderImportDialog::ImportMode);
        dialog.show();
        QTest::mouseClick(subfolders(dialog), Qt::LeftButton);
        press(dialog, QDialogButtonBox::Cancel);
        QVERIFY(!QSettings().contains(recurseKey()));
        FolderImportDialog next(nullptr, FolderImportDialog::WatchMode);
        QVERIFY(subfolders(next)->isChecked());
    }

    void acceptingWithoutAFolderStillStoresTheBox()
    {
        FolderImportDialog dialog(nullptr, FolderImportDialog::WatchMode);
        dialog.show();
        tree(dialog)->setCurrentIndex(QModelIndex());
        QTest::mouseClick(subfolders(dialog), Qt::LeftButton);
        press(dialog, QDialogButtonBox::Ok);
        QVERIFY(dialog.selectedFolder().isNull());
        QCOMPARE(QSettings().value(recurseKey()), QVariant(false));
    }
};

CORVANTA_TEST_CLASS(FolderImportDialogTest)

#include "tst_FolderImportDialog.moc"
