/*
 * Drives CitationEditor with key presses, mouse clicks and focus changes, and checks what reaches
 * a recording server. Each test builds its own Library, launches the editor, waits until the
 * window is exposed, acts on child widgets found by object name, and then reads the recorded
 * answers and hand-overs. The rule behind many of the checks is that a launch ends in one answer
 * at most, however the window is left. Closing and searching may finish only in the event loop, so
 * tests wait with QTRY macros or a short qWait() before they count. The global settings are shared
 * by all tests and are reset in init().
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "PluginServerFixture.h"
#include "RecordingPluginServer.h"
#include "data/DocumentsModel.h"
#include "data/LibraryGroup.h"
#include "data/RemoteDataStore.h"
#include "data/SearchEngineFixture.h"
#include "data/SharedGroup.h"
#include "data/TestLibraryStore.h"
#include "localData/FakeEventLog.h"
#include "shared/settings/Settings.h"
#include "wordProcessorIntegration/CitationEditor.h"
#include "wordProcessorIntegration/DocumentListEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Answers every message box that comes up with the button given, noting
// its title.
class CitationEditorBoxAnswerer : public QObject
{
public:
    // A box that runs its own event loop blocks the test function, so the answer has to come from
    // a timer, which still fires inside that loop. Create the object before the action that may
    // raise the box.
    explicit CitationEditorBoxAnswerer(QMessageBox::StandardButton button)
        : m_button(button)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The cast also gives null for a modal widget that is not a message box, such as the
            // plain QDialog in refusedLaunch(), which is therefore left open.
            if (!box)
                return;
            // Title and text are read before the click, since the click can close the box and end
            // its life.
            titles.append(box->windowTitle());
            texts.append(box->text());
            // button() is null when the box lacks the wanted standard button. Rejecting the box
            // then keeps the test from hanging on it.
            if (QAbstractButton *button = box->button(m_button))
                QTest::mouseClick(button, Qt::LeftButton);
            else
                box->reject();
        });
        m_timer.start(20);
    }

    QStringList titles;
    QStringList texts;

private:
    QTimer m_timer;
    QMessageBox::StandardButton m_button;
};

// The name of the current group follows this text, as in "Search by author, title or year in
// Physics Group".
const QString citationEditorSearchHintStart = QStringLiteral("Search by author, title or year in ");

} // namespace

// The class is declared in a .cpp file and carries Q_OBJECT, so the moc output has to be included
// at the end of this file.
class CitationEditorTest : public QObject
{
    Q_OBJECT

private:
    // A real library store with a shared group, documents in both, the real
    // search engine over it and an editor answering a recording server.
    struct Library
    {
        // The order of the members matters. They are initialised from top to bottom, so store
        // needs library, and myLibrary needs store. They are destroyed from bottom to top, so the
        // editor goes before the log, server, engine and model whose addresses it was given.
        TestLibraryStore library;
        PluginServerFixtureStore *store = library.openAs<PluginServerFixtureStore>();
        Group *myLibrary = store->groupFromId(0);
        SharedGroup *shared = nullptr;
        Document::Pointer lee2001;
        Document::Pointer lee2005;
        Document::Pointer kim1999;
        Document::Pointer sharedLee;
        std::unique_ptr<DocumentsModel> model;
        SqliteSearchEngine engine;
        RecordingPluginServer server {library.account()};
        FakeEventLog log;
        std::unique_ptr<CitationEditor> editor;

        Library()
        {
            // The library group becomes the parent of the shared group. The cast gives null if
            // group 0 is not a LibraryGroup.
            shared = new SharedGroup(QStringLiteral("Physics Group"),
                                     qobject_cast<LibraryGroup *>(myLibrary), nullptr, store);
            shared->setName(QStringLiteral("Physics Group"));
            shared->setUuid(QStringLiteral("{5b0c1b6e-0000-4000-8000-000000000001}"));
            store->addGroupForTests(shared);
            lee2001 = add(myLibrary, "Lee", 2001, "Protein folding in cells");
            lee2005 = add(myLibrary, "Lee", 2005, "Glacier sediment cores");
            kim1999 = add(myLibrary, "Kim", 1999, "Enzyme kinase activity");
            sharedLee = add(shared, "Lee", 2010, "Polymer lattice models");
            model = std::make_unique<DocumentsModel>(store);
            engine.setDataStore(store);
            // Comes after the four add() calls and after the engine has its store, so that the
            // typed queries of the tests can find these documents.
            SearchEngineFixture::indexAllOf(engine);
            editor = std::make_unique<CitationEditor>(model.get(), &engine, store, &server, &log);
        }

        // An author is a list of name parts, given name first: surname "Lee" is stored as {"Ann",
        // "Lee"}. With the year 2001 the editor's field shows such a document as "Lee 2001", which
        // the tests compare literally.
        Document::Pointer add(Group *group, const char *surname, int year, const char *title)
        {
            Document::Pointer document = Document::create();
            document->setFieldValue(DocumentEnums::TitleField, QString::fromLatin1(title));
            document->setFieldValue(DocumentEnums::YearField, year);
            document->setFieldValue(DocumentEnums::AuthorsField,
                                    QVariant::fromValue(QList<QStringList> {
                                            {QStringLiteral("Ann"), QString::fromLatin1(surname)}}));
            group->addDocuments({document});
            return document;
        }

        QString libraryName() const { return myLibrary->data(Qt::DisplayRole).toString(); }

        CitationCluster::Pointer cluster(const QList<CitationCluster::Citation> &citations) const
        {
            return CitationCluster::Pointer(new CitationCluster(citations, library.account()));
        }

        // With only a document given, the citation has no locator and no prefix, as a freshly
        // picked reference would.
        static CitationCluster::Citation cite(const Document::Pointer &document,
                                              CslEquivalents::LocatorType type
                                              = CslEquivalents::NoLocator,
                                              const QString &locator = QString(),
                                              const QString &prefix = QString())
        {
            CitationCluster::Citation citation;
            citation.document = document;
            citation.locatorType = type;
            citation.locator = locator;
            citation.prefix = prefix;
            return citation;
        }

        // Without citations the cluster is empty, which stands for a new citation. False means
        // either that the editor refused the launch or that its window was not exposed in time, so
        // tests that expect a refusal call launchEditor() themselves.
        bool launch(const QList<CitationCluster::Citation> &citations = {},
                    const QString &hint = QString())
        {
            if (!editor->launchEditor(cluster(citations), hint))
                return false;
            return QTest::qWaitForWindowExposed(editor.get(), TestTime::scaled(5000));
        }

        // The lookup needs both the object name and the type to match and gives null otherwise.
        // The helpers below use the result unchecked, so renaming a widget in the editor means
        // changing the name here as well.
        template<class T>
        T *child(const char *name) const
        {
            return editor->findChild<T *>(QLatin1String(name));
        }
        DocumentListEdit *field() const { return child<DocumentListEdit>("referencesEdit"); }
        QListView *results() const { return child<QListView>("searchResultsList"); }
        QComboBox *groups() const { return child<QComboBox>("groupComboBox"); }
        QComboBox *locator() const { return child<QComboBox>("locator"); }
        QAbstractButton *button(QDialogButtonBox::StandardButton which) const
        {
            return child<QDialogButtonBox>("okCancelButtons")->button(which);
        }

        // Types the text and waits for the list to show matches.
        bool typeAndWaitForResults(const QString &text)
        {
            // After a launch the hint in the field is selected, so the first key replaces it. The
            // wait cannot tell new matches from those of an earlier query, so call this while the
            // list is still hidden or empty.
            QTest::keyClicks(field(), text);
            return TestTime::waitFor([this] {
                return results()->isVisible() && results()->model()->rowCount() > 0;
            });
        }

        Document::Pointer highlighted() const
        {
            return DocumentsModel::document(results()->currentIndex());
        }

        static QString uuid(const Document::Pointer &document)
        {
            return document->fieldValue<QString>(DocumentEnums::UuidField);
        }
        // Keeps the order of the citations, so comparing two lists also checks order and
        // duplicates.
        static QStringList uuids(const CitationCluster::Pointer &cluster)
        {
            QStringList result;
            for (const CitationCluster::Citation &citation : cluster->citations())
                result.append(uuid(citation.document));
            return result;
        }
    };

    // The ways to leave the editor in oneAnswerPerLaunch(). The data table carries them as int,
    // which spares registering the enum as a metatype.
    enum Finish { OkButton, ReturnKey, CancelButton, EscapeKey, CloseWindow, FocusElsewhere };

private slots:
    // QtTest runs this before each test function and each data row. Without it a locator picked or
    // a hint switched off in one test would change what the next one sees.
    void init()
    {
        Settings::global()->remove(Settings::CitationEditor_HintDisabled);
        Settings::global()->remove(Settings::CitationEditor_LastLocatorUsed);
    }

    // Two things decide the group: a new citation starts in the group chosen last, while an edited
    // one selects the group its documents belong to.
    void launchChoosesTheGroup()
    {
        Library lib;
        // No earlier choice: the user's library.
        QVERIFY(lib.launch());
        QCOMPARE(lib.groups()->currentText(), lib.libraryName());
        QCOMPARE(lib.field()->text(), citationEditorSearchHintStart + lib.libraryName());
        // The whole hint is selected, so typing replaces it instead of adding to it.
        QCOMPARE(lib.field()->selectedText(), lib.field()->text());

        // The user picks the shared group, then leaves.
        lib.groups()->setFocus();
        // A letter key moves a combo box to the next entry that starts with it. "P" reaches
        // "Physics Group" as long as the library's own name does not start with that letter.
        QTest::keyClick(lib.groups(), Qt::Key_P);
        QCOMPARE(lib.groups()->currentText(), QStringLiteral("Physics Group"));
        QTest::mouseClick(lib.button(QDialogButtonBox::Cancel), Qt::LeftButton);
        // The window may go only after the click has returned, so the test waits before it
        // launches again.
        QTRY_VERIFY(!lib.editor->isVisible());

        // The next new citation searches that group.
        QVERIFY(lib.launch());
        QCOMPARE(lib.groups()->currentText(), QStringLiteral("Physics Group"));
        QCOMPARE(lib.field()->text(), citationEditorSearchHintStart + QStringLiteral("Physics Group"));
        QVERIFY(lib.typeAndWaitForResults(QStringLiteral("Lee")));
        // Three documents have the author Lee, but only the one from 2010 is in the shared group.
        // One row shows that the search keeps to the group.
        QCOMPARE(lib.results()->model()->rowCount(), 1);
        QCOMPARE(lib.highlighted(), lib.sharedLee);
        QTest::keyClick(lib.field(), Qt::Key_Escape);
        QTRY_VERIFY(!lib.editor->isVisible());

        // Back to the library for a new citation, then an edited citation of
        // the shared group selects the shared group.
        lib.groups()->setCurrentIndex(lib.groups()->findText(lib.libraryName()));
        // The combo box was just set to the library, so finding the shared group selected below is
        // the work of the launch and not a leftover.
        QVERIFY(lib.launch({Library::cite(lib.sharedLee)}));
        QCOMPARE(lib.groups()->currentText(), QStringLiteral("Physics Group"));
        QCOMPARE(lib.field()->citations().size(), 1);
        QCOMPARE(lib.field()->citations().first().document, lib.sharedLee);
    }

    // Kind 0 cites a document that was added to no group, kind 1 cites one document from each of
    // the two groups, and kind 2 launches while a modal dialog is open. The last row expects no
    // message box at all.
    void refusedLaunch_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("warning");
        QTest::newRow("outside the library") << 0 << "Reference not in library";
        QTest::newRow("two groups") << 1 << "References from multiple groups";
        QTest::newRow("modal window up") << 2 << QString();
    }

    // A refused launch still gives one answer, with an empty cluster, and the editor stays hidden.
    void refusedLaunch()
    {
        QFETCH(int, kind);
        QFETCH(QString, warning);
        Library lib;
        // Must exist before the launch, because a box may come up, and block, inside
        // launchEditor().
        CitationEditorBoxAnswerer answerer(QMessageBox::Ok);
        QList<CitationCluster::Citation> cited;
        QDialog modal;
        if (kind == 0) {
            cited = {Library::cite(Document::create())};
        } else if (kind == 1) {
            cited = {Library::cite(lib.lee2001), Library::cite(lib.sharedLee)};
        } else {
            modal.setModal(true);
            modal.show();
            // Makes sure the dialog is really up before the launch. Without an active modal widget
            // the empty cluster would open the editor as an ordinary new citation.
            QVERIFY(QTest::qWaitForWindowExposed(&modal, TestTime::scaled(5000)));
            QCOMPARE(QApplication::activeModalWidget(), &modal);
        }
        QVERIFY(!lib.editor->launchEditor(lib.cluster(cited), QString()));
        QCOMPARE(lib.server.answers.size(), 1);
        QVERIFY(lib.server.answers.first().cluster->citations().isEmpty());
        // Runs the event loop for about four ticks of the answerer's 20 ms timer. A late box,
        // window or second answer would therefore show in the checks that follow.
        QTest::qWait(80);
        QVERIFY(!lib.editor->isVisible());
        QCOMPARE(lib.server.answers.size(), 1);
        if (warning.isEmpty())
            QVERIFY(answerer.titles.isEmpty());
        else
            QCOMPARE(answerer.titles, QStringList {warning});
    }

    void typingSearchesAndMovesInTheResults()
    {
        Library lib;
        QVERIFY(lib.launch());
        // Created after the launch, so that it counts only the searches caused by typing.
        QSignalSpy queries(lib.field(), &DocumentListEdit::searchQueryChanged);
        QVERIFY(lib.typeAndWaitForResults(QStringLiteral("Lee")));
        QCOMPARE(lib.field()->text(), QStringLiteral("Lee"));
        // One search per keystroke, of the token under the cursor.
        QCOMPARE(queries.size(), 3);
        QCOMPARE(queries.at(0).first().toString(), QStringLiteral("L"));
        QCOMPARE(queries.at(1).first().toString(), QStringLiteral("Le"));
        QCOMPARE(queries.at(2).first().toString(), QStringLiteral("Lee"));
        // Lee 2001 and Lee 2005. The shared Lee 2010 lies outside the selected group. Row 0 is
        // current without any arrow key.
        QCOMPARE(lib.results()->model()->rowCount(), 2);
        QCOMPARE(lib.results()->currentIndex().row(), 0);

        // Up in row 0 changes nothing; Down without a current row takes row 0.
        QTest::keyClick(lib.field(), Qt::Key_Up);
        QCOMPARE(lib.results()->currentIndex().row(), 0);
        lib.results()->setCurrentIndex(QModelIndex());
        QTest::keyClick(lib.field(), Qt::Key_Down);
        QCOMPARE(lib.results()->currentIndex().row(), 0);
        QTest::keyClick(lib.field(), Qt::Key_Down);
        QCOMPARE(lib.results()->currentIndex().row(), 1);
        QTest::keyClick(lib.field(), Qt::Key_Down);
        // Two matches make row 1 the last one, so Down stays there and does not wrap round to row
        // 0.
        QCOMPARE(lib.results()->currentIndex().row(), 1);
        // The arrow keys went to the field but moved only the list; the query is untouched.
        QCOMPARE(lib.field()->text(), QStringLiteral("Lee"));

        // The first Return takes the highlighted document, the second sends.
        const Document::Pointer chosen = lib.highlighted();
        // Fetched before Return, which turns the match into a token. Which of the two Lee
        // documents ranks second is left open, so the later checks compare with this pointer.
        QVERIFY(chosen);
        QTest::keyClick(lib.field(), Qt::Key_Return);
        QVERIFY(lib.server.answers.isEmpty());
        QVERIFY(lib.editor->isVisible());
        QCOMPARE(lib.field()->citations().size(), 1);
        QCOMPARE(lib.field()->citations().first().document, chosen);
        // Behind the new token a prompt appears, already selected, so the next query replaces it.
        QCOMPARE(lib.field()->selectedText(), QStringLiteral("Search for additional reference"));

        // A query without match.
        QTest::keyClicks(lib.field(), QStringLiteral("zqxv"));
        auto *notification = lib.child<QLabel>("searchNotification");
        QTRY_VERIFY(notification->isVisible());
        QCOMPARE(notification->text(), QStringLiteral("No search results found for: zqxv"));
        QVERIFY(!lib.results()->isVisible());

        // One Return is enough here, since no match is highlighted that it could take. The
        // unmatched text does not become a citation: the answer holds just the chosen document.
        QTest::keyClick(lib.field(), Qt::Key_Return);
        QCOMPARE(lib.server.answers.size(), 1);
        QVERIFY(lib.server.answers.first().flag);
        QCOMPARE(Library::uuids(lib.server.answers.first().cluster),
                 QStringList {Library::uuid(chosen)});
    }

    // Each token keeps its own locator and prefix. The two citations differ in every option, so
    // values mixed up between them would show both in the widgets and in the answer.
    void optionsFollowTheSelectedDocument()
    {
        Library lib;
        QVERIFY(lib.launch({Library::cite(lib.lee2001, CslEquivalents::ChapterLocator, "3"),
                            Library::cite(lib.kim1999, CslEquivalents::FigureLocator, "12",
                                          "see")}));
        auto *locatorEdit = lib.child<QLineEdit>("locatorEdit");
        auto *prefixEdit = lib.child<QLineEdit>("prefixEdit");
        // Home selects the first token, and the options appear for the token that is selected.
        QTest::keyClick(lib.field(), Qt::Key_Home);
        QCOMPARE(lib.field()->selectedText(), QStringLiteral("Lee 2001"));
        QVERIFY(lib.child<QWidget>("citationOptions")->isVisible());
        QCOMPARE(lib.locator()->currentText(), QStringLiteral("Chapter"));
        QCOMPARE(locatorEdit->text(), QStringLiteral("3"));

        // Right from the selected token enters the next one.
        QTest::keyClick(lib.field(), Qt::Key_Right);
        QCOMPARE(lib.field()->selectedText(), QStringLiteral("Kim 1999"));
        QCOMPARE(lib.locator()->currentText(), QStringLiteral("Figure"));
        QCOMPARE(locatorEdit->text(), QStringLiteral("12"));
        QCOMPARE(prefixEdit->text(), QStringLiteral("see"));
        // Showing options writes nothing back.
        QVERIFY(!Settings::global()->isCustomized(Settings::CitationEditor_LastLocatorUsed));

        QTest::mouseClick(lib.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(lib.server.answers.size(), 1);
        const QList<CitationCluster::Citation> back =
                lib.server.answers.first().cluster->citations();
        // The answer keeps the order of the launch: index 0 is Lee 2001 and index 1 is Kim 1999.
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).locatorType, CslEquivalents::ChapterLocator);
        QCOMPARE(back.at(0).locator, QStringLiteral("3"));
        QCOMPARE(back.at(0).prefix, QString());
        QCOMPARE(back.at(1).locatorType, CslEquivalents::FigureLocator);
        QCOMPARE(back.at(1).locator, QStringLiteral("12"));
        QCOMPARE(back.at(1).prefix, QStringLiteral("see"));
    }

    // Picking a locator does two things at once: it changes the selected citation and stores the
    // choice in the settings for later documents.
    void pickedLocatorIsStoredAndRemembered()
    {
        Library lib;
        QVERIFY(lib.launch({Library::cite(lib.lee2001), Library::cite(lib.kim1999)}));
        QTest::keyClick(lib.field(), Qt::Key_Home);
        // Without a stored choice a document without locator shows "Page".
        QCOMPARE(lib.locator()->currentText(), QStringLiteral("Page"));
        lib.locator()->setFocus();
        // Home goes to "Book", the first entry, and Down to "Chapter", the second. The order is
        // the one locatorList() fixes. Real keys are used so that the change counts as the user's
        // own.
        QTest::keyClick(lib.locator(), Qt::Key_Home);
        QTest::keyClick(lib.locator(), Qt::Key_Down);
        QCOMPARE(lib.locator()->currentText(), QStringLiteral("Chapter"));
        // The setting holds the name of the enum key, not the label "Chapter" or its number.
        QCOMPARE(Settings::global()->value(Settings::CitationEditor_LastLocatorUsed).toString(),
                 QStringLiteral("ChapterLocator"));
        QVERIFY(lib.server.answers.isEmpty());
        QTest::mouseClick(lib.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(lib.server.answers.size(), 1);
        const QList<CitationCluster::Citation> back =
                lib.server.answers.first().cluster->citations();
        QCOMPARE(back.at(0).locatorType, CslEquivalents::ChapterLocator);
        // Only the selected Lee 2001 takes the pick. A locator merely shown as the default is not
        // written into a citation, so Kim 1999 goes back without one.
        QCOMPARE(back.at(1).locatorType, CslEquivalents::NoLocator);
    }

    // The stored text is matched with the enum's key names without regard to case:
    // "chapterlocator" still means ChapterLocator. Text that names no key, such as "Elsewhere",
    // falls back to PageLocator.
    void storedLocatorName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("type");
        QTest::newRow("key name") << "VerseLocator" << int(CslEquivalents::VerseLocator);
        QTest::newRow("other case") << "chapterlocator" << int(CslEquivalents::ChapterLocator);
        QTest::newRow("unknown") << "Elsewhere" << int(CslEquivalents::PageLocator);
        QTest::newRow("empty") << "" << int(CslEquivalents::PageLocator);
    }

    void storedLocatorName()
    {
        QFETCH(QString, stored);
        QFETCH(int, type);
        Settings::global()->setValue(Settings::CitationEditor_LastLocatorUsed, stored);
        QCOMPARE(int(CitationEditor::lastLocatorTypeUsed()), type);
    }

    void locatorList()
    {
        Library lib;
        const QStringList labels {"Book", "Chapter", "Column", "Figure", "Folio", "Issue",
                                  "Line", "Note", "Opus", "Page", "Paragraph", "Part",
                                  "Section", "Sub verbo", "Verse", "Volume"};
        // The item data is the number of the locator type, and it differs from the row. "Page",
        // for example, is in row 9 but carries 1, so code must read the data and not the index.
        const QList<int> values {2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 11, 12, 13, 14, 15, 16};
        QCOMPARE(lib.locator()->count(), labels.size());
        for (int i = 0; i < labels.size(); ++i) {
            QCOMPARE(lib.locator()->itemText(i), labels.at(i));
            QCOMPARE(lib.locator()->itemData(i).toInt(), values.at(i));
        }
    }

    // The flag is false only when the focus goes to another window. The last column tells whether
    // the highlighted match belongs to the answer: Cancel, Escape and the close button send an
    // empty cluster, yet with the flag set.
    void oneAnswerPerLaunch_data()
    {
        QTest::addColumn<int>("finish");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("withHighlighted");
        QTest::newRow("OK") << int(OkButton) << true << true;
        QTest::newRow("Return twice") << int(ReturnKey) << true << true;
        QTest::newRow("Cancel") << int(CancelButton) << true << false;
        QTest::newRow("Escape") << int(EscapeKey) << true << false;
        QTest::newRow("close button") << int(CloseWindow) << true << false;
        QTest::newRow("focus to another window") << int(FocusElsewhere) << false << true;
    }

    void oneAnswerPerLaunch()
    {
        QFETCH(int, finish);
        QFETCH(bool, flag);
        QFETCH(bool, withHighlighted);
        Library lib;
        // The word processor's stand-in, which takes the focus back.
        QWidget wordProcessor;
        wordProcessor.resize(200, 100);
        wordProcessor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wordProcessor, TestTime::scaled(5000)));

        QVERIFY(lib.launch());
        // The editor must really hold the focus first. Otherwise activating the other window would
        // be no loss of focus, and the last row would test nothing.
        QTRY_COMPARE(QApplication::focusWidget(), lib.field());
        QVERIFY(lib.typeAndWaitForResults(QStringLiteral("Kim")));
        // The match is only highlighted, not yet a token. OK and a change of window take it along
        // all the same.
        QCOMPARE(lib.highlighted(), lib.kim1999);

        switch (Finish(finish)) {
        case OkButton:
            QTest::mouseClick(lib.button(QDialogButtonBox::Ok), Qt::LeftButton);
            break;
        case ReturnKey:
            QTest::keyClick(lib.field(), Qt::Key_Return);
            // The first Return only turns the match into a token; the second one sends.
            QVERIFY(lib.server.answers.isEmpty());
            QTest::keyClick(lib.field(), Qt::Key_Return);
            break;
        case CancelButton:
            QTest::mouseClick(lib.button(QDialogButtonBox::Cancel), Qt::LeftButton);
            break;
        case EscapeKey:
            QTest::keyClick(lib.field(), Qt::Key_Escape);
            break;
        case CloseWindow:
            QVERIFY(lib.editor->close());
            break;
        case FocusElsewhere:
            wordProcessor.activateWindow();
            wordProcessor.setFocus();
            break;
        }
        QTRY_COMPARE(lib.server.answers.size(), 1);
        // The closing moves the focus too; nothing answers a second time.
        QTRY_VERIFY(!lib.editor->isVisible());
        wordProcessor.activateWindow();
        // Gives a late focus event time to arrive, so that a second answer would be counted in the
        // next check.
        QTest::qWait(80);
        QCOMPARE(lib.server.answers.size(), 1);
        const RecordingPluginServer::Answer answer = lib.server.answers.first();
        QCOMPARE(answer.flag, flag);
        QCOMPARE(Library::uuids(answer.cluster),
                 withHighlighted ? QStringList {Library::uuid(lib.kim1999)} : QStringList());
        QVERIFY(lib.server.gotoCalls.isEmpty());
    }

    // Whichever way of leaving comes first decides the answer, and later keys or clicks on the
    // closing window are ignored.
    void keysWhileClosingAddNoSecondAnswer()
    {
        Library lib;
        QVERIFY(lib.launch({Library::cite(lib.lee2001)}));
        // Escape, then Return and OK before the window has gone.
        QTest::keyClick(lib.field(), Qt::Key_Escape);
        // Escape has been handled, but the window is still there. The test depends on this gap: if
        // the window vanished at once, the next two inputs would no longer reach a closing editor.
        QVERIFY(lib.editor->isVisible());
        QTest::keyClick(lib.field(), Qt::Key_Return);
        QTest::mouseClick(lib.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!lib.editor->isVisible());
        QCOMPARE(lib.server.answers.size(), 1);
        // An empty cluster is the answer to Escape. Had Return or OK won, Lee 2001 would be in it.
        QVERIFY(lib.server.answers.first().cluster->citations().isEmpty());
        // Closing the hidden window answers nothing either.
        lib.editor->close();
        QCOMPARE(lib.server.answers.size(), 1);
    }

    // The editor changes the caller's own cluster and sends that same object back. Confirming
    // drops the manual text even though the citations are the same as before.
    void editedClusterComesBackAutomatic()
    {
        Library lib;
        CitationCluster::Pointer cluster = lib.cluster({Library::cite(lib.lee2001)});
        cluster->setManualFormatting(QStringLiteral("(Lee, my own words)"));
        // Without this check the later comparison with an empty text could pass although no manual
        // text had ever been set.
        QVERIFY(!cluster->manualFormatting().isEmpty());
        // launch() would wrap the citations in a cluster of its own, while this test has to keep
        // hold of the one it passes in.
        QVERIFY(lib.editor->launchEditor(cluster, QString()));
        QVERIFY(QTest::qWaitForWindowExposed(lib.editor.get(), TestTime::scaled(5000)));
        // Nothing is highlighted after the launch, so a single Return sends at once.
        QTest::keyClick(lib.field(), Qt::Key_Return);
        QCOMPARE(lib.server.answers.size(), 1);
        QCOMPARE(lib.server.answers.first().cluster, cluster);
        QCOMPARE(cluster->manualFormatting(), QString());
        QCOMPARE(cluster->citationType(), 0);
        QCOMPARE(Library::uuids(cluster), QStringList {Library::uuid(lib.lee2001)});
    }

    // The hand-over to the main window is the one way out that leaves the word processor without
    // an answer. Launching hides the main window, and the button brings it back.
    void gotoCorvantaHandsOverWithoutAnswer()
    {
        Library lib;
        QWidget mainWindow;
        mainWindow.resize(300, 200);
        mainWindow.show();
        lib.editor->setMainWindow(&mainWindow);
        QVERIFY(lib.launch({Library::cite(lib.kim1999), Library::cite(lib.lee2005)}));
        QVERIFY(!mainWindow.isVisible());
        QTest::mouseClick(lib.child<QPushButton>("gotoCorvantaButton"), Qt::LeftButton);
        QVERIFY(!lib.editor->isVisible());
        QVERIFY(mainWindow.isVisible());
        QCOMPARE(lib.server.gotoCalls.size(), 1);
        // The order is that of the citations, Kim before Lee, and not the order in which the
        // documents were added to the library.
        QCOMPARE(lib.server.gotoCalls.first(),
                 (QStringList {Library::uuid(lib.kim1999), Library::uuid(lib.lee2005)}));
        // Showing the main window moves the focus away from the editor. The pause would let an
        // answer caused by that arrive.
        QTest::qWait(80);
        QVERIFY(lib.server.answers.isEmpty());
    }

    void groupSwitchAsks_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    // Choosing another group while documents are cited raises a question. Yes changes the group
    // and empties the field; No puts the old group back and keeps field and citations.
    void groupSwitchAsks()
    {
        QFETCH(bool, yes);
        Library lib;
        QVERIFY(lib.launch({Library::cite(lib.lee2001)}));
        const QString before = lib.field()->text();
        // Set up before the key press, since the box may block keyClick() until it is answered.
        CitationEditorBoxAnswerer answerer(yes ? QMessageBox::Yes : QMessageBox::No);
        lib.groups()->setFocus();
        QTest::keyClick(lib.groups(), Qt::Key_P);
        QTRY_COMPARE(answerer.titles, QStringList {QStringLiteral("Switch Group?")});
        // The text names the group that the citations belong to, not the newly chosen one.
        QVERIFY(answerer.texts.first().contains(lib.libraryName()));
        if (yes) {
            QCOMPARE(lib.groups()->currentText(), QStringLiteral("Physics Group"));
            QCOMPARE(lib.field()->text(), citationEditorSearchHintStart + QStringLiteral("Physics Group"));
            QVERIFY(lib.field()->citations().isEmpty());
        } else {
            QCOMPARE(lib.groups()->currentText(), lib.libraryName());
            QCOMPARE(lib.field()->text(), before);
            QCOMPARE(lib.field()->citations().size(), 1);
        }
        // Only prepares the message for a failure. The check for an empty list has to come first,
        // because first() needs at least one entry.
        const QString answered = lib.server.answers.isEmpty()
                ? QString()
                : QStringLiteral("answered with %1 citations, flag %2, editor %3")
                          .arg(lib.server.answers.first().cluster->citations().size())
                          .arg(lib.server.answers.first().flag)
                          .arg(lib.editor->isVisible());
        // The message box takes the focus from the editor. Unlike a change to another window in
        // oneAnswerPerLaunch(), this must neither send an answer nor close the editor.
        QVERIFY2(lib.server.answers.isEmpty(), qPrintable(answered));
        QVERIFY(lib.editor->isVisible());
    }

    void hint()
    {
        Library lib;
        // The doubled backslash puts a backslash and the letter n into the hint, not a line break.
        // The editor turns the pair into the Unicode line separator U+2028.
        QVERIFY(lib.launch({}, QStringLiteral("Press Ctrl+Alt+C\\nto cite")));
        auto *frame = lib.child<QWidget>("shortcutHintFrame");
        auto *label = lib.child<QLabel>("hintLabel");
        QVERIFY(frame->isVisible());
        QCOMPARE(label->text(), QStringLiteral("Press Ctrl+Alt+C") + QChar(0x2028)
                                        + QStringLiteral("to cite"));
        // At least two lines high, which shows that the label really breaks at the separator and
        // does not just contain it.
        QVERIFY(label->sizeHint().height() >= 2 * label->fontMetrics().height());

        auto *checkbox = lib.child<QCheckBox>("hintCheckbox");
        QTest::mouseClick(checkbox, Qt::LeftButton);
        QVERIFY(checkbox->isChecked());
        QTest::keyClick(lib.field(), Qt::Key_Escape);
        QTRY_VERIFY(!lib.editor->isVisible());

        // The first round shows that the tick outlasts the closing of the window, the second that
        // a launch with the hint hidden does not clear it again.
        for (int launch = 0; launch < 2; ++launch) {
            QVERIFY(lib.launch({}, QStringLiteral("Press Ctrl+Alt+C")));
            QVERIFY(!frame->isVisible());
            QVERIFY(checkbox->isChecked());
            QTest::keyClick(lib.field(), Qt::Key_Escape);
            QTRY_VERIFY(!lib.editor->isVisible());
        }
    }
};

CORVANTA_TEST_CLASS(CitationEditorTest)
#include "tst_CitationEditor.moc"
