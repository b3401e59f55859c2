/*
 * Collapses and reopens one pane of a splitter by moving handle 1. The position from before a
 * collapse is kept in m_handlePosition, which the constructors read from the settings and the
 * destructor writes back. A click on the handle reaches togglePaneVisibility(), which picks the
 * direction from the pane's current size. setPanes() has to come first, since showing and hiding
 * do nothing while either pane is null.
 */
#include "ui/chrome/SplitterToggle.h"

#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"
#include "ui/chrome/SplitterHandleToggle.h"

SplitterToggle::SplitterToggle(QWidget *parent)
    : QSplitter(parent)
{
    readHandlePosition();
}

SplitterToggle::SplitterToggle(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    readHandlePosition();
}

SplitterToggle::~SplitterToggle()
{
    Settings::global()->setValue(Settings::View_SplitterBeforeHide, m_handlePosition,
                                 Settings::PersistentStorage);
}

void SplitterToggle::readHandlePosition()
{
    const QVariant stored = Settings::global()->value(Settings::View_SplitterBeforeHide);
    m_handlePosition = stored.isNull() ? -1 : stored.toInt();
}

void SplitterToggle::setPanes(QWidget *fixedPane, QWidget *collapsiblePane)
{
    m_fixedPane = fixedPane;
    m_collapsiblePane = collapsiblePane;
}

int SplitterToggle::collapsiblePaneSize() const
{
    // A pane that is not in the splitter gives 0 and so counts as collapsed.
    const int index = indexOf(m_collapsiblePane);
    const QList<int> paneSizes = sizes();
    return index >= 0 && index < paneSizes.size() ? paneSizes.at(index) : 0;
}

bool SplitterToggle::isCollapsablePaneVisible() const
{
    return collapsiblePaneSize() != 0;
}

void SplitterToggle::ensureCollapsablePaneIsVisible()
{
    if (!m_fixedPane || !m_collapsiblePane || isCollapsablePaneVisible())
        return;
    const int fixedWidth = m_fixedPane->width();
    const int hintedWidth = m_collapsiblePane->sizeHint().width();
    // With the fixed pane 800 wide and a hint of 250, a stored 700 would leave only 100, so the
    // handle goes to 550; a stored 500 leaves 300 and is kept.
    if (m_handlePosition == -1 || fixedWidth - m_handlePosition < hintedWidth)
        m_handlePosition = fixedWidth - hintedWidth;
    moveSplitter(m_handlePosition, 1);
    resetHandleArrow();
}

void SplitterToggle::ensureCollapsablePaneIsNotVisible()
{
    if (!m_fixedPane || !m_collapsiblePane)
        return;
    // Recorded before the move, because the move changes the fixed pane's width.
    m_handlePosition = m_fixedPane->width();
    moveSplitter(m_fixedPane->width() + m_collapsiblePane->width(), 1);
    resetHandleArrow();
}

void SplitterToggle::togglePaneVisibility()
{
    if (collapsiblePaneSize() == 0)
        ensureCollapsablePaneIsVisible();
    else
        ensureCollapsablePaneIsNotVisible();
}

void SplitterToggle::resetHandleArrow()
{
    // With no handle 1 the cast gives null and nothing happens.
    if (auto *toggle = qobject_cast<SplitterHandleToggle *>(handle(1))) {
        toggle->setIsInsideArrowArea(false);
        toggle->update();
    }
}

QSplitterHandle *SplitterToggle::createHandle()
{
    m_handle = new SplitterHandleToggle(orientation(), this);
    // Under the Mac look the window's own commands collapse the pane.
    if (Platform::stylingOperatingSystem() != Platform::Mac)
        connect(m_handle, &SplitterHandleToggle::clicked, this,
                &SplitterToggle::togglePaneVisibility);
    return m_handle;
}

#include "moc_SplitterToggle.cpp"
