/*
 * Types names into the two people editors and checks how they are tidied, completed, hinted at and
 * read back. PeopleTextEdit holds one person to a line, and PeopleLineEdit separates them with
 * semicolons. Both turn a name into a list with the given names first and the family name last; a
 * body or a lone name is a single entry. Names are put into shape when Return ends the line or the
 * editor loses focus, so tests type, press Return or move the focus, and then compare. For
 * completion, authors go into a test library and from there through DocumentsModel and FieldsModel
 * to the popup.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"

#include "citationFormat/DocumentToCiteprocJson.h"
#include "data/DocumentsModel.h"
#include "data/FieldsModel.h"
#include "data/Group.h"
#include "ui/details/PeopleLineEdit.h"
#include "ui/details/PeopleTextEdit.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolTip>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

// A window with a people editor over the author names of a real library,
// and a line edit to move the focus to.
struct PeopleEditWindow
{
    // Chains the models: the library's store feeds documents, documents feeds the author names,
    // and these feed the editor's completion. The field type set on the editor has to be the one
    // the names model was made for.
    PeopleEditWindow()
        : documents(library.store.data())
        , names(DocumentEnums::AuthorsField, &undo)
    {
        names.setSourceModel(&documents);
        auto *layout = new QVBoxLayout(&window);
        layout->addSpacing(60); // room for the hint above the editor
        editor = new PeopleTextEdit(&window);
        layout->addWidget(editor);
        // Adding the line edit to the layout gives it its parent, so the window deletes it along
        // with the editor.
        layout->addWidget(other);
        layout->addStretch();
        editor->setAutoCompleteModel(&names);
        editor->setAutoCompleteFieldType(DocumentEnums::AuthorsField);
        window.resize(400, 500);
    }

    void addAuthors(const QList<QStringList> &authors)
    {
        // All authors of one call belong to one new document, which goes into the group with id 0.
        // Events are run afterwards, so that updates the insertion may have queued are done before
        // a test types.
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::AuthorsField, authors);
        library->groupFromId(0)->addDocuments({document});
        QCoreApplication::processEvents();
    }

    // Gives false when the window does not become active or the editor gets no focus in time, so
    // the result has to be checked. Activation comes first, because focus takes effect only in an
    // active window.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)))
            return false;
        editor->setFocus();
        return TestTime::waitFor([this] { return editor->hasFocus(); });
    }

    // Losing the focus is what finishes the text in the editor: empty lines between names go, and
    // a name still being typed is formatted.
    bool leave()
    {
        other->setFocus();
        return TestTime::waitFor([this] { return other->hasFocus(); });
    }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The store exists before the model over it and the undo stack before names, and the
    // window goes, with its editor, before the models the editor uses.
    TestLibraryStore library;
    DocumentsModel documents;
    QUndoStack undo;
    FieldsModel names;
    QWidget window;
    PeopleTextEdit *editor = nullptr;
    QLineEdit *other = new QLineEdit;
};

// Each test makes its own editor, so no text or library name carries over to the next. The tool
// tip palette, which belongs to the whole application, is put back by the test that changes it.
class PeopleEditTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void returnFormatsTheLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("first last") << "alpha beta"
                                    << "Beta, Alpha";
        // Two given names keep the case they were typed in, and only the family name is raised:
        // Gamma, but alpha beta. A single given name, as in the row before, gets its capital.
        QTest::newRow("two first names") << "alpha beta gamma"
                                         << "Gamma, alpha beta";
        QTest::newRow("no space after comma") << "Beta,Alpha"
                                              << "Beta, Alpha";
        QTest::newRow("trailing comma") << "Beta,"
                                        << "Beta";
        // An empty family name leaves no stray comma behind; the given name stands alone.
        QTest::newRow("first names only") << ", alpha"
                                          << "Alpha";
        // Particles in front of the family name stay in lower case; just the given name gains a
        // capital.
        QTest::newRow("particles") << "van der Gamma, alpha"
                                   << "van der Gamma, Alpha";
    }

    void returnFormatsTheLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, formatted);
        PeopleEditWindow window;
        QVERIFY(window.show());
        QTest::keyClicks(window.editor, typed);
        QTest::keyClick(window.editor, Qt::Key_Return);
        // Return both formats the line and breaks it. The text is then the formatted name and a
        // line break, with the cursor in the empty second line, which is block 1 when counted from
        // 0.
        QCOMPARE(window.editor->toPlainText(), formatted + QStringLiteral("\n"));
        QCOMPARE(window.editor->textCursor().blockNumber(), 1);
        QVERIFY(window.editor->textCursor().block().text().isEmpty());
    }

    void lineEditFormatsAtFocusOut()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new PeopleLineEdit(&window);
        auto *other = new QLineEdit;
        layout->addWidget(editor);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        // The semicolon is typed without a blank and gets one in the result. No Return is pressed,
        // so the focus change alone does the formatting.
        QTest::keyClicks(editor, QStringLiteral("beta, alpha;delta, gamma"));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(editor->toPlainText(), QStringLiteral("Beta, Alpha; Delta, Gamma"));
        QCOMPARE(editor->property("people").value<QList<QStringList>>(),
                 (QList<QStringList> {{QStringLiteral("Alpha"), QStringLiteral("Beta")},
                                      {QStringLiteral("Gamma"), QStringLiteral("Delta")}}));
    }

    void focusOutFinishesTheText()
    {
        PeopleEditWindow window;
        QVERIFY(window.show());
        QTest::keyClicks(window.editor, QStringLiteral("ada lovelace"));
        QTest::keyClick(window.editor, Qt::Key_Return);
        // The second Return, on an empty line, leaves a gap between the names, which stays as long
        // as the editor has focus.
        QTest::keyClick(window.editor, Qt::Key_Return);
        QTest::keyClicks(window.editor, QStringLiteral("charles babbage"));
        QTest::keyClick(window.editor, Qt::Key_Return);
        QCOMPARE(window.editor->toPlainText(),
                 QStringLiteral("Lovelace, Ada\n\nBabbage, Charles\n"));
        QVERIFY(window.leave());
        // The empty line between is gone; the empty last line stays.
        QCOMPARE(window.editor->toPlainText(), QStringLiteral("Lovelace, Ada\nBabbage, Charles\n"));
        QCOMPARE(window.editor->people(),
                 (QList<QStringList> {{QStringLiteral("Ada"), QStringLiteral("Lovelace")},
                                      {QStringLiteral("Charles"), QStringLiteral("Babbage")}}));

        // The line being edited is formatted at focus out too.
        window.editor->setFocus();
        QTRY_VERIFY(window.editor->hasFocus());
        // The empty last line that was kept is where this third name goes, so it does not run into
        // Babbage.
        window.editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(window.editor, QStringLiteral("grace brewster hopper"));
        QVERIFY(window.leave());
        QCOMPARE(window.editor->people().last(),
                 (QStringList {QStringLiteral("grace"), QStringLiteral("brewster"),
                               QStringLiteral("Hopper")}));
    }

    void completionOffersTypedTextAndLibraryNames()
    {
        PeopleEditWindow window;
        window.addAuthors({{QStringLiteral("Ada"), QStringLiteral("Lovelace")},
                           {QStringLiteral("Example Research Institute")}});
        window.addAuthors({{QStringLiteral("Adam"), QStringLiteral("Smith")}});
        QVERIFY(window.show());
        QListView *popup = window.editor->autoCompletePopup();

        QTest::keyClicks(window.editor, QStringLiteral("Example Research Institute"));
        QTRY_VERIFY(popup->isVisible());
        QAbstractItemModel *rows = popup->model();
        QCOMPARE(rows->index(0, 0).data().toString(),
                 QStringLiteral("Example Research Institute (Institution/Organization)"));
        // One row is the typed text with its marker, the other the matching library name. Lovelace
        // and Smith do not match and are left out.
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(1, 0).data().toString(), QStringLiteral("Example Research Institute"));

        // Down from no row goes to the first; Return takes it, without the marker.
        popup->setCurrentIndex(QModelIndex());
        QTest::keyClick(window.editor, Qt::Key_Down);
        QCOMPARE(popup->currentIndex().row(), 0);
        QTest::keyClick(window.editor, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(window.editor->toPlainText(), QStringLiteral("Example Research Institute"));
        // Leaving formats the names again, and three words could also read as two given names and
        // a family name. The body's name has to come through that unchanged.
        QVERIFY(window.leave());
        QCOMPARE(window.editor->toPlainText(), QStringLiteral("Example Research Institute"));
        QCOMPARE(window.editor->people(),
                 QList<QStringList>({{QStringLiteral("Example Research Institute")}}));
    }

    // Every form a name is typed in, as the editor reads it when Return
    // ends the line, and as the citation gets it.
    void typedFormsReadAsMeant_data()
    {
        using People = QList<QStringList>;
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<People>("people");
        QTest::addColumn<QVariantMap>("printed");
        // Builds the citation parts a row expects. A suffix brings comma-suffix with it, as the
        // suffixes below are written after a comma.
        const auto name = [](const QString &family, const QString &given,
                             const QString &suffix = QString()) {
            QVariantMap parts {{"family", family}, {"given", given}};
            if (!suffix.isEmpty()) {
                parts.insert("suffix", suffix);
                parts.insert("comma-suffix", true);
            }
            return parts;
        };
        // The suffix shares one entry with the family name, "King, Jr.", so the last entry is
        // still the family name although three parts were typed.
        QTest::newRow("family, given, Jr.")
                << "King, Martin Luther, Jr." << "King, Martin Luther, Jr."
                << People {{"Martin", "Luther", "King, Jr."}}
                << name("King", "Martin Luther", "Jr.");
        QTest::newRow("family, given, Jr. of one given name")
                << "Mandela, Nelson, Jr." << "Mandela, Nelson, Jr."
                << People {{"Nelson", "Mandela, Jr."}} << name("Mandela", "Nelson", "Jr.");
        QTest::newRow("family, given, Sr.")
                << "Gates, William Henry, Sr." << "Gates, William Henry, Sr."
                << People {{"William", "Henry", "Gates, Sr."}}
                << name("Gates", "William Henry", "Sr.");
        QTest::newRow("family, given, II") << "Ford, Henry, II" << "Ford, Henry, II"
                                           << People {{"Henry", "Ford, II"}}
                                           << name("Ford", "Henry", "II");
        QTest::newRow("family, given, III") << "Smith, John, III" << "Smith, John, III"
                                            << People {{"John", "Smith, III"}}
                                            << name("Smith", "John", "III");
        QTest::newRow("family, given, IV") << "Cabot, Ann, IV" << "Cabot, Ann, IV"
                                           << People {{"Ann", "Cabot, IV"}}
                                           << name("Cabot", "Ann", "IV");
        QTest::newRow("family, given, Esq.") << "Doe, John, Esq." << "Doe, John, Esq."
                                             << People {{"John", "Doe, Esq."}}
                                             << name("Doe", "John", "Esq.");
        // A suffix before the given names gives the same people and the same citation as one after
        // them, yet the text keeps the order it was typed in.
        QTest::newRow("family, Jr., given")
                << "King, Jr., Martin Luther" << "King, Jr., Martin Luther"
                << People {{"Martin", "Luther", "King, Jr."}}
                << name("King", "Martin Luther", "Jr.");
        QTest::newRow("family, Esq., given") << "Doe, Esq., John" << "Doe, Esq., John"
                                             << People {{"John", "Doe, Esq."}}
                                             << name("Doe", "John", "Esq.");
        // A single entry of several words is printed as a literal, so the citation does not split
        // it into given and family name.
        QTest::newRow("a body's name")
                << "World Health Organization" << "World Health Organization"
                << People {{"World Health Organization"}}
                << QVariantMap {{"literal", "World Health Organization"}};
        QTest::newRow("a body's name with a joining word")
                << "Bank for International Settlements Group"
                << "Bank for International Settlements Group"
                << People {{"Bank for International Settlements Group"}}
                << QVariantMap {{"literal", "Bank for International Settlements Group"}};
        QTest::newRow("given family") << "ada lovelace" << "Lovelace, Ada"
                                      << People {{"Ada", "Lovelace"}} << name("Lovelace", "Ada");
        QTest::newRow("three words of a person")
                << "Grace Brewster Hopper" << "Hopper, Grace Brewster"
                << People {{"Grace", "Brewster", "Hopper"}} << name("Hopper", "Grace Brewster");
        // This is a single entry too, but one word is printed as a family name and not as a
        // literal.
        QTest::newRow("one word") << "Sukarno" << "Sukarno" << People {{"Sukarno"}}
                                  << QVariantMap {{"family", "Sukarno"}};
        QTest::newRow("family, given") << "Smith, ann" << "Smith, Ann"
                                       << People {{"Ann", "Smith"}} << name("Smith", "Ann");
    }

    void typedFormsReadAsMeant()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QList<QStringList>, people);
        QFETCH(QVariantMap, printed);
        PeopleEditWindow window;
        QVERIFY(window.show());
        QTest::keyClicks(window.editor, typed);
        QTest::keyClick(window.editor, Qt::Key_Return);
        QCOMPARE(window.editor->toPlainText(), shown + QStringLiteral("\n"));
        QCOMPARE(window.editor->people(), people);
        // Leaving passes over text that is already in shape, and neither the text nor the people
        // may change. The text is trimmed for the comparison because the empty last line stays.
        QVERIFY(window.leave());
        QCOMPARE(window.editor->toPlainText().trimmed(), shown);
        QCOMPARE(window.editor->people(), people);
        // The parts that say something: no empty ones, no flag for the processor.
        QVariantMap name = DocumentToCiteprocJson::personToVariant(people.first());
        name.remove(QStringLiteral("parse-names"));
        for (auto it = name.begin(); it != name.end();) {
            // The type is checked as well, because toString() is also empty for values such as
            // lists, which have to stay in the comparison.
            if (it.value().toString().isEmpty() && it.value().type() == QVariant::String)
                it = name.erase(it);
            else
                ++it;
        }
        // As compact JSON a mismatch prints both names in full, and the order in which the parts
        // were inserted does not matter.
        QCOMPARE(QJsonDocument(QJsonObject::fromVariantMap(name)).toJson(QJsonDocument::Compact),
                 QJsonDocument(QJsonObject::fromVariantMap(printed))
                         .toJson(QJsonDocument::Compact));
    }

    // The typed text is offered as a body's name only where it can be one.
    void institutionRowOnlyForABodysName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("offered");
        QTest::newRow("a body's name") << "Example Research Institute" << true;
        QTest::newRow("two words") << "Example Research" << true;
        // From here on the typed text cannot be a body's name: a single word is not enough, and a
        // comma already separates family and given name.
        QTest::newRow("one word") << "Sukarno" << false;
        QTest::newRow("family, given") << "Smith, Ann" << false;
        QTest::newRow("family, given, Jr.") << "Smith, Ann, Jr." << false;
    }

    void institutionRowOnlyForABodysName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, offered);
        PeopleEditWindow window;
        // Each typed text matches a name of the library, so that the list
        // is shown either way.
        window.addAuthors({{QStringLiteral("Example Research Institute")},
                           {QStringLiteral("Sukarno")},
                           {QStringLiteral("Ann"), QStringLiteral("Smith, Jr.")}});
        QVERIFY(window.show());
        QListView *popup = window.editor->autoCompletePopup();
        QTest::keyClicks(window.editor, typed);
        QTRY_VERIFY(popup->isVisible());
        const QString marked = typed + QStringLiteral(" (Institution/Organization)");
        QStringList rows;
        for (int row = 0; row < popup->model()->rowCount(); ++row)
            rows.append(popup->model()->index(row, 0).data().toString());
        QCOMPARE(rows.contains(marked), offered);
        QVERIFY(!rows.isEmpty());
        if (offered) {
            // The marked row has to come before the library's names. What follows is for the texts
            // that get no such row.
            QCOMPARE(rows.first(), marked);
            return;
        }
        // Return on the first row takes the library's name, never the
        // typed text cut by the marker's length.
        popup->setCurrentIndex(popup->model()->index(0, 0));
        // Read before the key press, since taking a row closes the popup and its rows may change.
        const QString first = rows.first();
        QTest::keyClick(window.editor, Qt::Key_Return);
        QCOMPARE(window.editor->toPlainText(), first);
    }

    void popupRowsWrapAround()
    {
        PeopleEditWindow window;
        window.addAuthors({{QStringLiteral("Ada"), QStringLiteral("Lovelace")},
                           {QStringLiteral("Adam"), QStringLiteral("Smith")},
                           {QStringLiteral("Adele"), QStringLiteral("Goldberg")}});
        QVERIFY(window.show());
        QListView *popup = window.editor->autoCompletePopup();
        QTest::keyClicks(window.editor, QStringLiteral("ad"));
        QTRY_VERIFY(popup->isVisible());
        // One word is no body's name: the library's names alone.
        const int rows = popup->model()->rowCount();
        QCOMPARE(rows, 3);
        QVERIFY(popup->model()->index(0, 0).data().toString().contains(QStringLiteral("Ad")));

        // Starts at the last of the three rows, row 2: Down wraps to row 0, and Up from there goes
        // back to row 2.
        popup->setCurrentIndex(popup->model()->index(rows - 1, 0));
        QTest::keyClick(window.editor, Qt::Key_Down);
        QCOMPARE(popup->currentIndex().row(), 0);
        QTest::keyClick(window.editor, Qt::Key_Up);
        QCOMPARE(popup->currentIndex().row(), rows - 1);
        // Walking through the rows moves only the selection; the typed text is left alone.
        QCOMPARE(window.editor->toPlainText(), QStringLiteral("ad"));

        // With no current row Return breaks the line.
        popup->setCurrentIndex(QModelIndex());
        QTest::keyClick(window.editor, Qt::Key_Return);
        // Two blocks show that the key reached the text as a line break and took no row.
        QCOMPARE(window.editor->document()->blockCount(), 2);
    }

    void hintMarksThePartBeingTyped()
    {
        PeopleEditWindow window;
        QVERIFY(window.show());
        QLabel *hint = window.editor->hintLabel();
        QTest::keyClicks(window.editor, QStringLiteral("Lovelace"));
        QTRY_VERIFY(hint->isVisible());
        QVERIFY(hint->text().startsWith(
                QStringLiteral("<b>Last Name</b>, <i>First Names</i><br />")));
        // Once the comma is typed the cursor is in the first names, so the bold mark moves there
        // from the last name.
        QTest::keyClicks(window.editor, QStringLiteral(", Ada"));
        QVERIFY(hint->text().startsWith(
                QStringLiteral("Last Name, <b><i>First Names</i></b><br />")));
        QVERIFY(hint->text().endsWith(QChar(0x2026)));
        // The first names are italic, the last name is not.
        const QTextLayout *layout = window.editor->document()->firstBlock().layout();
        QTextCharFormat italic;
        // The italics are looked for in the layout's extra formats, which affect the display and
        // not the document's text. For "Lovelace, Ada" the range starts at 9, just after the
        // comma, and is 4 long, the blank included.
        for (const QTextLayout::FormatRange &range : layout->formats()) {
            if (range.format.fontItalic()) {
                QCOMPARE(range.start, int(QStringLiteral("Lovelace,").length()));
                QCOMPARE(range.length, int(QStringLiteral(" Ada").length()));
                italic = range.format;
            }
        }
        // The loop compares nothing when no range is italic; this check catches that case.
        QVERIFY(italic.fontItalic());
        // Above the editor.
        QVERIFY(hint->geometry().bottom() < window.editor->geometry().top());
        // The text is the same as before; the cursor alone, back at the start of the line, decides
        // which part is marked.
        QTest::keyClick(window.editor, Qt::Key_Home);
        QVERIFY(hint->text().startsWith(QStringLiteral("<b>Last Name</b>")));
        QVERIFY(window.leave());
        QVERIFY(!hint->isVisible());
    }

    void hintLooksLikeAToolTip()
    {
        // A tool tip palette of its own, as a platform theme may give.
        const QPalette before = QToolTip::palette();
        QPalette tips = before;
        const QColor base(0x12, 0x34, 0x56);
        tips.setColor(QPalette::ToolTipBase, base);
        QToolTip::setPalette(tips);
        PeopleEditWindow window;
        // The results are stored and not verified at once: a failing QVERIFY returns from the
        // function, and the changed palette would then stay in place for the tests that follow.
        const bool shown = window.show();
        QTest::keyClicks(window.editor, QStringLiteral("Lovelace"));
        QLabel *hint = window.editor->hintLabel();
        const bool visible = TestTime::waitFor([hint] { return hint->isVisible(); });
        const QImage picture = hint->grab().toImage();
        // The picture has been taken, so the old palette can return before the first check that
        // may leave the function.
        QToolTip::setPalette(before);
        QVERIFY(shown);
        QVERIFY(visible);
        if (!qEnvironmentVariableIsEmpty("CORVANTA_TEST_PICTURES"))
            picture.save(QDir(qEnvironmentVariable("CORVANTA_TEST_PICTURES"))
                                 .filePath(QStringLiteral("people-hint.png")));
        // Inside the outline, left of the text.
        QCOMPARE(picture.pixelColor(2, picture.height() / 2), base);
    }

    void shortFormWhileUnfocused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortForm");
        // Given names shrink to an initial. Of five people the first three are named and "et al."
        // stands for the other two, while three people are all named.
        QTest::newRow("five persons")
                << "Lovelace, Ada\nBabbage, Charles\nHopper, Grace\nTuring, Alan\nKnuth, Donald"
                << "A. Lovelace, C. Babbage, G. Hopper et al.";
        // A body has no given name to shorten, so it appears whole.
        QTest::newRow("an institution") << "Example Research Institute"
                                        << "Example Research Institute";
        QTest::newRow("three persons") << "Lovelace, Ada\nBabbage, Charles\nHopper, Grace"
                                       << "A. Lovelace, C. Babbage, G. Hopper";
    }

    void shortFormWhileUnfocused()
    {
        QFETCH(QString, text);
        QFETCH(QString, shortForm);
        PeopleTextEdit editor;
        editor.setPlainText(text);
        QCOMPARE(editor.inactiveText(), shortForm);
    }

    void readingLeavesTheTextAlone()
    {
        PeopleEditWindow window;
        window.editor->setPlainText(QStringLiteral("Smith, john\nalpha beta"));
        // Clears the flag, so that the last check sees only an edit made after this point.
        window.editor->document()->setModified(false);
        // The window is shown directly, because show() of the struct would also focus the editor,
        // and the short form is what an unfocused editor paints.
        window.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.window, TestTime::scaled(5000)));
        // Painting the short form reads the people too.
        window.editor->repaint();
        // These lines were set and not typed, so they are read as they stand: john keeps his small
        // letter, and "alpha beta", without a comma, is one entry and not a given and a family
        // name.
        QCOMPARE(window.editor->inactiveText(), QStringLiteral("j. Smith, alpha beta"));
        QCOMPARE(window.editor->people(),
                 (QList<QStringList> {{QStringLiteral("john"), QStringLiteral("Smith")},
                                      {QStringLiteral("alpha beta")}}));
        QCOMPARE(window.editor->toPlainText(), QStringLiteral("Smith, john\nalpha beta"));
        QVERIFY(!window.editor->document()->isModified());
    }
};

CORVANTA_TEST_CLASS(PeopleEditTest)
#include "tst_PeopleEdit.moc"
