#pragma once

#include <QString>

#include "ui/webViews/JSGeneral.h"

// The root object of a page whose items take drags: the program tells it
// which item a drag hovers and which one received a drop.
class JSDragDrop : public JSGeneral
{
    Q_OBJECT

public:
    explicit JSDragDrop(QObject *parent = nullptr);

    QString pathItems() const { return m_pathItems; }
    // Announced once per item: the same item again stays quiet.
    void setHovering(const QString &id);
    void setDrop(const QString &id);

public slots:
    void setPathItems(const QString &path);

signals:
    void hover(QString id);
    void drop(QString id);

private:
    QString m_pathItems;
    QString m_hoveredId;
};
