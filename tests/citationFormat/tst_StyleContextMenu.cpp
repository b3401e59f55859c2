/*
 * Tests the context menu of a style list: which actions it offers, when they are enabled and what
 * triggering them does. A test points the menu at a model row, emits the signal that normally
 * precedes showing, and then triggers actions found by their object names, so no menu has to be
 * opened. Rows come either from a small record model, when only the flags matter, or from the
 * shared style registry after style files were written and read in. Questions and browser calls
 * are redirected to recorders. Effects are awaited through the event loop because they need not
 * happen within the trigger call.
 */
#include "common/TestRegistry.h"

#include "StyleFixtures.h"
#include "StyleListFixtures.h"
#include "ui/dialogs/StyleContextMenu.h"
#include "localData/FakeEventLog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

namespace {

// One recorded question. The parent is kept so that tests can check which widget the question was
// attached to.
struct Asked
{
    QWidget *parent = nullptr;
    QString title;
    QString text;
};

// Answers every question with the given button and writes the questions down.
class Answers
{
public:
    // The question handler is set through a static function and so applies to every menu, whether
    // it was created before or after this object.
    explicit Answers(QMessageBox::StandardButton answer)
    {
        StyleContextMenu::setQuestion(
                [this, answer](QWidget *parent, const QString &title, const QString &text) {
                    // The handler captures this object, so it must not outlive it; the destructor
                    // replaces it for that reason.
                    asked.append({parent, title, text});
                    return answer;
                });
    }
    ~Answers()
    {
        // Puts in a handler that warns and answers No, not the one that was set before. Two of
        // these objects must therefore not overlap: the end of the inner one would also disconnect
        // the outer one.
        StyleContextMenu::setQuestion([](QWidget *, const QString &, const QString &) {
            qWarning("A question was asked outside a test that answers it");
            return QMessageBox::No;
        });
    }

    QList<Asked> asked;
};

// Stands in for the browser.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // Qt calls the handler by method name, so "open" has to stay a slot or otherwise invokable and
    // take a QUrl. Only https links are caught; another scheme would not reach this recorder.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    // Without this, Qt would keep a handler that points to a destroyed object.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// Returns null as long as the menu has no action of that name, which is how prepare() notices that
// the actions have been created.
QAction *action(QMenu &menu, const char *name)
{
    return menu.findChild<QAction *>(QLatin1String(name));
}

// Brings the menu up to date as it does when it starts to show.
bool prepare(StyleContextMenu &menu, const QModelIndex &index)
{
    menu.setModelIndex(index);
    emit menu.aboutToShow();
    // The actions may appear only after the signal has returned, so this waits up to a second for
    // one of them. On a menu that already has its actions it succeeds at once.
    return TestTime::waitFor([&menu] { return action(menu, "updateStyle") != nullptr; }, 1000);
}

// Finds a style by the id stored under Qt::UserRole. An unknown id gives an invalid index, and a
// menu prepared with that has its actions disabled, so a missing fixture shows up as a failing
// test.
QModelIndex registryRow(const QString &id)
{
    const CslStyles::Pointer registry = CslStyles::instance();
    for (int row = 0; row < registry->rowCount(); ++row) {
        if (registry->index(row).data(Qt::UserRole).toString() == id)
            return registry->index(row);
    }
    return QModelIndex();
}

} // namespace

using StyleFixtures::fixtureId;
using StyleFixtures::Style;

class StyleContextMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Removes user styles that an earlier run may have left behind, since cleanup() runs only
        // after a test.
        StyleFixtures::clearUserStyles();
    }

    // Runs after each test function, also after a failed one, so style files don't leak into the
    // next test.
    void cleanup() { StyleFixtures::clearUserStyles(); }

    void offersItsActionsInOrder()
    {
        StyleContextMenu menu(nullptr);
        QVERIFY(prepare(menu, QModelIndex()));
        QStringList texts;
        for (const QAction *item : menu.actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(texts,
                 QStringList({QStringLiteral("Update Style"), QStringLiteral("Uninstall Style"),
                              QStringLiteral("Edit Style"), QStringLiteral("-"),
                              QStringLiteral("Copy Style Link")}));
        // Without a row nothing can be done.
        for (const char *name : {"updateStyle", "uninstallStyle", "editStyle", "copyStyleLink"})
            QVERIFY2(!action(menu, name)->isEnabled(), name);

        // Showing again makes no second set of actions.
        emit menu.aboutToShow();
        // Lets pending events run, so that actions added late would be counted: four actions and
        // one separator make 5.
        QTest::qWait(0);
        QCOMPARE(menu.actions().size(), 5);
    }

    void enablesWhatTheRowAllows_data()
    {
        QTest::addColumn<bool>("removable");
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("updateAvailable");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("uninstall");
        QTest::addColumn<bool>("update");

        // In these rows uninstalling depends on "removable" alone. Updating needs origin 1
        // together with a newer version or a style that is not listed. So the fourth row allows an
        // update with no newer version known, while "found online" refuses one despite its newer
        // version, because its origin is 0.
        QTest::newRow("user style") << true << 1 << false << true << true << false;
        QTest::newRow("shipped style") << false << 1 << false << true << false << false;
        QTest::newRow("installed, newer version known")
                << false << 1 << true << true << false << true;
        QTest::newRow("installed, not listed") << true << 1 << false << false << true << true;
        QTest::newRow("found online") << false << 0 << true << true << false << false;
        QTest::newRow("found online, not listed") << false << 0 << false << false << false << false;
    }

    void enablesWhatTheRowAllows()
    {
        QFETCH(bool, removable);
        QFETCH(int, origin);
        QFETCH(bool, updateAvailable);
        QFETCH(bool, visible);
        QFETCH(bool, uninstall);
        QFETCH(bool, update);

        StyleListFixtures::RecordModel model;
        CslStyles::StyleInformation info = StyleListFixtures::record(
                QStringLiteral("Apa"), CslStyles::NormalStatus, origin, updateAvailable, visible);
        info.removable = removable;
        model.append(info);

        StyleContextMenu menu(nullptr);
        QVERIFY(prepare(menu, model.index(0, 0)));
        QCOMPARE(action(menu, "uninstallStyle")->isEnabled(), uninstall);
        QCOMPARE(action(menu, "updateStyle")->isEnabled(), update);
        // Editing and copying need only a valid row, so they have no column in the table.
        QVERIFY(action(menu, "editStyle")->isEnabled());
        QVERIFY(action(menu, "copyStyleLink")->isEnabled());
    }

    void updateNamesTheDependentStylesSorted()
    {
        const Style parent {fixtureId(QStringLiteral("parent")), QStringLiteral("Parent")};
        StyleFixtures::writeUserStyle(QStringLiteral("parent.csl"), parent);
        // Written out of order on purpose: the question must list Alpha, Mid, Zeta.
        for (const QString &title :
             {QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Mid")}) {
            Style dependent {fixtureId(title.toLower()), title};
            dependent.parent = parent.id;
            StyleFixtures::writeUserStyle(title + QStringLiteral(".csl"), dependent);
        }
        CslStyles::Pointer registry = CslStyles::instance();
        // The registry learns of the new files only by reading them, so this has to come before
        // the row is looked up.
        registry->readLocalStyles();
        QSignalSpy downloads(registry.data(), &CslStyles::downloadStyleId);

        StyleContextMenu menu(nullptr);
        QVERIFY(prepare(menu, registryRow(parent.id)));
        {
            // The block ends the life of this object before the next one installs its own answer.
            Answers no(QMessageBox::No);
            action(menu, "updateStyle")->trigger();
            QTRY_COMPARE(no.asked.size(), 1);
            QCOMPARE(no.asked.first().parent, &menu);
            QCOMPARE(no.asked.first().title, QStringLiteral("Corvanta Dorazer"));
            QCOMPARE(no.asked.first().text,
                     QStringLiteral("The following styles:\n\nAlpha\nMid\nZeta\n\nwill also be "
                                    "updated, do you want to continue?"));
            // Answering No must stop the update of the parent style too, not just that of its
            // dependents.
            QCOMPARE(downloads.count(), 0);
        }
        {
            Answers yes(QMessageBox::Yes);
            action(menu, "updateStyle")->trigger();
            QTRY_COMPARE(downloads.count(), 1);
            QCOMPARE(downloads.at(0).at(0).toString(), parent.id);
            // Only the parent is requested here, with the flag that asks for nothing beyond the
            // download.
            QCOMPARE(downloads.at(0).at(1).value<CslStyles::ActionPostDownload>(),
                     CslStyles::DownloadOnly);
        }
    }

    void updateOfAStyleWithoutDependentsAsksNothing()
    {
        const Style alone {fixtureId(QStringLiteral("alone")), QStringLiteral("Alone")};
        StyleFixtures::writeUserStyle(QStringLiteral("alone.csl"), alone);
        CslStyles::instance()->readLocalStyles();
        QSignalSpy downloads(CslStyles::instance().data(), &CslStyles::downloadStyleId);

        // The answer is No so that an unexpected question would also hold back the download and
        // fail the wait below.
        Answers answers(QMessageBox::No);
        StyleContextMenu menu(nullptr);
        QVERIFY(prepare(menu, registryRow(alone.id)));
        action(menu, "updateStyle")->trigger();
        QTRY_COMPARE(downloads.count(), 1);
        QCOMPARE(downloads.at(0).at(0).toString(), alone.id);
        QVERIFY(answers.asked.isEmpty());
    }

    void uninstallRemovesTheStyleOnlyWhenConfirmed()
    {
        const Style mine {fixtureId(QStringLiteral("mine")), QStringLiteral("Mine")};
        const QString path = StyleFixtures::writeUserStyle(QStringLiteral("mine.csl"), mine);
        CslStyles::Pointer registry = CslStyles::instance();
        registry->readLocalStyles();
        QSignalSpy deleted(registry.data(), &CslStyles::styleDeleted);

        StyleContextMenu menu(nullptr);
        QVERIFY(prepare(menu, registryRow(mine.id)));
        QVERIFY(action(menu, "uninstallStyle")->isEnabled());
        {
            Answers no(QMessageBox::No);
            action(menu, "uninstallStyle")->trigger();
            QTRY_COMPARE(no.asked.size(), 1);
            // Unlike the update question, this one is asked without a parent widget.
            QCOMPARE(no.asked.first().parent, nullptr);
            QCOMPARE(no.asked.first().title, QStringLiteral("Corvanta Dorazer"));
            QCOMPARE(no.asked.first().text,
                     QStringLiteral("Are you sure that you want to uninstall the style?"));
            // Refusing must leave both the file and the registry entry in place; the second block
            // checks that confirming removes both.
            QVERIFY(QFile::exists(path));
            QVERIFY(registry->isAvailable(mine.id));
        }
        {
            Answers yes(QMessageBox::Yes);
            action(menu, "uninstallStyle")->trigger();
            QTRY_COMPARE(deleted.count(), 1);
            QCOMPARE(deleted.at(0).at(0).toString(), mine.id);
            QVERIFY(!QFile::exists(path));
            QVERIFY(!registry->isAvailable(mine.id));
        }
    }

    void copyAndEditUseTheStyleLinkAndAreRecorded()
    {
        StyleListFixtures::RecordModel model;
        model.append(StyleListFixtures::record(QStringLiteral("Geo Notes")));
        const QString id = model.index(0, 0).data(Qt::UserRole).toString();
        FakeEventLog log;
        QWidget dialog;
        dialog.setObjectName(QStringLiteral("moreStylesList"));
        // The menu is declared after the log and its parent dialog, so it is destroyed first. It
        // never holds a dead log pointer, and the dialog doesn't try to delete an object on the
        // stack.
        StyleContextMenu menu(&log, &dialog);
        menu.setObjectName(QStringLiteral("styleMenu"));
        QVERIFY(prepare(menu, model.index(0, 0)));

        action(menu, "copyStyleLink")->trigger();
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), id);
        // The clipboard carries the link both as plain text and as a URL, so it can be pasted into
        // either kind of target.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl> {QUrl(id)});

        UrlRecorder browser;
        action(menu, "editStyle")->trigger();
        QTRY_COMPARE(browser.opened.size(), 1);
        // The edit address carries the style id as its "styleUrl" item; decoding it must give back
        // the id unchanged.
        QCOMPARE(QUrlQuery(browser.opened.first())
                         .queryItemValue(QStringLiteral("styleUrl"), QUrl::FullyDecoded),
                 id);

        QCOMPARE(log.count(), 2);
        Event expected(Event::UserInteraction);
        // The location is the object name of the menu itself, not that of the dialog around it.
        expected.set(Event::Action, QStringLiteral("copyStyleLink"))
                .set(Event::Location, QStringLiteral("styleMenu"))
                .set(Event::Method, QStringLiteral("Unverified"));
        QVERIFY(log.fetchEvent(0) == expected);
        // Setting the action again replaces the earlier value, so the other fields are reused for
        // the second event.
        expected.set(Event::Action, QStringLiteral("editStyle"));
        QVERIFY(log.fetchEvent(1) == expected);
    }
};

CORVANTA_TEST_CLASS(StyleContextMenuTest)
#include "tst_StyleContextMenu.moc"
