#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "shared/text/SafeTextDocument.h"
#include "ui/details/NoteTextEdit.h"
#include "ui/details/RichNoteEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

// Notes the characters the text edit's document holds each time the width
// of its text area changes.
class NoteTextEditWidthChanges : public QObject
{
public:
    NoteTextEditWidthChanges(QTextEdit *edit, QVector<int> *held)
        : m_edit(edit)
        , m_held(held)
    {
        edit->viewport()->installEventFilter(this);
    }
    ~NoteTextEditWidthChanges() override { m_edit->viewport()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            auto *resize = static_cast<QResizeEvent *>(event);
            if (resize->size().width() != resize->oldSize().width())
                m_held->append(m_edit->document()->characterCount());
        }
        return false;
    }

private:
    QTextEdit *m_edit;
    QVector<int> *m_held;
};

// The note editor's text edit with text pasted in.
class NoteTextEditTest : public QObject
{
    Q_OBJECT

private slots:
    void pastedTextIsLaidOutAtTheWidthItShowsAt_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asMarkup");
        QTest::addColumn<bool>("overTheNote");
        QTest::addColumn<bool>("scrolls");
        const QString word(SafeTextDocument::MaxHtmlLength - 10, QLatin1Char('x'));
        const QString words = QStringLiteral("several words of a long note ").repeated(2000);
        QTest::newRow("a word the length of the limit")
                << QStringLiteral("a note") << word << false << false << true;
        QTest::newRow("words of a long note")
                << QStringLiteral("a note") << words << false << false << true;
        QTest::newRow("a long word as markup")
                << QStringLiteral("a note") << QString(60000, QLatin1Char('y')) << true << false
                << true;
        QTest::newRow("a long word over the note")
                << QStringLiteral("a note") << word << false << true << true;
        QTest::newRow("a long word after a long note")
                << words << word.left(60000) << false << false << true;
        QTest::newRow("a few lines")
                << QStringLiteral("a note") << QStringLiteral("\nand a few more words").repeated(3)
                << false << false << false;
    }

    // The text edit lays a text out, then shows the scroll bar a long text
    // needs and lays it out again, narrower: a long text pasted in is laid
    // out at the width it shows at from the start, in the wrap mode it
    // needs.
    void pastedTextIsLaidOutAtTheWidthItShowsAt()
    {
        QFETCH(QString, note);
        QFETCH(QString, text);
        QFETCH(bool, asMarkup);
        QFETCH(bool, overTheNote);
        QFETCH(bool, scrolls);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new RichNoteEdit;
        layout->addWidget(editor);
        window.resize(320, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        editor->setNoteMarkup(note.toHtmlEscaped());
        auto *edit = editor->findChild<NoteTextEdit *>(QStringLiteral("textEdit"));
        QVERIFY(edit);
        // Texts longer than a general note holds, to see how they are laid
        // out: the note's length is not what is looked at here.
        edit->setLengthLimit(0, {});
        edit->setFocus();
        if (overTheNote)
            edit->selectAll();
        else
            edit->moveCursor(QTextCursor::End);
        auto *mime = new QMimeData;
        if (asMarkup)
            mime->setHtml(QStringLiteral("<b>%1</b>").arg(text));
        mime->setText(text);
        QApplication::clipboard()->setMimeData(mime);
        const QString before = overTheNote ? QString() : edit->toPlainText();

        // The characters the document holds at each change of the width
        // the text is laid out at.
        QVector<int> heldAtWidthChanges;
        NoteTextEditWidthChanges changes(edit, &heldAtWidthChanges);
        const int held = edit->document()->characterCount();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(50);

        QCOMPARE(edit->toPlainText(), before + text);
        QCOMPARE(edit->verticalScrollBar()->isVisible(), scrolls);
        QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        for (const int characters : qAsConst(heldAtWidthChanges))
            QVERIFY2(characters <= held,
                     qPrintable(QStringLiteral("narrowed with %1 characters in").arg(characters)));
        const bool anywhere = SafeTextDocument::wordWrapCost(edit->toPlainText())
                > SafeTextDocument::MaxWordWrapCost;
        QCOMPARE(edit->document()->defaultTextOption().wrapMode(),
                 anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
};

CORVANTA_TEST_CLASS(NoteTextEditTest)
#include "tst_NoteTextEdit.moc"
