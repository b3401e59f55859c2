#pragma once

#include <QObject>

class QKeySequence;
class QShortcut;
class QTabBar;

// The window-wide keys that switch the tabs of a bar: Ctrl+1 to Ctrl+8 pick a
// tab, Ctrl+9 the last, and the system's keys step to the next or previous.
class TabBarShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit TabBarShortcuts(QTabBar *tabBar);

    void installShortcuts();
    QShortcut *installShortcut(const QKeySequence &keys, const char *slot);

protected slots:
    void selectNextTab();
    void selectPreviousTab();
    void selectTab();

private:
    QTabBar *m_tabBar;
};
