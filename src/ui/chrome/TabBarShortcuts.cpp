/*
 * Creates the shortcuts in the constructor and leaves them to the tab bar, which owns both them
 * and this object. The keys lead to three slots: selectTab() learns its tab from a property on the
 * shortcut that sent the signal, and the other two hand over to TabBarUtils.
 */
#include "ui/chrome/TabBarShortcuts.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QVariant>

#include "shared/system/Platform.h"
#include "ui/chrome/TabBarUtils.h"

TabBarShortcuts::TabBarShortcuts(QTabBar *tabBar)
    : QObject(tabBar)
    , m_tabBar(tabBar)
{
    installShortcuts();
}

QShortcut *TabBarShortcuts::installShortcut(const QKeySequence &keys, const char *slot)
{
    auto *shortcut = new QShortcut(keys, m_tabBar);
    shortcut->setContext(Qt::WindowShortcut);
    // slot is a SLOT() string, matched by name at run time, so the compiler does not catch a
    // renamed slot.
    connect(shortcut, SIGNAL(activated()), this, slot);
    return shortcut;
}

void TabBarShortcuts::installShortcuts()
{
    // The constructor has already run this; a second call would double each key, and Qt then emits
    // activatedAmbiguously() instead of activated().
    static const Qt::Key digits[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                                     Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};
    for (int position = 0; position < 9; ++position) {
        QShortcut *shortcut
                = installShortcut(QKeySequence(Qt::CTRL | digits[position]), SLOT(selectTab()));
        shortcut->setProperty("tabId", position);
    }
    const char *next = SLOT(selectNextTab());
    const char *previous = SLOT(selectPreviousTab());
    // By default Qt swaps the two on macOS: CTRL means the Command key and META the Control key.
    if (Platform::stylingOperatingSystem() == Platform::Mac) {
        installShortcut(QKeySequence(Qt::META | Qt::Key_Tab), next);
        installShortcut(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Tab), previous);
        installShortcut(QKeySequence(Qt::META | Qt::Key_PageDown), next);
        installShortcut(QKeySequence(Qt::META | Qt::Key_PageUp), previous);
        installShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right), next);
        installShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left), previous);
    } else {
        installShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), next);
        installShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), previous);
        installShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), next);
        installShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), previous);
    }
}

void TabBarShortcuts::selectNextTab()
{
    TabBarUtils::selectNextTab(m_tabBar);
}

void TabBarShortcuts::selectPreviousTab()
{
    TabBarUtils::selectPreviousTab(m_tabBar);
}

void TabBarShortcuts::selectTab()
{
    const QVariant tabId = sender() ? sender()->property("tabId") : QVariant();
    if (!tabId.isValid())
        return;
    const int index = tabId.toInt();
    // Ctrl+9 carries 8 and picks the last tab however many there are. With three tabs Ctrl+3
    // carries 2 and picks the third, while Ctrl+4 carries 3 and does nothing.
    if (index > 7)
        TabBarUtils::selectLastTab(m_tabBar);
    else if (index < m_tabBar->count())
        m_tabBar->setCurrentIndex(index);
}

#include "moc_TabBarShortcuts.cpp"
