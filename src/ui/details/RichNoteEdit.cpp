/*
 * Edits one note, read and written as markup. setNoteMarkup() converts short or simple markup on
 * the spot; longer markup that needs the parser goes to a Conversion shared with a pool worker.
 * While m_conversion is set, the text is empty and read-only and noteMarkup() answers from the
 * conversion; the watcher's finished signal then leads to showConvertedNote(), which fills the
 * text. Unsaved changes are found by comparing the document's markup with m_savedMarkup, taken
 * whenever a note is shown.
 */
#include "ui/details/RichNoteEdit.h"

#include "ui_RichNoteEdit.h"

#include <QAction>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolBar>

#include "data/FieldDescriptor.h"
#include "shared/jobs/WatchedPoolRun.h"
#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"
#include "ui/widgets/GreyText.h"

// A note's conversion on a worker, taken by whoever comes first: the worker,
// or the window's thread where it needs the note before the worker has
// started (it then converts the note itself, as it would have without a
// worker: a pool busy with long jobs never holds the window longer).
class RichNoteEdit::Conversion
{
public:
    explicit Conversion(const QString &html)
        : m_html(html)
    { }

    // On the worker: the stored markup, or nothing where it was taken.
    QString run()
    {
        // A worker that comes second returns an empty string, which is not used: result() then
        // answers from what the window converted, and a dropped conversion is not asked again.
        return take(Worker) ? NoteFormatter::formatParsed(m_html) : QString();
    }
    // On the window's thread: no worker starts on it after this.
    void drop() { take(Window); }
    // On the window's thread, with the watcher of the worker's run.
    QString result(QFutureWatcher<QString> *watcher)
    {
        // Once the window has taken the conversion, a second take(Window) fails as well. Without
        // this flag a second call would go to the watcher and read the worker's empty string.
        if (!m_done) {
            if (take(Window)) {
                m_result = NoteFormatter::formatParsed(m_html);
            } else {
                watcher->waitForFinished();
                WatchedPoolRun::received(watcher);
                m_result = watcher->result();
            }
            m_done = true;
        }
        return m_result;
    }

private:
    enum Taker { Nobody, Worker, Window };
    // Atomic compare and swap: it succeeds only while the value is Nobody, so of the calls from
    // both threads exactly one gets true and the markup is parsed at most once.
    bool take(Taker taker) { return m_taker.testAndSetOrdered(Nobody, taker); }

    const QString m_html;
    QAtomicInt m_taker {Nobody};
    // The window's thread's alone.
    QString m_result;
    bool m_done = false;
};

// Outside any namespace: the resource's registration function is global.
static void initRichNoteEditResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(noteFormattingIcons);
        return true;
    }();
    Q_UNUSED(registered)
}

RichNoteEdit::RichNoteEdit(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::RichNoteEdit)
    , m_conversionWatcher(new QFutureWatcher<QString>(this))
{
    // The icon paths below begin with :/ and are looked up among the registered Qt resources, so
    // the registration comes first.
    initRichNoteEditResources();
    m_ui->setupUi(this);

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("noteToolbar"));
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setMinimumHeight(30);
    m_ui->vboxLayout->insertWidget(0, toolBar);

    auto *label = new QLabel(tr("GENERAL NOTES"), toolBar);
    label->setObjectName(QStringLiteral("noteToolbarLabel"));
    // The notes page's style sheet lowers this label by 2 px.
    label->setProperty("system", QStringLiteral("mac"));
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    toolBar->addWidget(label);

    m_boldAction = toolBar->addAction(
            QIcon(QStringLiteral(":/icons/16x16/actions/format-text-bold.png")), tr("Bold"));
    m_italicAction = toolBar->addAction(
            QIcon(QStringLiteral(":/icons/16x16/actions/format-text-italic.png")), tr("Italic"));
    m_underlineAction = toolBar->addAction(
            QIcon(QStringLiteral(":/icons/16x16/actions/format-text-underline.png")),
            tr("Underline"));
    for (QAction *action : {m_boldAction, m_italicAction, m_underlineAction})
        action->setCheckable(true);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("noteLimitNotice"));
    m_notice->setWordWrap(true);
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setStyleSheet(QStringLiteral("QLabel#noteLimitNotice { color: rgb(90,60,0); "
                                           "background: rgb(255,244,200); padding: 4px; }"));
    m_notice->hide();
    m_ui->vboxLayout->insertWidget(1, m_notice);

    // Stored notes and pasted markup load nothing they name.
    m_document = new SafeTextDocument(m_ui->textEdit);
    m_ui->textEdit->setDocument(m_document);
    m_ui->textEdit->document()->setDocumentMargin(10);
    // Counted as the note field counts what it stores.
    m_ui->textEdit->setLengthLimit(
            FieldDescriptor::documentNoteMaxLength(), [](const QTextDocument *document) {
                return FieldDescriptor::storedNoteLength(NoteFormatter::format(document));
            });
    connect(m_ui->textEdit, &NoteTextEdit::insertionRefused, this,
            [this](NoteTextEdit::Insertion insertion, int length) {
                explainRefusal(insertion, length);
            });
    connect(m_ui->textEdit, &NoteTextEdit::typedPastTheLimit, this,
            &RichNoteEdit::showOverLengthNotice);
    connect(m_ui->textEdit, &NoteTextEdit::insertionFlattened, this,
            [this](NoteTextEdit::Insertion insertion, int flattened) {
                explainFlattening(insertion, flattened);
            });

    connect(m_ui->textEdit, &QTextEdit::textChanged, this, &RichNoteEdit::textChanged);
    connect(m_conversionWatcher, &QFutureWatcher<QString>::finished, this,
            &RichNoteEdit::showConvertedNote);
    connect(m_ui->textEdit, &QTextEdit::textChanged, this, &RichNoteEdit::updateFormattingActions);
    connect(m_ui->textEdit, &QTextEdit::cursorPositionChanged, this,
            &RichNoteEdit::updateFormattingActions);
    // Key presses and focus changes go to the text edit, paint events to its viewport:
    // eventFilter() needs both.
    m_ui->textEdit->installEventFilter(this);
    m_ui->textEdit->viewport()->installEventFilter(this);
    // Connected to triggered, not toggled: setChecked() in updateFormattingActions() does not emit
    // triggered, so following the cursor leaves the text's format alone.
    connect(m_boldAction, &QAction::triggered, this, &RichNoteEdit::toggleBold);
    connect(m_italicAction, &QAction::triggered, this, &RichNoteEdit::toggleItalics);
    connect(m_underlineAction, &QAction::triggered, this, &RichNoteEdit::toggleUnderline);
}

RichNoteEdit::~RichNoteEdit()
{
    // Uses m_ui through updateReadOnly(), so it must run before the delete. A worker that has not
    // started then skips the parsing; one that is running keeps its own reference to the
    // Conversion.
    dropConversion();
    delete m_ui;
}

void RichNoteEdit::setNoteMarkup(const QString &markup)
{
    dropConversion();
    m_notice->hide();
    // hide() leaves the text in the label, and notice() would go on returning it.
    m_notice->clear();
    QString stored;
    // With the limit of 8192, a markup of 8191 characters is converted here in any case. From 8192
    // on formatWithoutParser() is tried first; where it returns false, what it left in stored
    // becomes the input of the Conversion.
    if (markup.size() < ConversionInPlaceLength) {
        stored = NoteFormatter::format(markup);
    } else if (!NoteFormatter::formatWithoutParser(markup, stored)) {
        m_conversion.reset(new Conversion(stored));
        // The lambda holds its own shared pointer, so the Conversion outlives dropConversion() and
        // this widget for as long as the worker needs it.
        WatchedPoolRun::start(m_conversionWatcher,
                              [conversion = m_conversion] { return conversion->run(); });
        stored.clear();
    }
    showNote(stored);
    updateReadOnly();
}

QString RichNoteEdit::noteMarkup() const
{
    // Leaves m_conversion set. If the window converts the note here, the worker skips the parsing
    // when it starts, its finished signal still brings showConvertedNote(), and that gets the kept
    // result without a second parse.
    if (m_conversion)
        return m_conversion->result(m_conversionWatcher);
    return NoteFormatter::format(m_ui->textEdit->document());
}

void RichNoteEdit::showNote(const QString &stored)
{
    m_ui->textEdit->changeText(stored.size(), [&] { m_document->setNoteMarkup(stored); });
    // Read back from the document, not copied from stored: where the document writes the same note
    // differently, hasUnsavedChanges() would otherwise report a change nobody made.
    m_savedMarkup = NoteFormatter::format(m_ui->textEdit->document());
}

void RichNoteEdit::showConvertedNote()
{
    // A dropped conversion's finishing may still come in, posted before the
    // watcher took the next one's future.
    if (!m_conversion || !m_conversionWatcher->future().isFinished())
        return;
    const QString stored = m_conversion->result(m_conversionWatcher);
    // Cleared before the showing: updateReadOnly(), noteMarkup() and hasUnsavedChanges() take a
    // set m_conversion to mean that the note is not shown yet.
    m_conversion.reset();
    {
        // Nobody listening to the text edit (a form that marks itself
        // changed) takes the showing for the user's change.
        const QSignalBlocker quiet(m_ui->textEdit);
        showNote(stored);
    }
    updateReadOnly();
    // The blocker also kept textChanged and cursorPositionChanged from updating the buttons.
    updateFormattingActions();
}

void RichNoteEdit::dropConversion()
{
    if (!m_conversion)
        return;
    // Keeps a queued worker from parsing. If the worker was first, it runs on and its result is
    // ignored, since showConvertedNote() finds no conversion or a newer one.
    m_conversion->drop();
    m_conversion.reset();
    updateReadOnly();
}

void RichNoteEdit::updateReadOnly()
{
    // Two independent reasons: setReadOnly(false) during a conversion is remembered, but opens the
    // text only when the note shows.
    m_ui->textEdit->setReadOnly(m_readOnly || m_conversion);
}

void RichNoteEdit::setGreyText(const QString &text)
{
    m_greyText = text;
}

bool RichNoteEdit::hasFocus() const
{
    // The text edit is its viewport's focus proxy, so this asks about the edit.
    // QWidget::hasFocus() is not virtual: a call through a QWidget pointer still asks about the
    // frame.
    return m_ui->textEdit->viewport()->hasFocus();
}

void RichNoteEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateReadOnly();
}

bool RichNoteEdit::hasUnsavedChanges() const
{
    // The user cannot change a note before it shows.
    if (m_conversion)
        return false;
    return NoteFormatter::format(m_ui->textEdit->document()) != m_savedMarkup;
}

void RichNoteEdit::showNotice(const QString &text)
{
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
}

QString RichNoteEdit::notice() const
{
    return m_notice->text();
}

void RichNoteEdit::showOverLengthNotice()
{
    showNotice(tr("This note is longer than a general note holds (%L1 characters, its "
                  "formatting counted): only its first %L1 characters are kept.")
                       .arg(m_ui->textEdit->lengthLimit()));
}

void RichNoteEdit::explainRefusal(int insertion, int length)
{
    const int maximum = m_ui->textEdit->lengthLimit();
    switch (insertion) {
    case NoteTextEdit::Typing:
        showNotice(tr("The note is full: a general note holds at most %L1 characters, its "
                      "formatting counted. What you typed last was not added.")
                           .arg(maximum));
        break;
    case NoteTextEdit::Drop:
        showNotice(tr("Nothing was dropped: a general note holds at most %L1 characters, its "
                      "formatting counted, and this would make it %L2. The note is as it was; "
                      "to keep a text this long with the document, attach it as a file.")
                           .arg(maximum)
                           .arg(length));
        break;
    default:
        showNotice(tr("Nothing was pasted: a general note holds at most %L1 characters, its "
                      "formatting counted, and this paste would make it %L2. The note is as it "
                      "was and the text is still on the clipboard; to keep a text this long "
                      "with the document, attach it as a file.")
                           .arg(maximum)
                           .arg(length));
        break;
    }
}

void RichNoteEdit::explainFlattening(int insertion, int flattened)
{
    QStringList changes;
    // flattened is a set of bits, each tested by itself: lists and pictures together give two
    // phrases joined by a semicolon, in the order of these tests.
    if (flattened & NoteFormatter::ListsFlattened)
        changes << tr("list items became lines that keep their bullets and numbers");
    if (flattened & NoteFormatter::TablesFlattened)
        changes << tr("table rows became lines, their cells separated by \u201c|\u201d");
    if (flattened & NoteFormatter::ImagesLeftOut)
        changes << tr("pictures were left out");
    if (flattened & NoteFormatter::FormattingLeftOut)
        changes << tr("formatting other than bold, italic and underline was left out");
    const QString text = insertion == NoteTextEdit::Drop
            ? tr("Dropped as a general note keeps it: %1.")
            : tr("Pasted as a general note keeps it: %1.");
    showNotice(text.arg(changes.join(QStringLiteral("; "))));
}

bool RichNoteEdit::eventFilter(QObject *object, QEvent *event)
{
    if (object == m_ui->textEdit->viewport() && event->type() == QEvent::Paint)
        paintGreyText();
    // The text edit repaints only its cursor on focus changes; the hint
    // comes and goes with the focus.
    if (object == m_ui->textEdit
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_ui->textEdit->viewport()->update();
    if (object == m_ui->textEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Exactly Control: Control+Shift+B and the like stay with the text edit.
        if (key->modifiers() == Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_U:
                toggleUnderline();
                return true;
            case Qt::Key_I:
                toggleItalics();
                return true;
            case Qt::Key_B:
                toggleBold();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(object, event);
}

void RichNoteEdit::paintGreyText()
{
    // During a conversion the text is empty though the note may not be, so no hint is painted
    // then.
    if (!m_ui->textEdit->document()->isEmpty() || m_ui->textEdit->hasFocus() || m_conversion)
        return;
    // Drawn into the text area before the text edit paints its (empty)
    // document: painted on this widget, the area's background would cover it.
    QWidget *viewport = m_ui->textEdit->viewport();
    QPainter painter(viewport);
    // With the constructor's margin of 10, a viewport 300 px wide leaves 280 px for the hint,
    // which is drawn with the offset (8, 7).
    const int margin = int(m_ui->textEdit->document()->documentMargin());
    // One line: a narrow pane cuts the hint with an ellipsis.
    const QString hint
            = QFontMetrics(viewport->font())
                      .elidedText(m_greyText, Qt::ElideRight, viewport->width() - 2 * margin);
    GreyText::drawGreyText(&painter, viewport, hint, 0, QPoint(margin - 2, margin - 3),
                           GreyText::Upright, GreyText::ShowWhenFocused);
}

void RichNoteEdit::toggleBold()
{
    // Any weight other than Bold, DemiBold included, becomes Bold. With a selection the current
    // format decides and the whole selection gets the same weight.
    m_ui->textEdit->setFontWeight(m_ui->textEdit->fontWeight() == QFont::Bold ? QFont::Normal
                                                                              : QFont::Bold);
    // A click has already flipped the action's check mark while Ctrl+B has not, and a change of
    // format without a selection emits no textChanged; this sets the mark from the text in both
    // cases.
    updateFormattingActions();
}

void RichNoteEdit::toggleItalics()
{
    m_ui->textEdit->setFontItalic(!m_ui->textEdit->fontItalic());
    updateFormattingActions();
}

void RichNoteEdit::toggleUnderline()
{
    m_ui->textEdit->setFontUnderline(!m_ui->textEdit->fontUnderline());
    updateFormattingActions();
}

void RichNoteEdit::updateFormattingActions()
{
    m_boldAction->setChecked(m_ui->textEdit->fontWeight() == QFont::Bold);
    m_italicAction->setChecked(m_ui->textEdit->fontItalic());
    m_underlineAction->setChecked(m_ui->textEdit->fontUnderline());
}

#include "moc_RichNoteEdit.cpp"
