#include "CompactLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextDocument>

#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"

CompactLabel::CompactLabel(QWidget *parent)
    : QFrame(parent)
    , m_document(new SafeTextDocument(this))
{
    // Not the layout's size changes: measuring changes the page size, and a
    // new geometry from that would ask the layout to measure again, forever.
    connect(m_document, &QTextDocument::contentsChanged, this, &CompactLabel::contentChanged);
    connect(m_document, &QTextDocument::documentLayoutChanged, this, &CompactLabel::contentChanged);
    m_document->setDocumentMargin(0);
    // Laid out from the start, at the width it is measured at first: a
    // text set later comes in laid out once, in the wrap mode it needs. A
    // document that gets its layout only when first measured lays a text
    // it holds out as one line, again for the wrap mode it then chooses
    // and again at the width measured.
    usePageWidth(m_preferredWidth);
    // No shorter than its text at the width it has (see minimumSizeHint()),
    // rather than at the preferred width; taller where its layout gives it
    // more room.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
}

void CompactLabel::setText(const QString &text)
{
    m_text = text;
    const bool html = m_textFormat == Qt::RichText
            || (m_textFormat == Qt::AutoText
                && NoteFormatter::classifyMarkup(text) == NoteFormatter::HtmlMarkup);
    if (html)
        m_document->setBoundedHtml(text);
    else
        m_document->setPlainText(text);
}

void CompactLabel::setTextFormat(Qt::TextFormat format)
{
    m_textFormat = format;
    setText(m_text);
}

void CompactLabel::setTextStyleSheet(const QString &styleSheet)
{
    m_document->setDefaultStyleSheet(styleSheet);
    // The style sheet applies to text put in after it.
    setText(m_text);
}

QString CompactLabel::textStyleSheet() const
{
    return m_document->defaultStyleSheet();
}

void CompactLabel::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    updateGeometry();
}

void CompactLabel::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

void CompactLabel::setEmbossEffect(bool emboss)
{
    m_embossEffect = emboss;
    update();
}

void CompactLabel::contentChanged()
{
    m_documentSizes.clear();
    m_measuredCopy.reset();
    updateGeometry();
    update();
}

int CompactLabel::horizontalMargins() const
{
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right();
}

int CompactLabel::verticalMargins() const
{
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom();
}

QSize CompactLabel::documentSizeForSize(const QSizeF &size) const
{
    // Each size lays the whole text out: it is kept until the text changes,
    // and the page keeps the width last measured, so that the width shown,
    // measured by the layout, is not laid out again to be painted.
    const int width = int(size.width());
    const auto known = m_documentSizes.constFind(width);
    if (known != m_documentSizes.cend())
        return *known;
    // A long text measured at another width than it is shown at is
    // measured on a copy: the page stays at the width shown, and the text
    // is not laid out once more to be painted. A label not shown has no
    // width shown yet: its layout measures it at the width it will show it
    // at last, on the document itself, which a copy would lay out again.
    QTextDocument *measured = m_document;
    if (isVisible() && size.width() != contentsRect().width()
        && m_document->characterCount() > LongText) {
        if (!m_measuredCopy) {
            // With its layout the document has chosen how it wraps: the
            // copy takes that over.
            m_document->documentLayout();
            m_measuredCopy.reset(m_document->clone());
        }
        measured = m_measuredCopy.get();
        measured->setPageSize(QSizeF(size.width(), -1));
    } else {
        usePageWidth(size.width());
    }
    const QSize result(int(measured->idealWidth()),
                       qRound(measured->documentLayout()->documentSize().height()));
    m_documentSizes.insert(width, result);
    return result;
}

void CompactLabel::usePageWidth(qreal width) const
{
    if (m_document->pageSize().width() == width)
        return;
    // A page size for measuring or painting is no change of the document's
    // own.
    const QSignalBlocker quiet(m_document->documentLayout());
    m_document->setPageSize(QSizeF(width, -1));
}

int CompactLabel::heightForWidth(int width) const
{
    const qreal pageWidth = m_wordWrap ? width - horizontalMargins() : QWIDGETSIZE_MAX;
    return verticalMargins() + documentSizeForSize(QSizeF(pageWidth, -1)).height();
}

QSize CompactLabel::sizeHint() const
{
    if (m_wordWrap) {
        return QSize(m_preferredWidth + horizontalMargins(),
                     documentSizeForSize(QSizeF(m_preferredWidth, -1)).height()
                             + verticalMargins());
    }
    return documentSizeForSize(QSizeF(QWIDGETSIZE_MAX, -1))
            + QSize(horizontalMargins(), verticalMargins());
}

QSize CompactLabel::minimumSizeHint() const
{
    // The height its text needs at the width its layout gave it last (at
    // the preferred width until a layout has given it one), and no more
    // than its screen shows. A window's layout takes the label's minimum
    // height for the window's: at the preferred width a long note measured
    // about twice the height it needs in a window twice as wide, and a note
    // taller than the screen grew the window to hundreds of thousands of
    // pixels, all painted, of which the screen shows one part.
    const int height = m_wordWrap && testAttribute(Qt::WA_Resized) ? heightForWidth(width())
                                                                   : sizeHint().height();
    const QScreen *shownOn = screen();
    return QSize(-1, shownOn ? qMin(height, shownOn->availableGeometry().height()) : height);
}

void CompactLabel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    usePageWidth(contentsRect().width());
    // Another width, another minimum height.
    if (m_wordWrap && event->size().width() != event->oldSize().width())
        updateGeometry();
    update();
}

QPoint CompactLabel::textTopLeft() const
{
    const QRect contents = contentsRect();
    usePageWidth(contents.width());
    const int documentHeight = qRound(m_document->documentLayout()->documentSize().height());
    // A text taller than the label shows from its start.
    return QPoint(contents.left(),
                  contents.top() + qMax(0, (contents.height() - documentHeight) / 2));
}

void CompactLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QPoint textOrigin = textTopLeft();
    painter.translate(textOrigin);
    if (m_embossEffect && m_document->blockCount() == 1) {
        painter.translate(0, 1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(182, 182, 182));
        painter.drawText(QPointF(0, QFontMetricsF(font()).ascent()), m_document->toPlainText());
        painter.translate(0, -1);
    }
    const QPalette::ColorRole role = foregroundRole();
    if (role == QPalette::Text || role == QPalette::WindowText || m_embossEffect) {
        // The lines of the part to paint only: a long text would otherwise
        // draw every glyph, however little of the label is exposed.
        m_document->drawContents(&painter, QRectF(event->rect().translated(-textOrigin)));
    } else {
        // A flashing bar swaps the foreground role: the text follows it.
        painter.translate(-textOrigin);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().brush(role), 1));
        painter.drawText(contentsRect(), Qt::TextWordWrap, m_document->toPlainText());
    }
}

void CompactLabel::updateHoveredAnchor(const QPoint &pos)
{
    const QString anchor = m_document->documentLayout()->anchorAt(QPointF(pos - textTopLeft()));
    if (anchor != m_hoveredAnchor) {
        setCursor(anchor.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        m_hoveredAnchor = anchor;
    }
}

void CompactLabel::mouseMoveEvent(QMouseEvent *event)
{
    updateHoveredAnchor(event->pos());
    QFrame::mouseMoveEvent(event);
}

void CompactLabel::mousePressEvent(QMouseEvent *event)
{
    // The text may have changed under a resting pointer since it last moved.
    updateHoveredAnchor(event->pos());
    if (!m_hoveredAnchor.isEmpty()) {
        emit linkActivated(m_hoveredAnchor);
        return;
    }
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("Copy Text"));
    if (menu.exec(event->globalPos()) == copy)
        QApplication::clipboard()->setText(m_document->toPlainText());
}

#include "moc_CompactLabel.cpp"
