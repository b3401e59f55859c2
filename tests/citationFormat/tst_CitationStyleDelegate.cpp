/*
 * Tests how a list delegate paints style records and how its in-place editor opens, closes and
 * writes a record back to the model. The painting tests call the delegate directly on an image and
 * judge single pixels, with no window shown. Most editor tests show the list view, open the editor
 * on a row through the view and then read the model's list of written records. Model, view and
 * delegate are shared members, rebuilt by init and destroyed by cleanup around every test function
 * and every data row, so nothing carries over between cases.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "StyleListFixtures.h"
#include "ui/dialogs/CitationStyleDelegate.h"
#include "citationFormat/EditDelegateWidget.h"
#include "shared/text/DateUtils.h"

#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QtTest>

using namespace StyleListFixtures;

namespace {

// Expected both as the ink of the label on a selected row and as the colour of that row's frame
// lines.
const QColor selectedInk(149, 197, 104);
const QColor updateInk(53, 115, 221);
const QColor installedInk(162, 172, 186);
const QColor paleGreen(228, 251, 208);
const int rowWidth = 300;
// The label sits at the right end, the title from x = 10; short titles and
// labels leave these two areas to one each.
const QRect titleArea(10, 1, 110, 34);
// Covers x = 170 to 299, up to the right edge of the row. Rows 0 and 35 are left out of both
// areas, so a frame line at the very top is not mistaken for text.
const QRect labelArea(170, 1, rowWidth - 170, 34);

// Sum of the three channel differences, from 0 for equal colours to 765 for black against white.
// Alpha is ignored. White against paleGreen gives 27 + 4 + 47 = 78.
int distance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}

// The pixel of the area that differs most from the background.
QColor strongestInk(const QImage &image, const QRect &area, const QColor &background)
{
    // Starting from the background means that a uniform area returns exactly the background, which
    // the tests use to prove that no label was drawn.
    QColor strongest = background;
    // QRect::bottom() and right() are the last pixels inside the rectangle, so the loops must
    // include them.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (distance(pixel, background) > distance(strongest, background))
                strongest = pixel;
        }
    }
    return strongest;
}

// Whether the pixel lies, within a tolerance, on the way from the background
// to the ink, and at least half way (antialiased text is a blend of both).
bool inkedWith(const QColor &pixel, const QColor &background, const QColor &ink)
{
    // One line per channel, holding pixel, background and ink in that order.
    const int channels[3][3] = {{pixel.red(), background.red(), ink.red()},
                                {pixel.green(), background.green(), ink.green()},
                                {pixel.blue(), background.blue(), ink.blue()}};
    // The blend factor is taken from the channel where ink and background differ most, because
    // rounding distorts it least there. For selectedInk on paleGreen the differences are -79, -54
    // and -104, so blue is chosen.
    int widest = 0;
    for (int i = 1; i < 3; ++i) {
        if (qAbs(channels[i][2] - channels[i][1]) > qAbs(channels[widest][2] - channels[widest][1]))
            widest = i;
    }
    const double span = channels[widest][2] - channels[widest][1];
    // Ink and background are the same colour, so no blend can be told apart, and the division
    // below would be by zero.
    if (span == 0)
        return false;
    // Zero is pure background and one is pure ink. With selectedInk on paleGreen, a pixel with
    // blue 130 gives (130 - 208) / -104 = 0.75.
    const double t = (channels[widest][0] - channels[widest][1]) / span;
    if (t < 0.5 || t > 1.05)
        return false;
    // The other channels must agree with the same factor, otherwise the pixel belongs to a
    // different ink. At 0.75 in the example above, red should be about 228 - 0.75 * 79 = 169, and
    // anything within 25 of that passes.
    for (const auto &channel : channels) {
        if (qAbs(channel[1] + t * (channel[2] - channel[1]) - channel[0]) > 25)
            return false;
    }
    return true;
}

// Compares the metadata by id alone, plus the state and request flags. Two records that differ
// just in their title count as the same.
bool sameRecord(const CslStyles::StyleInformation &a, const CslStyles::StyleInformation &b)
{
    return a.metadata.id() == b.metadata.id() && a.status == b.status && a.origin == b.origin
            && a.updateAvailable == b.updateAvailable && a.visible == b.visible
            && a.useRequested == b.useRequested && a.updateRequested == b.updateRequested
            && a.uninstallRequested == b.uninstallRequested;
}

} // namespace

Q_DECLARE_METATYPE(QColor)

class CitationStyleDelegateTest : public QObject
{
    Q_OBJECT

    RecordModel *m_model = nullptr;
    // Does not own the model set on it, so cleanup has to delete both.
    QListView *m_view = nullptr;
    CitationStyleDelegate *m_delegate = nullptr;

    // The row painted alone into an image of one row's size.
    QImage paintRow(int row, QStyle::State extraState = QStyle::State_None)
    {
        // The format has no alpha, and the white fill is what stays visible wherever the delegate
        // paints nothing.
        QImage image(rowWidth, CitationStyleDelegate::defaultHeight(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        // Takes palette, font and state from the view. It also sets the rectangle to that of the
        // widget, so the row's own rectangle has to be assigned afterwards.
        option.initFrom(m_view);
        option.rect = image.rect();
        option.state |= extraState;
        option.widget = m_view;
        QPainter painter(&image);
        // The index keeps its real row number, which matters because the expected frame and tint
        // depend on the row's position.
        m_delegate->paint(&painter, option, m_model->index(row, 0));
        return image;
    }

    // The colour expected on odd rows: the highlight at 20/255 opacity laid over white. A
    // highlight channel of 0 becomes 235, and one of 255 stays 255. The active palette group is
    // named explicitly, so the result does not depend on whether the view has focus.
    QColor highlightTint() const
    {
        const QColor highlight = m_view->palette().color(QPalette::Active, QPalette::Highlight);
        const double alpha = 20.0 / 255.0;
        return QColor(qRound(255 * (1 - alpha) + highlight.red() * alpha),
                      qRound(255 * (1 - alpha) + highlight.green() * alpha),
                      qRound(255 * (1 - alpha) + highlight.blue() * alpha));
    }

    // Opens the editor through the view, as a user's edit would, and finds it among the view's
    // descendants. Returns null if no editor was created or if it did not become visible in time,
    // so callers check the result before using it. It takes the first editor found and therefore
    // expects one open at a time.
    EditDelegateWidget *openEditor(int row)
    {
        m_view->edit(m_model->index(row, 0));
        auto *editor = m_view->findChild<EditDelegateWidget *>();
        if (editor && !TestTime::waitFor([editor] { return editor->isVisible(); }))
            return nullptr;
        return editor;
    }

private slots:
    // Qt Test runs this before each test function, and again for each data row. The _data
    // functions run outside that cycle and must not touch these members.
    void init()
    {
        m_model = new RecordModel;
        m_view = new QListView;
        m_delegate = new CitationStyleDelegate(m_view, m_view);
        m_view->setModel(m_model);
        m_view->setItemDelegate(m_delegate);
        m_view->resize(400, 300);
    }

    void cleanup()
    {
        // The view goes first, so it never refers to a deleted model. An editor still open is a
        // descendant of the view and is destroyed with it.
        delete m_view;
        delete m_model;
    }

    void paintsTheStatusLabel_data()
    {
        // The status travels through the table as an int and is cast back to the enum when the
        // record is built.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("updateAvailable");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QColor>("ink"); // invalid: no label

        QTest::newRow("selected") << int(CslStyles::SelectedStatus) << 1 << false << true
                                  << selectedInk;
        // Differs from the row above just in the update flag, and expects the same ink: selection
        // wins over an available update.
        QTest::newRow("selected with an update: still selected")
                << int(CslStyles::SelectedStatus) << 1 << true << true << selectedInk;
        QTest::newRow("update available")
                << int(CslStyles::NormalStatus) << 1 << true << true << updateInk;
        QTest::newRow("installed")
                << int(CslStyles::InstalledStatus) << 0 << false << true << installedInk;
        // Same status and update flag as the "update available" row, but with origin 0 the label
        // must be absent.
        QTest::newRow("found online, installable: no label")
                << int(CslStyles::NormalStatus) << 0 << true << true << QColor();
        // Differs from the "installed" row in visibility alone.
        QTest::newRow("installed but hidden: no label")
                << int(CslStyles::InstalledStatus) << 0 << false << false << QColor();
        QTest::newRow("plain") << int(CslStyles::NormalStatus) << 1 << false << true << QColor();
    }

    void paintsTheStatusLabel()
    {
        QFETCH(int, status);
        QFETCH(int, origin);
        QFETCH(bool, updateAvailable);
        QFETCH(bool, visible);
        QFETCH(QColor, ink);

        m_model->append(record(QStringLiteral("Apa"), CslStyles::StyleStatus(status), origin,
                               updateAvailable, visible));
        const QImage image = paintRow(0);
        // x = 5 lies left of the title and y = 18 is away from the frame lines, so this pixel is
        // plain background. It is read from the image because selected rows are green and the
        // others white.
        const QColor background = image.pixelColor(5, 18);

        const QColor label = strongestInk(image, labelArea, background);
        if (ink.isValid())
            QVERIFY2(inkedWith(label, background, ink), qPrintable(label.name()));
        else
            QCOMPARE(label, background);
        // The title is checked in the rows without a label too, so an image left blank cannot pass
        // as a correctly missing label.
        QVERIFY(inkedWith(strongestInk(image, titleArea, background), background, Qt::black));
    }

    void selectedRowIsFramedAndPaleGreen()
    {
        // Row 0 has its top line drawn by the list's edge: only a bottom line.
        m_model->append(record(QStringLiteral("First"), CslStyles::SelectedStatus));
        // Both records are selected, so any difference between the two images comes from the row
        // number.
        m_model->append(record(QStringLiteral("Second"), CslStyles::SelectedStatus));
        const int bottom = CitationStyleDelegate::defaultHeight() - 1;
        const QImage first = paintRow(0);
        QCOMPARE(first.pixelColor(5, 18), paleGreen);
        QCOMPARE(first.pixelColor(5, 0), paleGreen);
        QCOMPARE(first.pixelColor(5, bottom), selectedInk);
        // The line must reach the last pixel column, beneath the label as well.
        QCOMPARE(first.pixelColor(rowWidth - 1, bottom), selectedInk);

        const QImage second = paintRow(1);
        QCOMPARE(second.pixelColor(5, 18), paleGreen);
        QCOMPARE(second.pixelColor(5, 0), selectedInk);
        QCOMPARE(second.pixelColor(5, bottom), selectedInk);
    }

    void rowsAreTintedByParityAndIgnoreTheViewsOwnStates()
    {
        for (int row = 0; row < 3; ++row)
            m_model->append(record(QStringLiteral("Row %1").arg(row)));
        QCOMPARE(paintRow(0).pixelColor(5, 18), QColor(Qt::white));
        // The tolerance of 3 leaves room for a rounding difference of one in each channel.
        QVERIFY(distance(paintRow(1).pixelColor(5, 18), highlightTint()) <= 3);
        QCOMPARE(paintRow(2).pixelColor(5, 18), QColor(Qt::white));

        // Selected, focused and hovered in the view: painted like any row.
        const QStyle::State viewStates
                = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
        // Whole images are compared, so a focus frame or a changed text colour anywhere in the row
        // would fail. One white and one tinted row are covered.
        QCOMPARE(paintRow(0, viewStates), paintRow(0));
        QCOMPARE(paintRow(1, viewStates), paintRow(1));
    }

    void rowWithoutRecordPaintsNothingButItsBackground()
    {
        // The item has display text but no style record. That text must not be painted either,
        // since the whole image has to equal a white one.
        m_model->appendRow(new QStandardItem(QStringLiteral("no record")));
        const QImage image = paintRow(0);
        QImage white(image.size(), image.format());
        white.fill(Qt::white);
        QCOMPARE(image, white);
    }

    void editedRowFollowsTheEditorAndShrinksBack()
    {
        m_model->append(record(QStringLiteral("Apa")));
        m_model->append(record(QStringLiteral("Ieee")));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view, TestTime::scaled(5000)));
        const QModelIndex second = m_model->index(1, 0);
        QStyleOptionViewItem option;
        // The option is left at its defaults; the height is expected to follow from the row, not
        // from the option.
        QCOMPARE(m_delegate->sizeHint(option, second), QSize(100, 36));
        QCOMPARE(m_view->visualRect(second).height(), 36);

        // A QPointer becomes null when the editor is destroyed, which is how the test later sees
        // that it is gone.
        QPointer<EditDelegateWidget> editor = openEditor(1);
        QVERIFY(editor);
        const int editorHeight = editor->sizeHint().height();
        // Guards the next check: if the editor were as tall as a normal row, the comparison would
        // pass without the row having grown.
        QVERIFY(editorHeight != 36);
        // The view may lay out its rows again only once events are processed, so the height is
        // polled.
        QTRY_COMPARE(m_view->visualRect(second).height(), editorHeight);
        QCOMPARE(m_delegate->sizeHint(option, m_model->index(0, 0)).height(), 36);

        m_delegate->closeEditWidget();
        QTRY_VERIFY(!editor);
        QCOMPARE(m_delegate->sizeHint(option, second), QSize(100, 36));
        QTRY_COMPARE(m_view->visualRect(second).height(), 36);
    }

    void escapeWritesTheRecordBackUnchanged()
    {
        // Origin, update flag and visibility are given explicitly, so the comparison below covers
        // a record with an update pending.
        const CslStyles::StyleInformation original
                = record(QStringLiteral("Apa"), CslStyles::NormalStatus, 1, true, true);
        m_model->append(original);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view, TestTime::scaled(5000)));
        QPointer<EditDelegateWidget> editor = openEditor(0);
        QVERIFY(editor);

        QTest::keyClick(editor, Qt::Key_Escape);
        // Read without waiting: the record must have been written, exactly once, by the time the
        // key event has been handled. The editor itself may disappear later.
        QCOMPARE(m_model->written.size(), 1);
        QVERIFY(sameRecord(m_model->written.first(), original));
        QTRY_VERIFY(!editor);
        QVERIFY(!m_view->indexWidget(m_model->index(0, 0)));
    }

    void buttonWritesTheRecordBackSelectedAndRequested()
    {
        m_model->append(record(QStringLiteral("Apa")));
        m_model->append(record(QStringLiteral("Ieee")));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view, TestTime::scaled(5000)));
        QPointer<EditDelegateWidget> editor = openEditor(1);
        QVERIFY(editor);
        // Found by object name, so renaming the button in the editor breaks this lookup.
        auto *button = editor->findChild<QPushButton *>(QStringLiteral("useThisStyle"));
        QVERIFY(button);

        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(m_model->written.size(), 1);
        const CslStyles::StyleInformation written = m_model->written.first();
        // Proves that the record came from the edited row 1 and not from row 0.
        QCOMPARE(written.metadata.title(), QStringLiteral("Ieee"));
        // The click must change the status and request use of the style, while leaving the update
        // request unset.
        QCOMPARE(written.status, CslStyles::SelectedStatus);
        QVERIFY(written.useRequested);
        QVERIFY(!written.updateRequested);
        QTRY_VERIFY(!editor);
    }

    void closingWithoutAnEditorWritesNothing()
    {
        m_model->append(record(QStringLiteral("Apa")));
        // Marks a row as being edited although no editor was opened. Closing must then write
        // nothing and leave the row at its normal height.
        m_delegate->setEdittingRow(0);
        m_delegate->closeEditWidget();
        QVERIFY(m_model->written.isEmpty());
        QCOMPARE(m_delegate->sizeHint(QStyleOptionViewItem(), m_model->index(0, 0)).height(), 36);
    }

    void buttonNamesWhatItDoes_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("updateAvailable");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("text");

        QTest::newRow("installed") << 1 << false << true << QStringLiteral("Use this Style");
        QTest::newRow("installed, update available")
                << 1 << true << true << QStringLiteral("Use this Style");
        // In this table the install text needs both origin 0 and an available update. Changing
        // either one, as the rows around it do, gives the other text.
        QTest::newRow("found online") << 0 << true << true << QStringLiteral("Install");
        QTest::newRow("found online, installed")
                << 0 << false << true << QStringLiteral("Use this Style");
    }

    void buttonNamesWhatItDoes()
    {
        QFETCH(int, origin);
        QFETCH(bool, updateAvailable);
        QFETCH(bool, visible);
        QFETCH(QString, text);

        m_model->append(record(QStringLiteral("Apa"), CslStyles::NormalStatus, origin,
                               updateAvailable, visible));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view, TestTime::scaled(5000)));
        // A plain pointer is enough here, because the test never closes the editor; cleanup
        // destroys it with the view.
        EditDelegateWidget *editor = openEditor(0);
        QVERIFY(editor);
        QCOMPARE(editor->findChild<QPushButton *>(QStringLiteral("useThisStyle"))->text(), text);
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("styleName"))->text(),
                 QStringLiteral("Apa"));
    }

    void secondLineShowsAuthorsAndDateAsText_data()
    {
        const QDateTime updated(QDate(2019, 3, 4), QTime(10, 0), Qt::UTC);
        // The expected date comes from the shared formatter, not from a literal, so this test
        // checks where the date appears rather than how it is worded.
        const QString date = DateUtils::formatDateAsString(updated, DateUtils::CompactDate,
                                                           QDateTime::currentDateTime());
        QTest::addColumn<QString>("authors");
        QTest::addColumn<QDateTime>("updated");
        QTest::addColumn<QString>("shown");

        QTest::newRow("neither") << QString() << QDateTime() << QString();
        QTest::newRow("both") << QStringLiteral("Ann Lee") << updated
                              << QStringLiteral("Author: Ann Lee \u00b7 ") + date;
        // Without authors, both the "Author:" prefix and the separating dot must be missing.
        QTest::newRow("date only") << QString() << updated << date;
        // If the names reached the label unescaped, the tags would be taken as markup and vanish
        // from the plain text.
        QTest::newRow("markup in the authors stays text")
                << QStringLiteral("<b>Ann</b> & <img src=x>") << QDateTime()
                << QStringLiteral("Author: <b>Ann</b> & <img src=x>");
    }

    void secondLineShowsAuthorsAndDateAsText()
    {
        QFETCH(QString, authors);
        QFETCH(QDateTime, updated);
        QFETCH(QString, shown);

        m_model->append(record(QStringLiteral("Apa")));
        // Created on its own, without view or delegate. Being local, it is destroyed before
        // cleanup deletes the model its index points into.
        EditDelegateWidget editor;
        editor.setAuthors(authors);
        editor.setUpdated(updated);
        editor.setModelIndex(m_model->index(0, 0));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, TestTime::scaled(5000)));
        QTextDocument document;
        // The label's text is parsed as HTML and turned back into plain text, so the comparison is
        // with what a reader sees, not with the markup.
        document.setHtml(editor.findChild<QLabel *>(QStringLiteral("authorsUpdated"))->text());
        QCOMPARE(document.toPlainText(), shown);
    }
};

// The Q_OBJECT class is defined in a source file, so the moc output has to be included after it
// for the meta-object and its slots to be compiled in.
CORVANTA_TEST_CLASS(CitationStyleDelegateTest)
#include "tst_CitationStyleDelegate.moc"
