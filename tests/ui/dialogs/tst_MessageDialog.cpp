#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/dialogs/MessageDialog.h"
#include "ui/dialogs/MessageDialogSpacer.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

class MessageDialogTest : public QObject
{
    Q_OBJECT

private:
    // Runs `inspect` on the message box once it is up; the box must be
    // closed by it.
    static void whenMessageBoxShown(std::function<void(QMessageBox *)> inspect)
    {
        QTimer::singleShot(0, [inspect] {
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QTRY_VERIFY(box->isVisible());
            inspect(box);
        });
    }

    static int spacerCount(QWidget *dialog)
    {
        auto *grid = qobject_cast<QGridLayout *>(dialog->layout());
        int count = 0;
        for (int i = 0; grid && i < grid->count(); ++i)
            count += dynamic_cast<MessageDialogSpacer *>(grid->itemAt(i)->spacerItem()) ? 1 : 0;
        return count;
    }

private slots:
    void warningIsWideAndReturnsTheChosenButton_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("expected");
        QTest::newRow("click Ok") << "Ok" << int(QMessageBox::Ok);
        QTest::newRow("click Cancel") << "Cancel" << int(QMessageBox::Cancel);
        QTest::newRow("Return takes the default") << "Return" << int(QMessageBox::Cancel);
        QTest::newRow("Escape") << "Escape" << int(QMessageBox::Cancel);
    }

    void warningIsWideAndReturnsTheChosenButton()
    {
        QFETCH(QString, choice);
        QFETCH(int, expected);

        bool inspected = false;
        int width = 0;
        whenMessageBoxShown([&](QMessageBox *box) {
            inspected = true;
            width = box->width();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
            QCOMPARE(box->text(), QStringLiteral("Delete?"));
            QCOMPARE(box->informativeText(), QStringLiteral("It cannot be undone."));
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
            // The informative text sits under the text.
            QLabel *text = nullptr;
            QLabel *informative = nullptr;
            for (QLabel *label : box->findChildren<QLabel *>()) {
                if (label->text() == box->text())
                    text = label;
                if (label->text() == box->informativeText())
                    informative = label;
            }
            QVERIFY(text && informative);
            QVERIFY(informative->geometry().top() >= text->geometry().bottom());

            if (choice == QLatin1String("Ok"))
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            else if (choice == QLatin1String("Cancel"))
                QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
            else if (choice == QLatin1String("Return"))
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const QMessageBox::StandardButton result = MessageDialog::warning(
                nullptr, QStringLiteral("Title"), QStringLiteral("Delete?"),
                QStringLiteral("It cannot be undone."), QMessageBox::Ok | QMessageBox::Cancel,
                QMessageBox::Cancel);
        QVERIFY(inspected);
        QVERIFY2(width >= 400, qPrintable(QString::number(width)));
        QCOMPARE(int(result), expected);
    }

    void staticFunctionsShowTheirIcon_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::newRow("information") << 0 << int(QMessageBox::Information);
        QTest::newRow("question") << 1 << int(QMessageBox::Question);
        QTest::newRow("critical") << 2 << int(QMessageBox::Critical);
    }

    void staticFunctionsShowTheirIcon()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);
        int shownIcon = -1;
        int width = 0;
        whenMessageBoxShown([&](QMessageBox *box) {
            shownIcon = box->icon();
            width = box->width();
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        const auto buttons = QMessageBox::Yes | QMessageBox::No;
        const QString title = QStringLiteral("T");
        const QString text = QStringLiteral("Go?");
        QMessageBox::StandardButton result = QMessageBox::NoButton;
        if (kind == 0)
            result = MessageDialog::information(nullptr, title, text, QString(), buttons,
                                                QMessageBox::No);
        else if (kind == 1)
            result = MessageDialog::question(nullptr, title, text, QString(), buttons,
                                             QMessageBox::No);
        else
            result = MessageDialog::critical(nullptr, title, text, QString(), buttons,
                                             QMessageBox::No);
        QCOMPARE(shownIcon, icon);
        QVERIFY(width >= 400);
        QCOMPARE(result, QMessageBox::Yes);
    }

    void minimumWidthReusesOneSpacer()
    {
        MessageDialog dialog(QMessageBox::Information, QStringLiteral("T"), QStringLiteral("Hi"),
                             QMessageBox::Ok);
        dialog.setMinimumWidth(300);
        dialog.setMinimumWidth(520);
        QCOMPARE(spacerCount(&dialog), 1);
        QCOMPARE(dialog.minimumWidth(), 520);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        // QMessageBox fixes its size when shown; the spacer keeps it wide.
        QVERIFY(dialog.width() >= 520);
    }
};

CORVANTA_TEST_CLASS(MessageDialogTest)
#include "tst_MessageDialog.moc"
