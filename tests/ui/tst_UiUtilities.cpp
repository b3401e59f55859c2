/*
 * Checks the helpers in UiUtilities for label HTML, centring, deletion keys and layout removal.
 * Most tests are table driven: a _data function fills rows, and Qt Test runs the function of the
 * same name once for each row. The HTML tests compare whole strings, so spaces and the order of
 * the CSS properties count. CSS and HTML inputs are written to one temporary directory that the
 * test object keeps for its lifetime.
 */
#include "common/QtWarningCapture.h"
#include "common/TestRegistry.h"

#include "ui/UiUtilities.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

class UiUtilitiesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path, or an empty string if the file can't be opened or is written only in
    // part. The QFile closes on return, so the contents are on disk before the caller reads them.
    // Writing a name again replaces the earlier file, as happens with label.css from row to row.
    QString writeUiUtilitiesFile(const QString &name, const QByteArray &contents)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            return QString();
        return file.fileName();
    }

private slots:
    void styledLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("textColour");
        QTest::addColumn<bool>("linksInTextColour");
        QTest::addColumn<bool>("noUnderline");
        QTest::addColumn<QString>("expected");
        const QString link = QStringLiteral("See <a href=\"https://example.org\">this</a>.");
        // The search for a link is case-sensitive: with "<A HREF" the text comes back unchanged
        // even though both flags are set.
        QTest::newRow("capital anchor is not a link")
                << QStringLiteral("See <A HREF=\"x\">this</A>.") << QColor(Qt::black) << true
                << true << QStringLiteral("See <A HREF=\"x\">this</A>.");
        QTest::newRow("no link") << QStringLiteral("plain") << QColor(Qt::black) << true << true
                                 << QStringLiteral("plain");
        // With nothing to style, no empty style block is put in front of the text.
        QTest::newRow("both flags false") << link << QColor(Qt::black) << false << false << link;
        QTest::newRow("black, both flags")
                << link << QColor(Qt::black) << true << true
                << QStringLiteral("<style>a:link {color: rgb(0,0,0); text-decoration: none; "
                                  "}</style>")
                        + link;
        // The colour comes from the label's palette, so 200, 10, 30 turns into rgb(200,10,30).
        // Each flag adds its own property, the colour first.
        QTest::newRow("colour of the label, underlined")
                << link << QColor(200, 10, 30) << true << false
                << QStringLiteral("<style>a:link {color: rgb(200,10,30); }</style>") + link;
        QTest::newRow("no underline only")
                << link << QColor(Qt::black) << false << true
                << QStringLiteral("<style>a:link {text-decoration: none; }</style>") + link;
    }

    void styledLinks()
    {
        QFETCH(QString, text);
        QFETCH(QColor, textColour);
        QFETCH(bool, linksInTextColour);
        QFETCH(bool, noUnderline);
        QFETCH(QString, expected);
        QLabel label;
        QPalette palette = label.palette();
        // The palette must be set before the call, because the colour is written into the text as
        // fixed numbers at that moment.
        palette.setColor(QPalette::WindowText, textColour);
        label.setPalette(palette);
        UiUtilities::setQLabelRichTextWithStyledLinks(&label, text, linksInTextColour, noUnderline);
        QCOMPARE(label.text(), expected);
    }

    // The style is one the label's rich text understands: drawing the label
    // makes Qt's style sheet parser warn about none of it.
    void linkStyleIsUnderstood()
    {
        QLabel label;
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, QColor(200, 10, 30));
        label.setPalette(palette);
        // Has to exist before the label parses and draws its text, or the parser's warnings would
        // go unrecorded.
        QtWarningCapture warnings;
        UiUtilities::setQLabelRichTextWithStyledLinks(
                &label, QStringLiteral("See <a href=\"https://example.org\">this</a>."), true,
                true);
        // The label is never shown, so it gets a size here; grab then paints it, which puts the
        // style through Qt's parser.
        label.resize(label.sizeHint());
        QVERIFY(!label.grab().isNull());
        QCOMPARE(QtWarningCapture::messages(), QStringList());
    }

    void styledHtml_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("css");
        QTest::addColumn<bool>("wholeDocument");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no CSS file") << QStringLiteral("<p>x</p>") << QString() << false
                                     << QStringLiteral("<style></style><p>x</p>");
        // A path that can't be read counts as no CSS at all: the style block stays, but empty.
        QTest::newRow("unreadable CSS file")
                << QStringLiteral("<p>x</p>") << QStringLiteral("missing.css") << false
                << QStringLiteral("<style></style><p>x</p>");
        QTest::newRow("whole document")
                << QStringLiteral("<p>x</p>") << QStringLiteral("p { margin: 0 }") << true
                << QStringLiteral("<html><head><style>p { margin: 0 }</style></head><body><p>x</p>"
                                  "</body></html>");
        // The marker is replaced in the CSS as well as in the HTML, and at each occurrence, so
        // that selector and class names still match. The expected text has os-mac written out and
        // so ties this row to macOS.
        QTest::newRow("every marker replaced")
                << QStringLiteral("<div class=\"<!-- $OS$ -->\">a</div><div class=\"<!-- $OS$ "
                                  "-->\">b</div>")
                << QStringLiteral(".<!-- $OS$ --> { }") << false
                << QStringLiteral("<style>.os-mac { }</style><div class=\"os-mac\">a</div>"
                                  "<div class=\"os-mac\">b</div>");
        QTest::newRow("marker in other case is kept")
                << QStringLiteral("<!-- $os$ -->") << QString() << false
                << QStringLiteral("<style></style><!-- $os$ -->");
    }

    void styledHtml()
    {
        QFETCH(QString, html);
        QFETCH(QString, css);
        QFETCH(bool, wholeDocument);
        QFETCH(QString, expected);
        QString cssPath;
        // The css column holds the contents of the file, except for this one value, which names a
        // file that is never written. An empty column leaves the path empty.
        if (css == QLatin1String("missing.css"))
            cssPath = m_dir.filePath(css);
        else if (!css.isEmpty())
            cssPath = writeUiUtilitiesFile(QStringLiteral("label.css"), css.toUtf8());
        QCOMPARE(UiUtilities::makeLabelStyledHtml(html, cssPath, wholeDocument), expected);
    }

    void labelHtmlFromFiles()
    {
        const QString css = writeUiUtilitiesFile(QStringLiteral("base.css"), "b { }");
        const QString html = writeUiUtilitiesFile(QStringLiteral("page.html"),
                                                  "<div class=\"<!-- $OS$ -->\">Hi</div>");
        const QString empty = writeUiUtilitiesFile(QStringLiteral("empty.html"), QByteArray());
        QCOMPARE(UiUtilities::getLabelHtmlFromResource(html, css, true),
                 QStringLiteral("<html><head><style>b { }</style></head><body>"
                                "<div class=\"os-mac\">Hi</div></body></html>"));
        // An empty or missing HTML file gives an empty result, not a bare document around the
        // style. QCOMPARE treats null and empty strings as equal, so callers should not rely on
        // either one.
        QCOMPARE(UiUtilities::getLabelHtmlFromResource(empty, css, true), QString());
        QCOMPARE(UiUtilities::getLabelHtmlFromResource(m_dir.filePath(QStringLiteral("none.html")),
                                                       css, true),
                 QString());
    }

    void centerChildWidget_data()
    {
        QTest::addColumn<QSize>("parentSize");
        QTest::addColumn<QSize>("childSize");
        QTest::addColumn<QPoint>("expected");
        // The results fit (parent - 1) / 2 rounded down, minus half the child. Width 101 gives 50
        // - 10 = 40, and width 100 gives 49 - 10 = 39. A child of 30 in a parent of 10 gives 4 -
        // 15 = -11: positions are not clamped at zero.
        QTest::newRow("odd parent") << QSize(101, 51) << QSize(20, 10) << QPoint(40, 20);
        QTest::newRow("even parent") << QSize(100, 50) << QSize(20, 10) << QPoint(39, 19);
        QTest::newRow("child larger") << QSize(10, 10) << QSize(30, 20) << QPoint(-11, -6);
    }

    void centerChildWidget()
    {
        QFETCH(QSize, parentSize);
        QFETCH(QSize, childSize);
        QFETCH(QPoint, expected);
        QWidget parent;
        parent.resize(parentSize);
        auto *child = new QWidget(&parent);
        child->resize(childSize);
        // Starts the child at a place no row expects, so a call that did nothing would be noticed.
        child->move(3, 3);
        UiUtilities::centerChildWidget(&parent, child);
        QCOMPARE(child->pos(), expected);
        // A null parent or child is accepted and leaves the position as it was.
        UiUtilities::centerChildWidget(nullptr, child);
        UiUtilities::centerChildWidget(&parent, nullptr);
        QCOMPARE(child->pos(), expected);
    }

    void deletionKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << true;
        // Modifiers make no difference: Backspace and Delete count with Shift or Control held too.
        QTest::newRow("backspace with shift")
                << int(Qt::Key_Backspace) << int(Qt::ShiftModifier) << true;
        QTest::newRow("delete with control")
                << int(Qt::Key_Delete) << int(Qt::ControlModifier) << true;
        QTest::newRow("letter") << int(Qt::Key_D) << int(Qt::NoModifier) << false;
        QTest::newRow("escape") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false;
    }

    void deletionKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, deletes);
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(UiUtilities::isDeletionKeyEvent(&event), deletes);
    }

    // Deleting a Qt layout alone leaves its widgets alive, so the helper has to delete them itself
    // and go down into nested layouts. The QPointers turn null when their objects die, and they
    // are read right after the call, so deletion can't be deferred to the event loop.
    void deleteLayoutAndContentsDeletesNestedWidgets()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QPointer<QLabel> top = new QLabel(QStringLiteral("top"));
        layout->addWidget(top);
        // The stretch is an item with neither widget nor layout, which the walk through the items
        // has to cope with.
        layout->addStretch();
        QPointer<QHBoxLayout> row = new QHBoxLayout;
        QPointer<QLabel> inner = new QLabel(QStringLiteral("inner"));
        row->addWidget(inner);
        layout->addLayout(row);
        // A child of the same window that is in no layout; it must survive, so the helper may not
        // simply delete the window's children.
        QPointer<QLabel> bystander = new QLabel(&window);
        QPointer<QVBoxLayout> guardedLayout = layout;

        UiUtilities::deleteLayoutAndContents(layout);
        QVERIFY(top.isNull());
        QVERIFY(inner.isNull());
        QVERIFY(row.isNull());
        QVERIFY(guardedLayout.isNull());
        QVERIFY(!window.layout());
        QVERIFY(!bystander.isNull());
        // Null is accepted and does nothing.
        UiUtilities::deleteLayoutAndContents(nullptr);
    }
};

CORVANTA_TEST_CLASS(UiUtilitiesTest)
#include "tst_UiUtilities.moc"
