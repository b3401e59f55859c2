/*
 * Tests the message handler in child processes, since it serves a whole process and a fatal
 * message ends that process. A child installs a simple printing handler, puts the tested one over
 * it and sends messages. The parent then compares the exit code and the filtered lines of standard
 * error.
 */
#include "common/TestRegistry.h"

#include "ui/startup/ErrorDialogOnFatal.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

// The handler the program had before: writes what it gets to standard error.
void errorDialogEarlierHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Prints the type as a number, which shows that messages arrive as debug (0) even when sent as
    // a warning (1) or fatal (3).
    std::fprintf(stderr, "earlier %d: %s\n", int(type), qPrintable(message));
    std::fflush(stderr);
}

int errorDialogPassesOnChild()
{
    qInstallMessageHandler(&errorDialogEarlierHandler);
    ErrorDialogOnFatal::errorDialogOnFatal();
    // A second call must not take the handler itself for the earlier one, which would pass
    // messages round without end.
    ErrorDialogOnFatal::errorDialogOnFatal();
    qWarning("first");
    qDebug("second");
    outputMessage("third");
    // Installing a handler returns the current one, which is how it can be read.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    std::fprintf(stderr, "%s\n",
                 current == &ErrorDialogOnFatal::messageHandler ? "still installed" : "replaced");
    return 0;
}

int errorDialogOnFatalChild()
{
    qInstallMessageHandler(&errorDialogEarlierHandler);
    ErrorDialogOnFatal::errorDialogOnFatal();
    // Started before qFatal(), which blocks in the modal dialog; the dialog's event loop keeps the
    // timer running.
    auto *answer = new QTimer;
    QObject::connect(answer, &QTimer::timeout, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The dialog is not up yet; the timer repeats and tries again 20 ms later.
        if (!box)
            return;
        std::fprintf(stderr, "title: %s\ntext: %s\ndetails: %s\n", qPrintable(box->windowTitle()),
                     qPrintable(box->text()), qPrintable(box->detailedText()));
        std::fflush(stderr);
        box->button(QMessageBox::Ok)->click();
    });
    answer->start(20);
    qFatal("the tables are gone");
    return 0;
}

// The lines the children write themselves; Qt's own warnings of the
// offscreen platform are left out.
QStringList errorDialogChildLines(const QByteArray &errors)
{
    static const QRegularExpression own(QStringLiteral(
            "^(earlier \\d+: (first|second|third|the tables are gone)|still installed|replaced"
            "|title: |text: |details: )"));
    // Keeps order and repeats, so a message delivered twice is noticed.
    return QString::fromLocal8Bit(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(own);
}

} // namespace

// These names must match the strings passed to runChild().
CORVANTA_TEST_CHILD(errorDialogPassesOnChild, errorDialogPassesOnChild)
CORVANTA_TEST_CHILD(errorDialogOnFatalChild, errorDialogOnFatalChild)

class ErrorDialogOnFatalTest : public QObject
{
    Q_OBJECT

private slots:
    void otherMessagesPassToTheEarlierHandler()
    {
        QByteArray errors;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("errorDialogPassesOnChild"), &errors), 0);
        // Each once, as debug messages, and the handler is back in place.
        QCOMPARE(errorDialogChildLines(errors),
                 (QStringList {"earlier 0: first", "earlier 0: second", "earlier 0: third",
                               "still installed"}));
    }

    void fatalMessageShowsTheProblemAndExits()
    {
        QByteArray errors;
        // A return from the child function would give 0, so 255 shows that the process ended
        // inside qFatal().
        QCOMPARE(TestRegistry::runChild(QStringLiteral("errorDialogOnFatalChild"), &errors), 255);
        // The earlier handler gets the message before the dialog opens.
        QCOMPARE(errorDialogChildLines(errors),
                 (QStringList {"earlier 0: the tables are gone", "title: Problem",
                               "text: Corvanta has lost some of its marbles and needs to exit. "
                               "Click 'Details' for information the men in white coats would "
                               "like.",
                               "details: the tables are gone"}));
    }
};

CORVANTA_TEST_CLASS(ErrorDialogOnFatalTest)

#include "tst_ErrorDialogOnFatal.moc"
