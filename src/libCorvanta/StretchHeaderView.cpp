/*
 * Shares the width of a view among header sections and keeps header layouts in the settings.
 * Factors and minimums are only stored when set; smartResizeColumns reads them and does the
 * fitting, either on request, when dynamic resizing is turned on, or when the header's width
 * changes while it is on. The fitting flag is shared with the resize handler, which must tell the
 * program's own resizing from the user's.
 */
#include "StretchHeaderView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDataStream>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>

#include <cmath>

namespace Corvanta {

StretchHeaderView::StretchHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    // The fitting flag keeps out sizes set by smartResizeColumns, which may run while the button
    // is held over the header.
    connect(this, &QHeaderView::sectionResized, this, [this](int section) {
        // Only a drag on the header itself counts as the user's choice.
        if (!m_fitting && underMouse() && (QApplication::mouseButtons() & Qt::LeftButton))
            m_userResized.insert(section);
    });
}

void StretchHeaderView::setColumnDefaultSize(int column, int width)
{
    // Kept for the view to ask back; the fitting does not use it.
    m_defaultSizes.insert(column, width);
}

void StretchHeaderView::resetUserResizedState()
{
    m_userResized.clear();
}

StretchHeaderView::~StretchHeaderView() = default;

void StretchHeaderView::setMainAbstractItemView(QAbstractItemView *view)
{
    // Held by a QPointer, so once the view is destroyed availableWidth falls back to the header's
    // own viewport.
    m_view = view;
}

void StretchHeaderView::setDynamicResize(bool dynamic)
{
    m_dynamicResize = dynamic;
    if (dynamic)
        smartResizeColumns();
}

void StretchHeaderView::setStretchFactor(int section, double factor)
{
    // A negative factor becomes 0, which means fixed. The new factor shows at the next fitting,
    // not at once.
    m_stretchFactors.insert(section, qMax(0.0, factor));
}

void StretchHeaderView::setMinimumSectionSize(int section, int pixels)
{
    m_minimumSizes.insert(section, pixels);
}

int StretchHeaderView::minimumSectionSize(int section) const
{
    // A section without a minimum of its own gets the header-wide one.
    return m_minimumSizes.value(section, QHeaderView::minimumSectionSize());
}

int StretchHeaderView::sectionSizeFromContents(int section, bool fixedSection) const
{
    const int contents = QHeaderView::sectionSizeFromContents(section).width();
    if (!fixedSection)
        return qMax(contents, minimumSectionSize(section));
    // A fixed section (an icon column) is as wide as its contents, and no
    // wider than its minimum unless the contents need it.
    return qMax(contents, m_minimumSizes.value(section, 0));
}

int StretchHeaderView::availableWidth() const
{
    if (!m_view)
        return viewport()->width();
    // The view's viewport leaves out its scroll bars, so the fitted sections end beside a vertical
    // one.
    int width = m_view->viewport()->width();
    // The viewport may not have been laid out yet: take the view's frame.
    if (!m_view->isVisible() && width <= 0)
        width = m_view->width() - 2 * m_view->frameWidth();
    return width;
}

void StretchHeaderView::smartResizeColumns()
{
    // resizeSection emits signals whose handlers may lead back here; the flag stops such a nested
    // run.
    if (m_fitting || count() == 0)
        return;
    m_fitting = true;
    const int width = availableWidth();
    double totalFactor = 0;
    int fixedWidth = 0;
    QVector<int> stretched;
    for (int section = 0; section < count(); ++section) {
        // Hidden sections take neither width nor a part of the total factor.
        if (isSectionHidden(section))
            continue;
        const double factor = stretchFactor(section);
        if (factor > 0) {
            totalFactor += factor;
            stretched.append(section);
        } else {
            fixedWidth += sectionSize(section);
        }
    }
    // Sections whose share would fall below their minimum take the minimum;
    // the others share what is left.
    int remaining = qMax(0, width - fixedWidth);
    bool settled = false;
    // Each round removes at most one section and starts over, because the shares of the others
    // have changed. With 300 pixels, three factors of 1 and a minimum of 150 on the first, its
    // share of 100 is too small: it gets 150, and the other two share 150 at 75 each.
    while (!settled && !stretched.isEmpty()) {
        settled = true;
        for (int i = 0; i < stretched.size(); ++i) {
            const int section = stretched.at(i);
            const double share = remaining * stretchFactor(section) / totalFactor;
            if (share < minimumSectionSize(section)) {
                resizeSection(section, minimumSectionSize(section));
                remaining = qMax(0, remaining - minimumSectionSize(section));
                totalFactor -= stretchFactor(section);
                stretched.remove(i);
                settled = false;
                break;
            }
        }
    }
    // Shares are taken from this unchanging width while remaining counts down: 100 pixels over
    // three equal factors give 33, 33 and 34.
    const int spread = remaining;
    for (int i = 0; i < stretched.size(); ++i) {
        const int section = stretched.at(i);
        // The last stretched section takes what rounding left over.
        const int size = i + 1 == stretched.size()
                ? remaining
                : int(std::lround(spread * stretchFactor(section) / totalFactor));
        resizeSection(section, size);
        remaining -= size;
    }
    m_fitting = false;
}

void StretchHeaderView::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    // A change of height alone needs no new fitting.
    if (m_dynamicResize && event->oldSize().width() != event->size().width())
        smartResizeColumns();
}

static QString stretchHeaderSettingsKey(const QString &key)
{
    return QStringLiteral("HeaderViewStates/") + key;
}

void StretchHeaderView::saveState(const QString &key) const
{
    QByteArray state;
    QDataStream stream(&state, QIODevice::WriteOnly);
    // restoreState reads these fields in the same order and with the same types; a change to them
    // needs a new version number there as well.
    stream << quint32(1) << QHeaderView::saveState() << sortIndicatorSection()
           << int(sortIndicatorOrder());
    QSettings().setValue(stretchHeaderSettingsKey(key), state);
}

int StretchHeaderView::restoreState(const QString &key)
{
    const QByteArray state = QSettings().value(stretchHeaderSettingsKey(key)).toByteArray();
    if (state.isEmpty())
        return 0;
    QDataStream stream(state);
    quint32 version = 0;
    QByteArray layout;
    int sortSection = -1;
    int sortOrder = Qt::AscendingOrder;
    stream >> version >> layout >> sortSection >> sortOrder;
    // Cut-off data or another version leaves the header as it was.
    if (stream.status() != QDataStream::Ok || version != 1)
        return 0;
    int restored = 0;
    // The header's own state carries the sort indicator too; set it again
    // after, as the layout of another column count may not restore.
    if (QHeaderView::restoreState(layout))
        restored |= SectionSizesRestored;
    // A section of -1, meaning no indicator, passes this test; one beyond the present columns is
    // ignored.
    if (sortSection < count()) {
        setSortIndicator(sortSection, Qt::SortOrder(sortOrder));
        restored |= SortIndicatorRestored;
    }
    return restored;
}

} // namespace Corvanta

#include "moc_StretchHeaderView.cpp"
