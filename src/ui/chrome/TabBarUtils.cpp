/*
 * Moves a bar's current tab by index, wrapping at the ends: with three tabs, next from 2 gives (2
 * + 1) % 3 = 0.
 */
#include "ui/chrome/TabBarUtils.h"

#include <QTabBar>

namespace TabBarUtils {

void selectNextTab(QTabBar *tabBar)
{
    // The check keeps an empty bar from a modulo by zero.
    if (tabBar->count() > 0)
        tabBar->setCurrentIndex((tabBar->currentIndex() + 1) % tabBar->count());
}

void selectPreviousTab(QTabBar *tabBar)
{
    const int current = tabBar->currentIndex();
    tabBar->setCurrentIndex(current <= 0 ? tabBar->count() - 1 : current - 1);
}

void selectLastTab(QTabBar *tabBar)
{
    tabBar->setCurrentIndex(tabBar->count() - 1);
}

} // namespace TabBarUtils
