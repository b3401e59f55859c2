#pragma once

class QTabBar;

// Moving between the tabs of a bar that holds at least one tab.
namespace TabBarUtils {
// The first tab follows the last.
void selectNextTab(QTabBar *tabBar);
// The last tab precedes the first.
void selectPreviousTab(QTabBar *tabBar);
void selectLastTab(QTabBar *tabBar);
} // namespace TabBarUtils
