#pragma once

#include <QAction>
#include <QMenu>
#include <QtTest>

#include "common/TestTime.h"

// Menus used as a user does: shown, then an entry clicked with the mouse.
namespace MenuClicks {

// The entries as shown: texts, "-" for a separator, sub-menus by title.
inline QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

inline QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Pops the menu up and clicks the entry; false when the menu has no such
// visible entry.
inline bool clickEntry(QMenu *menu, const QString &text)
{
    QAction *action = entry(menu, text);
    if (!action || !action->isVisible())
        return false;
    menu->popup(QPoint(20, 20));
    if (!QTest::qWaitForWindowExposed(menu, TestTime::scaled(5000)))
        return false;
    const QRect geometry = menu->actionGeometry(action);
    if (geometry.isEmpty())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, geometry.center());
    menu->hide();
    return true;
}

} // namespace MenuClicks
