/*
 * Checks the about dialog through child widgets found by object name: the version label with its
 * tool tip and copy action, the picture, and the Close button. QtTest runs init before and cleanup
 * after each test, so every dialog is built while the application version is 1.2.3.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "shared/application/BuildConfiguration.h"
#include "ui/dialogs/AboutDialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class AboutDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3")); }
    void cleanup() { QCoreApplication::setApplicationVersion(QString()); }

    void showsTheVersion()
    {
        AboutDialog dialog;
        const auto versionLabel = dialog.findChild<QLabel *>(QStringLiteral("versionLabel"));
        QCOMPARE(versionLabel->text(), QStringLiteral("Version 1.2.3"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("About Corvanta Dorazer"));
        // The icon comes from the core library's resources.
        const auto picture = dialog.findChild<QLabel *>(QStringLiteral("pictureLabel"));
        QVERIFY(picture->pixmap() && !picture->pixmap()->isNull());
    }

    void versionLineCopiesTheBuild()
    {
        AboutDialog dialog;
        const auto versionLabel = dialog.findChild<QLabel *>(QStringLiteral("versionLabel"));
        // Both markers are filled in a single arg call, so a percent sign inside the build text
        // cannot be taken for the second marker. qVersion is the version of Qt at run time.
        const QString expected
                = QStringLiteral("1.2.3 (Build %1, using Qt %2)")
                          .arg(BuildConfiguration::buildVersion(), QString::fromLatin1(qVersion()));
        QCOMPARE(versionLabel->toolTip(), expected);

        // A right click shows the widget's actions: there is exactly one.
        QCOMPARE(versionLabel->contextMenuPolicy(), Qt::ActionsContextMenu);
        const QList<QAction *> actions = versionLabel->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first()->text(), QStringLiteral("Copy Version"));

        // A known text beforehand shows that the action itself filled the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        actions.first()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    void closeAccepts()
    {
        AboutDialog dialog;
        dialog.show();
        // The dialog has to be on screen first; otherwise the final check for invisibility would
        // pass without any click.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        const auto buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
        // Qt gives the Close button the reject role, yet this dialog must end as accepted.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
    }
};

CORVANTA_TEST_CLASS(AboutDialogTest)
#include "tst_AboutDialog.moc"
