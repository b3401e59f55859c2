/*
 * Drives the citation style dialog through its widgets, as a user would, and checks what the
 * dialog emits, what the shared CslStyles instance then holds and what ends up in Settings. One
 * library is created up front. Before each test a copy of it is opened, an abbreviations store is
 * put on its event log and lent to CslStyles, and APA is selected, so the expectations can start
 * from APA. The dialogs have their styleChanged signal wired to CslStyles, which is why pressing
 * Done has lasting effects that a test can read back. Tests of the online search and of downloads
 * run against a local HTTP server whose handler makes up the replies. Because CslStyles and
 * Settings are process-wide, the cleanup after each test must undo what it changed there.
 */
#include "common/TestHttpServer.h"
#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "citationFormat/CslStyles.h"
#include "citationFormat/OpenApiStyleRepositoryClient.h"
#include "citationFormat/StyleFixtures.h"
#include "citationFormat/StyleLocales.h"
#include "data/RemoteDataStore.h"
#include "libCorvanta/Uuid.h"
#include "localData/AbbreviationsStore.h"
#include "localData/EventLog.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/dialogs/CitationStyleDialog.h"
#include "ui/widgets/SearchLineEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

// The data members are declared in the order in which they depend on each other. Destruction runs
// in reverse, so the abbreviations go before the store whose event log they use, and the store
// before the directory its files lie in.
class CitationStyleDialogTest : public QObject
{
    Q_OBJECT

    // A new library is made once: each test opens a copy of it, which costs
    // a fraction of making one, and finds it as fresh as a made one.
    QTemporaryDir m_pristineLibrary;
    // Gets its profile id once in initTestCase() and is then passed to each RemoteDataStore, so a
    // copied library is opened with the same account that created it.
    Account m_account;
    std::unique_ptr<QTemporaryDir> m_library;
    std::unique_ptr<RemoteDataStore> m_accountStore;
    std::unique_ptr<AbbreviationsStore> m_abbreviations;

    // The style that init() selects. Tests compare against it to show that nothing was changed, or
    // that a cancelled choice fell back to it.
    static QString apa() { return StyleFixtures::repository + QStringLiteral("apa"); }

    static QListView *installedList(CitationStyleDialog &dialog)
    {
        return dialog.findChild<QListView *>(QStringLiteral("styleNameList"));
    }
    static QListView *moreList(CitationStyleDialog &dialog)
    {
        return dialog.findChild<QListView *>(QStringLiteral("more_styleNameList"));
    }
    static QComboBox *languages(CitationStyleDialog &dialog)
    {
        return dialog.findChild<QComboBox *>(QStringLiteral("languageComboBox"));
    }
    // Scans the rows for the style id kept under Qt::UserRole and gives the first match, or -1
    // when there is none. An empty selection has row -1 too, so check the result for >= 0 before
    // comparing it with a current row.
    static int rowOf(QListView *list, const QString &id)
    {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data(Qt::UserRole).toString() == id)
                return row;
        return -1;
    }
    // The user replaces the search text and waits for the field to report it.
    static void typeSearch(SearchLineEdit *field, const QString &text)
    {
        // The spy has to exist before the first key press, or a report sent during the typing
        // would be missed. More than one report is accepted. QTRY_VERIFY returns from this helper
        // only: on a timeout the test is marked as failed, but the caller carries on with its next
        // line.
        QSignalSpy reported(field, &SearchLineEdit::searchTextChanged);
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(reported.count() >= 1);
    }

    // The dialog's searches go to the fetcher and come back, as the window
    // wires them.
    static void wireSearches(CitationStyleDialog &dialog, StylesFetcher &fetcher)
    {
        // This string form is matched at run time. If either signature changes, the code still
        // compiles, Qt prints a warning and no search reaches the fetcher.
        connect(&dialog, SIGNAL(searchRemoteCsls(QString, int, int)), &fetcher,
                SLOT(searchCsls(QString, int, int)));
        connect(&fetcher, &StylesFetcher::gotSearchCsls, &dialog,
                &CitationStyleDialog::gotSearchRemoteCsls);
    }

    // Needs init() to have opened m_accountStore. The connection makes a choice in the dialog
    // reach CslStyles; without it the signal would still be emitted, but the selected style and
    // the stored settings would stay as they were. It ends by itself when the dialog is destroyed.
    std::unique_ptr<CitationStyleDialog> makeDialog()
    {
        auto dialog = std::make_unique<CitationStyleDialog>(nullptr, m_accountStore->eventLog());
        connect(dialog.get(), qOverload<CslStyles::StyleConfig, CslStyles::ActionPostSelect>(
                                      &CitationStyleDialog::styleChanged),
                CslStyles::instance().data(), &CslStyles::setSelectedStyle);
        return dialog;
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        // QSignalSpy can only record arguments whose types the meta-object system knows. The tests
        // read these back with value<...>(), so the registration has to come before the first spy.
        qRegisterMetaType<CslStyles::StyleConfig>("CslStyles::StyleConfig");
        qRegisterMetaType<CslStyles::ActionPostSelect>("CslStyles::ActionPostSelect");
        qRegisterMetaType<CslStyles::ActionPostDownload>("CslStyles::ActionPostDownload");
        StyleFixtures::clearUserStyles();
        // APA is the starting style of each test. When a check in initTestCase() fails, Qt Test
        // runs none of the test functions, so a missing style package shows up as this one
        // message.
        QVERIFY2(QFile::exists(StyleFixtures::systemStylePath(QStringLiteral("apa"))),
                 "Debian's styles are missing");

        // Set before the first store is made, because that store and the later ones must all see
        // the same profile id.
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        {
            // The inner block destroys this store before the files are copied. Its only task is to
            // leave a complete new library on disk.
            RemoteDataStore made(m_pristineLibrary.path(), m_account);
            QVERIFY(made.eventLog());
        }
        // The holder of the open library lets it go, so that the file is
        // closed and whole before it is copied.
        IDatabaseService::instance()->setDatabase({});
        // An empty directory would make the copy loop in init() do nothing without any error, and
        // the tests would then no longer open a copy of a made library.
        QVERIFY(!QDir(m_pristineLibrary.path()).entryList(QDir::Files).isEmpty());
    }

    void init()
    {
        m_library = std::make_unique<QTemporaryDir>();
        const QDir pristine(m_pristineLibrary.path());
        // Copies plain files only; a library that kept data in subdirectories would need more than
        // this loop. QFile::copy() refuses to overwrite, which the new empty directory rules out
        // as a cause of failure. A failed check in init() keeps the test function from running.
        for (const QString &name : pristine.entryList(QDir::Files))
            QVERIFY(QFile::copy(pristine.filePath(name), m_library->filePath(name)));
        // Each step uses the one before: the store opens the copied files, the abbreviations need
        // the store's event log, and CslStyles gets a plain pointer to the abbreviations, which
        // remain owned here.
        m_accountStore = std::make_unique<RemoteDataStore>(m_library->path(), m_account);
        m_abbreviations = std::make_unique<AbbreviationsStore>(m_accountStore->eventLog());
        CslStyles::instance()->setAbbreviationsStore(m_abbreviations.get());
        // A dialog takes its language from this setting when it is made, as storedLocale() shows,
        // so a value left by another test would change the starting language.
        Settings::global()->remove(Settings::View_CitationStyleLocale);
        QVERIFY(CslStyles::instance()->setSelectedStyle(StyleFixtures::config(apa())));
    }

    void cleanup()
    {
        // The reverse of init(). CslStyles has only a plain pointer, so it must let go before the
        // abbreviations are destroyed. The directory goes last, once nothing has its files open.
        CslStyles::instance()->setAbbreviationsStore(nullptr);
        m_abbreviations.reset();
        m_accountStore.reset();
        m_library.reset();
        // Styles that a test wrote or downloaded would otherwise stay for the next one. For
        // example, drops() checks that its fixture style is not available in two of its rows, and
        // would fail if an earlier row had left it behind.
        StyleFixtures::clearUserStyles();
        Settings::global()->remove(Settings::View_CitationStyle);
        Settings::global()->remove(Settings::View_CitationStyleLocale);
    }

    // The column "emitted" counts the styleChanged signals caused by the finishing action alone.
    // It also tells whether the dialog closes: with 0 it is expected to stay open.
    void finishing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("focusCheck");
        QTest::addColumn<int>("emitted");
        QTest::newRow("Done") << QStringLiteral("done") << false << 1;
        QTest::newRow("Escape") << QStringLiteral("escape") << false << 1;
        QTest::newRow("switching away, focus check on") << QStringLiteral("away") << true << 1;
        QTest::newRow("switching away, focus check off") << QStringLiteral("away") << false << 0;
    }

    // Done hands over the row the user moved to; Escape and switching away
    // the style in use. Each with the language and access option, once.
    void finishing()
    {
        QFETCH(QString, how);
        QFETCH(bool, focusCheck);
        QFETCH(int, emitted);
        auto dialog = makeDialog();
        if (focusCheck) {
            // Turned on twice, while the row still expects a single signal. A second call must
            // therefore not add a second reaction to the loss of focus.
            dialog->setFocusCheckForPlugin();
            dialog->setFocusCheckForPlugin();
        }
        dialog->show(CitationStyleDialog::InstalledTab);
        QApplication::setActiveWindow(dialog.get());
        // The window has to be really active first, since otherwise setActiveWindow(nullptr)
        // further down would be no change of focus and the "away" rows would test nothing.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get(), TestTime::scaled(5000)));

        QListView *list = installedList(*dialog);
        const int apaRow = rowOf(list, apa());
        // Must come before the comparison: if APA were missing, rowOf() would give -1, and a list
        // with no current row would match it.
        QVERIFY(apaRow >= 0);
        QCOMPARE(list->currentIndex().row(), apaRow);
        QCOMPARE(dialog->selectedStyle(), apa());
        // The user moves the highlight with the keyboard from the search field.
        QTest::keyClick(dialog->installedSearchField(), Qt::Key_Down);
        // The key went to the search field, yet the highlight in the list moved. This also needs a
        // row below APA, which the installed styles have to provide.
        QCOMPARE(list->currentIndex().row(), apaRow + 1);
        const QString moved = list->currentIndex().data(Qt::UserRole).toString();
        // Only Done takes the highlighted row. For Escape and for switching away the highlight is
        // dropped and APA is expected again.
        const QString expected = how == QLatin1String("done") ? moved : apa();

        QComboBox *language = languages(*dialog);
        // Index 2 is picked below, so at least three entries are needed.
        QVERIFY2(language->count() > 2, "no installed locales");
        // styleChanged is picked by its two-argument signature, so that at(0) is the configuration
        // and at(1) the action. The spy starts after the Down key, so it records nothing from the
        // steps above.
        QSignalSpy changed(dialog.get(),
                           qOverload<CslStyles::StyleConfig, CslStyles::ActionPostSelect>(
                                   &CitationStyleDialog::styleChanged));
        language->setCurrentIndex(2);
        const QString code = language->currentData().toString();
        QCOMPARE(changed.count(), 1); // the language applies at once
        // While the dialog is open a change is only a preview; the finishing action below must
        // send CommitSelection instead. takeFirst() also empties the spy for the next count.
        QCOMPARE(changed.takeFirst().at(1).value<CslStyles::ActionPostSelect>(),
                 CslStyles::PreviewSelection);
        QComboBox *access = dialog->findChild<QComboBox *>(QStringLiteral("includeAccess"));
        access->setCurrentIndex(access->findText(QStringLiteral("Only for Webpages")));
        // Choosing the access option may have sent a preview of its own. Dropping it here leaves
        // only what the finishing action emits.
        changed.clear();

        if (how == QLatin1String("done"))
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("doneButton")),
                              Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            QApplication::setActiveWindow(nullptr);
        // A fixed wait instead of QTRY_COMPARE: one row expects no signal, and in the others a
        // second, late signal has to get the chance to show up and spoil the count.
        QTest::qWait(20);

        QCOMPARE(changed.count(), emitted);
        QCOMPARE(dialog->isVisible(), emitted == 0);
        // With the focus check off nothing was handed over, so there is no configuration to look
        // at.
        if (emitted == 0)
            return;
        const auto config = changed.first().at(0).value<CslStyles::StyleConfig>();
        // Read with first(), not takeFirst(): the signal has to stay in the spy because the last
        // line of the test expects a count of 1.
        QCOMPARE(changed.first().at(1).value<CslStyles::ActionPostSelect>(),
                 CslStyles::CommitSelection);
        QCOMPARE(config.styleId, expected);
        // The locale is optional. If it were not set, the comparison would fail with a readable
        // "none" next to the expected code.
        QCOMPARE(config.locale.valueOr(QStringLiteral("none")), code);
        QCOMPARE(config.showAccess, 0);
        // The style and the language below got here through the connection made in makeDialog(),
        // so these lines check the whole way from the widgets to the stored settings.
        QCOMPARE(CslStyles::instance()->selectedStyleId(), expected);
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyleLocale).toString(), code);

        // Focus going away after the dialog finished changes nothing more.
        dialog->show(CitationStyleDialog::InstalledTab);
        // The dialog is opened and left once more. In the row with the focus check on this would
        // give a second signal if the check were still active after the dialog had finished.
        QApplication::setActiveWindow(dialog.get());
        QApplication::setActiveWindow(nullptr);
        QCOMPARE(changed.count(), 1);
    }

    // The window hands its abbreviation lists to the styles only once it has
    // them: until then the dialog works with its abbreviations tab off.
    void worksBeforeTheAbbreviationsStoreIsSet()
    {
        // Undoes the part of init() that lent out the store; m_abbreviations itself stays alive
        // and is handed over again later.
        CslStyles::instance()->setAbbreviationsStore(nullptr);
        auto dialog = makeDialog();
        // Asks for the very tab that cannot be used. The dialog must fall back to the Installed
        // tab and must not show a disabled page.
        dialog->show(CitationStyleDialog::AbbreviationsTab);
        QApplication::setActiveWindow(dialog.get());
        QVERIFY(QTest::qWaitForWindowActive(dialog.get(), TestTime::scaled(5000)));
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QCOMPARE(tabs->currentIndex(), int(CitationStyleDialog::InstalledTab));
        QVERIFY(!tabs->isTabEnabled(CitationStyleDialog::AbbreviationsTab));
        // The combo box must not exist at all yet, not merely be hidden. It is looked up again
        // after the store has arrived.
        QVERIFY(!dialog->findChild<QComboBox *>(QStringLiteral("citeUsingCombo")));
        // Rendering the whole dialog in this state is part of the exercise. The result of save()
        // is not checked, so a temporary directory that cannot be written to does not fail the
        // test.
        dialog->grab().save(QDir::temp().filePath(QStringLiteral("citation-styles-no-lists.png")));

        QListView *list = installedList(*dialog);
        QCOMPARE(list->currentIndex().row(), rowOf(list, apa()));
        QSignalSpy changed(dialog.get(),
                           qOverload<CslStyles::StyleConfig, CslStyles::ActionPostSelect>(
                                   &CitationStyleDialog::styleChanged));
        QTest::keyClick(dialog->installedSearchField(), Qt::Key_Down);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("doneButton")),
                          Qt::LeftButton);
        // One signal for the Down key and Done together: moving the highlight alone emits nothing.
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(!dialog->isVisible());

        // The lists arrive: the next opening has the tab, and its choice works.
        CslStyles::instance()->setAbbreviationsStore(m_abbreviations.get());
        // The same dialog object is shown again. It was built without the store, so it has to find
        // out about it later than in its constructor.
        dialog->show(CitationStyleDialog::AbbreviationsTab);
        QCOMPARE(tabs->currentIndex(), int(CitationStyleDialog::AbbreviationsTab));
        QVERIFY(tabs->isTabEnabled(CitationStyleDialog::AbbreviationsTab));
        auto *citeUsing = dialog->findChild<QComboBox *>(QStringLiteral("citeUsingCombo"));
        QVERIFY(citeUsing);
        QVERIFY(citeUsing->isVisible());
        QCOMPARE(citeUsing->itemText(0), QStringLiteral("Full Journal Name"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("doneButton")),
                          Qt::LeftButton);
        // The spy was never cleared, so 2 means one signal for each of the two times Done was
        // pressed.
        QTRY_COMPARE(changed.count(), 2);
    }

    void storedLocale_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed locale") << true;
        QTest::newRow("locale no longer installed") << false;
    }

    void storedLocale()
    {
        QFETCH(bool, installed);
        const QList<StyleLocales::LocaleInfo> locales = StyleLocales::readLocales();
        QVERIFY(!locales.isEmpty());
        // "xx-QQ" plays the part of a code that no installed locale has. For the other row the
        // last locale is taken, so a combo box left standing on its first entry would not pass by
        // chance.
        Settings::global()->setValue(Settings::View_CitationStyleLocale,
                                     installed ? locales.last().code : QStringLiteral("xx-QQ"));
        // Made after the setting was written and never shown: the stored language has to be in the
        // combo box by the time the constructor returns.
        auto dialog = makeDialog();
        QCOMPARE(languages(*dialog)->currentText(),
                 installed ? locales.last().name : QStringLiteral("Default"));
    }

    void keyboardScrolling_data()
    {
        // The words are turned into row numbers by rowFor in the test, because the length of the
        // list is not known when the data is set up.
        QTest::addColumn<QString>("start"); // "first", "last", "none", "middle"
        // Stored as a plain int because QFETCH needs the exact type of the column; the test casts
        // it back to Qt::Key.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Up on the first row") << "first" << int(Qt::Key_Up) << "first";
        QTest::newRow("Down on the last row") << "last" << int(Qt::Key_Down) << "last";
        QTest::newRow("Down with none") << "none" << int(Qt::Key_Down) << "first";
        QTest::newRow("Up in the middle") << "middle" << int(Qt::Key_Up) << "above";
        QTest::newRow("Down in the middle") << "middle" << int(Qt::Key_Down) << "below";
    }

    void keyboardScrolling()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, expected);
        auto dialog = makeDialog();
        dialog->show(CitationStyleDialog::InstalledTab);
        QListView *list = installedList(*dialog);
        const int rows = list->model()->rowCount();
        // Four rows are the least that keep "above" and "below" in range and apart from the
        // middle: with 4 rows the middle is 2, above is 1 and below is 3. With 10 rows they are 5,
        // 4 and 6.
        QVERIFY(rows > 3);
        const int middle = rows / 2;
        const QHash<QString, int> rowFor {{"first", 0},          {"last", rows - 1},
                                          {"middle", middle},    {"above", middle - 1},
                                          {"below", middle + 1}, {"none", -1}};
        // An invalid index clears the current row, so currentIndex().row() is -1, and Down has to
        // start at row 0.
        if (start == QLatin1String("none"))
            list->setCurrentIndex(QModelIndex());
        else
            list->setCurrentIndex(list->model()->index(rowFor.value(start), 0));
        QTest::keyClick(dialog->installedSearchField(), Qt::Key(key));
        QCOMPARE(list->currentIndex().row(), rowFor.value(expected));
    }

    // The row below takes over from a deleted style, and only the last row, which has none below
    // it, falls back to the row above.
    void deletingTheStyleInUse_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("next");
        QTest::newRow("last row: the row above") << "zzb" << "zza";
        QTest::newRow("other rows: the row below") << "zza" << "zzb";
    }

    void deletingTheStyleInUse()
    {
        QFETCH(QString, deleted);
        QFETCH(QString, next);
        // The leading high code point in both titles puts the two styles at the end of the sorted
        // list, " A" before " B", whatever else is installed. Both data rows depend on that order.
        const QString pathA = StyleFixtures::writeUserStyle(
                QStringLiteral("zza.csl"),
                StyleFixtures::Style(StyleFixtures::fixtureId("zza"), QString(QChar(0xFFEE)) + QStringLiteral(" A")));
        const QString pathB = StyleFixtures::writeUserStyle(
                QStringLiteral("zzb.csl"),
                StyleFixtures::Style(StyleFixtures::fixtureId("zzb"), QString(QChar(0xFFEE)) + QStringLiteral(" B")));
        // The files were only written to disk so far. CslStyles has to read them before
        // setSelectedStyle() can find either of them.
        CslStyles::instance()->readLocalStyles();
        QVERIFY(CslStyles::instance()->setSelectedStyle(
                StyleFixtures::config(StyleFixtures::fixtureId(deleted))));

        auto dialog = makeDialog();
        dialog->show(CitationStyleDialog::InstalledTab);
        QListView *list = installedList(*dialog);
        const int rows = list->model()->rowCount();
        // Makes sure of the order the data rows assume: "zzb" really is the last row.
        QCOMPARE(rowOf(list, StyleFixtures::fixtureId("zzb")), rows - 1);
        QCOMPARE(list->currentIndex().row(), rowOf(list, StyleFixtures::fixtureId(deleted)));

        // Deleted directly in CslStyles while the dialog is open, not through the dialog. The
        // selected style, the dialog and the highlight in its list must all arrive at the same
        // neighbour.
        CslStyles::instance()->deleteStyle(StyleFixtures::fixtureId(deleted),
                                           deleted == QLatin1String("zza") ? pathA : pathB);
        QCOMPARE(CslStyles::instance()->selectedStyleId(), StyleFixtures::fixtureId(next));
        QCOMPARE(dialog->selectedStyle(), StyleFixtures::fixtureId(next));
        QCOMPARE(list->currentIndex().data(Qt::UserRole).toString(),
                 StyleFixtures::fixtureId(next));
    }

    // Searches go out only for new text, sized to twice the rows in view.
    void remoteSearches()
    {
        auto dialog = makeDialog();
        // A fixed size gives the list a settled height, from which the expected page size is
        // worked out.
        dialog->resize(644, 468);
        // The first visit to the tab already sends a search, so the spy has to be in place before
        // show().
        QSignalSpy searches(dialog.get(), &CitationStyleDialog::searchRemoteCsls);
        dialog->show(CitationStyleDialog::GetMoreStylesTab);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), TestTime::scaled(5000)));
        QListView *list = moreList(*dialog);
        // Rows are counted as 36 pixels high and a partly visible row is dropped by the integer
        // division: a height of 300 gives 8 rows and a limit of 16. Read only after the window is
        // exposed, when the layout has set the height.
        const int limit = 2 * (list->height() / 36);
        QVERIFY(limit > 0);
        // The first visit lists styles for an empty query.
        QCOMPARE(searches.count(), 1);
        QCOMPARE(searches.first().at(0).toString(), QString());
        QCOMPARE(searches.takeFirst().at(1).toInt(), 0);

        SearchLineEdit *field = dialog->moreStylesSearchField();
        typeSearch(field, QStringLiteral("nature"));
        QCOMPARE(searches.count(), 1);
        // Compares the complete argument list: text, offset and limit. A new text starts again at
        // offset 0.
        QCOMPARE(searches.takeFirst(), (QVariantList {QStringLiteral("nature"), 0, limit}));
        // The word is selected and typed over, so the field holds shorter texts on the way, but it
        // ends with the text last searched for and no search may go out.
        typeSearch(field, QStringLiteral("nature"));
        QCOMPARE(searches.count(), 0);
        typeSearch(field, QString());
        QCOMPARE(searches.count(), 1);
        QCOMPARE(searches.takeFirst(), (QVariantList {QString(), 0, limit}));
        QTest::keyClick(field, Qt::Key_Return);
        // Nothing is expected here, so there is no condition to wait for; the pause gives a
        // delayed search time to turn up.
        QTest::qWait(50);
        QCOMPARE(searches.count(), 0);
    }

    // Get More Styles wired to the style fetcher as the window wires it,
    // against a catalogue on the tests' server: searches go out once per new
    // text, pages arrive into placeholders, and scrolling down asks for the
    // page that is coming into view.
    void moreStylesAgainstTheCatalogue()
    {
        // Declared first so that it is destroyed last, after the dialog and the fetcher that talk
        // to its server.
        ApiTestEnvironment api;
        // Static, so the handler below can use it without capturing it.
        static const int total = 60;
        api.server.setHandler([](const TestHttpServer::Request &request) {
            const QByteArray target = request.target;
            const int question = target.indexOf('?');
            // Without a question mark the position is -1 and the whole target is parsed as a
            // query. The values are then missing, offset and limit become 0, and the reply has an
            // empty page.
            const QUrlQuery query(QString::fromUtf8(target.mid(question + 1)));
            const QString text = query.queryItemValue(QStringLiteral("query"));
            const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
            const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
            QVariantList styles;
            // Cuts off the last page at the end of the catalogue: offset 50 with limit 20 gives
            // the styles 50 to 59.
            for (int i = offset; i < qMin(offset + limit, total); ++i)
                styles.append(QVariantMap {
                        {QStringLiteral("id"), QStringLiteral("%1-%2").arg(text).arg(i)},
                        {QStringLiteral("title"), QStringLiteral("%1 style %2").arg(text).arg(i)},
                        {QStringLiteral("description"), QString()},
                        {QStringLiteral("authors"), QStringLiteral("Ann Lee")}});
            // Every page carries the total, which lets the list grow to 60 rows while only the
            // first page has been fetched.
            return ApiTestEnvironment::json(200, QVariantMap {{QStringLiteral("csls"), styles},
                                                              {QStringLiteral("query"), text},
                                                              {QStringLiteral("total"), total},
                                                              {QStringLiteral("offset"), offset}});
        });
        // Turns the recorded search requests into short strings such as "nature@0+16", meaning
        // text, offset and limit. It reads the server's list anew on each call, so it can be used
        // inside the QTRY macros.
        const auto searches = [&api] {
            QStringList sent;
            for (const TestHttpServer::Request &request : api.server.requestsTo("/styles/search/")) {
                const QByteArray target = request.target;
                const QUrlQuery query(QString::fromUtf8(target.mid(target.indexOf('?') + 1)));
                // The form of arg() with several strings replaces all the markers in one pass, so
                // a percent sign in the search text is not taken for a marker.
                sent.append(QStringLiteral("%1@%2+%3")
                                    .arg(query.queryItemValue(QStringLiteral("query")),
                                         query.queryItemValue(QStringLiteral("offset")),
                                         query.queryItemValue(QStringLiteral("limit"))));
            }
            return sent;
        };

        auto dialog = makeDialog();
        dialog->resize(644, 468);
        StylesFetcher fetcher(new OpenApiStyleRepositoryClient);
        wireSearches(*dialog, fetcher);
        dialog->show(CitationStyleDialog::GetMoreStylesTab);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), TestTime::scaled(5000)));
        QListView *list = moreList(*dialog);
        const int visible = list->height() / 36;
        const int limit = 2 * visible;
        // The first page must leave rows unfetched. If the limit reached the total there would be
        // no placeholder to check and no second page to ask for.
        QVERIFY(visible > 2 && limit < total);

        SearchLineEdit *field = dialog->moreStylesSearchField();
        typeSearch(field, QStringLiteral("nature"));
        QTRY_COMPARE(list->model()->rowCount(), total);
        // Only the typed word is in the list. The empty query that the dialog emits on the first
        // visit, seen in remoteSearches(), is not among these requests.
        QCOMPARE(searches(), QStringList {QStringLiteral("nature@0+%1").arg(limit)});
        // The first page is filled; the rows after it wait for their page.
        QTRY_COMPARE(list->model()->index(0, 0).data(Qt::UserRole).toString(),
                     QStringLiteral("nature-0"));
        // The edge of the first page: with a limit of 16, row 15 has its style, while row 16 is a
        // placeholder, which shows by its empty id.
        QCOMPARE(list->model()->index(limit - 1, 0).data(Qt::UserRole).toString(),
                 QStringLiteral("nature-%1").arg(limit - 1));
        QVERIFY(list->model()->index(limit, 0).data(Qt::UserRole).toString().isEmpty());

        // The same text again asks nothing.
        typeSearch(field, QStringLiteral("nature"));
        QTest::qWait(200);
        QCOMPARE(searches().size(), 1);

        // Scrolling to the end brings the last rows into view: their page is
        // asked for, starting so that the page ends with the last visible
        // placeholder.
        list->scrollToBottom();
        QTRY_VERIFY(searches().size() >= 2);
        const QString second = searches().at(1);
        QVERIFY2(second.startsWith(QStringLiteral("nature@")), qPrintable(second));
        // Takes the offset out of the string: "nature@44+16" becomes "44+16" and then 44.
        const int start = second.section(QLatin1Char('@'), 1).section(QLatin1Char('+'), 0, 0).toInt();
        // A range, not one exact offset. With 8 visible rows and a limit of 16, a page that ends
        // with row 59 starts at 44, and anything from 8 to 59 is accepted.
        QVERIFY2(start >= limit - visible && start < total, qPrintable(second));
        QTRY_COMPARE(list->model()->index(total - 1, 0).data(Qt::UserRole).toString(),
                     QStringLiteral("nature-%1").arg(total - 1));
    }

    void choosingAFoundStyle_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("not installed yet") << false;
        QTest::newRow("installed already") << true;
    }

    // Get More Styles as the window wires it: a search after the list was
    // scrolled shows its first match at the top, and the found style the
    // user clicks is the style in use once Done is pressed.
    void choosingAFoundStyle()
    {
        QFETCH(bool, installed);
        // The two cases differ in the id that the server offers as the second match: one from the
        // style repository, the other a fixture id that is not installed.
        const QString found = installed ? StyleFixtures::repository + "elsevier-vancouver"
                                        : StyleFixtures::fixtureId(QStringLiteral("vancouver-b"));
        ApiTestEnvironment api;
        api.server.setHandler([found](const TestHttpServer::Request &request) {
            const QByteArray target = request.target;
            // Any other address is taken for a download of the style and answered with a style
            // file whose id is the one looked for, so that after installing it can be found under
            // that id.
            if (!target.startsWith("/styles/search/"))
                return TestHttpServer::text(
                        200,
                        StyleFixtures::styleXml(
                                StyleFixtures::Style(found, QStringLiteral("Vancouver B"))),
                        "application/vnd.citationstyles.style+xml");
            const QUrlQuery query(QString::fromUtf8(target.mid(target.indexOf('?') + 1)));
            const QString text = query.queryItemValue(QStringLiteral("query"));
            const int offset = query.queryItemValue(QStringLiteral("offset")).toInt();
            const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
            // The two words give lists of different length, 60 rows to scroll through and then 12,
            // so the row count tells which result is being shown.
            const int total = text == QLatin1String("vancouver") ? 12 : 60;
            QVariantList styles;
            for (int i = offset; i < qMin(offset + limit, total); ++i) {
                // The wanted style is the second match. The first row is thus left to show that
                // the list starts at the top, and a dialog that simply took row 0 would be found
                // out.
                const bool chosen = text == QLatin1String("vancouver") && i == 1;
                styles.append(QVariantMap {
                        {QStringLiteral("id"),
                         chosen ? found : QStringLiteral("%1-%2").arg(text).arg(i)},
                        {QStringLiteral("title"), QStringLiteral("%1 style %2").arg(text).arg(i)},
                        {QStringLiteral("description"), QString()},
                        {QStringLiteral("authors"), QStringLiteral("Ann Lee")}});
            }
            return ApiTestEnvironment::json(200, QVariantMap {{QStringLiteral("csls"), styles},
                                                              {QStringLiteral("query"), text},
                                                              {QStringLiteral("total"), total},
                                                              {QStringLiteral("offset"), offset}});
        });
        auto dialog = makeDialog();
        dialog->resize(644, 468);
        StylesFetcher fetcher(new OpenApiStyleRepositoryClient);
        wireSearches(*dialog, fetcher);
        // Passes the dialog's download requests on to the fetcher. With the fetcher as context
        // object the connection ends when the fetcher is destroyed, so the captured reference is
        // not used after that.
        connect(dialog.get(), &CitationStyleDialog::downloadFileId, &fetcher,
                [&fetcher](const QString &id, CslStyles::ActionPostDownload action) {
                    fetcher.downloadStyle(id, action);
                });
        dialog->show(CitationStyleDialog::GetMoreStylesTab);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), TestTime::scaled(5000)));
        QListView *list = moreList(*dialog);
        SearchLineEdit *field = dialog->moreStylesSearchField();
        typeSearch(field, QStringLiteral("nature"));
        QTRY_COMPARE(list->model()->rowCount(), 60);
        list->scrollToBottom();
        // Waits until the last page has arrived, which proves the list was scrolled to its end and
        // that page is no longer under way when the next word is typed.
        QTRY_COMPARE(list->model()->index(59, 0).data(Qt::UserRole).toString(),
                     QStringLiteral("nature-59"));

        typeSearch(field, QStringLiteral("vancouver"));
        QTRY_COMPARE(list->model()->rowCount(), 12);
        QTRY_COMPARE(list->model()->index(0, 0).data(Qt::UserRole).toString(),
                     QStringLiteral("vancouver-0"));
        // Lets pending layout work run before the test asks which row lies at a given point.
        QCoreApplication::processEvents();
        // A point just inside the upper left corner of the viewport falls into the topmost visible
        // row. If the old scroll position had been kept, this would not be row 0.
        QCOMPARE(list->indexAt(QPoint(10, 5)).row(), 0);

        const QModelIndex row = list->model()->index(1, 0);
        QCOMPARE(row.data(Qt::UserRole).toString(), found);
        // Item views receive their mouse events on the viewport, and visualRect() gives viewport
        // coordinates, so the two fit together.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(row).center());
        QCOMPARE(list->currentIndex().row(), 1);
        // The variable names the directory for the picture. save() does not create directories and
        // its result is ignored, so a wrong path goes unnoticed.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            dialog->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + "/style-dialog-found.png");
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("doneButton")),
                          Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // The dialog closes at once, but a style that has to be downloaded first becomes the
        // selected one only after the reply, hence the waiting form.
        QTRY_COMPARE(dialog->selectedStyle(), found);
        QVERIFY(CslStyles::instance()->isAvailable(found));
    }

    // The dialog as View > Citation Style > More Styles... opens it, on the
    // Installed tab: a search after the list was scrolled shows its first
    // match at the top, and the style clicked there is the one in use after
    // Done, for the view, the plug-in server (which answers
    // CslStyles::selectedStyleId()) and the next start (the stored setting).
    void choosingOnTheInstalledTab()
    {
        const QString vancouver = StyleFixtures::repository + QStringLiteral("vancouver-brackets");
        QVERIFY(CslStyles::instance()->isAvailable(vancouver));
        auto dialog = makeDialog();
        dialog->resize(644, 468);
        dialog->show(CitationStyleDialog::InstalledTab);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), TestTime::scaled(5000)));
        QListView *list = installedList(*dialog);
        list->scrollToBottom();
        // Makes sure the list did scroll. If all styles fitted into the view, the check for row 0
        // after the search would hold without proving anything.
        QVERIFY(list->indexAt(QPoint(10, 5)).row() > 0);

        typeSearch(dialog->installedSearchField(), QStringLiteral("vancouver"));
        QTRY_VERIFY(list->model()->rowCount() > 1);
        QCoreApplication::processEvents();
        QCOMPARE(list->indexAt(QPoint(10, 5)).row(), 0);
        const int row = rowOf(list, vancouver);
        QVERIFY(row >= 0);
        const QModelIndex index = list->model()->index(row, 0);
        // The wanted match may lie below the visible part. Its rectangle would then be outside the
        // viewport and the click would miss it.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(index).center());
        QCOMPARE(list->currentIndex().row(), row);
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            dialog->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + "/style-dialog-installed-pick.png");
        // The click moved only the highlight; the style in use stays APA until Done is pressed.
        QCOMPARE(CslStyles::instance()->selectedStyleId(), apa());

        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("doneButton")),
                          Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        // Compared without waiting: the style is installed already, so the selection has to be
        // complete when the click on Done returns.
        QCOMPARE(CslStyles::instance()->selectedStyleId(), vancouver);
        QCOMPARE(dialog->selectedStyle(), vancouver);
        QCOMPARE(Settings::global()->value(Settings::View_CitationStyle).toString(), vancouver);
    }

    // A search of the repository that finds nothing says so in the list,
    // and the next search that finds styles takes the words away.
    void emptyRemoteSearchSaysSo()
    {
        ApiTestEnvironment api;
        api.server.setHandler([](const TestHttpServer::Request &request) {
            const QByteArray target = request.target;
            const QUrlQuery query(QString::fromUtf8(target.mid(target.indexOf('?') + 1)));
            const QString text = query.queryItemValue(QStringLiteral("query"));
            // Ignores offset and limit, since three styles fit on one page. Only "vancouver" gets
            // an empty result; the words before and after it get three.
            const int total = text == QLatin1String("vancouver") ? 0 : 3;
            QVariantList styles;
            for (int i = 0; i < total; ++i)
                styles.append(QVariantMap {
                        {QStringLiteral("id"), QStringLiteral("%1-%2").arg(text).arg(i)},
                        {QStringLiteral("title"), QStringLiteral("%1 style %2").arg(text).arg(i)},
                        {QStringLiteral("description"), QString()},
                        {QStringLiteral("authors"), QStringLiteral("Ann Lee")}});
            return ApiTestEnvironment::json(200,
                                            QVariantMap {{QStringLiteral("csls"), styles},
                                                         {QStringLiteral("query"), text},
                                                         {QStringLiteral("total"), total},
                                                         {QStringLiteral("offset"), 0}});
        });
        auto dialog = makeDialog();
        dialog->resize(644, 468);
        StylesFetcher fetcher(new OpenApiStyleRepositoryClient);
        wireSearches(*dialog, fetcher);
        dialog->show(CitationStyleDialog::GetMoreStylesTab);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), TestTime::scaled(5000)));
        QListView *list = moreList(*dialog);
        typeSearch(dialog->moreStylesSearchField(), QStringLiteral("nature"));
        QTRY_COMPARE(list->model()->rowCount(), 3);
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("more_noResultsLabel"));
        // The label may be missing or hidden at this point; either counts as not being shown.
        QVERIFY(!label || !label->isVisible());

        typeSearch(dialog->moreStylesSearchField(), QStringLiteral("vancouver"));
        QTRY_COMPARE(list->model()->rowCount(), 0);
        // Looked up again because the first lookup may have given null. From here on the pointer
        // is kept, so the later search has to hide the label and not delete it.
        label = dialog->findChild<QLabel *>(QStringLiteral("more_noResultsLabel"));
        QVERIFY(label);
        QTRY_VERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("No styles found for \"vancouver\"."));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            dialog->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + "/style-dialog-nothing-found.png");

        typeSearch(dialog->moreStylesSearchField(), QStringLiteral("harvard"));
        QTRY_COMPARE(list->model()->rowCount(), 3);
        QTRY_VERIFY(!label->isVisible());
    }

    // A failed URL install is told on both list tabs; closing it on one
    // closes it on the other.
    void urlInstallFailure()
    {
        // A bare server is enough here, because the address is typed into the field in full and
        // the style repository is not involved.
        TestHttpServer server;
        // The one scripted reply is a 404, which has to appear to the user as the PageNotFound
        // message.
        server.script("/missing.csl", {TestHttpServer::text(404, "gone")});
        auto dialog = makeDialog();
        dialog->show(CitationStyleDialog::GetMoreStylesTab);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), TestTime::scaled(5000)));
        auto *installedBar = dialog->findChild<NotificationBar *>(QStringLiteral("notificationBar"));
        auto *moreBar
                = dialog->findChild<NotificationBar *>(QStringLiteral("moreStyles_notificationBar"));
        auto *urlField = dialog->findChild<QWidget *>(QStringLiteral("fetchStyleFromUrlWidget"));
        QLineEdit *edit = urlField->findChild<QLineEdit *>();
        QVERIFY(edit);
        QTest::keyClicks(edit, server.url(QStringLiteral("/missing.csl")).toString());
        QTest::mouseClick(urlField->findChild<QPushButton *>(QStringLiteral("download")),
                          Qt::LeftButton);

        QTRY_VERIFY(moreBar->currentNotification());
        // No waiting here: by the time one bar has its notification, the other must have it as
        // well.
        QVERIFY(installedBar->currentNotification());
        // Taken from the function that supplies the user's text, so a new wording does not break
        // the test.
        const QString message
                = StylesFetcher::downloadFromUrlErrorUserString(StylesFetcher::PageNotFound);
        QCOMPARE(moreBar->currentNotification()->text(), message);
        QCOMPARE(installedBar->currentNotification()->text(), message);
        // A page that is not found is asked for once and not tried again.
        QCOMPARE(server.requestsTo("/missing.csl").count(), 1);

        moreBar->dismissNotification();
        // Closing one bar has to reach the other. contentsVisible() is checked on both because the
        // user must not meet the same message again on the other tab.
        QTRY_VERIFY(!installedBar->contentsVisible());
        QVERIFY(!moreBar->contentsVisible());
    }
    // Only a drop with exactly one URL in its URL list installs a style. The text row carries the
    // same kind of address as plain text and must be ignored.
    void drops_data()
    {
        QTest::addColumn<int>("urlCount");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<bool>("installs");
        QTest::newRow("one URL") << 1 << false << true;
        QTest::newRow("two URLs") << 2 << false << false;
        QTest::newRow("text without a URL list") << 1 << true << false;
    }

    // A style dropped on the Get More Styles list is fetched from the
    // server, installed, and shown as the style in use.
    void drops()
    {
        QFETCH(int, urlCount);
        QFETCH(bool, asText);
        QFETCH(bool, installs);
        const QString id = StyleFixtures::fixtureId(QStringLiteral("dropped"));
        TestHttpServer server;
        // Any path gets the same valid style. In the rows that must not install, the files could
        // therefore have been fetched, and it is the dialog that has to refuse the drop.
        server.setHandler([id](const TestHttpServer::Request &) {
            return TestHttpServer::text(
                    200,
                    StyleFixtures::styleXml(StyleFixtures::Style(id, QStringLiteral("Dropped"))),
                    "application/vnd.citationstyles.style+xml");
        });
        auto dialog = makeDialog();
        dialog->show(CitationStyleDialog::GetMoreStylesTab);
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), TestTime::scaled(5000)));
        QListView *list = moreList(*dialog);

        // Both events keep only a pointer to this object, so it has to live until the drop has
        // been delivered.
        QMimeData data;
        QList<QUrl> urls;
        for (int index = 0; index < urlCount; ++index)
            urls << server.url(QStringLiteral("/style%1.csl").arg(index));
        if (asText)
            data.setText(urls.first().toString());
        else
            data.setUrls(urls);
        const QPoint point = list->viewport()->rect().center();
        // A drop follows a drag that has entered the widget, so the enter event goes first.
        // sendEvent() returns only after delivery, which is why the events can live on the stack.
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QDropEvent drop(point, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);

        if (!installs) {
            // Gives a download that should not happen time to reach the server before the requests
            // are counted.
            QTest::qWait(200);
            QCOMPARE(server.requestCount(), 0);
            QVERIFY(!CslStyles::instance()->isAvailable(id));
            return;
        }
        QTRY_VERIFY(CslStyles::instance()->isAvailable(id));
        QCOMPARE(server.requestCount(), 1);
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        // The tab changes without a click: after installing, the dialog goes to the Installed tab
        // by itself and highlights the new style there.
        QTRY_COMPARE(tabs->currentIndex(), int(CitationStyleDialog::InstalledTab));
        QTRY_COMPARE(dialog->selectedStyle(), id);
        QCOMPARE(installedList(*dialog)->currentIndex().data(Qt::UserRole).toString(), id);
    }
};

// The class has Q_OBJECT but is defined in a source file, so the moc output has to be included
// after it, where the complete definition is known.
CORVANTA_TEST_CLASS(CitationStyleDialogTest)
#include "tst_CitationStyleDialog.moc"
