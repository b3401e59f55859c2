/*
 * Checks the naming scheme editor by storing a pattern such as "%a - %y" on an organiser, loading
 * it into a form and reading back the bubbles, separator, example text and saved value. Both test
 * classes inherit the same helpers, which find the form's parts by object name, and an organiser
 * that writes to the global settings. Because those settings outlive a test, the pattern keys are
 * removed before each one. Tests that send no drag, or only a hand-made event, run directly; those
 * that drag bubbles run in a child process, whose exit code becomes the result of a single test in
 * the parent.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "organizer/OrganizerTestLibrary.h"
#include "ui/OrganizerDrag.h"

#include "organizer/Organizer.h"
#include "shared/settings/Settings.h"
#include "ui/dialogs/RenameDialog.h"
#include "ui/preferences/OrganizerDropFrame.h"
#include "ui/preferences/OrganizerForm.h"
#include "ui/preferences/OrganizerRemoveFrame.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// The naming scheme editor: patterns loaded into bubbles, bubbles dragged
// with real drags, and the example under them.
// What the editor tests share: the editor's parts, and an organiser on the
// global settings (in the test's own home) whose pattern an editor loads.
class OrganizerFormProbe
{
protected:
    // Looked up by object name and type, so a change to either in the form makes findChild()
    // return null. The other helpers count on a non-null frame.
    static OrganizerDropFrame *schemeFrame(QWidget *form)
    {
        return form->findChild<OrganizerDropFrame *>(QStringLiteral("addFrame"));
    }
    // Takes a plain QWidget, as its neighbours do, because findChild() searches all descendants. A
    // whole dialog with the editor nested in it works as well as the form itself, and
    // renameDialogNeedsAField() uses that.
    static OrganizerRemoveFrame *unusedFrame(QWidget *form)
    {
        return form->findChild<OrganizerRemoveFrame *>(QStringLiteral("removeFrame"));
    }
    static QComboBox *separatorBox(QWidget *form)
    {
        return form->findChild<QComboBox *>(QStringLiteral("separatorComboBox"));
    }
    // Returns the label's raw rich text, tags included, so expected values spell out the <b>
    // around each field.
    static QString exampleText(QWidget *form)
    {
        return form->findChild<QLabel *>(QStringLiteral("exampleLabel"))->text();
    }
    // The field completes the object name: "Title" looks for "dragWidgetTitle". The search stays
    // under the unused frame and also finds hidden bubbles, which lets tests ask whether a field
    // has been withdrawn from the offer.
    static OrganizerDragWidget *unused(QWidget *form, const char *field)
    {
        return unusedFrame(form)->findChild<OrganizerDragWidget *>(QStringLiteral("dragWidget")
                                                                   + QLatin1String(field));
    }

    // The bubbles shown in the scheme frame, left to right.
    static QList<OrganizerDragWidget *> placed(QWidget *form)
    {
        OrganizerDropFrame *frame = schemeFrame(form);
        // Positions are only settled once the layout has run. Without this, bubbles just added or
        // moved could still report old x values and sort wrongly.
        frame->layout()->activate();
        QList<OrganizerDragWidget *> bubbles;
        for (OrganizerDragWidget *bubble : frame->findChildren<OrganizerDragWidget *>()) {
            // isHidden() reflects the bubble's own state, while isVisible() would also be false
            // when a parent is not shown.
            if (!bubble->isHidden())
                bubbles.append(bubble);
        }
        // findChildren() follows the object tree, not the screen, so the reading order has to come
        // from the left edges.
        std::sort(bubbles.begin(), bubbles.end(),
                  [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        return bubbles;
    }
    static QStringList placedTexts(QWidget *form)
    {
        QStringList texts;
        for (OrganizerDragWidget *bubble : placed(form))
            texts << bubble->text();
        return texts;
    }
    // With the same field placed twice this gives the leftmost bubble, and null when no visible
    // bubble has the text.
    static OrganizerDragWidget *placedBubble(QWidget *form, const QString &text)
    {
        for (OrganizerDragWidget *bubble : placed(form)) {
            if (bubble->text() == text)
                return bubble;
        }
        return nullptr;
    }

    static void show(QWidget &form)
    {
        // A fixed size gives the layout room to set the bubbles out in one row, which the sorting
        // by x relies on.
        form.resize(520, 160);
        form.show();
        // Not every platform reports exposure; the layout is what counts.
        QTest::qWait(20);
        form.layout()->activate();
    }

    // An editor of the type shown over the stored pattern.
    void load(OrganizerForm &form, OrganizerForm::FormType type, const QString &pattern)
    {
        form.setFormType(type);
        form.setOrganizer(&m_organizer);
        // The pattern goes through the setter of the type being edited, since each type keeps its
        // pattern under a settings key of its own.
        switch (type) {
        case OrganizerForm::OrganiseFoldersForm:
            m_organizer.setOrganizeFolderFormat(pattern);
            break;
        case OrganizerForm::RenameFilesForm:
            m_organizer.setRenameFileFormat(pattern);
            break;
        default:
            m_organizer.setOrganizeFileFormat(pattern);
        }
        // Comes last, so that the form reads the type, the organiser and the pattern set above.
        form.loadSettings();
    }

    // A member rather than a local, so it outlives the forms, which are locals of the test
    // functions and are given its address.
    Organizer m_organizer {Settings::global()};

    // Removes the keys instead of storing empty strings, so a test starts as if no pattern had
    // ever been saved.
    static void clearPatterns()
    {
        for (Settings::Key key :
             {Settings::Organiser_OrganiseFilesFormat, Settings::Organiser_OrganiseFoldersFormat,
              Settings::Organiser_RenameFilesFormat})
            Settings::global()->remove(key);
    }
};

// QObject has to be the first base for moc. The probe is a private base, so its helpers serve the
// tests without becoming test slots.
class OrganizerFormTest : public QObject, OrganizerFormProbe
{
    Q_OBJECT

private slots:
    // Runs once per process. The drag class repeats it because it runs in another one.
    void initTestCase() { Document::initClass(); }

    // Qt Test calls this before each data row too, so a pattern saved by one row cannot reach the
    // next.
    void init() { clearPatterns(); }

    // The offscreen platform ends every drag at once, before any drop; the
    // drags run in a child on the minimal platform, whose drags are real.
    void dragsBubbles()
    {
        QByteArray errors;
        QByteArray output;
        const int exitCode
                = TestRegistry::runChild(QStringLiteral("organizerFormDrags"), &errors, &output);
        // The child's output serves as the failure message, which shows in the parent's log which
        // drag went wrong.
        QVERIFY2(exitCode == 0, (output + errors).constData());
    }

    void loadsPattern_data()
    {
        // The type travels as an int and is cast back in loadsPattern(). An empty separator stands
        // for a form that hides the separator box, and savedBack is the pattern rebuilt from the
        // bubbles, which can differ from the one loaded.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("bubbles");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("savedBack");

        const int files = OrganizerForm::OrganiseFilesForm;
        QTest::newRow("hyphen") << files << "%a - %y - %t"
                                << QStringList {"Author", "Year", "Title"} << "Hyphen-separated"
                                << "%a - %y - %t";
        QTest::newRow("underscore")
                << files << "%y_%t" << QStringList {"Year", "Title"} << "Underscore-separated"
                << "%y_%t";
        QTest::newRow("period") << files << "%t. %a" << QStringList {"Title", "Author"}
                                << "Period-separated"
                                << "%t. %a";
        QTest::newRow("comma") << files << "%a, %p" << QStringList {"Author", "Journal"}
                               << "Comma-separated"
                               << "%a, %p";
        // A lone space is not one of the separators on offer, so the editor falls back to the
        // hyphen: "%a %t" is saved as "%a - %t".
        QTest::newRow("single space")
                << files << "%a %t" << QStringList {"Author", "Title"} << "Hyphen-separated"
                << "%a - %t";
        // Placeholders with nothing between them still become two bubbles and get the same
        // fallback separator.
        QTest::newRow("no separator")
                << files << "%a%t" << QStringList {"Author", "Title"} << "Hyphen-separated"
                << "%a - %t";
        QTest::newRow("journal last")
                << files << "%y_%p" << QStringList {"Year", "Journal"} << "Underscore-separated"
                << "%y_%p";
        // An unknown placeholder makes no bubble and its separator goes with it, so "%x - %a" is
        // saved as plain "%a".
        QTest::newRow("unknown placeholder")
                << files << "%x - %a" << QStringList {"Author"} << "Hyphen-separated"
                << "%a";
        // Repeated fields are kept, not merged.
        QTest::newRow("field twice")
                << files << "%a - %a" << QStringList {"Author", "Author"} << "Hyphen-separated"
                << "%a - %a";
        QTest::newRow("rename form") << int(OrganizerForm::RenameFilesForm) << "%p_%y"
                                     << QStringList {"Journal", "Year"} << "Underscore-separated"
                                     << "%p_%y";
        // Folder patterns are joined by "/", so there is no separator to choose and the column
        // stays empty.
        QTest::newRow("folders") << int(OrganizerForm::OrganiseFoldersForm) << "%y/%a"
                                 << QStringList {"Year", "Author"} << QString() << "%y/%a";
    }

    void loadsPattern()
    {
        QFETCH(int, type);
        QFETCH(QString, pattern);
        QFETCH(QStringList, bubbles);
        QFETCH(QString, separator);
        QFETCH(QString, savedBack);

        OrganizerForm form;
        show(form);
        // A folder form leaves the box's selection as it was.
        separatorBox(&form)->setCurrentIndex(2);
        load(form, OrganizerForm::FormType(type), pattern);
        QCOMPARE(placedTexts(&form), bubbles);
        // Holds even in the rows where scheme() already differs from the stored pattern: rewriting
        // a pattern while loading is not an edit by the user.
        QVERIFY(!form.isChanged());
        if (separator.isEmpty()) {
            QVERIFY(!separatorBox(&form)->isVisible());
            // Still the index set before loading, which shows that the hidden box was not touched.
            QCOMPARE(separatorBox(&form)->currentIndex(), 2);
        } else {
            QVERIFY(separatorBox(&form)->isVisible());
            QCOMPARE(separatorBox(&form)->currentText(), separator);
        }

        // The rewritten pattern is available before saving; the check at the end shows that the
        // same text is stored.
        QCOMPARE(form.scheme(), savedBack);
        QVERIFY(form.saveSettings());
        // Mirrors the choice of setter in load(), so the value is read from the key that the form
        // type writes.
        const Settings::Key key = type == OrganizerForm::OrganiseFoldersForm
                ? Settings::Organiser_OrganiseFoldersFormat
                : type == OrganizerForm::RenameFilesForm ? Settings::Organiser_RenameFilesFormat
                                                         : Settings::Organiser_OrganiseFilesFormat;
        QCOMPARE(Settings::global()->value(key).toString(), savedBack);
    }

    // Sends the events by hand, so no real drag is needed. The text "%t" is a valid placeholder on
    // purpose: it must be refused for not being a bubble, not for its content.
    void refusesForeignDrags()
    {
        OrganizerForm form;
        show(form);
        load(form, OrganizerForm::OrganiseFilesForm, QStringLiteral("%a"));
        QMimeData text;
        text.setText(QStringLiteral("%t"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(schemeFrame(&form), &enter);
        QVERIFY(!enter.isAccepted());
        // Sent although the enter event was refused, to check that the drop handler also ignores
        // foreign data by itself.
        QDropEvent drop(QPoint(5, 5), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(schemeFrame(&form), &drop);
        QCOMPARE(form.scheme(), QStringLiteral("%a"));
    }

    void example_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("firstFile");
        QTest::addColumn<QString>("shown");

        // An empty pattern loads the default scheme, and without a document the field names stand
        // in for values.
        QTest::newRow("no documents")
                << QString() << QString() << "<b>Author</b> - <b>Year</b> - <b>Title</b>.pdf";
        // With a document the example shows its values, and the suffix keeps the case of the
        // file's own name.
        QTest::newRow("suffix as the file has it") << "%a_%y"
                                                   << "paper.PDF"
                                                   << "<b>Smith</b>_<b>2010</b>.PDF";
        QTest::newRow("file without suffix") << "%a_%y"
                                             << "paper"
                                             << "<b>Smith</b>_<b>2010</b>.";
        // The unknown placeholder leaves the scheme empty, so a hint replaces the example.
        QTest::newRow("no field") << "%x" << QString() << "Drag some widgets to update the example";
    }

    void example()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, firstFile);
        QFETCH(QString, shown);

        // Declared before the form, so the folder and its file are deleted only after the form is
        // gone.
        QTemporaryDir files;
        QList<Document::Pointer> documents;
        if (!firstFile.isEmpty()) {
            const QString path = OrganizerTestLibrary::write(files.filePath(firstFile), "content");
            documents << OrganizerTestLibrary::paper(QStringLiteral("A Title"), 2010, {path});
        }
        OrganizerForm form(nullptr, documents);
        show(form);
        // Has to exist before load(), because the signal checked below is emitted while the
        // pattern loads.
        QSignalSpy valid(&form, &OrganizerForm::schemeIsValid);
        load(form, OrganizerForm::OrganiseFilesForm, pattern);
        QCOMPARE(exampleText(&form), shown);
        QVERIFY(!valid.isEmpty());
        // The last signal must say whether the scheme has a field. Bold text appears in exactly
        // the rows that have one, so the expected example doubles as the expected flag.
        QCOMPARE(valid.last().at(0).toBool(), shown.contains("<b>"));
    }

    void folderExampleFollowsTypedFolder()
    {
        OrganizerForm form;
        show(form);
        load(form, OrganizerForm::OrganiseFoldersForm, QString());
        // The folder is handed over directly and never stored, so the example has to use the typed
        // value. The empty pattern above loads the default folder scheme, author and then journal.
        form.updateExampleOrganizerLocation(QStringLiteral("/data/papers"));
        QCOMPARE(exampleText(&form), QStringLiteral("/data/papers/<b>Author</b>/<b>Journal</b>/"));
    }

    void exampleEscapesLibraryText()
    {
        Document::Pointer document = OrganizerTestLibrary::paper(QStringLiteral("x"), 2010, {});
        // The example is rich text, so a raw "&" from the library has to arrive as "&amp;". Only
        // the second string of the author entry, the last name, is shown.
        document->setFieldValue(
                DocumentEnums::AuthorsField,
                QList<QStringList> {{QStringLiteral("A."), QStringLiteral("Tom&Jerry")}});
        OrganizerForm form(nullptr, {document});
        show(form);
        load(form, OrganizerForm::OrganiseFilesForm, QStringLiteral("%a"));
        QCOMPARE(exampleText(&form), QStringLiteral("<b>Tom&amp;Jerry</b>.pdf"));
    }
};

// The editor's drags, run by OrganizerFormTest in a child process.
class OrganizerFormDragTest : public QObject, OrganizerFormProbe
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }
    void init() { clearPatterns(); }

    void dropsIntoScheme_data()
    {
        // "Title" is dragged from the unused frame, while the other value picks the Year bubble
        // already in the scheme. The second column names the drop point relative to the bubbles'
        // left edges.
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("scheme");

        QTest::newRow("between the left edges") << "Title"
                                                << "between"
                                                << "%a - %t - %y";
        QTest::newRow("left of the first") << "Title"
                                           << "left"
                                           << "%t - %a - %y";
        // The point lies on the Year bubble itself, one pixel past its left edge, yet Title lands
        // after it: left edges decide the place, not the gaps between bubbles.
        QTest::newRow("right of the last left edge") << "Title"
                                                     << "right"
                                                     << "%a - %y - %t";
        // A bubble moved within the frame leaves its old place, so the scheme still has two
        // fields.
        QTest::newRow("moved inside the frame") << "scheme Year"
                                                << "left"
                                                << "%y - %a";
    }

    void dropsIntoScheme()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, where);
        QFETCH(QString, scheme);

        OrganizerForm form;
        show(form);
        load(form, OrganizerForm::OrganiseFilesForm, QStringLiteral("%a - %y"));
        OrganizerDragWidget *author = placedBubble(&form, QStringLiteral("Author"));
        OrganizerDragWidget *year = placedBubble(&form, QStringLiteral("Year"));
        QVERIFY(author && year);
        // The frame's border keeps the first bubble off the frame's left edge.
        QVERIFY(author->x() >= 1);
        // At least two pixels must separate the edges for the midpoint to fall strictly between
        // them: 10 and 12 give 11, but 10 and 11 would give 10, the left edge itself.
        QVERIFY(year->x() > author->x() + 1);
        const int y = author->geometry().center().y();
        const QPoint point = where == "between" ? QPoint((author->x() + year->x()) / 2, y)
                : where == "left"               ? QPoint(author->x() - 1, y)
                                                : QPoint(year->x() + 1, y);
        // Created after load(), so only signals from the drag are counted.
        QSignalSpy changed(&form, &AbstractPreferencesWidget::formChanged);

        OrganizerDragWidget *source
                = dragged == "Title" ? unused(&form, "Title") : placedBubble(&form, "Year");
        QVERIFY(dragBubble(source, schemeFrame(&form), point));
        QCOMPARE(form.scheme(), scheme);
        QVERIFY(form.isChanged());
        QVERIFY(changed.count() >= 1);
        QVERIFY(exampleText(&form).startsWith(QStringLiteral("<b>")));
        // The field used is no longer offered among the unused ones.
        if (dragged == "Title")
            QVERIFY(unused(&form, "Title")->isHidden());
        // Year is in the scheme in every row, whether it was moved or not.
        QVERIFY(unused(&form, "Year")->isHidden());
    }

    void draggedBackLeavesScheme()
    {
        OrganizerForm form;
        show(form);
        load(form, OrganizerForm::OrganiseFilesForm, QStringLiteral("%a - %y"));
        // The unnamed label is matched by type alone, so the search stops at direct children to
        // leave out labels nested deeper.
        auto *placeholder
                = schemeFrame(&form)->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(unused(&form, "Author")->isHidden());
        QVERIFY(placeholder->isHidden());

        QVERIFY(dragBubble(placedBubble(&form, "Author"), unusedFrame(&form), QPoint(5, 5)));
        // The separator goes with the bubble, leaving "%y" and not " - %y".
        QCOMPARE(form.scheme(), QStringLiteral("%y"));
        QCOMPARE(placedTexts(&form), QStringList {"Year"});
        QVERIFY(unused(&form, "Author")->isVisible());
        QVERIFY(placeholder->isHidden());

        // An unused bubble dropped where it is changes nothing.
        QVERIFY(dragBubble(unused(&form, "Title"), unusedFrame(&form), QPoint(5, 5)));
        QCOMPARE(form.scheme(), QStringLiteral("%y"));

        // Taking out the last field empties the scheme, which brings back both the placeholder and
        // the hint in the example.
        QVERIFY(dragBubble(placedBubble(&form, "Year"), unusedFrame(&form), QPoint(5, 5)));
        QCOMPARE(form.scheme(), QString());
        QVERIFY(placedTexts(&form).isEmpty());
        QVERIFY(unused(&form, "Year")->isVisible());
        QVERIFY(placeholder->isVisible());
        QCOMPARE(placeholder->text(), QStringLiteral("<i>Drag fields here to add them</i>"));
        QCOMPARE(exampleText(&form), QStringLiteral("Drag some widgets to update the example"));
    }

    // Belongs to this class because it needs real drags. The helpers reach the editor's frames
    // through the dialog.
    void renameDialogNeedsAField()
    {
        m_organizer.setRenameFileFormat(QStringLiteral("%t"));
        RenameDialog dialog(&m_organizer, {});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, TestTime::scaled(5000)));
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());

        QVERIFY(dragBubble(placedBubble(&dialog, "Title"), unusedFrame(&dialog), QPoint(5, 5)));
        // Title was the only field, and an empty scheme cannot name a file, so OK stays off until
        // Year is dropped in.
        QVERIFY(!ok->isEnabled());
        QVERIFY(dragBubble(unused(&dialog, "Year"), schemeFrame(&dialog), QPoint(5, 5)));
        QVERIFY(ok->isEnabled());

        // Cancel keeps the stored pattern.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        // The editor held "%y" when it was dismissed, so "%t" here proves that the drags did not
        // write to the settings.
        QCOMPARE(Settings::global()->value(Settings::Organiser_RenameFilesFormat).toString(),
                 QStringLiteral("%t"));
    }
};

static int runOrganizerFormDrags(int &argc, char **argv)
{
    // Must come before the application object, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QApplication application(argc, argv);
    OrganizerFormDragTest test;
    // qExec() returns the number of failed tests, so the parent's check for 0 means that every
    // drag test passed.
    return QTest::qExec(&test, argc, argv);
}

// The name must match the string dragsBubbles() passes to runChild(). The drag class is not
// registered as a test class itself, so it runs only through this entry.
CORVANTA_TEST_APPLICATION_CHILD(organizerFormDrags, runOrganizerFormDrags)
CORVANTA_TEST_CLASS(OrganizerFormTest)
#include "tst_OrganizerForm.moc"
