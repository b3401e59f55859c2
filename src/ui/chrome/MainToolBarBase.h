/*
 * An interface built on QObject rather than QWidget: the visible part comes from qtWidget(), and
 * the buttons from the action table given to populateToolBar(). restoreToolBar() and invalidate()
 * do nothing by default, while the pure virtual methods must be implemented.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QObject>

#include "ui/actions/ActionFactory.h"

class EventLog;
class QAction;
class SearchField;

// What the main window asks of its tool bar, whatever widget it is made of.
class MainToolBarBase : public QObject
{
    Q_OBJECT

public:
    explicit MainToolBarBase(QObject *parent = nullptr);

    virtual void loadSettings() = 0;
    virtual QList<QAction *> populateToolBar(const QHash<ActionFactory::Action, QAction *> &actions)
            = 0;
    virtual void setFullScreenMode(bool on) = 0;
    virtual QWidget *qtWidget() const = 0;
    virtual void restoreToolBar() { }
    virtual SearchField *searchField() const = 0;
    virtual void setEventLog(EventLog *log) = 0;
    virtual QWidget *getActionButtonWidget(ActionFactory::Action id) = 0;

public slots:
    virtual void invalidate() { }
};
