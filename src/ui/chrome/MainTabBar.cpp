/*
 * Extends QTabBar with its own rules for when the bar is visible and which tabs can be closed.
 * Each inserted tab gets a closable flag, kept by index, which the hover and middle click handling
 * consults. Closing is only requested: the class emits tabCloseRequested() and leaves removing the
 * tab to whoever is connected. Under the Mac look it makes its own close buttons and shows them
 * from event(); otherwise QTabBar supplies them.
 */
#include "ui/chrome/MainTabBar.h"

#include <QHoverEvent>
#include <QMouseEvent>

#include "shared/system/Platform.h"
#include "ui/chrome/TabCloseButton.h"

static bool mainTabBarMacStyled()
{
    return Platform::stylingOperatingSystem() == Platform::Mac;
}

MainTabBar::MainTabBar(QWidget *parent)
    : QTabBar(parent)
{
    setDocumentMode(true);
    if (mainTabBarMacStyled())
        setUsesScrollButtons(true);
    else
        setTabsClosable(true);
    setElideMode(Qt::ElideRight);
    setExpanding(false);
    // Mouse moves arrive without a pressed button only with tracking on, and hover events only
    // with WA_Hover; event() relies on both to follow the pointer.
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_Hover);
}

void MainTabBar::updateVisibility()
{
    // One tab hides the bar, two show it. As the result depends on count(), it is worked out again
    // after each insertion and removal.
    setVisible(!m_fullScreen && count() > 1);
}

void MainTabBar::setFullScreenMode(bool on)
{
    m_fullScreen = on;
    updateVisibility();
}

void MainTabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    updateVisibility();
    // A new tab starts out closable. The index is clamped to the list: with 2 flags, index 5
    // becomes 2 and the flag goes to the end.
    m_closable.insert(qBound(0, index, m_closable.size()), true);
    if (mainTabBarMacStyled()) {
        auto *button = new TabCloseButton(this);
        connect(button, &QAbstractButton::clicked, this, &MainTabBar::closeButtonClicked);
        m_closeButtons.append(button);
        setTabButton(index, QTabBar::LeftSide, button);
        // setTabButton() shows the widget it is given, so hiding has to come after it; the button
        // then waits for the pointer.
        button->hide();
    } else if (QWidget *left = tabButton(index, QTabBar::LeftSide)) {
        left->hide();
    }
}

void MainTabBar::tabRemoved(int index)
{
    QTabBar::tabRemoved(index);
    updateVisibility();
    if (index < 0)
        return;
    if (index < m_closeButtons.size())
        m_closeButtons.removeAt(index);
    if (index < m_closable.size())
        m_closable.removeAt(index);
}

void MainTabBar::setTabClosable(int index, bool closable)
{
    if (index < 0 || index >= m_closable.size())
        return;
    m_closable[index] = closable;
    // Hiding alone would leave the buttons their size, so they are collapsed as well.
    if (!closable)
        setTabButtonsVisible(index, false, true);
}

bool MainTabBar::showCloseButtonOnTab(int index) const
{
    return index >= 0 && index < m_closable.size() && m_closable.at(index);
}

bool MainTabBar::isClosableTab(int index) const
{
    // The range check lets callers pass the -1 that tabAt() returns when no tab is hit.
    return index >= 0 && index < count() && showCloseButtonOnTab(index);
}

void MainTabBar::setTabButtonsVisible(int index, bool visible, bool collapse)
{
    if (index < 0 || index >= count())
        return;
    // The side that holds the close button depends on the style, so both are tried.
    for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide}) {
        QWidget *button = tabButton(index, side);
        if (!button)
            continue;
        // The size limit is not lifted by a later call with visible set, which changes only the
        // visibility.
        if (collapse)
            button->setMaximumSize(0, 0);
        button->setVisible(visible);
    }
}

bool MainTabBar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        // The event's own position: the pointer where the event happened.
        QPoint at(-1, -1);
        if (event->type() == QEvent::MouseMove)
            at = static_cast<QMouseEvent *>(event)->pos();
        else if (event->type() != QEvent::HoverLeave)
            at = static_cast<QHoverEvent *>(event)->pos();
        // When the pointer leaves, the position stays (-1, -1), which hits no tab, so the last
        // button is hidden and no other is shown.
        const int tab = tabAt(at);
        // Acts only when the tab changes: moving from tab 1 to tab 2 hides the button of 1 and
        // shows that of 2, each only if that tab is closable.
        if (mainTabBarMacStyled() && tab != m_hoveredTab) {
            if (isClosableTab(m_hoveredTab))
                setTabButtonsVisible(m_hoveredTab, false, false);
            if (isClosableTab(tab))
                setTabButtonsVisible(tab, true, false);
        }
        m_hoveredTab = tab;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A middle click counts on release, at the tab under the pointer then, and works under
        // either look.
        if (mouse->button() == Qt::MiddleButton) {
            const int tab = tabAt(mouse->pos());
            if (isClosableTab(tab))
                emit tabCloseRequested(tab);
        }
        break;
    }
    default:
        break;
    }
    // Nothing is swallowed above: QTabBar still gets each event for its own selecting, scrolling
    // and hover drawing.
    return QTabBar::event(event);
}

void MainTabBar::closeButtonClicked()
{
    const int index = m_closeButtons.indexOf(static_cast<TabCloseButton *>(sender()));
    if (index >= 0)
        emit tabCloseRequested(index);
}

#include "moc_MainTabBar.cpp"
