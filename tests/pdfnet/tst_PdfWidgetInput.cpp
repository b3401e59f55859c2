/*
 * Drives a PDF viewer widget with synthetic mouse, wheel, key, tooltip and focus events over a
 * small generated PDF. Each test builds a fresh PdfInputFixture, turns words or page points into
 * viewport pixels through the widget's own renderer, sends events, and then compares the widget's
 * state, its signals and the calls recorded by PdfInputAnnotator. The annotator and the tests put
 * annotations into one PdfWidgetLibrary, whose note collection the widget shows, so a stored or
 * unlinked annotation takes effect in the view. Functions ending in _data supply the rows that the
 * test of the same name fetches by column name.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "localData/PdfNote.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/PdfBackend.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "pdfViewer/ViewerSelectionActionBar.h"
#include "pdfnet/PdfWidgetLibrary.h"
#include "pdfnet/TestPdfWriter.h"
#include "ui/details/NoteEditor.h"
#include "ui/widgets/PopoverWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

namespace {

// Receives the addresses the desktop would open.
class PdfInputOpenedUrls : public QObject
{
    Q_OBJECT

public:
    // Grows by one entry per call in the order received, so a test can check both how many
    // addresses were opened and which ones.
    QList<QUrl> urls;

public slots:
    // QDesktopServices finds this by the name "open" passed to setUrlHandler, so it has to stay a
    // slot of that name taking one QUrl.
    void open(const QUrl &url) { urls.append(url); }
};

// The viewer tab's part, recording each request and storing what it makes
// in the library, as the tab's commands do.
class PdfInputAnnotator : public Annotator
{
public:
    // The library is borrowed, not owned, and has to outlive this object. The fixture sees to that
    // by declaring its library before its annotator.
    explicit PdfInputAnnotator(PdfWidgetLibrary *library)
        : m_library(library)
    { }

    // Reads the public flag at the time of the call, so a test can change the permission after the
    // widget has been built.
    bool canAnnotateDocument() const override { return canAnnotate; }
    // Records the request and then stores it, so a test can count what the widget asked for apart
    // from what the library holds. The stored annotation is what the widget gets back.
    Annotation::Pointer createHighlight(const QList<PdfRect> &region) override
    {
        highlights.append(region);
        return m_library->addHighlight(region);
    }
    // The position and text arrive together in one call. An invalid QColor and no author are
    // passed on, which leaves those to the library.
    Annotation::Pointer createNote(const PdfPoint &position, const QString &text) override
    {
        notes.append(qMakePair(position, text));
        return m_library->addNote(position, QColor(), text);
    }
    // The pointer is recorded before the unlink, so a test can still compare it with the
    // annotation it added once the collection has lost it.
    void removeAnnotation(const Annotation::Pointer &annotation) override
    {
        removed.append(annotation);
        // Gone from the store, as after the tab's command.
        annotation->unlink();
    }

    // Has to be set before the action under test: setToolMode(), the delete keys and the opening
    // of the editor all depend on it.
    bool canAnnotate = true;
    QList<QList<PdfRect>> highlights;
    QList<QPair<PdfPoint, QString>> notes;
    QList<Annotation::Pointer> removed;

private:
    PdfWidgetLibrary *m_library;
};

// Two Letter pages of Helvetica text; page 1 holds a link over "Link text"
// to the address given.
QString writePdfInputFile(const QString &path, const QByteArray &linkUri)
{
    // PDF text positions count from the bottom left of the page, so the line at 700 is near the
    // top and the one at 100 near the foot.
    TestPdfWriter writer;
    const int font = writer.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const QByteArray resources
            = "/Resources << /Font << /F1 " + TestPdfWriter::ref(font) + " >> >>";
    // The tests rest on this text. "marker" stands twice here and once on page 2, giving the three
    // matches the search tests expect; "hyphen-" ends a line for the copy test; "wee" is set at 1
    // point so that its area stays under the highlight limit. Changing a word or a position means
    // changing those tests.
    writer.addPage(resources,
                   "BT /F1 12 Tf 72 700 Td (Alpha beta gamma delta marker) Tj ET "
                   "BT /F1 12 Tf 72 680 Td (Second line here) Tj ET "
                   "BT /F1 12 Tf 72 620 Td (The hyphen-) Tj ET "
                   "BT /F1 12 Tf 72 600 Td (ated word) Tj ET "
                   "BT /F1 12 Tf 72 500 Td (Link text) Tj ET "
                   "BT /F1 1 Tf 300 300 Td (wee) Tj ET "
                   "BT /F1 12 Tf 72 100 Td (marker low) Tj ET");
    // The rectangle spans 70 to 160 across and 495 to 515 up, around the text that starts at 72,
    // 500. The address goes into a PDF string unescaped, so it must not hold backslashes or
    // unbalanced parentheses.
    const int link = writer.addObject("<< /Type /Annot /Subtype /Link /Rect [70 495 160 515] "
                                      "/Border [0 0 0] /A << /S /URI /URI ("
                                      + linkUri + ") >> >>");
    // A link annotation belongs to a page through that page's /Annots array, so the object written
    // above has to be named there.
    writer.addPageEntries(1, "/Annots [" + TestPdfWriter::ref(link) + "]");
    writer.addPage(resources, "BT /F1 12 Tf 72 700 Td (Second page marker) Tj ET");
    writer.save(path);
    return path;
}

// The view as the user has it, over the test PDF at zoom 1, with a real
// note collection and the recording annotator.
struct PdfInputFixture
{
    // Builds everything in the order the tests need: profile service, file, visible window, fixed
    // zoom and scroll, notes, and last a separate text selector for finding words.
    explicit PdfInputFixture(const QByteArray &linkUri = "https://example.org/paper")
        : profiles(new ProfileServiceSubstitute(QStringLiteral("owner")))
        , annotator(&library)
        , widget(&annotator, nullptr)
    {
        // Put in place before the file and the notes are set, so that author lookups made during a
        // test reach the substitute.
        IProfileService::setOverwritten(IProfileService::Pointer(profiles));
        CorvantaWebProfile::Pointer self = CorvantaWebProfile::create();
        self->setId(QStringLiteral("owner"));
        self->setDisplayName(QStringLiteral("Owner"));
        profiles->profiles.insert(QStringLiteral("owner"), self);
        const QString path = writePdfInputFile(dir.filePath(QStringLiteral("input.pdf")), linkUri);
        // At zoom 1 a page unit is one pixel, so a Letter page, 612 units wide, fits into 700
        // pixels, and fixed positions such as (300, 500) fall on page 1 while the view is scrolled
        // to the top.
        widget.resize(700, 600);
        // Scroll bar values are read straight after a jump or a search in these tests, so
        // scrolling must not run on as an animation.
        widget.setScrollMode(PdfWidget::InstantScroll);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        widget.setFileName(path);
        // A custom zoom does not follow the window width, which keeps the ratio of pixels to page
        // units fixed for the positions computed later.
        widget.setZoomMode(PdfViewState::CustomZoom);
        widget.setZoom(1.0);
        widget.verticalScrollBar()->setValue(0);
        widget.horizontalScrollBar()->setValue(0);
        widget.setNoteCollection(library.notes);
        // Word positions come from a backend of the fixture's own on the same file, so looking one
        // up does not touch the search or selection state of the widget under test.
        backend.reset(PdfBackend::createBackend());
        QVERIFY(backend->openFile(path, nullptr));
        selector.reset(backend->createTextSelector());
        // Lets events queued by showing, opening and zooming be handled before the test sends its
        // first one.
        QCoreApplication::processEvents();
    }
    // Takes the substitute away so that it does not reach the next test. The body runs before the
    // members are destroyed, so the widget is torn down with the override already cleared.
    ~PdfInputFixture() { IProfileService::setOverwritten(IProfileService::Pointer()); }

    QWidget *viewport() const { return widget.viewport(); }
    PdfRenderer *renderer() const { return widget.renderer(); }
    // The result holds for the current scroll position and zoom only and has to be computed again
    // after either changes.
    QPoint at(const PdfPoint &point) const { return renderer()->mapPageToViewport(point); }
    // The inverse of at(). A pixel outside the pages gives a point that is not valid, which the
    // corner test uses to prove that an icon lies on the page.
    PdfPoint pagePoint(const QPoint &point) const { return renderer()->mapViewportToPage(point); }
    // Returns the rectangles of one occurrence in page units, counting occurrences from 0. An
    // index past the last one gives an empty list, so callers that use first() need a word that is
    // in the file.
    QList<PdfRect> match(const QString &word, int index = 0) const
    {
        const QList<QList<PdfRect>> found = selector->findText(word);
        return index < found.size() ? found.at(index) : QList<PdfRect>();
    }
    // Takes the first rectangle of the match only. Through value(0) a missing word gives a default
    // rectangle instead of an out of range access, and dragInEachMode() checks for that with
    // isValid().
    QRect wordRect(const QString &word, int index = 0) const
    {
        return renderer()->mapPageToViewport(match(word, index).value(0));
    }
    // Searched again on each call and null when the widget has no NoteEditor child, so a test
    // dereferences it only after a click that should have opened one.
    NoteEditor *editor() const { return widget.findChild<NoteEditor *>(); }

    // Delivers straight to the viewport and returns after the event was handled, so results can be
    // checked on the next line. The real mouse pointer does not move. The argument button is the
    // one that caused the event, buttons the ones held during it.
    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
              Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, pos, viewport()->mapToGlobal(pos), button, buttons, modifiers);
        QApplication::sendEvent(viewport(), &event);
    }
    // Qt counts a pressed button among the held ones in the press event but no longer in its
    // release, hence the same button twice here and NoButton in release().
    void press(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, pos, button, button);
    }
    // A move is caused by no button, so the left one appears only as held. Without it the widget
    // would see plain hovering instead of a drag.
    void moveHeld(const QPoint &pos) { send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void release(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    }
    void click(const QPoint &pos)
    {
        press(pos);
        release(pos);
    }
    // Goes through the midpoint, so the widget gets two moves as in a real drag: from (200, 300)
    // to (120, 340) it passes (160, 320).
    void drag(const QPoint &from, const QPoint &to)
    {
        press(from);
        moveHeld((from + to) / 2);
        moveHeld(to);
        release(to);
    }
    // The texts of the context menu's shown entries after a right click.
    QStringList contextMenuAt(const QPoint &pos)
    {
        // The list is read while the menu is still open, which works only because the menu is
        // shown without blocking. No menu or a hidden one gives an empty list. The menu stays open
        // afterwards, so callers end with closeMenu().
        press(pos, Qt::RightButton);
        release(pos, Qt::RightButton);
        auto *menu = widget.findChild<QMenu *>(QStringLiteral("pdfWidget.contextMenu"));
        QStringList texts;
        if (!menu || !menu->isVisible())
            return texts;
        for (QAction *action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                texts << action->text();
        }
        return texts;
    }
    // Finds an entry by object name, which does not depend on its wording. The menu has to exist
    // already, so call this after contextMenuAt(); an unknown name gives null.
    QAction *contextAction(const QString &objectName) const
    {
        auto *menu = widget.findChild<QMenu *>(QStringLiteral("pdfWidget.contextMenu"));
        for (QAction *action : menu->actions()) {
            if (action->objectName() == objectName)
                return action;
        }
        return nullptr;
    }
    // Does nothing when no menu was made, so it can follow any contextMenuAt().
    void closeMenu()
    {
        if (auto *menu = widget.findChild<QMenu *>(QStringLiteral("pdfWidget.contextMenu")))
            menu->hide();
    }
    bool actionBarShown() const
    {
        return widget.viewerSelectionActionBar()->actionBar()->isVisible();
    }

    // The declaration order matters. The annotator takes the library's address and the widget the
    // annotator's, so they are built in that order. Destruction runs backwards: the selector goes
    // before its backend, and the directory goes last, when the objects that opened the file are
    // gone.
    QTemporaryDir dir;
    // Kept so that tests can set failing lookups and read the requested ids. The fixture does not
    // delete it, since the pointer was handed to the service override.
    ProfileServiceSubstitute *profiles;
    PdfWidgetLibrary library;
    PdfInputAnnotator annotator;
    PdfWidgetImpl widget;
    QScopedPointer<PdfBackend> backend;
    QScopedPointer<PdfTextSelector> selector;
};

// Answers the next modal message box with the button given and keeps its
// texts.
struct PdfInputMessageBoxAnswer
{
    // Create this before the call that opens the box. The zero timer fires once an event loop
    // runs, which is the box's own loop while the caller is blocked. The lambda holds this, so the
    // object has to live until the timer has fired.
    explicit PdfInputMessageBoxAnswer(QMessageBox::StandardButton answer)
    {
        QTimer::singleShot(0, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // With no box open the texts stay empty, which the test reads as "no question was
            // asked".
            if (!box)
                return;
            // The texts are read first because the click ends the box. The box must offer the
            // given button, as button() returns null for one it does not have.
            shown = box->text() + QLatin1Char(' ') + box->informativeText();
            box->button(answer)->click();
        });
    }
    QString shown;
};

// Returns the tip as the user reads it, not its source. Qt shows tips in a top-level label with
// this object name; a name escaped as "&lt;b&gt;Eve" comes back as "<b>Eve", while live markup
// would come back as plain "Eve". Without a visible tip the result is empty.
QString pdfInputToolTipText()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) {
            QTextDocument shown;
            const QString text = static_cast<QLabel *>(widget)->text();
            // Makes the same choice between rich and plain text that a QLabel makes by default, so
            // the conversion matches what is on screen.
            if (Qt::mightBeRichText(text))
                shown.setHtml(text);
            else
                shown.setPlainText(text);
            return shown.toPlainText();
        }
    }
    return QString();
}

} // namespace

// Has to stand outside the unnamed namespace and before the first use of the type as a test data
// column.
Q_DECLARE_METATYPE(PdfWidget::ToolMode)

class PdfWidgetInputTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. QSignalSpy can store signal arguments only of types known to the
    // meta-object system, so these registrations must come before the first spy.
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<PdfWidget::Selection>();
        qRegisterMetaType<PdfPoint>();
        qRegisterMetaType<PdfNote::Pointer>();
        qRegisterMetaType<Annotation::Pointer>();
    }

    // Runs after each row, so a tip left open by one row is not taken for the tip of the next.
    void cleanup() { QToolTip::hideText(); }

    // The selected column is empty for the row that makes a highlight, as the test compares text
    // only when no highlight is expected.
    void dragInEachMode_data()
    {
        QTest::addColumn<PdfWidget::ToolMode>("mode");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("highlights");
        QTest::addColumn<bool>("barShown");
        QTest::newRow("flow selects in reading order") << PdfWidget::FlowSelectionMode << "Alpha"
                                                       << "gamma"
                                                       << "Alpha beta gamma" << 0 << true;
        QTest::newRow("rectangle selects the words inside")
                << PdfWidget::RectangleSelectionMode << "beta"
                << "gamma"
                << "beta gamma" << 0 << true;
        QTest::newRow("highlight drag over words makes one highlight")
                << PdfWidget::HighlightTextMode << "Alpha"
                << "gamma" << QString() << 1 << false;
        QTest::newRow("highlight drag of area 5 or less stays a selection")
                << PdfWidget::HighlightTextMode << "wee"
                << "wee"
                << "wee" << 0 << true;
    }

    // One drag from the start of one word to the end of another must give either a highlight or a
    // reported selection, not both.
    void dragInEachMode()
    {
        QFETCH(PdfWidget::ToolMode, mode);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, selected);
        QFETCH(int, highlights);
        QFETCH(bool, barShown);
        PdfInputFixture f;
        // At zoom 1 a word of 1 point is about a pixel high, too small to press inside. At zoom 4
        // its baseline lies (792 - 300) * 4 = 1968 pixels below the page top, far outside the
        // window, so the view has to jump there.
        if (from == QLatin1String("wee")) {
            f.widget.setZoom(4.0);
            f.widget.jumpToRectIfNotInViewport(f.match(from).first());
        }
        f.widget.setToolMode(mode);
        QSignalSpy texts(&f.widget, &PdfWidget::textSelected);
        QSignalSpy selections(&f.widget, &PdfWidget::selectionChanged);
        // Computed after the zoom and the jump, since viewport positions from before would be
        // stale.
        const QRect a = f.wordRect(from);
        const QRect b = f.wordRect(to);
        QVERIFY(a.isValid() && b.isValid());
        // Starts and ends one pixel inside the outer edges, so the first and last letters are hit
        // and the neighbouring words are not.
        f.drag(QPoint(a.left() + 1, a.center().y()), QPoint(b.right() - 1, b.center().y()));

        QCOMPARE(f.annotator.highlights.size(), highlights);
        // In text highlight mode a finished highlight leaves no selection behind and reports no
        // text.
        if (highlights > 0) {
            QVERIFY(f.widget.selection().regions.isEmpty());
            QCOMPARE(texts.count(), 0);
        } else {
            QCOMPARE(texts.count(), 1);
            QCOMPARE(texts.first().first().toString().simplified(), selected);
            // The drag sent two moves, yet a single signal is expected: the selection is reported
            // once per drag.
            QCOMPARE(selections.count(), 1);
            QCOMPARE(selections.first()
                             .first()
                             .value<PdfWidget::Selection>()
                             .selectedText()
                             .simplified(),
                     selected);
        }
        QCOMPARE(f.actionBarShown(), barShown);
    }

    // Areas are in square page units, so the zoom used in the other test plays no part.
    void smallHighlightDragHasNoMoreThanFiveUnits()
    {
        // The case above only shows the limit when the tiny word's area is
        // really at most 5 and the normal words' more.
        PdfInputFixture f;
        double tiny = 0;
        for (const PdfRect &rect : f.match(QStringLiteral("wee")))
            tiny += rect.area();
        // The lower bound catches a word that was not found, which would otherwise pass with a sum
        // of 0.
        QVERIFY2(tiny > 0 && tiny <= 5, QByteArray::number(tiny));
        QVERIFY(f.match(QStringLiteral("Alpha")).first().area() > 5);
    }

    void doubleClickSelectsTheWord()
    {
        PdfInputFixture f;
        QSignalSpy texts(&f.widget, &PdfWidget::textSelected);
        const QPoint p = f.wordRect(QStringLiteral("gamma")).center();
        // Follows the order in which Qt delivers a double click: press, release, double click,
        // release.
        f.click(p);
        f.send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        f.release(p);
        QCOMPARE(f.widget.selection().selectedText(), QStringLiteral("gamma"));
        // Only the last report is compared, so the test does not fix how many signals the whole
        // sequence emits.
        QVERIFY(!texts.isEmpty());
        QCOMPARE(texts.last().first().toString(), QStringLiteral("gamma"));
    }

    // Both orders of adding are tried, so the editable note cannot win merely by its place in the
    // collection.
    void hitTestsPreferNotesAndEditableOnes_data()
    {
        QTest::addColumn<bool>("readOnlyFirst");
        QTest::newRow("read-only added first") << true;
        QTest::newRow("read-only added last") << false;
    }

    // Stacks a highlight, another user's note and an own note under one pixel and checks which of
    // them the hit tests return.
    void hitTestsPreferNotesAndEditableOnes()
    {
        QFETCH(bool, readOnlyFirst);
        PdfInputFixture f;
        const QPoint base(200, 300);
        const PdfPoint point = f.pagePoint(base);
        // Page y grows upwards. The highlight covers -20 to +60 across and -10 to +30 up from the
        // base point, so the pixels (10, -5) and (45, 5) used below, which are 5 units above and 5
        // below the base, are both on it.
        f.library.addHighlight(
                {PdfRect(point.pageNumber(),
                         QPointF(point.point().x() - 20, point.point().y() - 10), QSizeF(80, 40))});
        Annotation::Pointer readOnly;
        Annotation::Pointer editable;
        if (readOnlyFirst)
            readOnly = f.library.addNote(point, QColor(), QStringLiteral("theirs"),
                                         QStringLiteral("Bo"), QStringLiteral("member"));
        // Three pixels to the right of the other note, so the two icons overlap without being the
        // same.
        editable = f.library.addNote(f.pagePoint(base + QPoint(3, 0)), QColor(),
                                     QStringLiteral("mine"));
        if (!readOnlyFirst)
            readOnly = f.library.addNote(point, QColor(), QStringLiteral("theirs"),
                                         QStringLiteral("Bo"), QStringLiteral("member"));
        // The two notes must really differ in this, or the preference checked below would mean
        // nothing. The profile "member" is not the fixture's own user.
        QVERIFY(readOnly->isReadOnly());
        QVERIFY(!editable->isReadOnly());
        // Inside both icons and on the highlight.
        const QPoint p = base + QPoint(10, -5);
        QVERIFY(f.widget.noteHitBox(readOnly).contains(p));
        QVERIFY(f.widget.noteHitBox(editable).contains(p));
        QVERIFY(f.widget.highlightAtPoint(p));
        QCOMPARE(f.widget.noteAtPoint(p), editable);
        QCOMPARE(f.widget.annotationAtPoint(p), editable);
        // Beside the icons only the highlight is there.
        QVERIFY(f.widget.annotationAtPoint(base + QPoint(45, 5))->type()
                == Annotation::HighlightType);
    }

    // Each annotation tool is tried with and without permission. The mode number goes into the row
    // name to keep the names distinct.
    void annotationToolsRefusedOnReadOnlyDocument_data()
    {
        QTest::addColumn<PdfWidget::ToolMode>("mode");
        QTest::addColumn<bool>("canAnnotate");
        QTest::addColumn<PdfWidget::ToolMode>("expected");
        for (PdfWidget::ToolMode mode : {PdfWidget::HighlightRectangleMode,
                                         PdfWidget::HighlightTextMode, PdfWidget::StickyNoteMode}) {
            QTest::addRow("%d refused", int(mode)) << mode << false << PdfWidget::FlowSelectionMode;
            QTest::addRow("%d taken", int(mode)) << mode << true << mode;
        }
        // Panning changes nothing in the document, so it is taken without the permission.
        QTest::newRow("pan on a read-only document")
                << PdfWidget::PanMode << false << PdfWidget::PanMode;
    }

    void annotationToolsRefusedOnReadOnlyDocument()
    {
        QFETCH(PdfWidget::ToolMode, mode);
        QFETCH(bool, canAnnotate);
        QFETCH(PdfWidget::ToolMode, expected);
        PdfInputFixture f;
        // Set before the tool is chosen, because the permission is consulted when the mode is set.
        f.annotator.canAnnotate = canAnnotate;
        QSignalSpy changes(&f.widget, &PdfWidget::toolModeChanged);
        f.widget.setToolMode(mode);
        QCOMPARE(f.widget.toolMode(), expected);
        // A refused tool leaves flow selection in place and emits no change.
        QCOMPARE(changes.count(), expected == mode ? 1 : 0);
    }

    // A wheel delta of 120 is one notch and multiplies the zoom by 1.2, so 240 gives 1.2 * 1.2 =
    // 1.44 and -120 gives 1 / 1.2.
    void ctrlWheelZooms_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("expected");
        QTest::newRow("one notch in") << 1.0 << 120 << int(Qt::ControlModifier) << 1.2;
        QTest::newRow("one notch out") << 1.0 << -120 << int(Qt::ControlModifier) << 1 / 1.2;
        // Half a notch alone would give 1.1 * sqrt(1.2), about 1.205. The expected value is
        // exactly 1.2, and the fuzzy comparison is far too strict to accept 1.205, so the result
        // has to snap to the step.
        QTest::newRow("half a notch snaps") << 1.1 << 60 << int(Qt::ControlModifier) << 1.2;
        QTest::newRow("two notches") << 1.0 << 240 << int(Qt::ControlModifier) << 1.44;
        QTest::newRow("without control scrolls") << 1.0 << -120 << int(Qt::NoModifier) << 1.0;
        // Control zooms only when it is the sole modifier; with shift added the wheel scrolls.
        QTest::newRow("control and shift scrolls")
                << 1.0 << -120 << int(Qt::ControlModifier | Qt::ShiftModifier) << 1.0;
    }

    void ctrlWheelZooms()
    {
        QFETCH(double, start);
        QFETCH(int, delta);
        QFETCH(int, modifiers);
        QFETCH(double, expected);
        PdfInputFixture f;
        // Starts from a fitted mode, so that the switch to a custom zoom can be seen. setZoom()
        // alone leaves the mode as it is, which the scrolling rows confirm.
        f.widget.setZoomMode(PdfViewState::FitWidth);
        f.widget.setZoom(start);
        const QPoint p(200, 200);
        QWheelEvent wheel(p, f.viewport()->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.viewport(), &wheel);
        QVERIFY2(qFuzzyCompare(f.widget.zoom(), expected), QByteArray::number(f.widget.zoom()));
        if (modifiers == Qt::ControlModifier) {
            QCOMPARE(f.widget.zoomMode(), PdfViewState::CustomZoom);
        } else {
            // Both scrolling rows turn the wheel downwards, since from the top of the document a
            // turn upwards would move nothing.
            QCOMPARE(f.widget.zoomMode(), PdfViewState::FitWidth);
            QVERIFY(f.widget.verticalScrollBar()->value() > 0);
        }
    }

    void zoomAndCopyKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("zoom");
        QTest::newRow("control equal") << int(Qt::Key_Equal) << int(Qt::ControlModifier) << 1.2;
        QTest::newRow("control keypad plus")
                << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier) << 1.2;
        // Modifiers have to match exactly. Key_Plus zooms with control and the keypad flag
        // together but not with control alone, and the dedicated zoom in key stops working when
        // control is held.
        QTest::newRow("plus alone") << int(Qt::Key_Plus) << int(Qt::ControlModifier) << 1.0;
        QTest::newRow("control minus") << int(Qt::Key_Minus) << int(Qt::ControlModifier)
                                       << 1 / 1.2;
        QTest::newRow("zoom in key") << int(Qt::Key_ZoomIn) << int(Qt::NoModifier) << 1.2;
        QTest::newRow("zoom out key") << int(Qt::Key_ZoomOut) << int(Qt::NoModifier) << 1 / 1.2;
        QTest::newRow("zoom in key with control")
                << int(Qt::Key_ZoomIn) << int(Qt::ControlModifier) << 1.0;
    }

    void zoomAndCopyKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(double, zoom);
        PdfInputFixture f;
        // Shrunk by a pixel on each side so the rectangle touches no neighbouring word. Selecting
        // before the key press also shows that the selection survives a zoom.
        f.widget.selectText(f.wordRect(QStringLiteral("beta")).adjusted(1, 1, -1, -1),
                            PdfTextSelector::RectangleSelection);
        // Sent as it is: QTest has no text for the zoom keys.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QApplication::sendEvent(&f.widget, &press);
        QVERIFY2(qFuzzyCompare(f.widget.zoom(), zoom), QByteArray::number(f.widget.zoom()));
        // The copy key takes the selected text.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&f.widget, Qt::Key_C, Qt::ControlModifier);
        // The clipboard was given another text just before, so a copy left over from an earlier
        // row cannot satisfy this.
        QCOMPARE(QApplication::clipboard()->text().simplified(), QStringLiteral("beta"));
    }

    // Checks the scroll arithmetic of a held drag and that panning neither selects nor highlights.
    void panDragScrollsWithTheHand()
    {
        PdfInputFixture f;
        f.widget.setToolMode(PdfWidget::PanMode);
        QScrollBar *vertical = f.widget.verticalScrollBar();
        // Starts at 100 to leave room both ways: the hand moving up by 80 gives 180, and moving
        // 200 below the start would give -100, which stops at 0.
        vertical->setValue(100);
        const QPoint start(300, 300);
        f.press(start);
        QCOMPARE(f.viewport()->cursor().shape(), Qt::ClosedHandCursor);
        f.moveHeld(start + QPoint(0, -80));
        QCOMPARE(vertical->value(), 180);
        // Dragging down past the top re-anchors there, so going up again
        // scrolls at once.
        f.moveHeld(start + QPoint(0, 200));
        QCOMPARE(vertical->value(), 0);
        // From the new anchor this is 10 pixels up, hence 10. Measured from the first press it
        // would be 100 - 190 = -90, and the view would stay stuck at 0.
        f.moveHeld(start + QPoint(0, 190));
        QCOMPARE(vertical->value(), 10);
        f.release(start + QPoint(0, 190));
        QCOMPARE(f.viewport()->cursor().shape(), Qt::OpenHandCursor);
        QVERIFY(f.annotator.highlights.isEmpty());
        QVERIFY(f.widget.selection().regions.isEmpty());
    }

    // An empty profile makes the highlight the user's own, "member" makes it someone else's. The
    // last row has an own highlight in a document that may not be annotated.
    void deleteKeysRemoveOnlyEditableHighlights_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("canAnnotate");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("removed");
        QTest::newRow("backspace on own") << QString() << true << int(Qt::Key_Backspace) << 1;
        QTest::newRow("delete on own") << QString() << true << int(Qt::Key_Delete) << 1;
        QTest::newRow("backspace on read-only")
                << QStringLiteral("member") << true << int(Qt::Key_Backspace) << 0;
        QTest::newRow("backspace on read-only document")
                << QString() << false << int(Qt::Key_Backspace) << 0;
    }

    void deleteKeysRemoveOnlyEditableHighlights()
    {
        QFETCH(QString, profile);
        QFETCH(bool, canAnnotate);
        QFETCH(int, key);
        QFETCH(int, removed);
        PdfInputFixture f;
        f.annotator.canAnnotate = canAnnotate;
        const Annotation::Pointer highlight = f.library.addHighlight(
                f.match(QStringLiteral("beta")), QString(), QStringLiteral("Bo"), profile);
        // A click selects the highlight and shows the action bar in all rows, so being read-only
        // prevents removal but not selection.
        f.click(f.wordRect(QStringLiteral("beta")).center());
        QVERIFY(f.widget.annotationSelection()->isSelected(highlight));
        QVERIFY(f.actionBarShown());
        // Built by hand so that its accepted flag can be read afterwards. A key event starts out
        // accepted, so for an unused key the handling has to ignore it.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&f.widget, &press);
        QCOMPARE(f.annotator.removed.size(), removed);
        // A key used here does not travel on to the parents; one not used does.
        QCOMPARE(press.isAccepted(), removed == 1);
        if (removed)
            QCOMPARE(f.annotator.removed.first(), highlight);
        // A removed highlight must leave the selection as well, while a refused removal keeps it
        // selected.
        QCOMPARE(f.widget.annotationSelection()->isSelected(highlight), removed == 0);
    }

    // The limit is taken from the platform setting instead of a fixed number, and it is inclusive:
    // a move of exactly the drag distance already counts as a drag.
    void linkFollowedOnlyOnAClick_data()
    {
        QTest::addColumn<int>("moveBy");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("selecting");
        QTest::newRow("press and release on the link") << 0 << 1 << false;
        QTest::newRow("moved less than the drag distance")
                << QApplication::startDragDistance() - 1 << 1 << false;
        QTest::newRow("moved the drag distance") << QApplication::startDragDistance() << 0 << true;
    }

    void linkFollowedOnlyOnAClick()
    {
        QFETCH(int, moveBy);
        QFETCH(int, opened);
        QFETCH(bool, selecting);
        PdfInputFixture f;
        PdfInputOpenedUrls urls;
        // Diverts https addresses to the recorder, so no browser is started.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
        QSignalSpy texts(&f.widget, &PdfWidget::textSelected);
        const QPoint p = f.wordRect(QStringLiteral("Link")).center();
        // Makes sure the press point is on the link; otherwise the row that expects nothing to
        // open would pass for the wrong reason.
        QVERIFY(f.widget.linkAt(p).isValid());
        f.press(p);
        f.moveHeld(p + QPoint(moveBy, 0));
        f.release(p + QPoint(moveBy, 0));
        // Done before the checks, because a failing QCOMPARE returns from the test and would leave
        // a handler registered for an object that is gone.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(urls.urls.size(), opened);
        if (opened)
            QCOMPARE(urls.urls.first(), QUrl(QStringLiteral("https://example.org/paper")));
        // A selection from the press point was made and reported.
        QCOMPARE(texts.count(), selecting ? 1 : 0);
    }

    // The three common schemes open without a question; others ask first. An answer of 0 marks the
    // rows where no question is expected.
    void outsideLinksAskForOtherSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.org/" << false << 0 << true;
        QTest::newRow("https") << "https://example.org/" << false << 0 << true;
        QTest::newRow("mailto") << "mailto:author@example.org" << false << 0 << true;
        QTest::newRow("file refused")
                << "file:///tmp/run-me.sh" << true << int(QMessageBox::Cancel) << false;
        QTest::newRow("file confirmed")
                << "file:///tmp/run-me.sh" << true << int(QMessageBox::Open) << true;
        QTest::newRow("own scheme refused")
                << "corvantatest:launch?x=1" << true << int(QMessageBox::Cancel) << false;
    }

    void outsideLinksAskForOtherSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, asked);
        QFETCH(int, answer);
        QFETCH(bool, opened);
        PdfInputFixture f;
        const QUrl target(url);
        PdfInputOpenedUrls urls;
        // Registered for the scheme of the row, so even a confirmed file address goes to the
        // recorder and not to the desktop.
        QDesktopServices::setUrlHandler(target.scheme(), &urls, "open");
        // Has to exist before openTarget(), which blocks while a box is open. The rows without an
        // expected question still answer Cancel, so an unexpected box is closed and fails the test
        // instead of hanging it.
        PdfInputMessageBoxAnswer reply(answer ? QMessageBox::StandardButton(answer)
                                              : QMessageBox::Cancel);
        f.widget.openTarget(PdfLinkTarget(target));
        QDesktopServices::unsetUrlHandler(target.scheme());
        QCOMPARE(!reply.shown.isEmpty(), asked);
        // The question has to show the address itself, so the user knows what is being confirmed.
        if (asked)
            QVERIFY2(reply.shown.contains(target.toDisplayString()), qPrintable(reply.shown));
        // Compares the whole list, so opening the address twice or in an altered form fails too.
        QCOMPARE(urls.urls, opened ? QList<QUrl> {target} : QList<QUrl>());
        // Let the unanswered timer of the cases without a question pass.
        QTest::qWait(1);
    }

    // The search string counts as the same once spaces and tabs around it are dropped, so these
    // repeats must not emit a change.
    void sameSearchAgainEmitsNothing()
    {
        PdfInputFixture f;
        QSignalSpy changes(&f.widget, &PdfWidget::searchStringChanged);
        f.widget.setSearchString(QStringLiteral("marker"));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(f.widget.searchBar()->matchCount(), 3);
        for (const QString &again :
             {QStringLiteral("marker"), QStringLiteral("  marker "), QStringLiteral("\tmarker")})
            f.widget.setSearchString(again);
        QCOMPARE(changes.count(), 1);
        // Blank text trims to nothing, which ends the search: one more change and no matches left.
        f.widget.setSearchString(QStringLiteral("   "));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(f.widget.searchBar()->matchCount(), 0);
    }

    // Matches are numbered in document order: 0 at the top of page 1, 1 at its foot, 2 on page 2.
    // With "Second" at the top edge the first one is just above the view, so the search starts at
    // 1. Below the last match it starts over at 0.
    void searchStartsAtFirstMatchBelowTheTop_data()
    {
        QTest::addColumn<QString>("topAt");
        QTest::addColumn<int>("expected");
        QTest::newRow("top of the document") << "start" << 0;
        QTest::newRow("below the first match") << "Second" << 1;
        QTest::newRow("below every match") << "end" << 0;
    }

    void searchStartsAtFirstMatchBelowTheTop()
    {
        QFETCH(QString, topAt);
        QFETCH(int, expected);
        PdfInputFixture f;
        // A low window is needed for the "end" row: at the largest scroll value its top edge must
        // lie below the match near the top of page 2.
        f.widget.resize(700, 200);
        // Lets the resize be handled before the scroll bar's range is used.
        QCoreApplication::processEvents();
        QScrollBar *vertical = f.widget.verticalScrollBar();
        // For the named word, adding its viewport position to the scroll value brings the top of
        // the word to the top edge of the view.
        if (topAt == QLatin1String("end"))
            vertical->setValue(vertical->maximum());
        else if (topAt != QLatin1String("start"))
            vertical->setValue(vertical->value() + f.wordRect(topAt).top());
        const int before = vertical->value();
        f.widget.setSearchString(QStringLiteral("marker"));
        QCOMPARE(f.widget.searchBar()->matchIndex(), expected);
        QCOMPARE(f.widget.searchBar()->matchCount(), 3);
        // The view moves to the match only when it is out of view.
        if (topAt == QLatin1String("start"))
            QCOMPARE(vertical->value(), before);
    }

    void nextAndPreviousWrap()
    {
        PdfInputFixture f;
        f.widget.setSearchString(QStringLiteral("marker"));
        FindPreviousNextWidget *bar = f.widget.searchBar();
        QCOMPARE(bar->matchIndex(), 0);
        // Going back from match 0 of 3 wraps to index 2, and going forward from there wraps to 0
        // again.
        f.widget.findPreviousMatch();
        QCOMPARE(bar->matchIndex(), 2);
        // The last match is on page 2: the view went there.
        QVERIFY(f.widget.verticalScrollBar()->value() > 0);
        f.widget.findNextMatch();
        QCOMPARE(bar->matchIndex(), 0);
        f.widget.findNextMatch();
        QCOMPARE(bar->matchIndex(), 1);

        // With a single match both directions must stay at index 0 instead of stepping outside the
        // range.
        f.widget.setSearchString(QStringLiteral("hyphen"));
        QCOMPARE(bar->matchCount(), 1);
        f.widget.findNextMatch();
        QCOMPARE(bar->matchIndex(), 0);
        f.widget.findPreviousMatch();
        QCOMPARE(bar->matchIndex(), 0);
    }

    // The same bar serves two purposes: stepping through matches and stepping through several
    // selected annotations.
    void findBarSlidesForSearchesAndSeveralAnnotations()
    {
        PdfInputFixture f;
        FindPreviousNextWidget *bar = f.widget.searchBar();
        QVERIFY(!bar->contentsVisible());
        // A search without a match still opens the bar; only clearing the search closes it.
        f.widget.setSearchString(QStringLiteral("nowhere to be found"));
        QVERIFY(bar->contentsVisible());
        f.widget.setSearchString(QString());
        QVERIFY(!bar->contentsVisible());

        const Annotation::Pointer one = f.library.addHighlight(f.match(QStringLiteral("beta")));
        const Annotation::Pointer two = f.library.addHighlight(f.match(QStringLiteral("delta")));
        // One selected annotation needs no stepping, so the bar opens at two and closes again when
        // the selection shrinks to one.
        f.widget.select({one});
        QVERIFY(!bar->contentsVisible());
        f.widget.select({one, two});
        QVERIFY(bar->contentsVisible());
        f.widget.select({two});
        QVERIFY(!bar->contentsVisible());
    }

    // Lists entries that must appear and entries that must not; entries in neither list are left
    // open.
    void contextMenuEntries_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        const QString highlight = QStringLiteral("Highlight");
        const QString copy = QStringLiteral("Copy");
        const QString addNote = QStringLiteral("Add note...");
        QTest::newRow("on a highlight")
                << "highlight"
                << QStringList {QStringLiteral("Delete highlight"), QStringLiteral("Copy text"),
                                addNote}
                << QStringList {highlight, copy, QStringLiteral("Delete note")};
        QTest::newRow("on selected text")
                << "selection" << QStringList {highlight, copy, addNote}
                << QStringList {QStringLiteral("Delete highlight"), QStringLiteral("Copy text")};
        // The selection can be hit slightly outside its edge: 2 pixels off still counts as on it,
        // 4 pixels off does not.
        QTest::newRow("2 pixels beside the selection")
                << "beside 2" << QStringList {highlight, copy, addNote} << QStringList();
        QTest::newRow("4 pixels beside the selection")
                << "beside 4" << QStringList {addNote} << QStringList {highlight, copy};
        QTest::newRow("on an own note")
                << "own note"
                << QStringList {QStringLiteral("Edit note"), QStringLiteral("Delete note")}
                << QStringList {addNote, QStringLiteral("View note")};
        // "Delete note" stays listed for someone else's note. The helper collects visible entries
        // and does not look at whether they are enabled.
        QTest::newRow("on a read-only note")
                << "read-only note"
                << QStringList {QStringLiteral("View note"), QStringLiteral("Delete note")}
                << QStringList {addNote, QStringLiteral("Edit note")};
    }

    void contextMenuEntries()
    {
        QFETCH(QString, where);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        PdfInputFixture f;
        // The highlight and the selection lie on different lines, so a click on one cannot also
        // hit the other.
        f.library.addHighlight(f.match(QStringLiteral("delta")));
        const QRect selected = f.wordRect(QStringLiteral("Second"));
        f.widget.selectText(selected.adjusted(1, 1, -1, -1), PdfTextSelector::RectangleSelection);
        QCOMPARE(f.widget.selection().selectedText().simplified(), QStringLiteral("Second"));
        // The distances are measured from the rectangle the widget really selected, which need not
        // equal the word's own rectangle.
        const QRect shownRect
                = f.renderer()->mapPageToViewport(f.widget.selection().regions.first());
        QPoint p;
        if (where == QLatin1String("highlight")) {
            p = f.wordRect(QStringLiteral("delta")).center();
        } else if (where == QLatin1String("selection")) {
            p = shownRect.center();
        } else if (where.startsWith(QLatin1String("beside"))) {
            // The last character of the row's value is the distance, so "beside 4" gives 4.
            // QRect::right() is the last pixel inside, so the point lies that many pixels past it.
            p = QPoint(shownRect.right() + where.right(1).toInt(), shownRect.center().y());
        } else {
            p = QPoint(300, 400);
            const bool readOnly = where == QLatin1String("read-only note");
            f.library.addNote(f.pagePoint(p), QColor(), QStringLiteral("A note"),
                              QStringLiteral("Bo"),
                              readOnly ? QStringLiteral("member") : QString());
            // A note is anchored at the lower left corner of its icon, so a point to the right and
            // above is on the icon.
            p += QPoint(10, -10);
        }
        const QStringList texts = f.contextMenuAt(p);
        // Closed before the checks, since a failing one returns and would leave the popup open.
        f.closeMenu();
        for (const QString &text : shown)
            QVERIFY2(texts.contains(text), qPrintable(text + " in " + texts.join(", ")));
        for (const QString &text : hidden)
            QVERIFY2(!texts.contains(text), qPrintable(text + " in " + texts.join(", ")));
        // Colours only with the coloured-annotations feature.
        QVERIFY(!texts.contains(QStringLiteral("Color")));
    }

    // A line ending in a hyphen is joined to the next without a break and keeps its hyphen; other
    // lines are joined with a line break.
    void copyTextJoinsLines_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("expected");
        QTest::newRow("line ending with a hyphen") << "The"
                                                   << "ated"
                                                   << "The hyphen-ated word";
        QTest::newRow("other lines") << "Alpha"
                                     << "Second"
                                     << "Alpha beta gamma delta marker\nSecond line here";
    }

    void copyTextJoinsLines()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, expected);
        PdfInputFixture f;
        // The lines as a highlight, the lower one first: order follows the page.
        QList<PdfRect> region;
        for (const QString &word : {second, first}) {
            const PdfRect start = f.match(word).first();
            // Starts one unit left of the line's first word and runs 400 units wide, which takes
            // in the whole line although only its first word was looked up.
            region << PdfRect(start.pageNumber(),
                              QRectF(start.rect().left() - 1, start.rect().top(), 400,
                                     start.rect().height()));
        }
        f.library.addHighlight(region);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        const QStringList texts = f.contextMenuAt(f.wordRect(first).center());
        QVERIFY(texts.contains(QStringLiteral("Copy text")));
        // Found by object name and triggered directly, with no need to work out where the entry is
        // in the menu.
        f.contextAction(QStringLiteral("copyHighlightAction"))->trigger();
        f.closeMenu();
        // Compared without simplified(), because the line break is part of what is tested.
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    // Names that contain markup must appear letter for letter in the tip. If they were read as
    // HTML, "<b>Eve</b>" would show as "Eve" and the image tag would vanish.
    void toolTipsShowNamesAsPlainText_data()
    {
        QTest::addColumn<bool>("note");
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("start");
        QTest::newRow("highlight") << false << "<b>Eve</b>"
                                   << "Highlighted by <b>Eve</b> (";
        QTest::newRow("note") << true << "<img src=x>Max"
                              << "<img src=x>Max's Note in '";
        QTest::newRow("own note") << true << QString() << "owner's Note in '";
    }

    void toolTipsShowNamesAsPlainText()
    {
        QFETCH(bool, note);
        QFETCH(QString, author);
        QFETCH(QString, start);
        PdfInputFixture f;
        QPoint p;
        if (note) {
            p = QPoint(300, 400);
            f.library.addNote(f.pagePoint(p), QColor(), QStringLiteral("A note"), author);
            p += QPoint(10, -10);
        } else {
            f.library.addHighlight(f.match(QStringLiteral("beta")), QString(), author);
            p = f.wordRect(QStringLiteral("beta")).center();
        }
        // Sending the help event directly avoids waiting for the hover delay.
        QHelpEvent help(QEvent::ToolTip, p, f.viewport()->mapToGlobal(p));
        QApplication::sendEvent(f.viewport(), &help);
        const QString shown = pdfInputToolTipText();
        // Only the start is compared, as the rows do not fix the rest of the tip.
        QVERIFY2(shown.startsWith(start), qPrintable(shown));
    }

    // The click that closes an open editor must not also place the next note; that takes another
    // click.
    void stickyClickWithEditorOpenOnlyClosesIt()
    {
        PdfInputFixture f;
        f.widget.setToolMode(PdfWidget::StickyNoteMode);
        f.click(QPoint(300, 300));
        QTRY_VERIFY(f.editor()->isVisible());
        QVERIFY(!f.editor()->isReadOnly());
        f.click(QPoint(300, 450));
        // The editor may open with a delay, as the retrying checks allow for, so some time has to
        // pass before its absence proves anything.
        QTest::qWait(20);
        QVERIFY(!f.editor()->isVisible());
        // Closed without text: nothing was made.
        QVERIFY(f.annotator.notes.isEmpty());
        f.click(QPoint(300, 450));
        QTRY_VERIFY(f.editor()->isVisible());
    }

    // An icon extends right and up from its anchor, so a click in the top right corner would push
    // it over both edges unless the anchor is moved left and down.
    void newNoteAtTheCornerKeepsItsIconOnThePage()
    {
        PdfInputFixture f;
        f.widget.setToolMode(PdfWidget::StickyNoteMode);
        const QRect page = f.renderer()->pageRectInViewport(1);
        const QSize icon = f.widget.noteIconSize();
        QVERIFY(!icon.isEmpty());
        f.click(QPoint(page.right() - 2, page.top() + 2));
        QTRY_VERIFY(f.editor()->isVisible());
        QTest::keyClicks(f.editor()->findChild<QPlainTextEdit *>(QStringLiteral("note")),
                         QStringLiteral("Corner"));
        // A click elsewhere closes the editor and stores the typed text, which is what makes the
        // annotator's entry.
        f.click(QPoint(300, 450));
        QCOMPARE(f.annotator.notes.size(), 1);
        const QPoint anchor = f.at(f.annotator.notes.first().first);
        // QRect::right() is the last pixel inside the page. An icon 20 wide at x covers x to x +
        // 19, so x + 20 may reach right() + 1 and no further. The check on the upper edge allows
        // one pixel for the same reason.
        QVERIFY2(anchor.x() + icon.width() <= page.right() + 1, QByteArray::number(anchor.x()));
        QVERIFY2(anchor.y() - icon.height() >= page.top() - 1, QByteArray::number(anchor.y()));
        QVERIFY(f.pagePoint(QPoint(anchor.x() + icon.width() - 1, anchor.y() - icon.height() + 1))
                        .isValid());
    }

    // Follows one note through its life: one creation, two text edits and a colour change, with
    // the signal count checked along the way.
    void noteTextMakesOneCreateThenEdits()
    {
        PdfInputFixture f;
        QSignalSpy edits(&f.widget, &PdfWidget::noteTextChanged);
        f.widget.setToolMode(PdfWidget::StickyNoteMode);
        const QPoint p(300, 300);
        f.click(p);
        QTRY_VERIFY(f.editor()->isVisible());
        // Kept for the whole test, so it relies on the widget reusing one editor for later
        // openings.
        auto *text = f.editor()->findChild<QPlainTextEdit *>(QStringLiteral("note"));
        QTest::keyClicks(text, QStringLiteral("Hello"));
        f.click(QPoint(300, 500));
        QVERIFY(!f.editor()->isVisible());
        QCOMPARE(f.annotator.notes.size(), 1);
        QCOMPARE(f.annotator.notes.first().second, QStringLiteral("Hello"));
        // Storing a new note is a creation and not an edit, so it must not emit noteTextChanged.
        QCOMPARE(edits.count(), 0);
        const Annotation::Pointer stored = f.library.notes->allAnnotations().values().value(0);
        QVERIFY(stored);

        // Open the stored note with a click on its icon and change it twice.
        f.widget.setToolMode(PdfWidget::FlowSelectionMode);
        // In flow selection a click on the icon opens the note, whereas the sticky note tool would
        // be there to place another one.
        const QPoint icon = f.widget.noteHitBox(stored).center();
        for (const QString &more : {QStringLiteral(" world"), QStringLiteral("!")}) {
            f.click(icon);
            QTRY_VERIFY(f.editor()->isVisible());
            // Moves to the end first, so that the typed text is appended wherever the cursor stood
            // on opening.
            text->moveCursor(QTextCursor::End);
            QTest::keyClicks(text, more);
            f.click(QPoint(300, 500));
            QVERIFY(!f.editor()->isVisible());
        }
        QCOMPARE(edits.count(), 2);
        // The signal's second argument is the text before the edit, so the second edit carries the
        // result of the first.
        QCOMPARE(edits.at(0).at(1).toString(), QStringLiteral("Hello"));
        QCOMPARE(edits.at(1).at(1).toString(), QStringLiteral("Hello world"));
        QCOMPARE(stored->note(), QStringLiteral("Hello world!"));

        // A colour alone changes the note without an edit to undo.
        f.click(icon);
        QTRY_VERIFY(f.editor()->isVisible());
        const QColor blue = Annotation::defaultColorValue(Annotation::BlueColor);
        // Emits the editor's signal by name, as if a colour had been picked. The stored note must
        // take the colour at once, before the editor closes.
        QVERIFY(QMetaObject::invokeMethod(f.editor(), "colorChanged", Q_ARG(QColor, blue)));
        QCOMPARE(stored->color(false), blue);
        f.click(QPoint(300, 500));
        QCOMPARE(edits.count(), 2);
        QCOMPARE(f.annotator.notes.size(), 1);
    }

    // A new note comes into being only with text, so picking a colour must neither store it nor
    // close the editor.
    void newNoteColourAloneCreatesNothing()
    {
        PdfInputFixture f;
        f.widget.setToolMode(PdfWidget::StickyNoteMode);
        f.click(QPoint(300, 300));
        QTRY_VERIFY(f.editor()->isVisible());
        QVERIFY(QMetaObject::invokeMethod(
                f.editor(), "colorChanged",
                Q_ARG(QColor, Annotation::defaultColorValue(Annotation::GreenColor))));
        QVERIFY(f.editor()->isVisible());
        f.click(QPoint(300, 500));
        QVERIFY(f.annotator.notes.isEmpty());
        // Looks into the collection too, in case a note got there without going through the
        // annotator.
        QVERIFY(f.library.notes->allAnnotations().isEmpty());
    }

    // An unsaved note has nothing stored to remove, so the annotator hears only about the last
    // case.
    void trashInTheEditor_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("removed");
        QTest::newRow("new note without text") << "new" << 0;
        QTest::newRow("new note with unsaved text") << "new with text" << 0;
        QTest::newRow("stored note") << "stored" << 1;
    }

    void trashInTheEditor()
    {
        QFETCH(QString, note);
        QFETCH(int, removed);
        PdfInputFixture f;
        Annotation::Pointer stored;
        if (note == QLatin1String("stored")) {
            stored = f.library.addNote(f.pagePoint(QPoint(300, 300)), QColor(),
                                       QStringLiteral("Old"));
            // The note is opened through its icon in the starting mode, without the sticky note
            // tool.
            f.click(f.widget.noteHitBox(stored).center());
        } else {
            f.widget.setToolMode(PdfWidget::StickyNoteMode);
            f.click(QPoint(300, 300));
        }
        QTRY_VERIFY(f.editor()->isVisible());
        if (note == QLatin1String("new with text"))
            QTest::keyClicks(f.editor()->findChild<QPlainTextEdit *>(QStringLiteral("note")),
                             QStringLiteral("Never mind"));
        QTest::mouseClick(f.editor()->findChild<QPushButton *>(QStringLiteral("trashButton")),
                          Qt::LeftButton);
        // A new note without text is dropped at once. Where there is text to lose, typed or
        // stored, the editor first asks for confirmation.
        if (note != QLatin1String("new")) {
            auto *yes = f.editor()->findChild<QPushButton *>(QStringLiteral("yesButton"));
            QTRY_VERIFY(yes->isVisible());
            QTest::mouseClick(yes, Qt::LeftButton);
        }
        QTRY_VERIFY(!f.editor()->isVisible());
        QCOMPARE(f.annotator.removed.size(), removed);
        if (removed)
            QCOMPARE(f.annotator.removed.first(), stored);
        // Text discarded with the trash button must not be saved as the editor closes, unlike
        // after a click elsewhere on the page.
        QVERIFY(f.annotator.notes.isEmpty());
        // Holds for the stored note as well, because the annotator unlinks it from the collection.
        QVERIFY(f.library.notes->allAnnotations().isEmpty());
    }

    void editorReadOnlyOnReadOnlyDocument_data()
    {
        QTest::addColumn<bool>("canAnnotate");
        QTest::newRow("read-only document") << false;
        QTest::newRow("annotatable document") << true;
    }

    void editorReadOnlyOnReadOnlyDocument()
    {
        QFETCH(bool, canAnnotate);
        PdfInputFixture f;
        f.annotator.canAnnotate = canAnnotate;
        // Added without a profile, so the note is the user's own in both rows and the document's
        // permission alone decides whether it can be edited.
        const Annotation::Pointer note = f.library.addNote(f.pagePoint(QPoint(300, 300)), QColor(),
                                                           QStringLiteral("Read me"));
        f.click(f.widget.noteHitBox(note).center());
        QTRY_VERIFY(f.editor()->isVisible());
        QCOMPARE(f.editor()->isReadOnly(), !canAnnotate);
        QCOMPARE(f.editor()->note(), QStringLiteral("Read me"));
        // A note without a profile shows its own author at once.
        QCOMPARE(f.editor()->author(), QStringLiteral("Ann"));
    }

    // Only a profile that no longer exists turns into "Deleted User". Other errors say nothing
    // about the account, so the author name saved with the note stays.
    void failedProfileLookup_data()
    {
        QTest::addColumn<ApiError>("error");
        QTest::addColumn<QString>("author");
        QTest::newRow("profile gone")
                << ApiError(ApiError::ResourceNotFound, QStringLiteral("gone")) << "Deleted User";
        QTest::newRow("offline") << ApiError(ApiError::UnknownError, QStringLiteral("offline"))
                                 << "Bo";
        QTest::newRow("server fault")
                << ApiError(ApiError::ServerError, QStringLiteral("500")) << "Bo";
    }

    void failedProfileLookup()
    {
        QFETCH(ApiError, error);
        QFETCH(QString, author);
        PdfInputFixture f;
        // Set before the click, because the author is looked up when the editor opens.
        f.profiles->failures.insert(QStringLiteral("member"), error);
        const Annotation::Pointer note = f.library.addNote(
                f.pagePoint(QPoint(300, 300)), QColor(), QStringLiteral("Theirs"),
                QStringLiteral("Bo"), QStringLiteral("member"));
        f.click(f.widget.noteHitBox(note).center());
        QTRY_VERIFY(f.editor()->isVisible());
        QCOMPARE(f.profiles->requested.last(), QStringLiteral("member"));
        QCOMPARE(f.editor()->author(), author);
        // The note belongs to another profile, so a failed lookup must not make it editable.
        QVERIFY(f.editor()->isReadOnly());
    }

    // The limit is on the area in square page units: 4 is too small, while exactly 5 is enough in
    // this mode. A rectangle that starts on one page and ends on another makes nothing.
    void rectangleHighlight_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("highlights");
        QTest::newRow("right to left") << "right to left" << 1;
        QTest::newRow("2 x 2 units") << "2x2" << 0;
        QTest::newRow("2 x 2.5 units") << "2x2.5" << 1;
        QTest::newRow("across two pages") << "two pages" << 0;
    }

    void rectangleHighlight()
    {
        QFETCH(QString, shape);
        QFETCH(int, highlights);
        PdfInputFixture f;
        // Zoom 2 allows steps of half a unit, so a drag of 4 by 5 pixels is exactly 2 by 2.5
        // units.
        f.widget.setZoom(2.0);
        f.widget.setToolMode(PdfWidget::HighlightRectangleMode);
        QPoint from(200, 300);
        QPoint to;
        if (shape == QLatin1String("right to left")) {
            to = QPoint(120, 340);
        } else if (shape == QLatin1String("2x2")) {
            to = from + QPoint(4, 4);
        } else if (shape == QLatin1String("2x2.5")) {
            to = from + QPoint(4, 5);
        } else {
            // Brings the gap between the pages into view. The rectangles are fetched again below
            // because scrolling moved both pages.
            const QRect first = f.renderer()->pageRectInViewport(1);
            f.widget.verticalScrollBar()->setValue(first.bottom() - 200);
            from = QPoint(200, f.renderer()->pageRectInViewport(1).bottom() - 20);
            to = QPoint(300, f.renderer()->pageRectInViewport(2).top() + 20);
        }
        // Both ends are converted before the drag, so the comparison does not depend on anything
        // the drag does to the view.
        const PdfPoint a = f.pagePoint(from);
        const PdfPoint b = f.pagePoint(to);
        if (shape.startsWith(QLatin1String("2x"))) {
            // At zoom 2 each pixel is half a unit.
            const double area
                    = std::abs((b.point().x() - a.point().x()) * (b.point().y() - a.point().y()));
            QCOMPARE(area, shape == QLatin1String("2x2") ? 4.0 : 5.0);
        }
        f.drag(from, to);
        QCOMPARE(f.annotator.highlights.size(), highlights);
        if (shape == QLatin1String("right to left")) {
            const PdfRect made = f.annotator.highlights.first().first();
            QCOMPARE(made.pageNumber(), b.pageNumber());
            // The drag ran left and down on the screen, and page y grows upwards, so its end has
            // the smaller x and the smaller y. A normalized QRectF has that corner as topLeft().
            QCOMPARE(made.rect().topLeft(), b.point());
            QCOMPARE(made.rect().bottomRight(), a.point());
        }
    }

    // Losing the focus cancels a drag in progress, and the release that follows must neither move
    // the note nor report a move.
    void focusLostDuringANoteDragPutsItBack()
    {
        PdfInputFixture f;
        QSignalSpy moves(&f.widget, &PdfWidget::noteMoved);
        const QPoint start(300, 300);
        const Annotation::Pointer note =
                f.library.addNote(f.pagePoint(start), QColor(), QStringLiteral("Move me"));
        const PdfPoint before = note->position();
        const QPoint grab = start + QPoint(10, -10);
        f.press(grab);
        // Off the page, where the note is not even drawn.
        const QPoint away(f.renderer()->pageRectInViewport(1).left() - 40, grab.y());
        f.moveHeld(away);
        // Shows that a drag changes the note itself and not just a preview, which is why
        // cancelling has to restore the position.
        QVERIFY(!note->position().isValid());
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&f.widget, &focusOut);
        QCOMPARE(note->position().pageNumber(), before.pageNumber());
        QCOMPARE(note->position().point(), before.point());
        f.release(away);
        // The button was still held when the focus went, so this late release must find no drag
        // left to finish.
        QCOMPARE(note->position().point(), before.point());
        QCOMPARE(moves.count(), 0);
    }

    void noteMove_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("moved");
        QTest::newRow("one fast move") << "fast" << false << true;
        QTest::newRow("steps along") << "steps" << false << true;
        QTest::newRow("a tremble") << "tremble" << false << false;
        // This counts as moved because the note had already been taken 60 right and 40 down on the
        // page before it left. It returns to that last good place, not to where it started.
        QTest::newRow("off the page snaps back") << "off" << false << true;
        QTest::newRow("read-only") << "fast" << true << false;
    }

    // Whatever path the mouse takes, the note must end where the hand left it on the page, with a
    // single signal for the whole drag.
    void noteMove()
    {
        QFETCH(QString, path);
        QFETCH(bool, readOnly);
        QFETCH(bool, moved);
        PdfInputFixture f;
        QSignalSpy moves(&f.widget, &PdfWidget::noteMoved);
        const QPoint start(300, 300);
        const Annotation::Pointer note = f.library.addNote(
                f.pagePoint(start), QColor(), QStringLiteral("Move me"), QStringLiteral("Bo"),
                readOnly ? QStringLiteral("member") : QString());
        const PdfPoint before = note->position();
        // Off the anchor on purpose: the distance between the hand and the anchor has to be kept
        // during the move.
        const QPoint grab = start + QPoint(10, -10);
        QVERIFY(f.widget.noteHitBox(note).contains(grab));
        const int distance = QApplication::startDragDistance();
        QPoint end = grab + QPoint(60, 40);
        f.press(grab);
        if (path == QLatin1String("fast")) {
            f.moveHeld(end);
        } else if (path == QLatin1String("steps")) {
            // Single pixel steps begin below the drag distance, and those first pixels must not be
            // lost. At x = 60 the height is 60 * 2 / 3 = 40, the same end as the fast move.
            for (int x = 1; x <= 60; ++x)
                f.moveHeld(grab + QPoint(x, x * 2 / 3));
        } else if (path == QLatin1String("tremble")) {
            end = grab + QPoint(1, 0);
            f.moveHeld(end);
        } else {
            f.moveHeld(end);
            // Beyond the left edge of the page: refused, the note waits there.
            const QRect page = f.renderer()->pageRectInViewport(1);
            // Only the x changes, so the note leaves the page sideways and the last good position
            // stays the one from the move before.
            end = QPoint(page.left() - 30, end.y());
            f.moveHeld(end);
            QCOMPARE(f.viewport()->cursor().shape(), Qt::ForbiddenCursor);
        }
        // The tremble row moves by one pixel and proves something only where the platform's drag
        // distance is larger than that.
        QVERIFY(distance > 1);
        f.release(end);
        QCOMPARE(moves.count(), moved ? 1 : 0);
        // Counted from the anchor and not from the grab point: the anchor travels by the same 60,
        // 40 as the mouse.
        const PdfPoint expected = !moved ? before : f.pagePoint(start + QPoint(60, 40));
        QCOMPARE(note->position().pageNumber(), expected.pageNumber());
        // The position passes between pixels and page units, so a hundredth of a unit is allowed
        // for rounding.
        QVERIFY2(std::abs(note->position().point().x() - expected.point().x()) < 0.01
                         && std::abs(note->position().point().y() - expected.point().y()) < 0.01,
                 qPrintable(QStringLiteral("%1,%2")
                                    .arg(note->position().point().x())
                                    .arg(note->position().point().y())));
        if (moved) {
            // The second argument is the position before the drag. The note is compared by
            // address, since the signal carries a different pointer type from the one the library
            // returned.
            QCOMPARE(moves.first().at(1).value<PdfPoint>().point(), before.point());
            QCOMPARE(moves.first().first().value<PdfNote::Pointer>().data(), note.data());
        }
    }
};

CORVANTA_TEST_CLASS(PdfWidgetInputTest)
#include "tst_PdfWidgetInput.moc"
