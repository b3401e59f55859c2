#include "WidgetInspector.h"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "UtilityLog.h"

void WidgetInspector::registerGlobalShortcut(const QKeySequence &sequence, QWidget *window)
{
    if (!window)
        return;
    auto *shortcut = new QShortcut(sequence, window);
    shortcut->setObjectName(QStringLiteral("widgetInspectorShortcut"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [window] {
        const QWidget *focus = QApplication::focusWidget();
        if (!focus || focus->window() != window)
            focus = window;
        UtilityLog::write(QStringLiteral("Widget inspector:\n") + describe(focus));
    });
}

QString WidgetInspector::describe(const QWidget *widget)
{
    QStringList lines;
    for (const QWidget *current = widget; current; current = current->parentWidget()) {
        const QRect geometry = current->geometry();
        lines << QStringLiteral("%1 \"%2\" %3x%4+%5+%6%7")
                         .arg(QLatin1String(current->metaObject()->className()),
                              current->objectName())
                         .arg(geometry.width())
                         .arg(geometry.height())
                         .arg(geometry.x())
                         .arg(geometry.y())
                         .arg(current->isVisible() ? QString() : QStringLiteral(" hidden"));
        if (current->isWindow())
            break;
    }
    return lines.join(QLatin1Char('\n'));
}
