#pragma once

#include <QModelIndex>
#include <QObject>

#include "shared/utils/CorvantaUrl.h"

class QAbstractItemView;
class QDropEvent;
class QEvent;
class StyleContextMenu;

// The mouse and drag-and-drop behaviour of a list of citation styles: a
// double click uses the selected style, a dropped URL asks for its install,
// a right click opens the row's menu. Reaches the model only through the
// style-information role.
class StyleListController : public QObject
{
    Q_OBJECT

public:
    StyleListController(QAbstractItemView *view, StyleContextMenu *menu, QObject *parent = nullptr);

    void closeEditWidget();
    void useStyle(const QModelIndex &index);

signals:
    void installStyleFromUrl(CorvantaUrl url);

public slots:
    void showContextMenu(QPoint point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleDragEvent(QDropEvent *event);
    void dropEvent(QDropEvent *event);
    void mouseDoubleClickEvent();

    QAbstractItemView *m_view;
    StyleContextMenu *m_menu;
};
