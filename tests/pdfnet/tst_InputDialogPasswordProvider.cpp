/*
 * Checks the password prompt by answering its dialog from a timer while the request is blocking.
 * The answer is scheduled first and the request made second; the reverse order would leave the
 * dialog waiting with nobody to close it. What the timer saw comes back through pointers to the
 * test's locals.
 */
#include "common/TestRegistry.h"
#include "pdfViewer/InputDialogPasswordProvider.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

namespace {

// Answers the dialog once it is shown: types the text, then confirms or cancels.
void answerPasswordDialog(const QString &text, bool confirm, QString *label, bool *masked)
{
    // Captures the pointers by value, so label and masked must outlive the timer's run.
    QTimer::singleShot(0, [=] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QInputDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            *label = dialog->labelText();
            *masked = dialog->textEchoMode() == QLineEdit::Password;
            dialog->setTextValue(text);
            confirm ? dialog->accept() : dialog->reject();
            return;
        }
        // No visible dialog yet: schedules another try, until one appears.
        answerPasswordDialog(text, confirm, label, masked);
    });
}

} // namespace

class InputDialogPasswordProviderTest : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("ok");
        QTest::newRow("confirmed") << "secret" << true << "secret" << true;
        // Confirming nothing and cancelling both give an empty password; only the flag tells them
        // apart.
        QTest::newRow("confirmed empty") << "" << true << "" << true;
        QTest::newRow("cancelled") << "typed" << false << "" << false;
    }

    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QString, password);
        QFETCH(bool, ok);
        InputDialogPasswordProvider provider(nullptr);
        QString label;
        bool masked = false;
        answerPasswordDialog(typed, confirm, &label, &masked);
        // Starts as the opposite of the expected value, so a provider that never writes it fails.
        bool answered = !ok;
        QCOMPARE(provider.requestPassword(QStringLiteral("/tmp/file.pdf"), &answered), password);
        QCOMPARE(answered, ok);
        QVERIFY(masked);
        QCOMPARE(label,
                 QStringLiteral("This PDF file is password protected. Please enter the "
                                "password to open it."));
    }
};

CORVANTA_TEST_CLASS(InputDialogPasswordProviderTest)
#include "tst_InputDialogPasswordProvider.moc"
