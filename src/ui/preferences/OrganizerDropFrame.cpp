/*
 * Collects copies of dragged bubbles in a row and joins their rename strings into a scheme.
 * m_bubbles holds the order and m_origins maps each copy to the widget it was made from;
 * addDragWidget and widgetRemoved change both together with the layout. Removals and drops emit
 * schemeChanged, while a direct addDragWidget call stays silent, so its caller has to refresh
 * whatever depends on the scheme.
 */
#include "ui/preferences/OrganizerDropFrame.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>

#include "ui/preferences/OrganizerDragWidget.h"

OrganizerDropFrame::OrganizerDropFrame(QWidget *parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
    , m_placeholder(new QLabel(tr("<i>Drag fields here to add them</i>"), this))
    , m_separator(QStringLiteral(" - "))
{
    setAcceptDrops(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_placeholder);
    m_layout->addStretch();
}

void OrganizerDropFrame::addDragWidget(OrganizerDragWidget *widget, int index)
{
    auto *copy = new OrganizerDragWidget(this);
    copy->setText(widget->text());
    copy->setOrganizerString(widget->renameString());
    copy->setReusable(widget->reusable());
    // A bubble that is not reusable is hidden while its copy is in the frame; widgetRemoved shows
    // it again.
    if (!widget->reusable())
        widget->hide();
    m_origins.insert(copy, widget);
    index = qBound(0, index, m_bubbles.size());
    m_bubbles.insert(index, copy);
    // Bubbles occupy the first layout positions, ahead of the placeholder and the stretch, so a
    // list index is also a layout index.
    m_layout->insertWidget(index, copy);
    copy->show();
    m_placeholder->hide();
}

void OrganizerDropFrame::addDragWidget(OrganizerDragWidget *widget)
{
    addDragWidget(widget, m_bubbles.size());
}

QString OrganizerDropFrame::renameScheme() const
{
    QString scheme;
    for (const OrganizerDragWidget *bubble : m_bubbles)
        scheme += bubble->renameString();
    return scheme;
}

bool OrganizerDropFrame::isEmpty() const
{
    return m_bubbles.isEmpty();
}

void OrganizerDropFrame::widgetRemoved(OrganizerDragWidget *widget)
{
    // A widget this frame does not hold is ignored, which also covers a second call for the same
    // copy.
    if (m_bubbles.contains(widget)) {
        widget->hide();
        OrganizerDragWidget *origin = m_origins.value(widget);
        if (origin && !widget->reusable())
            origin->show();
        m_layout->removeWidget(widget);
        m_origins.remove(widget);
        m_bubbles.removeAll(widget);
        // Later, because the copy may be the source of the drag that is
        // still running.
        widget->deleteLater();
        emit schemeChanged();
    }
    if (m_bubbles.isEmpty())
        m_placeholder->show();
}

void OrganizerDropFrame::setSeparators(const QString &separator)
{
    m_separator = QDir::toNativeSeparators(separator);
}

void OrganizerDropFrame::dragEnterEvent(QDragEnterEvent *event)
{
    if (qobject_cast<OrganizerDragWidget *>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void OrganizerDropFrame::dropEvent(QDropEvent *event)
{
    auto *bubble = qobject_cast<OrganizerDragWidget *>(event->source());
    if (!bubble) {
        event->ignore();
        return;
    }
    // Moving inside the frame: the copy goes, its origin comes in anew.
    if (m_bubbles.contains(bubble)) {
        // Read before widgetRemoved, which erases the map entry.
        OrganizerDragWidget *origin = m_origins.value(bubble);
        widgetRemoved(bubble);
        bubble = origin;
        update();
        if (!bubble)
            return;
    }
    const int position = qRound(event->posF().x());
    int index = 0;
    // The drop goes before the first bubble whose left edge lies right of the pointer: with edges
    // at 0, 80 and 160, x = 100 gives index 2.
    for (const OrganizerDragWidget *placed : qAsConst(m_bubbles)) {
        if (placed->x() > position)
            break;
        ++index;
    }
    addDragWidget(bubble, index);
    event->acceptProposedAction();
    emit schemeChanged();
}

#include "moc_OrganizerDropFrame.cpp"
