#include "common/HostileStyleNotes.h"
#include "common/LongLineNotes.h"
#include "common/NestedTableNotes.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "common/WindowThreadBlocks.h"

#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"
#include "ui/details/NoteTextEdit.h"
#include "ui/details/RichNoteEdit.h"
#include "ui/widgets/CompactLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

// Hostile and long notes shown in the note editor and in a label, on the
// window's thread: no single pass of its event loop (the setting, the layout
// steps, the paints) holds the window for long, and all of the note's text
// shows.
class NoteDisplayBlocksTest : public QObject
{
    Q_OBJECT

    // A window of that size around the widget, shown.
    struct ShownWindow
    {
        QWidget window;

        ShownWindow(QWidget *widget, const QSize &size)
        {
            auto *layout = new QVBoxLayout(&window);
            widget->setParent(&window);
            layout->addWidget(widget);
            window.resize(size);
            window.show();
        }
        bool exposed() { return QTest::qWaitForWindowExposed(&window); }

        // Saved for a look where CORVANTA_TEST_PICTURES names a folder.
        void savePicture(const QString &name)
        {
            if (!qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
                return;
            QString row = QString::fromUtf8(QTest::currentDataTag());
            row.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
            // A label grows its window with its text: the top of it.
            window.grab(QRect(0, 0, window.width(), qMin(window.height(), 600)))
                    .save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                               + QStringLiteral("/%1-%2.png").arg(name, row));
        }
    };

    // The longest pass of the window's event loop from the action on (until
    // shown() holds, where given), which stays within mostMs (well within a
    // second unless given); printed for the record.
    static bool holdsTheWindowBriefly(const std::function<void()> &action,
                                      const std::function<bool()> &shown = {}, int mostMs = 1000)
    {
        const qint64 longest = WindowThreadBlocks::longestNs(action, 200, 20000, shown);
        qInfo("longest block %.1f ms", longest / 1e6);
        return longest < TestTime::scaled(mostMs) * qint64(1000000);
    }

    // Notes of nested tables show within 100 ms, in their tables or as their
    // text.
    static void addNotes()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("mostMs");
        for (const QPair<QString, QString> &note : hostileStyleNotes() + longLineNotes())
            QTest::newRow(qPrintable(note.first)) << note.second << 1000;
        for (const QPair<QString, QString> &note : nestedTableNotes())
            QTest::newRow(qPrintable(note.first)) << note.second << 100;
    }

private slots:
    void editorShowsTheNoteWithoutHoldingTheWindow_data() { addNotes(); }

    void editorShowsTheNoteWithoutHoldingTheWindow()
    {
        QFETCH(QString, note);
        QFETCH(int, mostMs);
        auto *editor = new RichNoteEdit;
        ShownWindow shown(editor, QSize(320, 400));
        QVERIFY(shown.exposed());

        SafeTextDocument stored;
        stored.setBoundedHtml(NoteFormatter::format(note));
        auto *text = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        // A note only the HTML parser reads shows once a worker converted it.
        QVERIFY(holdsTheWindowBriefly([&] { editor->setNoteMarkup(note); },
                                      [&] { return !text->isReadOnly(); }, mostMs));
        QCOMPARE(text->toPlainText(), stored.toPlainText());
        QCOMPARE(editor->noteMarkup(), NoteFormatter::format(note));
        QVERIFY(!editor->hasUnsavedChanges());
        shown.savePicture(QStringLiteral("note-editor"));
    }

    void labelShowsTheNoteWithoutHoldingTheWindow_data() { addNotes(); }

    void labelShowsTheNoteWithoutHoldingTheWindow()
    {
        QFETCH(QString, note);
        QFETCH(int, mostMs);
        auto *label = new CompactLabel;
        ShownWindow shown(label, QSize(400, 200));
        QVERIFY(shown.exposed());

        QVERIFY(holdsTheWindowBriefly([&] { label->setText(note); }, {}, mostMs));
        QCOMPARE(label->text(), note);
        // Markup the label recognises shows as HTML, other text as it is.
        SafeTextDocument expected;
        if (NoteFormatter::classifyMarkup(note) == NoteFormatter::HtmlMarkup)
            expected.setBoundedHtml(note);
        else
            expected.setPlainText(note);
        QCOMPARE(label->document()->toPlainText(), expected.toPlainText());
        shown.savePicture(QStringLiteral("note-label"));
    }

    // A label given its note before it is shown: the first layout comes
    // with the showing.
    void labelShownWithItsNoteDoesNotHoldTheWindow()
    {
        auto *label = new CompactLabel;
        label->setText(QString(SafeTextDocument::MaxHtmlLength, QLatin1Char('x')));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(label);
        window.resize(400, 200);
        QVERIFY(holdsTheWindowBriefly([&] { window.show(); }));
        QCOMPARE(label->document()->toPlainText(), label->text());
    }

    // Typed into the editor: a word the length of the limit pasted into a
    // short note.
    void pastedWordDoesNotHoldTheWindow()
    {
        auto *editor = new RichNoteEdit;
        ShownWindow shown(editor, QSize(320, 400));
        QVERIFY(shown.exposed());
        editor->setNoteMarkup(QStringLiteral("a note"));
        auto *text = editor->findChild<QTextEdit *>(QStringLiteral("textEdit"));
        text->setFocus();
        text->moveCursor(QTextCursor::End);
        const QString word(SafeTextDocument::MaxHtmlLength - 10, QLatin1Char('x'));
        QApplication::clipboard()->setText(word);

        // Refused, as longer than a general note holds: the trial on a copy
        // lays nothing out.
        QVERIFY(holdsTheWindowBriefly(
                [&] { QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier); }));
        QCOMPARE(text->toPlainText(), QStringLiteral("a note"));

        // Taken where nothing limits the length: laid out briefly all the same.
        qobject_cast<NoteTextEdit *>(text)->setLengthLimit(0, {});
        QVERIFY(holdsTheWindowBriefly(
                [&] { QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier); }));
        QCOMPARE(text->toPlainText(), QStringLiteral("a note") + word);
        QCOMPARE(editor->noteMarkup(), QStringLiteral("a note") + word);
    }
};

CORVANTA_TEST_CLASS(NoteDisplayBlocksTest)
#include "tst_NoteDisplayBlocks.moc"
