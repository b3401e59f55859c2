#include "common/TestRegistry.h"

#include "ui/dialogs/InstallUpdatesDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class InstallUpdatesDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void returnsTheChoice_data()
    {
        QTest::addColumn<QString>("answer"); // a button's text, or "close"
        QTest::addColumn<int>("choice");
        QTest::newRow("install now") << "Install Now" << int(InstallUpdatesDialog::InstallNow);
        QTest::newRow("install later")
                << "Install Later" << int(InstallUpdatesDialog::InstallLater);
        QTest::newRow("cancel") << "Cancel" << int(InstallUpdatesDialog::NoChoice);
        QTest::newRow("window closed") << "close" << int(InstallUpdatesDialog::NoChoice);
    }

    void returnsTheChoice()
    {
        QFETCH(QString, answer);
        QFETCH(int, choice);

        // Made without a parent, as the update user interface makes it.
        InstallUpdatesDialog dialog;
        bool answered = false;
        bool modalWhileShown = false;
        QTimer::singleShot(0, &dialog, [&] {
            modalWhileShown = QApplication::activeModalWidget() == &dialog;
            if (answer == QLatin1String("close")) {
                answered = dialog.close();
                return;
            }
            const auto buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            for (QAbstractButton *button : buttons->buttons()) {
                if (button->text() == answer) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    answered = true;
                }
            }
            if (!answered)
                dialog.done(QDialog::Rejected);
        });
        QCOMPARE(dialog.exec(), choice);
        QVERIFY(answered);
        QVERIFY(modalWhileShown);
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    }

    void showsTheQuestion()
    {
        InstallUpdatesDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update Downloaded"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("To install the downloaded update, Corvanta Dorazer needs to "
                                "close. Close and install now?"));
        QStringList texts;
        const auto buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        for (QAbstractButton *button : buttons->buttons())
            texts.append(button->text());
        texts.sort();
        QCOMPARE(texts,
                 QStringList({QStringLiteral("Cancel"), QStringLiteral("Install Later"),
                              QStringLiteral("Install Now")}));
    }
};

CORVANTA_TEST_CLASS(InstallUpdatesDialogTest)
#include "tst_InstallUpdatesDialog.moc"
