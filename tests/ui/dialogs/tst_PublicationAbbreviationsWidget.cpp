/*
 * Drives the publication abbreviations widget with key presses, mouse clicks and context menu
 * events, then checks the widget, the abbreviations store, the settings and the list files on disk
 * against each other. The fixture starts each test with one user list "Aaa" and one bundled list
 * "Bundled", a new account store and an abbreviations store that shares its event log. Tests set
 * the list in use before they build the widget, which takes its first entry from the store. An
 * answerer has to exist before the action that opens a modal dialog, since nobody else closes it.
 */
#include "common/TestRegistry.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "localData/AbbreviationsStore.h"
#include "localData/EventLog.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"
#include "ui/dialogs/PublicationAbbreviationsWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

// Answers the modal dialogs that come up: a name input takes the next
// scripted name (cancelled when none is left), a message box its OK or
// Cancel; the prompts and texts seen are kept.
class AbbreviationsDialogAnswerer
{
public:
    // With the defaults a name input is cancelled and a message box confirmed, so a test that
    // expects only a question needs no arguments.
    explicit AbbreviationsDialogAnswerer(const QStringList &names = {}, bool confirm = true)
        : m_names(names)
        , m_confirm(confirm)
    {
        // The dialogs are found by polling, because the code under test creates them and the test
        // has no pointer to them. The timer is a member, so the polling ends with the answerer.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // A dialog already answered can still be the active one at the next tick; without this
            // check it would take a second name from the script.
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            if (auto *input = qobject_cast<QInputDialog *>(modal)) {
                prompts << input->labelText();
                // The prompt is kept before this check, so a cancelled input counts in prompts
                // too.
                if (m_names.isEmpty()) {
                    input->reject();
                    return;
                }
                input->setTextValue(m_names.takeFirst());
                input->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                texts << box->text();
                QAbstractButton *button
                        = box->button(m_confirm ? QMessageBox::Ok : QMessageBox::Cancel);
                // A box without the wanted standard button gets its first button clicked, so that
                // it doesn't stay open and hold up the test.
                QTest::mouseClick(button ? button : box->buttons().first(), Qt::LeftButton);
            }
        });
        m_timer.start(10);
    }

    QStringList prompts;
    QStringList texts;

private:
    QTimer m_timer;
    QStringList m_names;
    bool m_confirm;
    // Turns null when the dialog is destroyed, so a later dialog that happens to get the same
    // address is still answered.
    QPointer<QWidget> m_last;
};

class PublicationAbbreviationsWidgetTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_bundled;
    QTemporaryDir m_library;
    std::unique_ptr<RemoteDataStore> m_accountStore;
    // Works on the event log owned by m_accountStore, so it is declared after it and destroyed
    // before it.
    std::unique_ptr<AbbreviationsStore> m_store;

    static QComboBox *listCombo(PublicationAbbreviationsWidget &widget)
    {
        // The lookup goes by object name and gives null when no child has it, so these names must
        // stay the same in the widget.
        return widget.findChild<QComboBox *>(QStringLiteral("citeUsingCombo"));
    }
    static QPushButton *deleteButton(PublicationAbbreviationsWidget &widget)
    {
        return widget.findChild<QPushButton *>(QStringLiteral("deleteListButton"));
    }
    static QStringList entries(PublicationAbbreviationsWidget &widget)
    {
        QStringList texts;
        for (int index = 0; index < listCombo(widget)->count(); ++index)
            texts << listCombo(widget)->itemText(index);
        return texts;
    }
    static void writeList(const QString &path, const QByteArray &content)
    {
        // The folder may not exist: cleanup() removes the user lists directory after each test.
        // The file is closed when it goes out of scope, so the content is on disk before a store
        // looks for it.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QStringList userFiles() const
    {
        // Sorted by name, so that tests can compare with a fixed list; the names used here all
        // sort after "Aaa.txt".
        return QDir(AbbreviationsStore::userListsDirectory()).entryList(QDir::Files, QDir::Name);
    }
    // The user picks an entry of the closed combo box with the keyboard.
    static void pickEntry(QComboBox *combo, int index)
    {
        combo->setFocus();
        // Home and End reach just the first and the last entry, so index has to be 0 or count() -
        // 1; the comparison below fails for one in between.
        QTest::keyClick(combo, index == 0 ? Qt::Key_Home : Qt::Key_End);
        QCOMPARE(combo->currentIndex(), index);
    }

private slots:
    void initTestCase()
    {
        // The directory is static state of the store class and is set once, ahead of the first
        // store that init() makes.
        AbbreviationsStore::setBundledListsDirectory(m_bundled.path());
        writeList(QDir(m_bundled.path()).filePath(QStringLiteral("Bundled.txt")),
                  "Marine Geology\tMar. Geol.\n");
    }

    // Takes back the static path, which would otherwise outlive the temporary folder it points to.
    void cleanupTestCase() { AbbreviationsStore::setBundledListsDirectory(QString()); }

    void init()
    {
        // One journal for each line, the full name and its abbreviation separated by a tab. The
        // file is written before the store is created, and again for each test since some of them
        // delete it.
        writeList(
                QDir(AbbreviationsStore::userListsDirectory()).filePath(QStringLiteral("Aaa.txt")),
                "Marine Geology\tMG\nJournal of Applied Physics\tJ. Appl. Phys.\n");
        // Settings are global and includePeriods() turns this one off, so each test has to start
        // from a known value.
        Settings::global()->setValue(Settings::View_CitationStyleIncludePeriods, true);
        Account account;
        // A new profile for each test, as m_library is one folder shared by the whole class.
        account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        m_accountStore = std::make_unique<RemoteDataStore>(m_library.path(), account);
        m_accountStore->eventLog()->recordEvent(Event(Event::StartApplication));
        m_store = std::make_unique<AbbreviationsStore>(m_accountStore->eventLog());
    }

    void cleanup()
    {
        // The store goes before the account store whose event log it was given.
        m_store.reset();
        m_accountStore.reset();
        QDir(AbbreviationsStore::userListsDirectory()).removeRecursively();
    }

    // An empty current list means full journal names, the one row where the stored name and the
    // text shown differ. Only the user's own list can be deleted, neither the bundled one nor the
    // full names.
    void initialEntry_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("full names") << QString() << QStringLiteral("Full Journal Name") << false;
        QTest::newRow("bundled") << QStringLiteral("Bundled") << QStringLiteral("Bundled") << false;
        QTest::newRow("user list") << QStringLiteral("Aaa") << QStringLiteral("Aaa") << true;
    }

    void initialEntry()
    {
        QFETCH(QString, current);
        QFETCH(QString, shown);
        QFETCH(bool, deletable);
        m_store->setCurrentList(current);
        PublicationAbbreviationsWidget widget(m_store.get(), nullptr, m_accountStore->eventLog());
        widget.show();
        // User and bundled lists appear together between the two fixed entries.
        QCOMPARE(entries(widget),
                 QStringList({QStringLiteral("Full Journal Name"), QStringLiteral("Aaa"),
                              QStringLiteral("Bundled"), QStringLiteral("New List...")}));
        QCOMPARE(listCombo(widget)->currentText(), shown);
        QCOMPARE(deleteButton(widget)->isEnabled(), deletable);
        // Gives queued work time to run, to show that merely opening the widget doesn't change the
        // list in use.
        QTest::qWait(20);
        QCOMPARE(m_store->currentList(), current);
    }

    // The limit is tested on both sides, 128 characters accepted and 129 refused. A name already
    // taken is refused whether the list is the user's or a bundled one, and the slash row would
    // lead out of the lists folder.
    void listNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters digits space dash underscore")
                << QStringLiteral("My List-2_b") << true;
        QTest::newRow("128 characters") << QString(128, QLatin1Char('x')) << true;
        QTest::newRow("full stop") << QStringLiteral("my.list") << false;
        QTest::newRow("129 characters") << QString(129, QLatin1Char('x')) << false;
        QTest::newRow("existing list") << QStringLiteral("Aaa") << false;
        QTest::newRow("existing bundled list") << QStringLiteral("Bundled") << false;
        QTest::newRow("slash") << QStringLiteral("../escape") << false;
        QTest::newRow("empty") << QString() << false;
    }

    // A name is checked before any list file is made from it; a refused
    // name is asked again with the rules, spaces around it are trimmed.
    void listNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        PublicationAbbreviationsWidget widget(m_store.get(), nullptr, m_accountStore->eventLog());
        widget.show();
        QCOMPARE(widget.validFilename(name), valid);

        // "Fallback" is used only if the first name is refused. For "my.list" the first prompt
        // gets "  my.list  ", the second gets "Fallback", and two prompts are counted; for "My
        // List-2_b" one prompt is enough. The empty name arrives as four spaces and is refused
        // once trimmed.
        AbbreviationsDialogAnswerer answerer(
                {QStringLiteral("  ") + name + QStringLiteral("  "), QStringLiteral("Fallback")});
        // The last entry is "New List...", which asks for a name instead of naming a list.
        pickEntry(listCombo(widget), listCombo(widget)->count() - 1);
        QTRY_COMPARE(listCombo(widget)->currentText(), valid ? name : QStringLiteral("Fallback"));
        QCOMPARE(answerer.prompts.size(), valid ? 1 : 2);
        QCOMPARE(answerer.prompts.first(), QStringLiteral("Enter a name for your list:"));
        if (!valid)
            QVERIFY(answerer.prompts.last().contains(QStringLiteral("maximum of 128 characters")));
        // Only the accepted name became a list file.
        QCOMPARE(userFiles(),
                 QStringList(
                         {QStringLiteral("Aaa.txt"),
                          (valid ? name : QStringLiteral("Fallback")) + QStringLiteral(".txt")}));
    }

    // A new list goes just before "New List...", is the one in use and can
    // be deleted; cancelling the name keeps the list in use.
    void newListBecomesCurrent()
    {
        m_store->setCurrentList(QStringLiteral("Bundled"));
        PublicationAbbreviationsWidget widget(m_store.get(), nullptr, m_accountStore->eventLog());
        widget.show();
        QComboBox *combo = listCombo(widget);
        {
            // Lives in a block of its own, so that its timer is gone before the next answerer
            // starts; two of them would compete for the same dialog.
            AbbreviationsDialogAnswerer cancel;
            pickEntry(combo, combo->count() - 1);
            QTRY_COMPARE(cancel.prompts.size(), 1);
            // The combo box stood on "New List..." while the name was asked, so it has to go back
            // to the earlier entry by itself.
            QTRY_COMPARE(combo->currentText(), QStringLiteral("Bundled"));
            QCOMPARE(m_store->currentList(), QStringLiteral("Bundled"));
        }
        AbbreviationsDialogAnswerer answerer({QStringLiteral("Zed")});
        pickEntry(combo, combo->count() - 1);
        QTRY_COMPARE(combo->currentText(), QStringLiteral("Zed"));
        // With "Zed" added there are five entries, so mid(3) gives the last two.
        QCOMPARE(entries(widget).mid(combo->count() - 2),
                 QStringList({QStringLiteral("Zed"), QStringLiteral("New List...")}));
        QVERIFY(deleteButton(widget)->isEnabled());
        QCOMPARE(m_store->currentList(), QStringLiteral("Zed"));
        QCOMPARE(Settings::global()->value(Settings::View_PublicationAbbreviationsList).toString(),
                 QStringLiteral("Zed"));
        QVERIFY(userFiles().contains(QStringLiteral("Zed.txt")));
    }

    // Deleting the list right after "Full Journal Name" puts full names in use.
    void deleteFirstListUsesFullNames()
    {
        m_store->setCurrentList(QStringLiteral("Aaa"));
        PublicationAbbreviationsWidget widget(m_store.get(), nullptr, m_accountStore->eventLog());
        widget.show();
        // Index 0 is "Full Journal Name", so "Aaa" is the first real list and the entry before it
        // isn't a list at all.
        QCOMPARE(listCombo(widget)->currentIndex(), 1);
        // No names are needed; the confirmation is answered with OK by default.
        AbbreviationsDialogAnswerer answerer;
        QTest::mouseClick(deleteButton(widget), Qt::LeftButton);
        QTRY_COMPARE(answerer.texts,
                     QStringList {QStringLiteral("Are you sure you want to delete 'Aaa'?")});
        QTRY_COMPARE(listCombo(widget)->currentText(), QStringLiteral("Full Journal Name"));
        QVERIFY(!entries(widget).contains(QStringLiteral("Aaa")));
        QCOMPARE(m_store->currentList(), QString());
        QVERIFY(!deleteButton(widget)->isEnabled());
        QVERIFY(!userFiles().contains(QStringLiteral("Aaa.txt")));
    }

    // The journal name can only be copied, while the abbreviation in the list's column can be
    // edited as well.
    void contextMenu_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("journal name") << 0 << QStringList {QStringLiteral("Copy")};
        QTest::newRow("list") << 1 << QStringList {QStringLiteral("Copy"), QStringLiteral("Edit")};
    }

    void contextMenu()
    {
        QFETCH(int, column);
        QFETCH(QStringList, actions);
        PublicationAbbreviationsWidget widget(m_store.get(), nullptr, m_accountStore->eventLog());
        // The table needs room for its cells, since the click position is computed from a cell's
        // visible rectangle.
        widget.resize(600, 400);
        widget.show();
        auto *filter = widget.findChild<QComboBox *>(QStringLiteral("filterCombo"));
        pickEntry(filter, 0);
        auto *table = widget.findChild<QTableView *>(
                QStringLiteral("publicationAbbreviationsTableView"));
        // The rows may come after the filter has changed, and without a row there is no cell to
        // point at.
        QTRY_VERIFY(table->model()->rowCount() > 0);
        const QPoint point = table->visualRect(table->model()->index(0, column)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                table->viewport()->mapToGlobal(point));
        // Goes to the viewport, because the point is in its coordinates. The menu has to open
        // without blocking: sendEvent() must return before the lines below can look for it.
        QApplication::sendEvent(table->viewport(), &event);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QStringList shown;
        for (QAction *action : menu->actions()) {
            // Hidden actions are left out, so the comparison is with what the user sees.
            if (action->isVisible())
                shown << action->text();
        }
        // Closed only after its actions are read, and before the comparison, so that a mismatch
        // doesn't leave a popup open.
        menu->close();
        QCOMPARE(shown, actions);
    }

    // Unticking "Include periods" is stored and recorded once.
    void includePeriods()
    {
        PublicationAbbreviationsWidget widget(m_store.get(), nullptr, m_accountStore->eventLog());
        widget.show();
        auto *box = widget.findChild<QCheckBox *>(QStringLiteral("includePeriodsCheckBox"));
        QVERIFY(box->isChecked());
        // Lets events caused by opening the widget arrive first, so that they are in the count
        // taken next.
        QTest::qWait(20);
        const int before = m_accountStore->eventLog()->eventsOfType(Event::SettingChanged).size();
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyleIncludePeriods),
                 QVariant(false));
        // Long enough for a second, unwanted event to show up; the count must grow by exactly one.
        QTest::qWait(50);
        const QVector<Event> events
                = m_accountStore->eventLog()->eventsOfType(Event::SettingChanged);
        QCOMPARE(events.size(), before + 1);
        QCOMPARE(events.last().get(Event::SettingKey).toString(),
                 QStringLiteral("View_CitationStyleIncludePeriods"));
        // The list file has "J. Appl. Phys.", so the store leaves the periods out when it is asked
        // for an abbreviation.
        QCOMPARE(m_store->abbreviation(QStringLiteral("Journal of Applied Physics"),
                                       QStringLiteral("Aaa")),
                 QStringLiteral("J Appl Phys"));
    }
};

CORVANTA_TEST_CLASS(PublicationAbbreviationsWidgetTest)
#include "tst_PublicationAbbreviationsWidget.moc"
