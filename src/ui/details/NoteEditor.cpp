/*
 * Edits one note in a form whose bar is painted by the editor itself: eventFilter() swallows the
 * paint events of the bar's widgets, which remain as hit areas, and paintEvent() draws them.
 * Typing runs through contentChanged() to resizeToContent(), which fits the text widget and then
 * the editor; while the text is hidden, m_pendingResize puts this off to the next paint. Text and
 * colour leave through save(), which compares them with the last saved values before it emits
 * edited(). The Embedded option decides much of the rest: an embedded editor saves on focus-out
 * and leaves its size to the layout, a free one saves on close, resizes itself, can be dragged and
 * has a shadow.
 */
#include "ui/details/NoteEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QToolTip>

#include "libCorvanta/StyleUtils.h"
#include "localData/Annotation.h"
#include "services/profile/IProfileService.h"
#include "shared/settings/Settings.h"
#include "shared/text/DateUtils.h"
#include "ui/widgets/ColorMenuSelector.h"

#include "ui_NoteEditor.h"

// Outside any namespace: the resource's registration function is global.
static void initNoteEditorResources()
{
    // A function-local static runs its initialiser once, so later editors skip the registration.
    static const bool registered = [] {
        Q_INIT_RESOURCE(noteEditorIcons);
        // Registers the default profile photo the form shows.
        IProfileService::defaultWebProfilePhoto();
        return true;
    }();
    Q_UNUSED(registered)
}

// Read when an editor is built: the note colour becomes its first colour and a border colour goes
// into its style sheet. A later change does not reach editors that already exist.
QColor NoteEditor::DEFAULT_NOTE_COL = QColor(251, 235, 97);
QColor NoteEditor::BORDER_MOVING_COL = QColor(138, 138, 138);
QColor NoteEditor::BORDER_EMBEDDED_COL = QColor(180, 180, 180);

NoteEditor::NoteEditor(Options options, QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::NoteEditor)
    , m_contentChangeTimeUTC(QDateTime::currentDateTimeUtc())
    , m_placeholder(tr("Add a note..."))
    , m_color(DEFAULT_NOTE_COL)
    , m_options(options)
{
    // Comes before setupUi(), so that the form finds its images registered.
    initNoteEditorResources();
    m_ui->setupUi(this);
    setDeleteConfirmationVisible(false);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // The text widget is watched for focus, size and show events, its viewport for painting the
    // placeholder, and the photo label for scaled painting.
    m_ui->note->installEventFilter(this);
    m_ui->note->viewport()->installEventFilter(this);
    m_ui->photoLabel->installEventFilter(this);
    m_ui->note->document()->setDocumentMargin(10);

    // Widgets listed here never paint themselves; whatever should be seen of them has to be drawn
    // in paintEvent().
    m_barWidgets = {m_ui->barFrame,     m_ui->colorButton, m_ui->trashButton,
                    m_ui->confirmLabel, m_ui->yesButton,   m_ui->noButton};
    for (QPushButton *button : {m_ui->trashButton, m_ui->yesButton, m_ui->noButton}) {
        ManualDrawButton drawn;
        drawn.m_button = button;
        // The icon is kept as an image because the button no longer paints it; paintEvent() scales
        // it to the button's geometry.
        drawn.m_image = button->icon().pixmap(32, 32, QIcon::Normal, QIcon::Off).toImage();
        m_manualDrawButtons.append(drawn);
    }
    for (QWidget *widget : qAsConst(m_barWidgets)) {
        // Hover makes Qt repaint on enter and leave, which lets paintEvent() change the opacity of
        // the mark under the mouse.
        widget->setAttribute(Qt::WA_Hover);
        widget->installEventFilter(this);
    }

    m_contentHeight = maximumHeight();
    // FullHeight wins when both options are set: the editor then stays at the form's maximum
    // height and GrowWithText is not looked at.
    if (m_options.testFlag(FullHeight)) {
        setMinimumHeight(maximumHeight());
    } else if (m_options.testFlag(GrowWithText)) {
        // resizeToContent() stops at the maximum height, so lifting the limit lets the editor grow
        // with its text. No scroll bar is needed then.
        setMaximumHeight(QWIDGETSIZE_MAX);
        setMinimumWidth(100);
        setMaximumWidth(QWIDGETSIZE_MAX);
        m_ui->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Needs the finished form, as it switches the text widget and the trash button along with the
    // flag.
    setReadOnly(m_options.testFlag(ReadOnly));

    QColor border = BORDER_EMBEDDED_COL;
    if (!m_options.testFlag(Embedded)) {
        border = BORDER_MOVING_COL;
        // Room for the shadow.
        setContentsMargins(12, 4, 12, 16);
        // The limits grow by the margins, 12 + 12 across and 4 + 16 down, so the form keeps its
        // room inside them. The maximum is capped because GrowWithText has already set it to
        // QWIDGETSIZE_MAX.
        setMinimumSize(minimumSize() + QSize(24, 20));
        const QSize maximum = maximumSize();
        setMaximumSize(qMin(maximum.width() + 24, QWIDGETSIZE_MAX),
                       qMin(maximum.height() + 20, QWIDGETSIZE_MAX));
    }
    setStyleSheet(
            styleSheet()
            + QStringLiteral("QScrollArea#scrollArea, QFrame#weeFrame { border-color: %1; }\n")
                      .arg(border.name()));
    // Makes the style evaluate the widget again with the border rule just added.
    style()->unpolish(this);
    style()->polish(this);
    // Focus given to the editor goes to the text, so callers need not know the inner widget.
    setFocusProxy(m_ui->note);
    setFocusPolicy(Qt::StrongFocus);

    // Queued: the handlers resize the editor and move its buttons.
    connect(m_ui->note, &QPlainTextEdit::textChanged, this, &NoteEditor::contentChanged,
            Qt::QueuedConnection);
    connect(m_ui->note, &QPlainTextEdit::cursorPositionChanged, this,
            &NoteEditor::bringCursorIntoView, Qt::QueuedConnection);
    connect(m_ui->scrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &NoteEditor::bringCursorIntoView, Qt::QueuedConnection);
    connect(m_ui->trashButton, &QPushButton::pressed, this, &NoteEditor::showDeleteConfirmation,
            Qt::QueuedConnection);
    connect(m_ui->noButton, &QPushButton::pressed, this, &NoteEditor::deleteCanceled,
            Qt::QueuedConnection);
    connect(m_ui->yesButton, &QPushButton::pressed, this, &NoteEditor::deleteConfirmed,
            Qt::QueuedConnection);
}

NoteEditor::~NoteEditor()
{
    // Frees only the struct of pointers; the widgets in it are children of the editor and go with
    // it.
    delete m_ui;
}

void NoteEditor::setNote(const QString &text)
{
    // setPlainText() would reset the cursor and the undo history, so text already shown is left
    // alone.
    if (text == m_ui->note->toPlainText())
        return;
    m_savedNote = text;
    {
        // Filling is no edit: no change time, no textChanged.
        const QSignalBlocker blocker(m_ui->note);
        m_ui->note->setPlainText(text);
    }
    // With the signals blocked contentChanged() does not run, so the size is fitted here.
    resizeToCurrentText();
}

QString NoteEditor::note() const
{
    return m_ui->note->toPlainText();
}

void NoteEditor::setNoteColor(const QColor &color, const QColor &displayColor)
{
    // Both colours are set together so that save() sees no difference. Before the first call
    // m_savedColor is invalid and differs from m_color, which counts as a change.
    m_color = color;
    m_savedColor = color;
    m_displayColor = displayColor;
    update();
}

QColor NoteEditor::displayColor() const
{
    return m_displayColor.isValid() ? m_displayColor : m_color;
}

void NoteEditor::colorChanged(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // The menu only opens with coloured notes on, which show lighter.
    m_displayColor = Annotation::convertToLighterColor(color);
    m_contentChangeTimeUTC = QDateTime::currentDateTimeUtc();
    update();
    // A picked colour is saved at once. save() emits the text as well, so typing not yet saved
    // goes out with it.
    save();
}

void NoteEditor::setAuthor(const QString &author)
{
    m_ui->authorLabel->setText(author);
}

QString NoteEditor::author() const
{
    return m_ui->authorLabel->text();
}

void NoteEditor::setModifiedTime(const QDateTime &time)
{
    m_modifiedTime = time;
    // The relative wording is worked out once, against the current time; it does not move on until
    // the next call.
    m_ui->mtimeLabel->setText(DateUtils::formatDateAsString(time, DateUtils::RelativeDate,
                                                            QDateTime::currentDateTime()));
}

void NoteEditor::setProfilePhoto(const QPixmap &photo)
{
    m_ui->photoLabel->setPixmap(photo);
}

QPixmap NoteEditor::profilePhoto() const
{
    // The label returns a null pointer when it has no pixmap; callers get an empty pixmap instead.
    const QPixmap *photo = m_ui->photoLabel->pixmap();
    return photo ? *photo : QPixmap();
}

void NoteEditor::setReadOnly(bool readOnly)
{
    m_options.setFlag(ReadOnly, readOnly);
    m_ui->note->setReadOnly(readOnly);
    // Has to come before setDeleteConfirmationVisible(), which reads the button's enabled state to
    // decide what may show.
    m_ui->trashButton->setEnabled(!readOnly);
    setDeleteConfirmationVisible(false);
    m_ui->barFrame->update();
}

void NoteEditor::save()
{
    if (isReadOnly())
        return;
    const QString text = m_ui->note->toPlainText();
    // An empty note is always saved again, so its owner can drop it.
    const bool changed = text != m_savedNote || text.isEmpty() || m_savedColor != m_color;
    if (!changed)
        return;
    // The saved values are updated before the signal, so a save() from inside a handler, or the
    // one on closing, does not emit the same non-empty text twice.
    m_savedNote = text;
    m_savedColor = m_color;
    update();
    emit edited(text, m_uuid, m_color);
}

void NoteEditor::moveInside(const QSize &area)
{
    // Geometry is relative to the parent, so area must be the parent's size. Only the right and
    // bottom edges are checked: at x 250 with width 200 in an area 400 wide, dx is 50 and the
    // editor moves to x 200.
    const QRect frame = geometry();
    const int dx = qMax(0, frame.x() + frame.width() - area.width());
    const int dy = qMax(0, frame.y() + frame.height() - area.height());
    if (dx > 0 || dy > 0)
        move(frame.x() - dx, frame.y() - dy);
}

void NoteEditor::moveAdjustToFit(const QSize &area)
{
    moveInside(area);
}

void NoteEditor::setDeleteConfirmationVisible(bool visible)
{
    // Trash button and question take turns. For a read-only note the trash button is disabled, and
    // then neither shows, whatever is asked for.
    const bool enabled = m_ui->trashButton->isEnabled();
    m_ui->trashButton->setVisible(!visible && enabled);
    m_ui->confirmLabel->setVisible(visible && enabled);
    m_ui->yesButton->setVisible(visible && enabled);
    m_ui->noButton->setVisible(visible && enabled);
    m_ui->barFrame->update();
}

void NoteEditor::showDeleteConfirmation()
{
    // With nothing typed and nothing saved there is nothing to lose, so the question is skipped.
    if (m_ui->note->toPlainText().isEmpty() && m_savedNote.isEmpty()) {
        setDeleteConfirmationVisible(false);
        emit deleteThisNote();
        return;
    }
    setDeleteConfirmationVisible(true);
}

void NoteEditor::deleteCanceled()
{
    setDeleteConfirmationVisible(false);
}

void NoteEditor::deleteConfirmed()
{
    setDeleteConfirmationVisible(false);
    emit deleteThisNote();
}

void NoteEditor::resizeToCurrentText()
{
    // A hidden text widget may not have its final width, and the width decides the line wrapping.
    // The next paintEvent() measures instead.
    if (m_ui->note->isVisible())
        resizeToContent(noteTextHeight());
    else
        m_pendingResize = true;
}

void NoteEditor::contentChanged()
{
    // The call is queued, so the text is read as it stands now, which may already include later
    // keystrokes.
    m_contentChangeTimeUTC = QDateTime::currentDateTimeUtc();
    const QString text = m_ui->note->toPlainText();
    emit textChanged(text, m_ui->note->textCursor().position());
    emit textChanged(text, m_uuid);
    resizeToCurrentText();
}

int NoteEditor::noteTextHeight() const
{
    QTextDocument *document = m_ui->note->document();
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    if (!layout)
        return 0;
    // The sum is cut to whole pixels after each block: two blocks of 15.6 give 15 and then 30. One
    // document margin comes off at the end, since resizeToContent() adds both margins itself.
    int height = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        height = int(height + layout->blockBoundingRect(block).height());
    if (height > 0)
        height -= int(document->documentMargin());
    return height;
}

void NoteEditor::resizeToContent(int textHeight)
{
    QPlainTextEdit *note = m_ui->note;
    // With a margin of 10, a text height of 60 gives 60 + 1 + 20 = 81. If the author line takes
    // 20, the scroll area must hold 101; at 90 it is 11 short, so an editor 130 high grows to 141,
    // or to its maximum height if that is less.
    const int wanted = int(textHeight + 1 + 2 * note->document()->documentMargin());
    const int delta = wanted - note->height();
    if (delta == 0)
        return;
    const int height = this->height();
    const int scrollHeight = m_ui->scrollArea->height();
    const int authorHeight = m_ui->authorFrame->height();
    int newHeight = height;
    // Shrinking mirrors growing: the text widget is fitted first, then the editor gives up the
    // height the scroll area no longer needs, down to its minimum. An editor already at its
    // minimum is left as it is.
    if (delta < 0) {
        if (height <= minimumHeight())
            return;
        note->setMinimumHeight(wanted);
        note->resize(note->width(), wanted);
        const int needed = wanted + authorHeight;
        if (scrollHeight <= needed)
            return;
        newHeight = qMax(height - (scrollHeight - needed), minimumHeight());
    } else {
        if (maximumHeight() < height)
            return;
        note->setMinimumHeight(wanted);
        note->resize(note->width(), wanted);
        const int needed = wanted + authorHeight;
        if (needed <= scrollHeight)
            return;
        newHeight = qMin(height + (needed - scrollHeight), maximumHeight());
    }
    // sizeHint() reports this height. An embedded editor is not resized here; updateGeometry()
    // makes its parent's layout ask for the new hint.
    m_contentHeight = newHeight;
    if (!m_options.testFlag(Embedded))
        resize(width(), newHeight);
    updateGeometry();
}

QSize NoteEditor::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), m_contentHeight);
}

void NoteEditor::bringCursorIntoView()
{
    QPlainTextEdit *note = m_ui->note;
    const QRect cursor = note->cursorRect();
    const int lineHeight = cursor.height();
    const qreal margin = note->document()->documentMargin();
    const int authorHeight = m_ui->authorFrame->height();
    // How far the cursor's line is below the first one. The lift falls evenly from the author
    // line's height plus the margin to nothing over five lines: with 20 + 10 and lines of 16 it is
    // 30 at distance 0, 15 at 40 and 0 at 80.
    const int distance = int(cursor.top() - margin);
    int lift = 0;
    // Near the top of the text the author line comes into view as well.
    if (lineHeight > 0 && distance <= 5 * lineHeight)
        lift = int(float(int(authorHeight + margin))
                   * (1.0f - float(distance) / float(5 * lineHeight)));
    // The cursor is measured within the text widget, so the author line's height is added to get
    // scroll area coordinates. The vertical margin of half a line and 2 pixels brings the whole
    // line into view, not just its middle.
    m_ui->scrollArea->ensureVisible(cursor.x(), cursor.top() + lineHeight / 2 - lift + authorHeight,
                                    1, lineHeight / 2 + 2);
    // The text may have made the editor grow beyond its parent's edge.
    if (parentWidget())
        moveInside(parentWidget()->size());
}

bool NoteEditor::coloredAnnotationsEnabled() const
{
    // Read afresh on each call, so a changed setting counts from the next click or repaint.
    return Settings::global()->value(Settings::Feature_ColoredAnnotations).toBool();
}

bool NoteEditor::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    QString text;
    if (isReadOnly()) {
        text = tr("Only %1 can edit this note").arg(m_ui->authorLabel->text());
    } else {
        const QRect bar = m_ui->barFrame->geometry();
        // The button's position is relative to the bar, the event's to the editor. The trash
        // button is tested first because it lies within the bar, whose text would otherwise win.
        const QRect trash = m_ui->trashButton->geometry().translated(bar.topLeft());
        if (m_ui->trashButton->isVisible() && m_ui->trashButton->isEnabled()
            && trash.contains(help->pos()))
            text = tr("Delete this note");
        else if (bar.contains(help->pos()))
            text = tr("This is your note");
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    return true;
}

bool NoteEditor::eventFilter(QObject *object, QEvent *event)
{
    QPlainTextEdit *note = m_ui->note;
    switch (event->type()) {
    case QEvent::FocusOut:
        // Only an embedded editor saves here; the others save in closeEvent().
        if (object == note && m_options.testFlag(Embedded))
            save();
        break;
    case QEvent::Paint:
        if (m_barWidgets.contains(static_cast<QWidget *>(object)))
            return true; // painted by the editor
        if (object == m_ui->photoLabel) {
            QPainter painter(m_ui->photoLabel);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.drawPixmap(m_ui->photoLabel->rect(), profilePhoto());
            return true;
        }
        // The placeholder goes where the first line would start; drawText() wants a baseline,
        // hence the added ascent. The event is passed on, so the text widget still paints itself,
        // cursor included.
        if (object == note->viewport() && note->toPlainText().isEmpty()) {
            QPainter painter(note->viewport());
            painter.setPen(m_ui->authorLabel->palette().color(QPalette::WindowText));
            painter.setFont(note->font());
            const QRect contents = note->contentsRect();
            const QRect cursor = note->cursorRect();
            painter.drawText(contents.left() + cursor.left(),
                             contents.top() + cursor.top() + QFontMetrics(note->font()).ascent(),
                             m_placeholder);
        }
        break;
    case QEvent::Resize:
        if (object == note) {
            auto *resize = static_cast<QResizeEvent *>(event);
            // A new width changes the wrapping and with it the height. Changes of height alone are
            // ignored, since resizeToContent() causes them itself and would be called again and
            // again. The first resize has no valid old width and is skipped too.
            if (resize->oldSize().width() > 0
                && resize->oldSize().width() != resize->size().width())
                m_pendingResize = true;
        }
        break;
    case QEvent::Show:
        if (object == note)
            m_pendingResize = true;
        break;
    case QEvent::MouseButtonPress:
        if (object == m_ui->colorButton && coloredAnnotationsEnabled() && !isReadOnly()) {
            // The menu is built on first use and kept as a child of the editor, so its signal is
            // connected only once.
            if (!m_colorMenu) {
                m_colorMenu = new ColorMenuSelector(this);
                connect(m_colorMenu, &ColorMenuSelector::colorChanged, this,
                        &NoteEditor::colorChanged);
            }
            m_colorMenu->setColor(m_color);
            // Keeps mouseMoveEvent() from dragging the note while the menu is in use; the next
            // press that reaches mousePressEvent() clears it. Returning true below keeps this
            // press from getting there.
            m_colorMenuVisible = true;
            const QPoint centre
                    = m_ui->colorButton->mapTo(this, m_ui->colorButton->contentsRect().center());
            m_colorMenu->popup(mapToGlobal(centre));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(object, event);
}

void NoteEditor::mousePressEvent(QMouseEvent *event)
{
    m_colorMenuVisible = false;
    const QRect colorButton(m_ui->colorButton->mapTo(this, QPoint()), m_ui->colorButton->size());
    if (event->button() == Qt::LeftButton && !colorButton.contains(event->pos())) {
        if (m_ui->barFrame->geometry().contains(event->pos()))
            emit colorBarClicked();
        // The grip point within the editor, which mouseMoveEvent() subtracts from the pointer's
        // position.
        m_pressPos = event->localPos().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void NoteEditor::mouseMoveEvent(QMouseEvent *event)
{
    const QRect colorButton(m_ui->colorButton->mapTo(this, QPoint()), m_ui->colorButton->size());
    if (!m_options.testFlag(Embedded) && event->buttons() == Qt::LeftButton
        && !colorButton.contains(event->pos()) && !m_colorMenuVisible) {
        m_dragging = true;
        // Worked out in the parent's coordinates, or the screen's for a window, because move()
        // expects those. Gripped at (30, 10) with the pointer at (200, 100), the editor moves to
        // (170, 90) and the grip stays under the pointer.
        const QPoint pointer = parentWidget() ? parentWidget()->mapFromGlobal(event->globalPos())
                                              : event->globalPos();
        move(pointer - m_pressPos);
    }
    QWidget::mouseMoveEvent(event);
}

void NoteEditor::mouseReleaseEvent(QMouseEvent *event)
{
    const QRect colorButton(m_ui->colorButton->mapTo(this, QPoint()), m_ui->colorButton->size());
    if (event->button() == Qt::LeftButton && !colorButton.contains(event->pos())
        && !m_colorMenuVisible) {
        m_dragging = false;
        m_pressPos = QPoint();
    }
    QWidget::mouseReleaseEvent(event);
}

void NoteEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_options.testFlag(Embedded))
            m_ui->note->clearFocus(); // saves through the focus-out
        else
            close();
    }
    QWidget::keyPressEvent(event);
}

void NoteEditor::closeEvent(QCloseEvent *event)
{
    // Covers closing by Escape too, which ends up here through close().
    save();
    QWidget::closeEvent(event);
}

void NoteEditor::showEvent(QShowEvent *event)
{
    // A question left open when the editor was last hidden does not come back.
    setDeleteConfirmationVisible(false);
    if (!m_options.testFlag(Embedded) && !isReadOnly())
        m_ui->note->setFocus();
    QWidget::showEvent(event);
}

void NoteEditor::paintEvent(QPaintEvent *event)
{
    if (m_pendingResize) {
        // Cleared before the resize, so that a change of width during it can ask for another pass.
        m_pendingResize = false;
        resizeToContent(noteTextHeight());
    }
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);

    if (!m_options.testFlag(Embedded)) {
        // The shadow is made from the outline of the contents, moved 5 pixels down into the larger
        // bottom margin. The inner block ends shapePainter before the image is used.
        QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter shapePainter(&shape);
            shapePainter.setRenderHint(QPainter::Antialiasing);
            shapePainter.setPen(Qt::NoPen);
            shapePainter.setBrush(Qt::black);
            shapePainter.drawRoundedRect(contentsRect().translated(0, 5), 5, 5);
        }
        painter.setOpacity(0.3);
        painter.drawImage(0, 0, Corvanta::StyleUtils::shadowImage(shape, 14.0, Qt::black));
    }

    // The bar: rounded at the top, square at the bottom.
    const QRectF bar = m_ui->barFrame->geometry();
    // Draws the shape twice, clipped to its upper half with round corners and to its lower half
    // with square ones. The painter keeps the last clip, so later drawing must set its own.
    const auto drawBar = [&painter](const QRectF &rect) {
        painter.setClipRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height() / 2));
        painter.drawRoundedRect(rect, 5, 5);
        painter.setClipRect(
                QRectF(rect.x(), rect.y() + rect.height() / 2, rect.width(), rect.height() / 2));
        painter.drawRect(rect);
    };
    painter.setOpacity(1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(displayColor());
    drawBar(bar);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.setOpacity(1.0f / 3.0f);
    // Half a pixel inwards puts the one-pixel outline on pixel centres, where antialiasing does
    // not smear it.
    drawBar(bar.adjusted(0.5, 0.5, -0.5, -0.5));

    // Replaces the clip drawBar() left behind. The region is in editor coordinates, so it is set
    // before the origin moves to the bar, whose children's geometry is used from here on.
    painter.setClipRegion(event->region());
    painter.translate(bar.topLeft());

    const QRect color = m_ui->colorButton->geometry();
    const int h = color.height();
    const qreal markOpacity = m_ui->colorButton->underMouse() ? 0.5 : 1.0f / 3.0f;
    painter.setOpacity(markOpacity);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // For a button 20 high at the origin the circle is centred on (10, 10). The triangle, which
    // marks that a menu can be opened, then runs from x 18 to 26 and 5 pixels down.
    painter.drawEllipse(QPointF(color.x() + h / 2, color.y() + h / 2), 7, 7);
    if (coloredAnnotationsEnabled() && !isReadOnly()) {
        const int x0 = color.x() + h - 2;
        const int cy = color.y() + h / 2;
        const QPointF triangle[3] = {QPointF(x0, cy), QPointF(x0 + 8, cy), QPointF(x0 + 4, cy + 5)};
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPolygon(triangle, 3);
    }

    for (const ManualDrawButton &drawn : qAsConst(m_manualDrawButtons)) {
        // isHidden() looks at the button itself, so setDeleteConfirmationVisible() decides which
        // images are drawn.
        if (drawn.m_button->isHidden())
            continue;
        painter.setOpacity(drawn.m_button->underMouse() ? 0.5 : 1.0f / 3.0f);
        painter.drawImage(QRectF(drawn.m_button->geometry()), drawn.m_image);
    }

    if (!m_ui->confirmLabel->isHidden()) {
        const QLabel *label = m_ui->confirmLabel;
        const int lineHeight = label->fontMetrics().height();
        painter.setOpacity(0.5);
        painter.setPen(Qt::black);
        painter.setFont(label->font());
        // Centres one line in the bar: 14 high in a bar of 20 starts at y 3.
        painter.drawText(QRect(label->x(), (m_ui->barFrame->height() - lineHeight) / 2,
                               label->width(), lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, label->text());
    }
}

#include "moc_NoteEditor.cpp"
