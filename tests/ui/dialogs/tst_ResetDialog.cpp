/*
 * Checks what the reset dialog does to a real library file, to the settings and to the start-up
 * manager when it is confirmed, cancelled or run without a warning. Tests that show it go through
 * runResetDialog(), which queues the answer and then blocks in exec() until the answer closes the
 * dialog. A confirmed start-up reset moves the library aside and restores the settings itself,
 * while a cloud reset passes the work to the start-up manager. The fixture points the data path to
 * a temporary folder first and undoes the global state after each test.
 */
#include "common/TestRegistry.h"

#include "data/DatabaseLoaderImpl.h"
#include "shared/account/Account.h"
#include "shared/application/IStartupManager.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "ui/dialogs/ResetDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Keeps the argument of each call instead of restarting, so a test can tell no call from a call
// with false, and one call from two.
class RecordingStartupManager : public IStartupManager
{
public:
    void signOutAndRestart(bool resetData) override { calls.append(resetData); }
    QList<bool> calls;
};

QPushButton *resetOkButton(QDialog *dialog)
{
    // Found by its standard role, because its text is changed to "Delete My Data".
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// Runs the dialog, with the answer given once it shows.
int runResetDialog(ResetDialog *dialog, const std::function<void(QDialog *)> &answer)
{
    // Queued before exec() because exec() doesn't return until the dialog closes; the timer fires
    // inside its event loop. If another widget is modal at that point the dialog is rejected, so
    // the test fails with result 0 instead of hanging.
    QTimer::singleShot(0, dialog, [dialog, answer] {
        if (QApplication::activeModalWidget() == dialog)
            answer(dialog);
        else
            dialog->done(QDialog::Rejected);
    });
    // The dialog deletes itself after closing, so callers use the result and don't touch a plain
    // pointer to it again.
    return dialog->exec();
}

// Has to come before OK is clicked or Return pressed: a disabled button ignores both, and exec()
// would go on waiting.
void typeResetPhrase(QDialog *dialog)
{
    QTest::keyClicks(dialog->findChild<QLineEdit *>(),
                     QStringLiteral("I want to delete all my data"));
}

} // namespace

class ResetDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_data.isValid());
        // The data folder holds a real library, as the reset finds it.
        Settings::global()->setValue(Settings::General_UserDataPath, m_data.path());
        // A recognisable value: it is still 9 after a cancel and back at its default after a
        // start-up reset.
        Settings::global()->setValue(Settings::General_RecentlyAddedDays, 9);
        // Makes sure the redirection took effect before a test resets anything, so that only the
        // temporary folder is touched.
        QCOMPARE(Locations::dataLocation(), m_data.path());
        Account account;
        account.setProfileUuid(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
        LocalDatabaseHandler::OpenError error = LocalDatabaseHandler::NoError;
        SqliteDatabase::Pointer library = LocalDatabaseHandler::loadDatabase(
                m_data.path(), account, QStringLiteral("library"),
                DatabaseLoaderImpl::schemaPaths(), &error);
        QVERIFY(library);
        // The tests need just the file, so the handle opened to create it is given back before the
        // dialog works on it.
        LocalDatabaseHandler::unloadDatabase(library);
        QVERIFY(QFileInfo::exists(libraryPath()));
        // The instance is global and points to a member of this object, so cleanup() has to clear
        // it. The recorder itself is shared by the tests, hence the emptied list below.
        IStartupManager::setInstance(&m_startupManager);
        m_startupManager.calls.clear();
    }

    void cleanup()
    {
        IStartupManager::setInstance(nullptr);
        Settings::global()->remove(Settings::General_ResetWithoutWarning);
        Settings::global()->remove(Settings::General_UserDataPath);
        Settings::global()->remove(Settings::General_RecentlyAddedDays);
        // The temporary folder is made once for the whole class, so it is emptied and created
        // again here. A ".backup" file left by one test would make cancelChangesNothing() fail.
        QDir(m_data.path()).removeRecursively();
        QDir().mkpath(m_data.path());
    }

    // Case and extra blanks, around or between the words, don't matter; the words and punctuation
    // do.
    void okFollowsTheTypedPhrase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("the phrase") << "I want to delete all my data" << true;
        QTest::newRow("capitals and blanks") << "  i WANT to delete   all my DATA  " << true;
        QTest::newRow("a full stop added") << "I want to delete all my data." << false;
        QTest::newRow("a word missing") << "I want to delete my data" << false;
    }

    void okFollowsTheTypedPhrase()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QPointer<ResetDialog> dialog
                = ResetDialog::create(ResetDialog::ResetFromCloud, nullptr, nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Reset Corvanta Dorazer"));
        QPushButton *ok = resetOkButton(dialog);
        QCOMPARE(ok->text(), QStringLiteral("Delete My Data"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("sourceText"))->text(),
                 QStringLiteral("I want to delete all my data"));
        // OK starts disabled, so the rows that expect false also need the typed text to leave it
        // that way.
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(dialog->findChild<QLineEdit *>(), typed);
        QCOMPARE(ok->isEnabled(), enabled);
        // One more character after a match turns it off again.
        QTest::keyClicks(dialog->findChild<QLineEdit *>(), QStringLiteral("x"));
        QVERIFY(!ok->isEnabled());
        // This dialog was never run, so it isn't closed and has to be deleted by hand.
        delete dialog;
    }

    // The dialog type travels as an int, which test data columns take without registering the
    // enum, and is cast back in the test.
    void cancelChangesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("escape");
        QTest::newRow("startup, Cancel") << int(ResetDialog::ResetOnStartup) << false;
        QTest::newRow("startup, Escape") << int(ResetDialog::ResetOnStartup) << true;
        QTest::newRow("cloud, Cancel") << int(ResetDialog::ResetFromCloud) << false;
        QTest::newRow("cloud, Escape") << int(ResetDialog::ResetFromCloud) << true;
    }

    void cancelChangesNothing()
    {
        QFETCH(int, type);
        QFETCH(bool, escape);
        QPointer<ResetDialog> dialog
                = ResetDialog::create(ResetDialog::DialogType(type), nullptr, nullptr);
        const int result = runResetDialog(dialog, [escape](QDialog *shown) {
            // The phrase is typed even here, so that OK is enabled and cancelling is shown to win
            // over a complete confirmation.
            typeResetPhrase(shown);
            if (escape)
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                QTest::mouseClick(
                        shown->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                        Qt::LeftButton);
        });
        QCOMPARE(result, 0);
        QVERIFY(QFileInfo::exists(libraryPath()));
        QVERIFY(!QFileInfo::exists(libraryPath() + QStringLiteral(".backup")));
        QCOMPARE(Settings::global()->value(Settings::General_RecentlyAddedDays).toInt(), 9);
        QVERIFY(m_startupManager.calls.isEmpty());
        // The dialog goes by itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The pointer turns null only when the deferred deletion is delivered. No event loop runs
        // here after exec() has returned, which is why the events are sent by hand above.
        QVERIFY(dialog.isNull());
    }

    // The library isn't erased: "library.sqlite" is gone and "library.sqlite.backup" is there in
    // its place. The reset is complete at this point, so no restart is asked for.
    void startupResetSetsTheLibraryAside()
    {
        ResetDialog *dialog = ResetDialog::create(ResetDialog::ResetOnStartup, nullptr, nullptr);
        const int result = runResetDialog(dialog, [](QDialog *shown) {
            typeResetPhrase(shown);
            QTest::mouseClick(resetOkButton(shown), Qt::LeftButton);
        });
        QCOMPARE(result, 1);
        QVERIFY(!QFileInfo::exists(libraryPath()));
        QVERIFY(QFileInfo::exists(libraryPath() + QStringLiteral(".backup")));
        QCOMPARE(Settings::global()->value(Settings::General_RecentlyAddedDays),
                 Settings::global()->defaultValue(Settings::General_RecentlyAddedDays));
        QVERIFY(m_startupManager.calls.isEmpty());
    }

    void cloudResetSignsOutAndRestarts()
    {
        ResetDialog *dialog = ResetDialog::create(ResetDialog::ResetFromCloud, nullptr, nullptr);
        const int result = runResetDialog(dialog, [](QDialog *shown) {
            typeResetPhrase(shown);
            // Return in the line edit has to reach OK as the dialog's default button; the start-up
            // test covers the mouse.
            QTest::keyClick(shown->findChild<QLineEdit *>(), Qt::Key_Return);
        });
        QCOMPARE(result, 1);
        QCOMPARE(m_startupManager.calls, QList<bool>({true}));
        // The start-up manager resets the data on its restart, not the dialog.
        QVERIFY(QFileInfo::exists(libraryPath()));
    }

    void withoutWarningNothingShows()
    {
        Settings::global()->setValue(Settings::General_ResetWithoutWarning, true);
        ResetDialog *dialog = ResetDialog::create(ResetDialog::ResetFromCloud, nullptr, nullptr);
        bool shown = false;
        QObject context; // ends the timer with the test
        // A zero timer fires as soon as an event loop runs, so it would set the flag if exec()
        // really opened the dialog.
        QTimer::singleShot(0, &context, [&shown] { shown = true; });
        QCOMPARE(dialog->exec(), 1);
        QVERIFY(!shown); // no event loop ran: nothing was shown
        QCOMPARE(m_startupManager.calls, QList<bool>({true}));
    }

    // Without a manager nobody can carry out the cloud reset, so exec() has to return 0 and leave
    // the library in place. The warning is turned off so that no answer is needed.
    void cloudResetWithoutManagerDoesNotClaimSuccess()
    {
        IStartupManager::setInstance(nullptr);
        Settings::global()->setValue(Settings::General_ResetWithoutWarning, true);
        ResetDialog *dialog = ResetDialog::create(ResetDialog::ResetFromCloud, nullptr, nullptr);
        QCOMPARE(dialog->exec(), 0);
        QVERIFY(QFileInfo::exists(libraryPath()));
    }

private:
    // The base name has to match the "library" that init() passes to loadDatabase().
    QString libraryPath() const { return m_data.filePath(QStringLiteral("library.sqlite")); }

    QTemporaryDir m_data;
    RecordingStartupManager m_startupManager;
};

CORVANTA_TEST_CLASS(ResetDialogTest)
#include "tst_ResetDialog.moc"
